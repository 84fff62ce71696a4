#pragma once
// A click on one of Kovalin's desktop notifications brings the main window to the front and tells
// its page which notification it was; the page decides what to open.

#include <iosfwd>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace kovalin::app {

// To the main window; payload {"id": the notification's id}.
inline constexpr std::string_view notification_clicked_event = "kovalin:notification-clicked";

// A failure of the shell (no main window) is written as a warning line on `warnings`.
void open_clicked_notification(shell::Shell& shell, const std::string& id, std::ostream& warnings);

}  // namespace kovalin::app
