#pragma once
// The table of native commands the page may invoke by name. Commands are plain functions:
// arguments in, a JSON result or an error text out. Runs on the event-loop thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace kovalin::db {
class DatabaseHandle;
}
namespace kovalin::secrets {
class SecretStore;
}

namespace kovalin::commands {

using shell::CommandResult;

// What commands may use besides their arguments; owned by the application context.
struct CommandContext {
    shell::Shell& shell;
    std::string_view window_label;
    db::DatabaseHandle* database = nullptr;  // null until the start-up hook registers it
    secrets::SecretStore* secrets = nullptr;
};

using Command = std::function<CommandResult(const Json& args, const CommandContext& context)>;

class CommandTable {
public:
    // Registering a name twice is a programming error and throws std::logic_error.
    void add(std::string name, Command command);
    [[nodiscard]] bool contains(std::string_view name) const { return commands_.contains(name); }
    // Unknown names fail with a text; a command that throws fails with the exception's text.
    [[nodiscard]] CommandResult invoke(std::string_view name, const Json& args, const CommandContext& context) const;

private:
    std::map<std::string, Command, std::less<>> commands_;
};

// Runs `work(db::DatabaseHandle&)` when the database is managed, else fails like the shell does
// for state that was never registered.
[[nodiscard]] CommandResult with_database(std::string_view command, const CommandContext& context,
                                          const std::function<CommandResult(db::DatabaseHandle&)>& work);

}  // namespace kovalin::commands
