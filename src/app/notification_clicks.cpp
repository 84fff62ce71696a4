/*
 * Sends the click to the main window's page as an event carrying the notification id and brings
 * that window to the front; a shell failure becomes one warning line and is not passed on.
 */
#include "app/notification_clicks.hpp"

#include <ostream>

#include "app/config.hpp"
#include "common/expected.hpp"

namespace kovalin::app {

void open_clicked_notification(shell::Shell& shell, const std::string& id, std::ostream& warnings) {
    const auto opened = and_then(shell.emit_to(main_window_label, notification_clicked_event, Json{{"id", id}}),
                                 [&shell] { return shell.focus_window(main_window_label); });
    if (!opened) warnings << "Warning: the notification could not be opened: " << opened.error() << '\n';
}

}  // namespace kovalin::app
