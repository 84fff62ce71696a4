#pragma once

#include <string_view>

namespace kovalin::shell {

// To every window when a monitor is plugged in or removed; payload the monitor list as
// get_display_monitors answers it.
inline constexpr std::string_view monitors_changed_event = "kovalin:monitors-changed";
// To a window that asked for resize notices; payload {"minimized": bool}.
inline constexpr std::string_view window_resized_event = "kovalin:window-resized";

// Event names may hold only ASCII letters, digits, "-", "/", ":" and "_".
[[nodiscard]] bool is_valid_event_name(std::string_view name) noexcept;

}  // namespace kovalin::shell
