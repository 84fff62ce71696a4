#pragma once
// What Kovalin needs of a desktop shell: windows by label, monitors, events to pages, the command
// bridge and the per-user data directory. The public methods hold the checks every backend shares
// (label exists, label unique, event name valid, bridge protocol) and forward to the do_* hooks a
// backend implements. Everything here runs on the event-loop thread unless a method says otherwise.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"
#include "shell/navigation_policy.hpp"
#include "shell/window_operations.hpp"
#include "shell/window_types.hpp"

namespace kovalin::shell {

class Shell;

// A JS callback handed to a command as an argument; messages arrive in the order sent. Sending to
// a window that has closed does nothing. `on_delivered` runs on the loop thread once the page has
// run the callback for this message (at once when the window is gone).
class EventChannel {
public:
    EventChannel(Shell& shell, std::string window_label, std::uint64_t id)
        : shell_(&shell), window_label_(std::move(window_label)), id_(id) {}
    void send(const Json& message, std::function<void()> on_delivered = {}) const;
    [[nodiscard]] std::uint64_t id() const noexcept { return id_; }

private:
    Shell* shell_;
    std::string window_label_;
    std::uint64_t id_;
};

struct CommandCall {
    std::string_view window_label;
    std::string_view name;
    const Json& args;
    Shell& shell;
};
using CommandResult = std::expected<Json, std::string>;
// Must be called exactly once, on the event-loop thread.
using CommandReply = std::function<void(CommandResult)>;
using CommandHandler = std::function<void(const CommandCall& call, CommandReply reply)>;
// Runs a task on the event-loop thread. Callable from any thread, even after the shell is gone;
// a task posted once the loop has ended never runs.
using LoopPoster = std::function<void(std::function<void()> task)>;

// What a file chooser asks: a place to save to, a file to open, any number of files to open, or a
// folder.
struct FileChoice {
    enum class Mode { Save, Open, OpenMany, Folder };
    Mode mode = Mode::Open;
    std::string title;
    std::string suggested_name;  // for Save
};
// Runs once on the loop thread with the chosen path, or nothing when the user cancelled.
using FileChosen = std::function<void(std::optional<std::filesystem::path>)>;
// Runs once on the loop thread with the chosen paths (one unless the mode is OpenMany), or none when
// the user cancelled.
using FilesChosen = std::function<void(std::vector<std::filesystem::path>)>;

// A desktop notification. A later one with the same id replaces it; a click on it reports the id.
struct Notification {
    std::string id;
    std::string title;
    std::string body;
};
// Runs on the loop thread with the id of the notification the user clicked.
using NotificationClickHandler = std::function<void(const std::string& id)>;

class Shell {
public:
    explicit Shell(AppOrigins origins = {}) : origins_(std::move(origins)) {}
    virtual ~Shell() = default;

    // The origins whose pages are Kovalin's own (navigation and bridge checks).
    [[nodiscard]] const AppOrigins& app_origins() const { return origins_; }

    void set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
    void set_window_event_handler(WindowEventHandler handler) { window_event_handler_ = std::move(handler); }
    // Which window may use which operation of the "window" bridge message; none until set.
    void set_window_permissions(WindowPermissions permissions) { permissions_ = std::move(permissions); }
    // Fails with the refusal text when the window labelled `label` may not use `operation`.
    [[nodiscard]] std::expected<void, std::string> check_window_operation(std::string_view label,
                                                                          WindowOperation operation) const;

    [[nodiscard]] std::expected<void, std::string> create_window(const WindowOptions& options);
    [[nodiscard]] bool has_window(std::string_view label) const { return do_has_window(label); }
    [[nodiscard]] std::expected<void, std::string> close_window(std::string_view label);
    [[nodiscard]] std::expected<void, std::string> show_window(std::string_view label);
    [[nodiscard]] std::expected<void, std::string> focus_window(std::string_view label);
    [[nodiscard]] std::expected<void, std::string> set_fullscreen(std::string_view label, bool fullscreen);
    [[nodiscard]] std::expected<void, std::string> set_always_on_top(std::string_view label, bool on_top);
    [[nodiscard]] std::expected<void, std::string> set_inner_size(std::string_view label, PhysicalSize size);
    [[nodiscard]] std::expected<void, std::string> set_position(std::string_view label, PhysicalPosition position);
    // Sizes and moves the window to cover `monitor` (converted with that monitor's scale). Called
    // before the window is first shown, so it appears there; the backend remembers the monitor and
    // reports MonitorRemoved when it goes.
    [[nodiscard]] std::expected<void, std::string> place_on_monitor(std::string_view label, const Monitor& monitor);
    // The monitor_identity of the monitor the window was last placed on, as it was listed then; none
    // for a window never placed. Kept until the window is destroyed, so it outlives the monitor.
    [[nodiscard]] std::optional<Json> placed_monitor(std::string_view label) const;
    [[nodiscard]] std::expected<bool, std::string> is_minimized(std::string_view label) const;
    // Lets the user move an undecorated window by dragging the page (pointer must be down).
    [[nodiscard]] std::expected<void, std::string> start_dragging(std::string_view label);

    // Sends the window's page to `route` of the UI's router ("/plans/..."), as a link inside the app
    // would.
    [[nodiscard]] std::expected<void, std::string> show_route(std::string_view label, std::string_view route);

    // Asks the user for a file in a dialog over the window labelled `label`.
    [[nodiscard]] std::expected<void, std::string> choose_file(std::string_view label, const FileChoice& choice,
                                                               FileChosen done);
    [[nodiscard]] std::expected<void, std::string> choose_files(std::string_view label, const FileChoice& choice,
                                                                FilesChosen done);

    // Shows `notification` on the desktop; fails with a text when it is not valid or the desktop
    // cannot show notifications.
    [[nodiscard]] std::expected<void, std::string> show_notification(const Notification& notification);
    void set_notification_click_handler(NotificationClickHandler handler) {
        notification_clicked_ = std::move(handler);
    }
    // Backends report a click on one of the notifications here.
    void notify_notification_clicked(const std::string& id) const;

    [[nodiscard]] std::vector<Monitor> monitors() const { return do_monitors(); }
    [[nodiscard]] std::optional<Monitor> primary_monitor() const;

    [[nodiscard]] std::expected<void, std::string> emit(std::string_view event, const Json& payload);
    [[nodiscard]] std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                                           const Json& payload);
    void send_channel_message(std::string_view label, std::uint64_t channel_id, const Json& message,
                              std::function<void()> on_delivered = {});

    [[nodiscard]] virtual std::expected<std::filesystem::path, std::string> app_data_dir() const = 0;

    // For worker threads (update downloads) to hand their results back to the loop.
    [[nodiscard]] virtual LoopPoster loop_poster() = 0;
    // Closes every window, which ends the event loop; the owner then tears the app down and starts
    // the executable again.
    void request_restart();
    [[nodiscard]] bool restart_requested() const { return restart_requested_; }

    // Backends call this for every bridge message, with the URI of the page that sent it; only
    // Kovalin's own pages may use the bridge. `reply` receives the JSON reply text
    // {"ok":true,"value":...} or {"ok":false,"error":"..."} exactly once: a second answer is dropped
    // and a command that lets its reply go unanswered answers with an error. `label` may point into a
    // window record that the command itself destroys.
    void handle_script_message(std::string_view label, std::string_view page_uri, std::string_view message_text,
                               std::function<void(std::string)> reply);
    // Backends report window events here.
    void notify_window_event(std::string_view label, WindowEventKind kind);
    // Backends report monitor hot-plug here, with the windows placed on a monitor that went away; every
    // window then hears monitors_changed_event with the new monitor list.
    void notify_monitors_changed(const std::vector<std::string>& labels_on_removed_monitor);

protected:
    virtual std::expected<void, std::string> do_create_window(const WindowOptions& options) = 0;
    [[nodiscard]] virtual bool do_has_window(std::string_view label) const = 0;
    virtual void do_close_window(std::string_view label) = 0;
    virtual void do_show_window(std::string_view label) = 0;
    virtual void do_focus_window(std::string_view label) = 0;
    virtual void do_set_fullscreen(std::string_view label, bool fullscreen) = 0;
    virtual void do_set_always_on_top(std::string_view label, bool on_top) = 0;
    virtual void do_set_inner_size(std::string_view label, PhysicalSize size) = 0;
    virtual void do_set_position(std::string_view label, PhysicalPosition position) = 0;
    virtual void do_place_on_monitor(std::string_view label, const Monitor& monitor) = 0;
    [[nodiscard]] virtual bool do_is_minimized(std::string_view label) const = 0;
    virtual std::expected<void, std::string> do_start_dragging(std::string_view label) = 0;
    virtual void do_choose_file(std::string_view label, const FileChoice& choice, FilesChosen done) = 0;
    [[nodiscard]] virtual std::vector<Monitor> do_monitors() const = 0;
    virtual std::expected<void, std::string> do_show_notification(const Notification& notification) = 0;
    // Runs a script in the page of one window, then `on_done` (when set) once the page has run it;
    // does nothing when the window is gone.
    virtual void do_run_script(std::string_view label, const std::string& script, std::function<void()> on_done) = 0;
    [[nodiscard]] virtual std::vector<std::string> do_window_labels() const = 0;

private:
    [[nodiscard]] std::expected<void, std::string> require_window(std::string_view label) const;
    void dispatch_invoke(std::string_view label, const Json& message, std::function<void(std::string)> reply);
    [[nodiscard]] CommandResult dispatch_emit(const Json& message);
    [[nodiscard]] CommandResult dispatch_window_operation(std::string_view label, const Json& message);
    [[nodiscard]] CommandResult run_window_operation(std::string_view label, WindowOperation operation,
                                                     const Json& message);

    AppOrigins origins_;
    CommandHandler command_handler_;
    WindowEventHandler window_event_handler_;
    NotificationClickHandler notification_clicked_;
    WindowPermissions permissions_;
    std::set<std::string, std::less<>> resize_watchers_;
    std::map<std::string, Json, std::less<>> placements_;
    bool restart_requested_ = false;
};

}  // namespace kovalin::shell
