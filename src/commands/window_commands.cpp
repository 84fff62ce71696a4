#include "commands/window_commands.hpp"

#include "common/expected.hpp"

namespace kovalin::commands {

void register_window_commands(CommandTable& table) {
    table.add("start_window_drag", [](const Json&, const CommandContext& context) -> CommandResult {
        // The same rule as the bridge's own window operation, so no window gains a way around it.
        auto allowed =
            context.shell.check_window_operation(context.window_label, shell::WindowOperation::StartDragging);
        return transform(
            and_then(std::move(allowed), [&] { return context.shell.start_dragging(context.window_label); }),
            [] { return Json(); });
    });
}

}  // namespace kovalin::commands
