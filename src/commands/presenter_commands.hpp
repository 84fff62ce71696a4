#pragma once
// The presenter's display windows: the audience's display and the stage display for the people on
// the platform. Listing monitors, opening each full screen on a monitor, closing it, the rules that
// tie their lives to the main window's, and set_fullscreen for the main window.

#include <array>
#include <string_view>

#include "commands/command_table.hpp"

namespace kovalin::commands {

// One kind of display window. Both kinds follow the same placement and close rules, each under its
// own label, so both can be open at once on different monitors.
struct DisplayKind {
    std::string_view label;
    std::string_view url;
    // To every window each time a display window of this kind is destroyed; payload {"type": "closed"},
    // or {"type": "disconnected", "monitor": {"name", "width", "height"}} when its monitor was removed.
    std::string_view closed_event;
    std::string_view title;
};

inline constexpr DisplayKind audience_display{"presenter", "/#/presenter-display", "kovalin:presenter-display-closed",
                                              "Kovalin Presenter"};
inline constexpr DisplayKind stage_display{"stage", "/#/stage-display", "kovalin:stage-display-closed",
                                           "Kovalin Stage"};
inline constexpr std::array display_kinds{audience_display, stage_display};

inline constexpr std::string_view presenter_window_label = audience_display.label;
inline constexpr std::string_view presenter_display_url = audience_display.url;
inline constexpr std::string_view display_closed_event = audience_display.closed_event;

[[nodiscard]] shell::WindowOptions display_window_options(const DisplayKind& kind);
[[nodiscard]] shell::WindowOptions presenter_window_options();

// get_display_monitors, open_presenter_window, close_presenter_window, open_stage_window,
// close_stage_window, set_fullscreen (which acts on the window labelled `main_window_label`).
void register_presenter_commands(CommandTable& table, std::string_view main_window_label);

// The window-event rules: minimising the main window (`main_window_label`) or closing it closes every
// display; minimising a display or losing its monitor closes that display; every display destruction
// is announced to all windows under its kind's event. `shell` must outlive the handler.
[[nodiscard]] shell::WindowEventHandler presenter_window_rules(shell::Shell& shell, std::string_view main_window_label);

}  // namespace kovalin::commands
