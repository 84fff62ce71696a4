/*
 * Keeps the command registry as a map ordered by name, where each entry either answers at once or
 * answers later through a reply. Every call goes through dispatch, so both kinds answer the same
 * way. invoke wraps dispatch for callers that need the result inline, and with_database guards
 * commands that need the database handle.
 */
#include "commands/command_table.hpp"

#include <exception>
#include <optional>
#include <stdexcept>

namespace kovalin::commands {

void CommandTable::add_entry(std::string name, std::variant<Command, AsyncCommand> command) {
    // Checked before emplace because emplace on an existing key would silently keep the first
    // command and drop the second.
    if (commands_.contains(name)) throw std::logic_error("command registered twice: " + name);
    commands_.emplace(std::move(name), std::move(command));
}

void CommandTable::add(std::string name, Command command) { add_entry(std::move(name), std::move(command)); }

void CommandTable::add_async(std::string name, AsyncCommand command) { add_entry(std::move(name), std::move(command)); }

void CommandTable::dispatch(std::string_view name, const Json& args, const CommandContext& context,
                            shell::CommandReply reply) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) return reply(std::unexpected("command " + std::string(name) + " not found"));
    try {
        // An immediate command's result goes straight to the reply; an async command gets the
        // reply itself and answers when it is ready.
        if (const auto* command = std::get_if<Command>(&found->second)) return reply((*command)(args, context));
        std::get<AsyncCommand>(found->second)(args, context, reply);
    } catch (const std::exception& failure) {
        reply(std::unexpected(std::string(failure.what())));
    }
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> names;
    // std::map walks its keys in order, which is why the returned names are sorted.
    for (const auto& [name, command] : commands_) names.push_back(name);
    return names;
}

CommandResult CommandTable::invoke(std::string_view name, const Json& args, const CommandContext& context) const {
    std::optional<CommandResult> answer;
    dispatch(name, args, context, [&answer](CommandResult result) { answer = std::move(result); });
    // An empty answer means the command had not called its reply by the time dispatch returned.
    if (!answer) return std::unexpected("command " + std::string(name) + " answers asynchronously");
    return std::move(*answer);
}

CommandResult with_database(std::string_view command, const CommandContext& context,
                            const std::function<CommandResult(db::DatabaseHandle&)>& work) {
    // The check runs on every call because the database pointer stays null until the start-up hook
    // registers it.
    if (context.database == nullptr)
        return std::unexpected("state not managed for field `state` on command `" + std::string(command) + "`");
    return work(*context.database);
}

}  // namespace kovalin::commands
