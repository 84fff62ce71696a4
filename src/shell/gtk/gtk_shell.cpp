/*
 * Implements Shell on GTK and WebKitGTK. create initialises GTK, builds the web context over the
 * app data directory, sets up notifications when a GApplication is given, and watches the display
 * for monitor changes. Windows live in windows_, keyed by label. The base class reaches them
 * through the do_ overrides, which look each window up by label. run posts on_ready to the main
 * loop and then blocks in gtk_main, which returns when the last window is gone or a benchmark exit
 * is reached. Work from other threads enters through run_on_loop.
 */
#include "shell/gtk/gtk_shell.hpp"

#include <cstdlib>
#include <fstream>

#include "shell/app_data_dir.hpp"
#include "shell/gtk/desktop_notifications.hpp"
#include "shell/gtk/native_window.hpp"
#include "shell/gtk/web_context.hpp"

namespace kovalin::shell::gtk {

namespace {

// The page posts here once its first screen is shown. Registered only in the first window of a
// start-up benchmark, so normal runs expose nothing more to pages.
constexpr const char* first_screen_handler_name = "kovalinFirstScreen";

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) gtk_main_quit();
}

// FirstLoad quits as soon as the page load finishes. FirstScreen instead waits for the page to
// post a message to the registered handler, which exposes that handler to this page only.
void quit_when_benchmark_reached(const WebPage& page, BenchmarkExit exit) {
    switch (exit) {
        case BenchmarkExit::None: break;
        case BenchmarkExit::FirstLoad:
            g_signal_connect(page.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
            break;
        case BenchmarkExit::FirstScreen:
            g_signal_connect(page.content_manager.get(),
                             (std::string("script-message-received::") + first_screen_handler_name).c_str(),
                             G_CALLBACK(gtk_main_quit), nullptr);
            webkit_user_content_manager_register_script_message_handler(page.content_manager.get(),
                                                                        first_screen_handler_name);
            break;
    }
}

// The handler disconnects itself first, so on_first_load runs once even if the page loads again
// later.
void on_first_window_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_window_loaded), data);
    (*static_cast<std::function<void()>*>(data))();
}

// Thread-safe: adds the task to the default main context, which wakes the loop.
void run_on_loop(std::function<void()> task) {
    // The heap copy of the task is deleted by the destroy notify. Returning G_SOURCE_REMOVE makes
    // the task run exactly once.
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

// assets_ is built from options_ rather than the parameter, because the parameter has already been
// moved from.
GtkShell::GtkShell(GtkShellOptions options)
    : Shell(AppOrigins{options.dev_server_url}),
      options_(std::move(options)),
      assets_(options_.assets, options_.content_security_policy) {}

GtkShell::~GtkShell() {
    // The monitor handlers carry this as their data, so they are removed before the object goes
    // away. Windows that GTK has not yet destroyed are disconnected.
    if (GdkDisplay* display = gdk_display_get_default()) g_signal_handlers_disconnect_by_data(display, this);
    for (auto& [label, window] : windows_)
        if (window->window != nullptr) window->disconnect();
}

std::expected<std::unique_ptr<GtkShell>, std::string> GtkShell::create(GtkShellOptions options) {
    // GTK must be running before any web context, window or display is touched. Without a display,
    // nothing else is built.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("failed to initialize GTK: cannot open display");
    std::unique_ptr<GtkShell> shell(new GtkShell(std::move(options)));
    const auto data_dir = shell->app_data_dir();
    // If the data directory cannot be resolved, the web context gets nullopt rather than failing
    // creation.
    shell->web_context_ = std::make_unique<WebContext>(
        data_dir ? std::optional<std::filesystem::path>(*data_dir) : std::nullopt, shell->assets_);
    // The raw pointer stays valid because notifications_ belongs to the shell and is destroyed
    // with it.
    if (GApplication* application = shell->options_.application)
        shell->notifications_ = std::make_unique<DesktopNotifications>(
            application, [raw = shell.get()](const std::string& id) { raw->notify_notification_clicked(id); });
    GdkDisplay* display = gdk_display_get_default();
    // The unary plus turns the capture-less lambda into a plain function pointer for G_CALLBACK.
    // An added monitor passes nullptr, so no window counts as displaced.
    g_signal_connect(display, "monitor-added", G_CALLBACK(+[](GdkDisplay*, GdkMonitor*, gpointer data) {
                         static_cast<GtkShell*>(data)->on_monitors_changed(nullptr);
                     }),
                     shell.get());
    g_signal_connect(display, "monitor-removed", G_CALLBACK(+[](GdkDisplay*, GdkMonitor* removed, gpointer data) {
                         static_cast<GtkShell*>(data)->on_monitors_changed(removed);
                     }),
                     shell.get());
    if (!shell->options_.icon_resource.empty()) set_default_icon(shell->options_.icon_resource);
    if (shell->options_.automation) shell->web_context_->allow_automation(shell->options_.application_name);
    return shell;
}

void GtkShell::run(std::function<void()> on_ready) {
    // Posting on_ready before entering gtk_main makes it run once the loop is already turning.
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

// Leading slashes are stripped, so "//x.html" and "x.html" both become the origin followed by
// "x.html".
std::string GtkShell::page_url(std::string_view relative_url) const {
    while (relative_url.starts_with('/')) relative_url.remove_prefix(1);
    if (options_.dev_server_url) return *options_.dev_server_url + std::string(relative_url);
    return std::string(app_origin_url) + std::string(relative_url);
}

NativeWindow* GtkShell::find(std::string_view label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::expected<void, std::string> GtkShell::do_create_window(const WindowOptions& options) {
    auto native = std::make_unique<NativeWindow>();
    native->page.shell = this;
    native->page.label = options.label;
    // The page is opened before any widget exists. A failure returns without leaving a half-built
    // window or a map entry.
    if (auto opened = web_context_->open_page(native->page, options_.document_start_script); !opened)
        return std::unexpected(opened.error());
    native->build(options);
    // native.get() stays valid after the unique_ptr moves into windows_, because the map owns the
    // same object.
    g_signal_connect(native->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* destroyed = static_cast<NativeWindow*>(data);
                         static_cast<GtkShell*>(destroyed->page.shell)->forget_destroyed_window(destroyed);
                     }),
                     native.get());

    // Benchmark and first-load hooks are attached only while no window is open yet. on_first_load
    // is passed by address, so it must live in options_ for as long as the shell does.
    if (windows_.empty()) quit_when_benchmark_reached(native->page, options_.benchmark_exit);
    if (windows_.empty() && options_.on_first_load)
        g_signal_connect(native->page.view, "load-changed", G_CALLBACK(on_first_window_loaded),
                         &options_.on_first_load);
    // Loading starts before the window is shown. An invisible window still loads its page.
    webkit_web_view_load_uri(native->page.view, page_url(options.url).c_str());
    if (options.visible) {
        gtk_widget_show_all(native->window);
        if (options.focused) native->focus();
    }
    windows_.emplace(options.label, std::move(native));
    return {};
}

bool GtkShell::do_has_window(std::string_view label) const { return find(label) != nullptr; }

// Closed by the user or the window manager: GTK destroys the widget itself.
void GtkShell::forget_destroyed_window(NativeWindow* destroyed) {
    // GTK has already destroyed the widget. The pointer is cleared so the destructor does not
    // disconnect it again, and the label is copied because erase frees the object that holds it.
    const std::string label = destroyed->page.label;
    destroyed->disconnect();
    destroyed->window = nullptr;
    windows_.erase(label);
    notify_window_event(label, WindowEventKind::Destroyed);
    // Closing the last window ends gtk_main and therefore run.
    if (windows_.empty()) gtk_main_quit();
}

// Closed by a command, possibly one sent from this very window: the label is free at once, while
// GTK destroys the widgets only after the current message has been handled.
void GtkShell::do_close_window(std::string_view label) {
    // extract takes the entry out of the map without destroying it, so the label is free at once
    // while the object lives on.
    std::unique_ptr<NativeWindow> closing = std::move(windows_.extract(windows_.find(label)).mapped());
    closing->disconnect();
    notify_window_event(closing->page.label, WindowEventKind::Destroyed);
    // Ownership passes to the idle callback, which destroys the widget and then deletes the
    // NativeWindow after the current handler, possibly in this very web view, has returned.
    g_idle_add(
        [](gpointer data) -> gboolean {
            const std::unique_ptr<NativeWindow> closed(static_cast<NativeWindow*>(data));
            gtk_widget_destroy(closed->window);
            return G_SOURCE_REMOVE;
        },
        closing.release());
    if (windows_.empty()) gtk_main_quit();
}

// These forwarders look the label up with find and call the window at once, with no check for a
// missing window.
void GtkShell::do_show_window(std::string_view label) { find(label)->show(); }

void GtkShell::do_focus_window(std::string_view label) { find(label)->focus(); }

void GtkShell::do_set_fullscreen(std::string_view label, bool fullscreen) { find(label)->set_fullscreen(fullscreen); }

void GtkShell::do_set_always_on_top(std::string_view label, bool on_top) { find(label)->set_always_on_top(on_top); }

void GtkShell::do_set_inner_size(std::string_view label, PhysicalSize size) { find(label)->set_inner_size(size); }

void GtkShell::do_set_position(std::string_view label, PhysicalPosition position) {
    find(label)->set_position(position);
}

void GtkShell::do_place_on_monitor(std::string_view label, const Monitor& monitor) {
    find(label)->place_on_monitor(monitor);
}

bool GtkShell::do_is_minimized(std::string_view label) const { return find(label)->minimized; }

// Only the removed monitor can displace windows. For an addition, removed is nullptr and the list
// sent is empty.
void GtkShell::on_monitors_changed(GdkMonitor* removed) {
    std::vector<std::string> displaced;
    for (const auto& [label, window] : windows_)
        if (removed != nullptr && window->placed_monitor.get() == removed) displaced.push_back(label);
    notify_monitors_changed(displaced);
}

std::expected<void, std::string> GtkShell::do_start_dragging(std::string_view label) {
    return find(label)->start_dragging();
}

namespace {

// Test runs have no one to click a dialog: when set, this names a file whose lines are the paths
// every chooser answers (an empty file answers "cancelled"). Read at each choice, so a test can
// change the answer between two.
constexpr const char* scripted_choices_variable = "KOVALIN_FILE_CHOICES";

// Returns nullopt when the variable is unset, so a real dialog is shown. Blank lines are skipped.
// A file that cannot be opened gives an empty list, which counts as a cancel.
std::optional<std::vector<std::filesystem::path>> scripted_choice() {
    const char* script = std::getenv(scripted_choices_variable);
    if (script == nullptr) return std::nullopt;
    std::vector<std::filesystem::path> paths;
    std::ifstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) paths.emplace_back(line);
    return paths;
}

// Open and OpenMany share the GTK action. They differ only in select_multiple, which
// do_choose_file sets.
GtkFileChooserAction chooser_action(FileChoice::Mode mode) {
    switch (mode) {
        case FileChoice::Mode::Save: return GTK_FILE_CHOOSER_ACTION_SAVE;
        case FileChoice::Mode::Folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        case FileChoice::Mode::Open:
        case FileChoice::Mode::OpenMany: break;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

std::vector<std::filesystem::path> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> paths;
    // The returned list and every string in it belong to the caller, so both are freed after
    // copying.
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* name = names; name != nullptr; name = name->next) paths.emplace_back(static_cast<char*>(name->data));
    g_slist_free_full(names, g_free);
    return paths;
}

}  // namespace

void GtkShell::do_choose_file(std::string_view label, const FileChoice& choice, FilesChosen done) {
    // A scripted answer replies at once, before any dialog or parent lookup.
    if (auto scripted = scripted_choice()) return done(std::move(*scripted));
    const bool saving = choice.mode == FileChoice::Mode::Save;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(choice.title.c_str(), GTK_WINDOW(find(label)->window), chooser_action(choice.mode),
                                    saving ? "_Save" : "_Open", "_Cancel");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), choice.mode == FileChoice::Mode::OpenMany);
    if (saving) {
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), choice.suggested_name.c_str());
    }
    // The handler takes ownership of both the heap callback and the dialog's reference, so each is
    // released once the single answer arrives. Anything other than accept is reported as an empty
    // list.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* chooser, gint response, gpointer data) {
                         const std::unique_ptr<FilesChosen> chosen(static_cast<FilesChosen*>(data));
                         const GObjectPtr<GtkNativeDialog> owned(chooser);  // the dialog ends with its answer
                         (*chosen)(response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(chooser))
                                                                   : std::vector<std::filesystem::path>{});
                     }),
                     new FilesChosen(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

std::vector<Monitor> GtkShell::do_monitors() const { return list_monitors(); }

std::expected<void, std::string> GtkShell::do_show_notification(const Notification& notification) {
    // notifications_ is null when no GApplication was supplied to create.
    if (!notifications_) return std::unexpected("Desktop notifications are not available: Kovalin has no session bus");
    return notifications_->show(notification);
}

void GtkShell::do_run_script(std::string_view label, const std::string& script, std::function<void()> on_done) {
    // For an unknown label the script does not run and on_done is never called.
    if (NativeWindow* window = find(label)) run_script(window->page.view, script, std::move(on_done));
}

std::vector<std::string> GtkShell::do_window_labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

}  // namespace kovalin::shell::gtk
