#include "shell/gtk/gtk_shell.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "common/gobject_ptr.hpp"
#include "shell/app_data_dir.hpp"

namespace kovalin::shell::gtk {

namespace {
constexpr const char* message_handler_name = "kovalin";
// The page posts here once its first screen is shown. Registered only in the first window of a
// start-up benchmark, so normal runs expose nothing more to pages.
constexpr const char* first_screen_handler_name = "kovalinFirstScreen";
constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};
}  // namespace

struct GtkShell::Context {
    GObjectPtr<WebKitWebContext> web_context;
    GtkWidget* automation_view = nullptr;  // the first window's view, handed to WebDriver
};

struct GtkShell::NativeWindow {
    GtkShell* shell = nullptr;
    std::string label;
    GtkWidget* window = nullptr;  // owned by GTK until destroyed
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> content_manager;
    int width = 0;
    int height = 0;
    bool minimized = false;
    GObjectPtr<GdkMonitor> placed_monitor;  // the monitor the window was placed on, if any
    bool drop_pending = false;              // something was dropped on the view; a load it starts is refused
};

namespace {

// Asset requests: answered from the embedded table; any other host is unknown.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* assets = static_cast<const AssetTable*>(data);
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const auto answer = uri.starts_with(app_origin_url) ? assets->respond(webkit_uri_scheme_request_get_path(request))
                                                        : assets->not_found();
    GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), answer.reason.c_str());
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* window = static_cast<GtkShell::NativeWindow*>(data);
    GCharPtr text(jsc_value_to_json(value, 0));
    webkit_script_message_reply_ref(reply);
    g_object_ref(jsc_value_get_context(value));
    JSCContext* js_context = jsc_value_get_context(value);
    // WebKitGTK does not say which frame sent the message; the page policy keeps every frame on the
    // origin of the main frame, so the view's URI stands for the sender.
    const char* page_uri = webkit_web_view_get_uri(window->view);
    window->shell->handle_script_message(
        window->label, page_uri != nullptr ? page_uri : "", text ? text.get() : "null",
        [reply, js_context](const std::string& answer) {
            GObjectPtr<JSCValue> result(jsc_value_new_string(js_context, answer.c_str()));
            webkit_script_message_reply_return_value(reply, result.get());
            webkit_script_message_reply_unref(reply);
            g_object_unref(js_context);
        });
    return TRUE;
}

void open_in_browser(GtkWindow* parent, const char* uri) {
    GError* raw_error = nullptr;
    if (gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &raw_error)) return;
    const GErrorPtr error(raw_error);
    std::cerr << "Warning: could not open " << uri << " in the browser: " << error->message << '\n';
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
    auto* window = static_cast<GtkShell::NativeWindow*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto cause = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationCause::NewWindow
                       : window->drop_pending                                ? NavigationCause::Drop
                                                                             : NavigationCause::Page;
    window->drop_pending = false;
    switch (decide_navigation(uri != nullptr ? uri : "", cause, window->shell->app_origins())) {
        case NavigationDecision::Allow: webkit_policy_decision_use(decision); break;
        case NavigationDecision::OpenExternally:
            open_in_browser(GTK_WINDOW(window->window), uri);
            webkit_policy_decision_ignore(decision);
            break;
        case NavigationDecision::Refuse: webkit_policy_decision_ignore(decision); break;
    }
    return TRUE;
}

// A drop the page does not handle makes WebKit load the dropped file or link in place of the app.
gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data) {
    static_cast<GtkShell::NativeWindow*>(data)->drop_pending = true;
    return FALSE;
}

// The user acted again, so a drop the page handled no longer explains the next navigation.
gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkShell::NativeWindow*>(data)->drop_pending = false;
    return FALSE;
}

// No more events or bridge messages from a window that is going away.
void disconnect_window(GtkShell::NativeWindow& window) {
    g_signal_handlers_disconnect_by_data(window.window, &window);
    g_signal_handlers_disconnect_by_data(window.view, &window);
    g_signal_handlers_disconnect_by_data(window.content_manager.get(), &window);
}

void set_default_icon(const std::string& resource) {
    GError* raw_error = nullptr;
    const GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_resource(resource.c_str(), &raw_error));
    if (!icon) {
        const GErrorPtr error(raw_error);
        std::cerr << "Warning: the window icon could not be loaded: " << error->message << '\n';
        return;
    }
    // Window managers pick the size they need; a 1024-pixel picture is too large to hand over as is.
    GList* scaled = nullptr;
    for (const int size : icon_sizes)
        scaled = g_list_append(scaled, gdk_pixbuf_scale_simple(icon.get(), size, size, GDK_INTERP_BILINEAR));
    gtk_window_set_default_icon_list(scaled);
    g_list_free_full(scaled, g_object_unref);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<GtkShell::NativeWindow*>(data);
    window->shell->notify_window_event(window->label, WindowEventKind::CloseRequested);
    return FALSE;  // let GTK close it
}

gboolean on_configure_event(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* window = static_cast<GtkShell::NativeWindow*>(data);
    if (event->width != window->width || event->height != window->height) {
        window->width = event->width;
        window->height = event->height;
        window->shell->notify_window_event(window->label, WindowEventKind::Resized);
    }
    return FALSE;
}

// Minimising sends no configure event, so the iconified flag is the only news of it.
gboolean on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* window = static_cast<GtkShell::NativeWindow*>(data);
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0) return FALSE;
    window->minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    window->shell->notify_window_event(window->label, WindowEventKind::Resized);
    return FALSE;
}

// window.close() in the page.
void on_view_close(WebKitWebView*, gpointer data) {
    auto* window = static_cast<GtkShell::NativeWindow*>(data);
    (void)window->shell->close_window(window->label);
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

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* context = static_cast<GtkShell::Context*>(data);
    return context->automation_view != nullptr ? WEBKIT_WEB_VIEW(context->automation_view) : nullptr;
}

struct AutomationInfo {
    GtkShell::Context* context;
    std::string name;
    std::string version;
};

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* info = static_cast<AutomationInfo*>(data);
    WebKitApplicationInfo* application = webkit_application_info_new();
    webkit_application_info_set_name(application, info->name.c_str());
    webkit_automation_session_set_application_info(session, application);
    webkit_application_info_unref(application);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), info->context);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) gtk_main_quit();
}

void quit_when_benchmark_reached(WebKitWebView* view, WebKitUserContentManager* manager, BenchmarkExit exit) {
    switch (exit) {
        case BenchmarkExit::None: break;
        case BenchmarkExit::FirstLoad:
            g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
            break;
        case BenchmarkExit::FirstScreen:
            g_signal_connect(manager, (std::string("script-message-received::") + first_screen_handler_name).c_str(),
                             G_CALLBACK(gtk_main_quit), nullptr);
            webkit_user_content_manager_register_script_message_handler(manager, first_screen_handler_name);
            break;
    }
}

void on_first_window_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_window_loaded), data);
    (*static_cast<std::function<void()>*>(data))();
}

std::string label_script(std::string_view label) {
    return "window.__KOVALIN_WINDOW_LABEL__ = " + Json(label).dump() + ";";
}

void add_document_start_script(WebKitUserContentManager* manager, const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

int scale_of(GtkWidget* widget) { return std::max(1, gtk_widget_get_scale_factor(widget)); }

}  // namespace

GtkShell::GtkShell(GtkShellOptions options)
    : Shell(AppOrigins{options.dev_server_url}),
      options_(std::move(options)),
      assets_(options_.assets, options_.content_security_policy),
      context_(std::make_unique<Context>()) {}

GtkShell::~GtkShell() {
    if (GdkDisplay* display = gdk_display_get_default()) g_signal_handlers_disconnect_by_data(display, this);
    for (auto& [label, window] : windows_)
        if (window->window != nullptr) disconnect_window(*window);
}

std::expected<std::unique_ptr<GtkShell>, std::string> GtkShell::create(GtkShellOptions options) {
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("failed to initialize GTK: cannot open display");
    std::unique_ptr<GtkShell> shell(new GtkShell(std::move(options)));

    GObjectPtr<WebKitWebsiteDataManager> data_manager;
    if (auto data_dir = shell->app_data_dir())
        data_manager.reset(webkit_website_data_manager_new("base-data-directory", (*data_dir / "webview").c_str(),
                                                           "base-cache-directory",
                                                           (*data_dir / "webview-cache").c_str(), nullptr));
    else
        data_manager.reset(webkit_website_data_manager_new(nullptr));
    shell->context_->web_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    WebKitWebContext* web_context = shell->context_->web_context.get();
    // One local document per window: caches sized for web browsing (back/forward pages, a large
    // resource cache) would only hold memory. Not the document-viewer model, which turns the memory
    // cache off: each script and style the page preloads would then be read from the app twice.
    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    webkit_web_context_register_uri_scheme(web_context, std::string(app_scheme).c_str(), on_scheme_request,
                                           &shell->assets_, nullptr);
    GdkDisplay* display = gdk_display_get_default();
    g_signal_connect(display, "monitor-added", G_CALLBACK(+[](GdkDisplay*, GdkMonitor*, gpointer data) {
                         static_cast<GtkShell*>(data)->on_monitors_changed(nullptr);
                     }),
                     shell.get());
    g_signal_connect(display, "monitor-removed", G_CALLBACK(+[](GdkDisplay*, GdkMonitor* removed, gpointer data) {
                         static_cast<GtkShell*>(data)->on_monitors_changed(removed);
                     }),
                     shell.get());
    if (!shell->options_.icon_resource.empty()) set_default_icon(shell->options_.icon_resource);
    if (shell->options_.automation) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        auto* info = new AutomationInfo{shell->context_.get(), shell->options_.application_name,
                                        shell->options_.application_version};
        g_signal_connect_data(
            web_context, "automation-started", G_CALLBACK(on_automation_started), info,
            [](gpointer data, GClosure*) { delete static_cast<AutomationInfo*>(data); }, GConnectFlags{});
    }
    return shell;
}

namespace {

// Thread-safe: adds the task to the default main context, which wakes the loop.
void run_on_loop(std::function<void()> task) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

void GtkShell::run(std::function<void()> on_ready) {
    run_on_loop(std::move(on_ready));
    gtk_main();
    // Let closed windows finish tearing down their web views before the process is replaced.
    if (restart_requested())
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
}

LoopPoster GtkShell::loop_poster() { return run_on_loop; }

std::expected<std::filesystem::path, std::string> GtkShell::app_data_dir() const {
    return resolve_app_data_dir(options_.identifier, [](const char* name) { return std::getenv(name); });
}

std::string GtkShell::page_url(std::string_view relative_url) const {
    while (relative_url.starts_with('/')) relative_url.remove_prefix(1);
    if (options_.dev_server_url) return *options_.dev_server_url + std::string(relative_url);
    return std::string(app_origin_url) + std::string(relative_url);
}

GtkShell::NativeWindow* GtkShell::find(std::string_view label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::expected<void, std::string> GtkShell::do_create_window(const WindowOptions& options) {
    auto native = std::make_unique<NativeWindow>();
    native->shell = this;
    native->label = options.label;
    native->content_manager.reset(webkit_user_content_manager_new());
    WebKitUserContentManager* manager = native->content_manager.get();
    g_signal_connect(manager, "script-message-with-reply-received::kovalin", G_CALLBACK(on_script_message),
                     native.get());
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, message_handler_name, nullptr))
        return std::unexpected("could not register the command bridge for window \"" + options.label + "\"");
    add_document_start_script(manager, label_script(options.label));
    if (!options_.document_start_script.empty()) add_document_start_script(manager, options_.document_start_script);

    native->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_->web_context.get(),
                                                "user-content-manager", manager, "is-controlled-by-automation",
                                                options_.automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(native->view);
    webkit_settings_set_enable_developer_extras(settings, std::getenv("KOVALIN_DEVTOOLS") != nullptr);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    native->window = window;
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(std::lround(options.inner_size.width)),
                                static_cast<int>(std::lround(options.inner_size.height)));
    if (options.min_inner_size) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(options.min_inner_size->width));
        hints.min_height = static_cast<int>(std::lround(options.min_inner_size->height));
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(GTK_WINDOW(window), options.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), options.decorated);
    gtk_window_set_keep_above(GTK_WINDOW(window), options.always_on_top);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), options.skip_taskbar);
    if (options.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    if (options.background) {
        const GdkRGBA colour{options.background->red, options.background->green, options.background->blue, 1};
        webkit_web_view_set_background_color(native->view, &colour);
    }
    if (options.transparent && gdk_screen_is_composited(gtk_widget_get_screen(window))) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
            gtk_widget_set_visual(window, visual);
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(native->view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(native->view));

    g_signal_connect(native->view, "decide-policy", G_CALLBACK(on_decide_policy), native.get());
    g_signal_connect(native->view, "drag-drop", G_CALLBACK(on_drag_drop), native.get());
    g_signal_connect(native->view, "button-press-event", G_CALLBACK(on_user_input), native.get());
    g_signal_connect(native->view, "key-press-event", G_CALLBACK(on_user_input), native.get());

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), native.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure_event), native.get());
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state_event), native.get());
    g_signal_connect(native->view, "close", G_CALLBACK(on_view_close), native.get());
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* destroyed = static_cast<NativeWindow*>(data);
                         destroyed->shell->forget_destroyed_window(destroyed);
                     }),
                     native.get());

    if (options_.automation && context_->automation_view == nullptr)
        context_->automation_view = GTK_WIDGET(native->view);
    if (windows_.empty()) quit_when_benchmark_reached(native->view, manager, options_.benchmark_exit);
    if (windows_.empty() && options_.on_first_load)
        g_signal_connect(native->view, "load-changed", G_CALLBACK(on_first_window_loaded), &options_.on_first_load);
    webkit_web_view_load_uri(native->view, page_url(options.url).c_str());
    if (options.visible) {
        gtk_widget_show_all(window);
        if (options.focused) gtk_window_present(GTK_WINDOW(window));
    }
    windows_.emplace(options.label, std::move(native));
    return {};
}

bool GtkShell::do_has_window(std::string_view label) const { return find(label) != nullptr; }

// Closed by the user or the window manager: GTK destroys the widget itself.
void GtkShell::forget_destroyed_window(NativeWindow* destroyed) {
    const std::string label = destroyed->label;
    disconnect_window(*destroyed);
    destroyed->window = nullptr;
    windows_.erase(label);
    notify_window_event(label, WindowEventKind::Destroyed);
    if (windows_.empty()) gtk_main_quit();
}

// Closed by a command, possibly one sent from this very window: the label is free at once, while
// GTK destroys the widgets only after the current message has been handled.
void GtkShell::do_close_window(std::string_view label) {
    std::unique_ptr<NativeWindow> closing = std::move(windows_.extract(windows_.find(label)).mapped());
    disconnect_window(*closing);
    notify_window_event(closing->label, WindowEventKind::Destroyed);
    g_idle_add(
        [](gpointer data) -> gboolean {
            const std::unique_ptr<NativeWindow> closed(static_cast<NativeWindow*>(data));
            gtk_widget_destroy(closed->window);
            return G_SOURCE_REMOVE;
        },
        closing.release());
    if (windows_.empty()) gtk_main_quit();
}

void GtkShell::do_show_window(std::string_view label) {
    NativeWindow* window = find(label);
    gtk_widget_show_all(window->window);
    // Keys go to the page at once (the display window answers the arrow keys and Escape).
    gtk_widget_grab_focus(GTK_WIDGET(window->view));
}

void GtkShell::do_focus_window(std::string_view label) { gtk_window_present(GTK_WINDOW(find(label)->window)); }

void GtkShell::do_set_fullscreen(std::string_view label, bool fullscreen) {
    auto* window = GTK_WINDOW(find(label)->window);
    fullscreen ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
}

void GtkShell::do_set_always_on_top(std::string_view label, bool on_top) {
    gtk_window_set_keep_above(GTK_WINDOW(find(label)->window), on_top);
}

void GtkShell::do_set_inner_size(std::string_view label, PhysicalSize size) {
    GtkWidget* window = find(label)->window;
    const int scale = scale_of(window);
    gtk_window_resize(GTK_WINDOW(window), static_cast<int>(size.width) / scale, static_cast<int>(size.height) / scale);
}

void GtkShell::do_set_position(std::string_view label, PhysicalPosition position) {
    GtkWidget* window = find(label)->window;
    const int scale = scale_of(window);
    gtk_window_move(GTK_WINDOW(window), position.x / scale, position.y / scale);
}

void GtkShell::do_place_on_monitor(std::string_view label, const Monitor& monitor) {
    NativeWindow* native = find(label);
    auto* window = GTK_WINDOW(native->window);
    // GDK geometry is logical; the record is physical, in the target monitor's own scale.
    const double scale = std::max(1.0, monitor.scale_factor);
    const int width = static_cast<int>(std::lround(monitor.size.width / scale));
    const int height = static_cast<int>(std::lround(monitor.size.height / scale));
    // Before the first show this decides where the window maps; full screen then stays there. A
    // fixed-size window keeps its first size unless it is sized here too.
    gtk_window_move(window, static_cast<int>(std::lround(monitor.position.x / scale)),
                    static_cast<int>(std::lround(monitor.position.y / scale)));
    gtk_window_set_default_size(window, width, height);
    gtk_window_resize(window, width, height);
    GdkMonitor* placed = find_gdk_monitor(gtk_widget_get_display(native->window), monitor);
    native->placed_monitor.reset(placed != nullptr ? GDK_MONITOR(g_object_ref(placed)) : nullptr);
}

bool GtkShell::do_is_minimized(std::string_view label) const { return find(label)->minimized; }

void GtkShell::on_monitors_changed(GdkMonitor* removed) {
    std::vector<std::string> displaced;
    for (const auto& [label, window] : windows_)
        if (removed != nullptr && window->placed_monitor.get() == removed) displaced.push_back(label);
    notify_monitors_changed(displaced);
}

std::expected<void, std::string> GtkShell::do_start_dragging(std::string_view label) {
    GtkWidget* window = find(label)->window;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return std::unexpected("no pointer device to drag the window with");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
    return {};
}

std::vector<Monitor> GtkShell::do_monitors() const {
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    const int count = display != nullptr ? gdk_display_get_n_monitors(display) : 0;
    for (int index = 0; index < count; ++index) monitors.push_back(to_monitor(gdk_display_get_monitor(display, index)));
    return monitors;
}

void GtkShell::do_run_script(std::string_view label, const std::string& script, std::function<void()> on_done) {
    NativeWindow* window = find(label);
    if (window == nullptr) return;
    if (!on_done)
        return webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    webkit_web_view_evaluate_javascript(
        window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
            // Whether the page ran it or went away, the message will not be run any more.
            GError* raw_error = nullptr;
            const GObjectPtr<JSCValue> value(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
            const GErrorPtr error(raw_error);
            (*done)();
        },
        new std::function<void()>(std::move(on_done)));
}

std::vector<std::string> GtkShell::do_window_labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

}  // namespace kovalin::shell::gtk
