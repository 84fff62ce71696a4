#include "shell/gtk/native_window.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace kovalin::shell::gtk {

namespace {

constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

using ListPtr = GHandle<GList, g_list_free>;

void report(const NativeWindow& window, WindowEventKind kind) {
    window.page.shell->notify_window_event(window.page.label, kind);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    report(*static_cast<NativeWindow*>(data), WindowEventKind::CloseRequested);
    return FALSE;  // let GTK close it
}

gboolean on_configure_event(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if (event->width != window->width || event->height != window->height) {
        window->width = event->width;
        window->height = event->height;
        report(*window, WindowEventKind::Resized);
    }
    return FALSE;
}

// Minimising sends no configure event, so the iconified flag is the only news of it.
gboolean on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0) return FALSE;
    window->minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    report(*window, WindowEventKind::Resized);
    return FALSE;
}

Monitor to_monitor(GdkMonitor* monitor) {
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    const char* model = gdk_monitor_get_model(monitor);
    return Monitor{
        model != nullptr ? std::optional<std::string>(model) : std::nullopt,
        {static_cast<std::uint32_t>(geometry.width * scale), static_cast<std::uint32_t>(geometry.height * scale)},
        {geometry.x * scale, geometry.y * scale},
        static_cast<double>(scale),
        gdk_monitor_is_primary(monitor) != FALSE};
}

// The GDK monitor a record describes: same physical position and size.
GdkMonitor* find_gdk_monitor(GdkDisplay* display, const Monitor& wanted) {
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        const Monitor known = to_monitor(monitor);
        if (known.position.x == wanted.position.x && known.position.y == wanted.position.y &&
            known.size.width == wanted.size.width && known.size.height == wanted.size.height)
            return monitor;
    }
    return nullptr;
}

int scale_of(GtkWidget* widget) { return std::max(1, gtk_widget_get_scale_factor(widget)); }

bool on_wayland(GtkWidget* widget) {
#ifdef GDK_WINDOWING_WAYLAND
    return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(widget));
#else
    (void)widget;
    return false;
#endif
}

// GTK 3 names a monitor to full screen on by its number in the display's list; -1 when it is gone.
int monitor_number(GdkDisplay* display, GdkMonitor* wanted) {
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index)
        if (gdk_display_get_monitor(display, index) == wanted) return index;
    return -1;
}

}  // namespace

void NativeWindow::build(const WindowOptions& options) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* gtk_window = GTK_WINDOW(window);
    gtk_window_set_title(gtk_window, options.title.c_str());
    gtk_window_set_default_size(gtk_window, static_cast<int>(std::lround(options.inner_size.width)),
                                static_cast<int>(std::lround(options.inner_size.height)));
    if (options.min_inner_size) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(options.min_inner_size->width));
        hints.min_height = static_cast<int>(std::lround(options.min_inner_size->height));
        gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(gtk_window, options.resizable);
    gtk_window_set_decorated(gtk_window, options.decorated);
    gtk_window_set_keep_above(gtk_window, options.always_on_top);
    gtk_window_set_skip_taskbar_hint(gtk_window, options.skip_taskbar);
    // An unfocused window maps without taking the keyboard from the window the user is in.
    gtk_window_set_focus_on_map(gtk_window, options.focused);
    if (options.centered) gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
    if (options.background) {
        const GdkRGBA colour{options.background->red, options.background->green, options.background->blue, 1};
        webkit_web_view_set_background_color(page.view, &colour);
    }
    if (options.transparent && gdk_screen_is_composited(gtk_widget_get_screen(window))) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
            gtk_widget_set_visual(window, visual);
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(page.view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(page.view));

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure_event), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state_event), this);
}

void NativeWindow::disconnect() {
    g_signal_handlers_disconnect_by_data(window, this);
    disconnect_page(page);
}

void NativeWindow::show() {
    gtk_widget_show_all(window);
    // Whenever the window has the keyboard, keys go to the page (the display window answers the
    // arrow keys and Escape).
    gtk_widget_grab_focus(GTK_WIDGET(page.view));
}

void NativeWindow::focus() { gtk_window_present(GTK_WINDOW(window)); }

void NativeWindow::set_fullscreen(bool fullscreen) {
    auto* gtk_window = GTK_WINDOW(window);
    if (!fullscreen) return gtk_window_unfullscreen(gtk_window);
    // Wayland ignores moves of top-level windows, so there the compositor is told the monitor; on X11
    // the window already stands on it (see place_on_monitor), which is the proven path.
    const int monitor = placed_monitor && on_wayland(window)
                            ? monitor_number(gtk_widget_get_display(window), placed_monitor.get())
                            : -1;
    if (monitor >= 0)
        gtk_window_fullscreen_on_monitor(gtk_window, gtk_widget_get_screen(window), monitor);
    else
        gtk_window_fullscreen(gtk_window);
}

void NativeWindow::set_always_on_top(bool on_top) { gtk_window_set_keep_above(GTK_WINDOW(window), on_top); }

void NativeWindow::set_inner_size(PhysicalSize size) {
    const int scale = scale_of(window);
    gtk_window_resize(GTK_WINDOW(window), static_cast<int>(size.width) / scale, static_cast<int>(size.height) / scale);
}

void NativeWindow::set_position(PhysicalPosition position) {
    const int scale = scale_of(window);
    gtk_window_move(GTK_WINDOW(window), position.x / scale, position.y / scale);
}

void NativeWindow::place_on_monitor(const Monitor& monitor) {
    auto* gtk_window = GTK_WINDOW(window);
    // GDK geometry is logical; the record is physical, in the target monitor's own scale.
    const double scale = std::max(1.0, monitor.scale_factor);
    const int logical_width = static_cast<int>(std::lround(monitor.size.width / scale));
    const int logical_height = static_cast<int>(std::lround(monitor.size.height / scale));
    // Before the first show this decides where the window maps; full screen then stays there. A
    // fixed-size window keeps its first size unless it is sized here too.
    gtk_window_move(gtk_window, static_cast<int>(std::lround(monitor.position.x / scale)),
                    static_cast<int>(std::lround(monitor.position.y / scale)));
    gtk_window_set_default_size(gtk_window, logical_width, logical_height);
    gtk_window_resize(gtk_window, logical_width, logical_height);
    placed_monitor = add_reference(find_gdk_monitor(gtk_widget_get_display(window), monitor));
}

std::expected<void, std::string> NativeWindow::start_dragging() {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return std::unexpected("no pointer device to drag the window with");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
    return {};
}

std::vector<Monitor> list_monitors() {
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    const int count = display != nullptr ? gdk_display_get_n_monitors(display) : 0;
    for (int index = 0; index < count; ++index) monitors.push_back(to_monitor(gdk_display_get_monitor(display, index)));
    return monitors;
}

void set_default_icon(const std::string& resource) {
    GErrorOwner error;
    const GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_resource(resource.c_str(), error.out()));
    if (!icon) {
        std::cerr << "Warning: the window icon could not be loaded: " << error.message() << '\n';
        return;
    }
    // Window managers pick the size they need; a 1024-pixel picture is too large to hand over as is.
    std::vector<GObjectPtr<GdkPixbuf>> scaled;
    ListPtr list;
    for (const int size : icon_sizes) {
        scaled.emplace_back(gdk_pixbuf_scale_simple(icon.get(), size, size, GDK_INTERP_BILINEAR));
        list.reset(g_list_append(list.release(), scaled.back().get()));
    }
    gtk_window_set_default_icon_list(list.get());  // keeps its own references
}

}  // namespace kovalin::shell::gtk
