#pragma once
// The table of native commands the page may invoke by name. Commands are plain functions:
// arguments in, a JSON result or an error text out. Runs on the event-loop thread. A command that
// waits on another process (the keyring) answers later through its reply, on the same thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/shell.hpp"

namespace kovalin::db {
class DatabaseHandle;
}
namespace kovalin::secrets {
class SecretStore;
}
namespace kovalin::remote {
class RemoteControl;
}

namespace kovalin::commands {

using shell::CommandResult;

// What commands may use besides their arguments; owned by the application context.
struct CommandContext {
    shell::Shell& shell;
    std::string_view window_label;
    db::DatabaseHandle* database = nullptr;  // null until the start-up hook registers it
    secrets::SecretStore* secrets = nullptr;
    remote::RemoteControl* remote = nullptr;  // null until the start-up hook has made it
};

using Command = std::function<CommandResult(const Json& args, const CommandContext& context)>;
// Must call `reply` exactly once; `context` is valid only during the call.
using AsyncCommand = std::function<void(const Json& args, const CommandContext& context, shell::CommandReply reply)>;

class CommandTable {
public:
    // Registering a name twice is a programming error and throws std::logic_error.
    void add(std::string name, Command command);
    void add_async(std::string name, AsyncCommand command);
    [[nodiscard]] bool contains(std::string_view name) const { return commands_.contains(name); }
    // Every registered name, sorted.
    [[nodiscard]] std::vector<std::string> names() const;
    // Unknown names fail with a text; a command that throws fails with the exception's text.
    void dispatch(std::string_view name, const Json& args, const CommandContext& context,
                  shell::CommandReply reply) const;
    // For commands that answer at once (tests, benchmarks): the result of dispatch.
    [[nodiscard]] CommandResult invoke(std::string_view name, const Json& args, const CommandContext& context) const;

private:
    void add_entry(std::string name, std::variant<Command, AsyncCommand> command);
    std::map<std::string, std::variant<Command, AsyncCommand>, std::less<>> commands_;
};

// Runs `work(db::DatabaseHandle&)` when the database is managed, else fails like the shell does
// for state that was never registered.
[[nodiscard]] CommandResult with_database(std::string_view command, const CommandContext& context,
                                          const std::function<CommandResult(db::DatabaseHandle&)>& work);

}  // namespace kovalin::commands
