#pragma once
// The presenter's display window: listing monitors, opening it full screen on one, closing it, the
// rules that tie its life to the main window's, and set_fullscreen for the main window.

#include <string_view>

#include "commands/command_table.hpp"

namespace kovalin::commands {

inline constexpr std::string_view presenter_window_label = "presenter";
inline constexpr std::string_view presenter_display_url = "/#/presenter-display";
// To every window each time a display window is destroyed; payload {"type": "closed"}, or
// {"type": "disconnected", "monitor": {"name", "width", "height"}} when its monitor was removed.
inline constexpr std::string_view display_closed_event = "kovalin:presenter-display-closed";

[[nodiscard]] shell::WindowOptions presenter_window_options();

// get_display_monitors, open_presenter_window, close_presenter_window, set_fullscreen (which acts on
// the window labelled `main_window_label`).
void register_presenter_commands(CommandTable& table, std::string_view main_window_label);

// The window-event rules: minimising either window or closing the main window (`main_window_label`)
// closes the display, so does losing the display's monitor; every display destruction is announced
// to all windows. `shell` must outlive the handler.
[[nodiscard]] shell::WindowEventHandler presenter_window_rules(shell::Shell& shell, std::string_view main_window_label);

}  // namespace kovalin::commands
