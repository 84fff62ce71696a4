#pragma once
// Shell operations a page may ask of its own window (bridge message kind "window"), and the fixed
// table of which window label may use which. The label is the one the host holds for the view,
// never anything the page says about itself.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kovalin::shell {

enum class WindowOperation {
    IsMinimized,    // answers whether the calling window is minimised
    WatchResize,    // from now on the window gets window_resized_event on every resize or (un)minimise
    UnwatchResize,  // stops those notices
    Monitors,       // the monitor records, as the display commands list them
    StartDragging,  // moves the window with the pointer
    Close,
    SetFullscreen,  // {"fullscreen": bool}
};

// Label -> the operations its page may use; a label not listed may use none.
using WindowPermissions = std::map<std::string, std::set<WindowOperation>, std::less<>>;

// The operation's name on the bridge ("isMinimized", "watchResize", ...).
[[nodiscard]] std::string_view operation_name(WindowOperation operation);
[[nodiscard]] std::optional<WindowOperation> parse_window_operation(std::string_view name);

[[nodiscard]] bool is_allowed(const WindowPermissions& permissions, std::string_view label, WindowOperation operation);
[[nodiscard]] std::string refusal_message(std::string_view label, WindowOperation operation);

}  // namespace kovalin::shell
