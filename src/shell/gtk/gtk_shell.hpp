#pragma once
// The WebKitGTK backend of the shell. Owns GTK, the shared web context (web_context.hpp) and every
// window (native_window.hpp), and ties them to the shell's rules. Event-loop thread only, except
// loop_poster().

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "shell/assets.hpp"
#include "shell/shell.hpp"

using GdkMonitor = struct _GdkMonitor;
using GApplication = struct _GApplication;

namespace kovalin::shell::gtk {

class WebContext;
class DesktopNotifications;
struct NativeWindow;

// Start-up benchmarks: how far the first window gets before the process quits by itself.
enum class BenchmarkExit {
    None,
    FirstLoad,    // the page has loaded
    FirstScreen,  // the page posted its first-screen mark
};

// Filled by name (designated initialisers, in this order); a field left out keeps its default.
struct GtkShellOptions {
    std::string identifier;                 // names the per-user data directory
    std::span<const EmbeddedAsset> assets;  // the embedded UI
    std::string content_security_policy;
    std::optional<std::string> dev_server_url;  // load pages from here instead of the assets
    bool automation = false;                    // allow WebDriver to drive the windows
    BenchmarkExit benchmark_exit = BenchmarkExit::None;
    std::string application_name;           // told to WebDriver
    std::string document_start_script;      // runs in every page before its own scripts (runtime settings)
    std::string icon_resource;              // GResource path of the app icon (PNG); windows show it
    std::function<void()> on_first_load{};  // once, when the first window's page has loaded
    // The registered application that sends desktop notifications (not owned; outlives the shell);
    // null: showing a notification fails with a text.
    GApplication* application = nullptr;
};

class GtkShell final : public Shell {
public:
    // Fails (with GTK's reason) when no display can be opened.
    [[nodiscard]] static std::expected<std::unique_ptr<GtkShell>, std::string> create(GtkShellOptions options);
    ~GtkShell() override;

    // Runs `on_ready` once the loop runs, then the loop until the last window closes.
    void run(std::function<void()> on_ready);

    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override;
    [[nodiscard]] LoopPoster loop_poster() override;

protected:
    std::expected<void, std::string> do_create_window(const WindowOptions& options) override;
    [[nodiscard]] bool do_has_window(std::string_view label) const override;
    void do_close_window(std::string_view label) override;
    void do_show_window(std::string_view label) override;
    void do_focus_window(std::string_view label) override;
    void do_set_fullscreen(std::string_view label, bool fullscreen) override;
    void do_set_always_on_top(std::string_view label, bool on_top) override;
    void do_set_inner_size(std::string_view label, PhysicalSize size) override;
    void do_set_position(std::string_view label, PhysicalPosition position) override;
    void do_place_on_monitor(std::string_view label, const Monitor& monitor) override;
    [[nodiscard]] bool do_is_minimized(std::string_view label) const override;
    std::expected<void, std::string> do_start_dragging(std::string_view label) override;
    void do_choose_file(std::string_view label, const FileChoice& choice, FilesChosen done) override;
    [[nodiscard]] std::vector<Monitor> do_monitors() const override;
    std::expected<void, std::string> do_show_notification(const Notification& notification) override;
    void do_run_script(std::string_view label, const std::string& script, std::function<void()> on_done) override;
    [[nodiscard]] std::vector<std::string> do_window_labels() const override;

private:
    explicit GtkShell(GtkShellOptions options);
    [[nodiscard]] NativeWindow* find(std::string_view label) const;
    void forget_destroyed_window(NativeWindow* destroyed);
    // GDK hot-plug: reports what was placed on `removed` (null when a monitor was added) to the
    // window rules and tells the pages to list the monitors again.
    void on_monitors_changed(GdkMonitor* removed);
    [[nodiscard]] std::string page_url(std::string_view relative_url) const;

    GtkShellOptions options_;
    AssetTable assets_;
    std::unique_ptr<WebContext> web_context_;
    std::unique_ptr<DesktopNotifications> notifications_;
    std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows_;
};

}  // namespace kovalin::shell::gtk
