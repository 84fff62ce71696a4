#pragma once
// The GTK side of the backend: top-level windows around the pages, and the monitors they are placed
// on. Event-loop thread only.

#include <gtk/gtk.h>

#include <expected>
#include <string>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "shell/gtk/web_context.hpp"
#include "shell/window_types.hpp"

namespace kovalin::shell::gtk {

// One top-level window holding one page; it reports its events to the page's shell under the
// page's label. Its signals point at this record, so it stays at one address while they are
// connected.
struct NativeWindow {
    WebPage page;
    GtkWidget* window = nullptr;  // owned by GTK until destroyed
    int width = 0;
    int height = 0;
    bool minimized = false;
    GObjectPtr<GdkMonitor> placed_monitor;  // the monitor the window was placed on, if any

    // Makes the GTK window for `options` around the opened page, not yet shown unless `options`
    // says so.
    void build(const WindowOptions& options);
    // No more events or bridge messages from a window that is going away.
    void disconnect();

    void show();
    void focus();
    void set_fullscreen(bool fullscreen);
    void set_always_on_top(bool on_top);
    void set_inner_size(PhysicalSize size);
    void set_position(PhysicalPosition position);
    void place_on_monitor(const Monitor& monitor);
    [[nodiscard]] std::expected<void, std::string> start_dragging();
};

// The monitors GDK lists, in its order.
[[nodiscard]] std::vector<Monitor> list_monitors();

// The icon of every window, from the app's GResource at `resource`; a warning when it cannot load.
void set_default_icon(const std::string& resource);

}  // namespace kovalin::shell::gtk
