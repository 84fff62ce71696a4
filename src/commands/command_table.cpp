#include "commands/command_table.hpp"

#include <exception>
#include <stdexcept>

namespace kovalin::commands {

void CommandTable::add(std::string name, Command command) {
    if (commands_.contains(name)) throw std::logic_error("command registered twice: " + name);
    commands_.emplace(std::move(name), std::move(command));
}

CommandResult CommandTable::invoke(std::string_view name, const Json& args, const CommandContext& context) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) return std::unexpected("command " + std::string(name) + " not found");
    try {
        return found->second(args, context);
    } catch (const std::exception& failure) {
        return std::unexpected(std::string(failure.what()));
    }
}

CommandResult with_database(std::string_view command, const CommandContext& context,
                            const std::function<CommandResult(db::DatabaseHandle&)>& work) {
    if (context.database == nullptr)
        return std::unexpected("state not managed for field `state` on command `" + std::string(command) + "`");
    return work(*context.database);
}

}  // namespace kovalin::commands
