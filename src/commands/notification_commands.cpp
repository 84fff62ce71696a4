/*
 * Registers show_notification, which decodes id, title and body directly into a
 * shell::Notification and hands it to the shell. It answers null on success, or the decode or
 * shell error text on failure.
 */
#include "commands/notification_commands.hpp"

#include "commands/arguments.hpp"
#include "common/expected.hpp"

namespace kovalin::commands {

void register_notification_commands(CommandTable& table) {
    table.add("show_notification", [](const Json& json, const CommandContext& context) -> CommandResult {
        auto notification = decode_arguments<shell::Notification>(
            "show_notification", json, field("id", &shell::Notification::id),
            field("title", &shell::Notification::title), field("body", &shell::Notification::body));
        if (!notification) return std::unexpected(notification.error());
        return transform(context.shell.show_notification(*notification), [] { return Json(); });
    });
}

}  // namespace kovalin::commands
