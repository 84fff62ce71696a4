#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kovalin::shell {

struct LogicalSize {
    double width = 0;
    double height = 0;
};
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct RgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
};

struct WindowOptions {
    std::string label;
    std::string url;  // application-relative, e.g. "index.html" or "/#/presenter-display"
    std::string title;
    LogicalSize inner_size{800, 600};
    std::optional<LogicalSize> min_inner_size;
    bool resizable = true;
    bool decorated = true;
    bool transparent = false;
    std::optional<RgbColor> background;  // painted by the web view before and behind the page
    bool always_on_top = false;
    bool visible = true;
    bool focused = true;
    bool centered = false;
    bool skip_taskbar = false;
};

struct Monitor {
    std::optional<std::string> name;
    PhysicalSize size;
    PhysicalPosition position;
    double scale_factor = 1.0;
    bool is_primary = false;
};

// Resized also covers minimising and restoring. MonitorRemoved: the monitor the window was placed on
// has gone.
enum class WindowEventKind { Resized, CloseRequested, Destroyed, MonitorRemoved };

// Runs on the event-loop thread.
using WindowEventHandler = std::function<void(std::string_view label, WindowEventKind kind)>;

}  // namespace kovalin::shell
