#include "commands/window_commands.hpp"

#include "common/expected.hpp"

namespace kovalin::commands {

void register_window_commands(CommandTable& table) {
    table.add("start_window_drag", [](const Json&, const CommandContext& context) -> CommandResult {
        return transform(context.shell.start_dragging(context.window_label), [] { return Json(); });
    });
}

}  // namespace kovalin::commands
