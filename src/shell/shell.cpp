/*
 * Holds the checks every backend shares and turns page bridge messages into commands, event
 * broadcasts and window operations. Public methods validate first (label exists, label unique,
 * event name, notification fields) and then call the backend's do_* hooks. Events and channel
 * messages reach pages as scripts that call window.__kovalinShell. Bridge replies are JSON text
 * built by reply_text, and invoke replies pass through settle_once so the page gets exactly one.
 * Per-window state, the resize watches and monitor placements, is keyed by window label and
 * dropped when the backend reports the window destroyed.
 */
#include "shell/shell.hpp"

#include <exception>
#include <memory>

#include "common/expected.hpp"
#include "shell/event_names.hpp"
#include "shell/monitor_records.hpp"

namespace kovalin::shell {

namespace {

// Notification ids name a plan or a similar record; anything longer is not one of ours.
constexpr std::size_t max_notification_id_length = 200;

// A value as a script literal; invalid UTF-8 becomes U+FFFD instead of throwing.
std::string script_literal(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Written around the result's own text: a reply object would first copy the whole result (up to
// 200 verses) only to print it.
std::string reply_text(const CommandResult& result) {
    // The value is printed straight after the "value" key, and an error string becomes a JSON
    // string, so the error "x" gives {"ok":false,"error":"x"}.
    if (result) return R"({"ok":true,"value":)" + script_literal(*result) + "}";
    return R"({"ok":false,"error":)" + script_literal(Json(result.error())) + "}";
}

std::expected<void, std::string> check_event_name(std::string_view event) {
    if (is_valid_event_name(event)) return {};
    return std::unexpected("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`: \"" +
                           std::string(event) + "\"");
}

// A reply the page receives exactly once, also when the command answers twice or never.
CommandReply settle_once(std::string command, std::function<void(std::string)> reply) {
    // Every copy of the returned CommandReply shares one Pending, so its destructor runs only when
    // the last copy is destroyed; a command that drops its reply without calling it then answers
    // with an error.
    struct Pending {
        std::string command;
        std::function<void(std::string)> reply;
        bool settled = false;

        void settle(const CommandResult& result) {
            // A second answer, or the destructor's attempt after a real one, stops here.
            if (settled) return;
            settled = true;
            reply(reply_text(result));
        }
        ~Pending() {
            try {
                settle(std::unexpected("command " + command + " ended without an answer"));
            } catch (...) {  // a destructor must not throw; the page is gone if its reply fails
            }
        }
    };
    auto pending = std::make_shared<Pending>(std::move(command), std::move(reply));
    return [pending](CommandResult result) { pending->settle(result); };
}

// The leading window.__kovalinShell test makes the script do nothing in a page where the bridge
// object does not exist; page_call("dispatchEvent", "ready", {}) gives window.__kovalinShell &&
// window.__kovalinShell.dispatchEvent("ready", {});
std::string page_call(std::string_view function, const Json& first, const Json& second) {
    return "window.__kovalinShell && window.__kovalinShell." + std::string(function) + "(" + script_literal(first) +
           ", " + script_literal(second) + ");";
}

}  // namespace

void EventChannel::send(const Json& message, std::function<void()> on_delivered) const {
    shell_->send_channel_message(window_label_, id_, message, std::move(on_delivered));
}

std::expected<void, std::string> Shell::require_window(std::string_view label) const {
    if (do_has_window(label)) return {};
    return std::unexpected("window not found: \"" + std::string(label) + "\"");
}

std::expected<void, std::string> Shell::check_window_operation(std::string_view label,
                                                               WindowOperation operation) const {
    if (is_allowed(permissions_, label, operation)) return {};
    return std::unexpected(refusal_message(label, operation));
}

std::expected<void, std::string> Shell::create_window(const WindowOptions& options) {
    // The backend is called only for a non-empty label that no window already has.
    if (options.label.empty()) return std::unexpected("a window label must not be empty");
    if (do_has_window(options.label))
        return std::unexpected("a window with label \"" + options.label + "\" already exists");
    return do_create_window(options);
}

std::expected<void, std::string> Shell::close_window(std::string_view label) {
    // The hook is run through transform on require_window's result, so a missing window answers
    // with the "window not found" text; the setters below follow the same pattern.
    return transform(require_window(label), [&] { do_close_window(label); });
}
std::expected<void, std::string> Shell::show_window(std::string_view label) {
    return transform(require_window(label), [&] { do_show_window(label); });
}
std::expected<void, std::string> Shell::focus_window(std::string_view label) {
    return transform(require_window(label), [&] { do_focus_window(label); });
}
std::expected<void, std::string> Shell::set_fullscreen(std::string_view label, bool fullscreen) {
    return transform(require_window(label), [&] { do_set_fullscreen(label, fullscreen); });
}
std::expected<void, std::string> Shell::set_always_on_top(std::string_view label, bool on_top) {
    return transform(require_window(label), [&] { do_set_always_on_top(label, on_top); });
}
std::expected<void, std::string> Shell::set_inner_size(std::string_view label, PhysicalSize size) {
    return transform(require_window(label), [&] { do_set_inner_size(label, size); });
}
std::expected<void, std::string> Shell::set_position(std::string_view label, PhysicalPosition position) {
    return transform(require_window(label), [&] { do_set_position(label, position); });
}
std::expected<void, std::string> Shell::place_on_monitor(std::string_view label, const Monitor& monitor) {
    return transform(require_window(label), [&] {
        do_place_on_monitor(label, monitor);
        // Recorded after the backend has placed the window; the name uses the monitor's position
        // in the current list (0 when not listed), matching what monitor_records would show at
        // that moment.
        placements_.insert_or_assign(std::string(label),
                                     monitor_identity(monitor, listed_position(do_monitors(), monitor)));
    });
}
std::optional<Json> Shell::placed_monitor(std::string_view label) const {
    const auto placement = placements_.find(label);
    if (placement == placements_.end()) return std::nullopt;
    return placement->second;
}
std::expected<bool, std::string> Shell::is_minimized(std::string_view label) const {
    return transform(require_window(label), [&] { return do_is_minimized(label); });
}
std::expected<void, std::string> Shell::start_dragging(std::string_view label) {
    // Uses and_then rather than transform, because the backend's dragging returns its own possible
    // failure.
    return and_then(require_window(label), [&] { return do_start_dragging(label); });
}

std::expected<void, std::string> Shell::show_route(std::string_view label, std::string_view route) {
    return transform(require_window(label), [&] {
        // The route goes in as a JSON string literal with "#" in front, so "/plans/7" becomes
        // location.hash = "#/plans/7"; and quotes in the route cannot end the string.
        do_run_script(label, "location.hash = " + script_literal(Json("#" + std::string(route))) + ";", {});
    });
}

std::expected<void, std::string> Shell::choose_file(std::string_view label, const FileChoice& choice, FileChosen done) {
    // Keeps only the first chosen path; an empty list from a cancelled dialog becomes nullopt.
    return choose_files(label, choice, [done = std::move(done)](std::vector<std::filesystem::path> paths) {
        done(paths.empty() ? std::nullopt : std::optional(std::move(paths.front())));
    });
}

std::expected<void, std::string> Shell::choose_files(std::string_view label, const FileChoice& choice,
                                                     FilesChosen done) {
    // For a missing window the error returns at once, and `done` never runs.
    if (auto exists = require_window(label); !exists) return exists;
    do_choose_file(label, choice, std::move(done));
    return {};
}

std::expected<void, std::string> Shell::show_notification(const Notification& notification) {
    // The id length is measured in bytes of the string.
    if (notification.id.empty() || notification.id.size() > max_notification_id_length)
        return std::unexpected("A notification needs an id of 1 to " + std::to_string(max_notification_id_length) +
                               " characters");
    if (notification.title.empty()) return std::unexpected("A notification needs a title");
    return do_show_notification(notification);
}

void Shell::notify_notification_clicked(const std::string& id) const {
    if (notification_clicked_) notification_clicked_(id);
}

std::optional<Monitor> Shell::primary_monitor() const {
    // Returns the first monitor the backend flags as primary, or none when no monitor is flagged.
    for (auto& monitor : do_monitors())
        if (monitor.is_primary) return monitor;
    return std::nullopt;
}

std::expected<void, std::string> Shell::emit(std::string_view event, const Json& payload) {
    return transform(check_event_name(event), [&] {
        // The script is built once and run in every window's page, with no completion callback.
        const auto script = page_call("dispatchEvent", Json(event), payload);
        for (const auto& label : do_window_labels()) do_run_script(label, script, {});
    });
}

std::expected<void, std::string> Shell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    // The event name is checked before the window, so a bad name is reported even when the window
    // is missing.
    return and_then(and_then(check_event_name(event), [&] { return require_window(label); }), [&] {
        do_run_script(label, page_call("dispatchEvent", Json(event), payload), {});
        return std::expected<void, std::string>();
    });
}

void Shell::request_restart() {
    // Set before any window closes, so the owner can see it once the loop ends.
    restart_requested_ = true;
    // Closing one window may close another (the display goes with the main window).
    for (const auto& label : do_window_labels())
        if (do_has_window(label)) do_close_window(label);
}

void Shell::send_channel_message(std::string_view label, std::uint64_t channel_id, const Json& message,
                                 std::function<void()> on_delivered) {
    // When the window is present, on_delivered waits for the page to run the script; otherwise it
    // runs at once, so the sender still hears back.
    if (do_has_window(label))
        return do_run_script(label, page_call("dispatchChannel", Json(channel_id), message), std::move(on_delivered));
    if (on_delivered) on_delivered();
}

void Shell::notify_window_event(std::string_view label, WindowEventKind kind) {
    // The handler may close the window whose record holds `label`.
    const std::string own_label(label);
    // A destroyed window loses its resize watch and its placement, so a later window with the same
    // label starts with neither.
    if (kind == WindowEventKind::Destroyed) {
        if (const auto watcher = resize_watchers_.find(own_label); watcher != resize_watchers_.end())
            resize_watchers_.erase(watcher);
        placements_.erase(own_label);
    }
    if (kind == WindowEventKind::Resized && resize_watchers_.contains(own_label)) {
        // Watched windows hear window_resized_event with their minimized state; a failure to check
        // or to send is ignored.
        if (const auto minimized = is_minimized(own_label))
            (void)emit_to(own_label, window_resized_event, Json{{"minimized", *minimized}});
    }
    // The app's handler runs after the shell's own bookkeeping for the event.
    if (window_event_handler_) window_event_handler_(own_label, kind);
}

void Shell::notify_monitors_changed(const std::vector<std::string>& labels_on_removed_monitor) {
    // Each window on a removed monitor hears MonitorRemoved first, and then all windows get the
    // new list in one broadcast.
    for (const auto& label : labels_on_removed_monitor) notify_window_event(label, WindowEventKind::MonitorRemoved);
    (void)emit(monitors_changed_event, monitor_records(monitors(), primary_monitor()));
}

void Shell::handle_script_message(std::string_view label, std::string_view page_uri, std::string_view message_text,
                                  std::function<void(std::string)> reply) {
    // Messages from foreign pages are refused before parsing, so none of their content reaches a
    // handler.
    if (!is_app_page(page_uri, origins_)) return reply(reply_text(std::unexpected(std::string(foreign_page_refusal))));
    // The command may close the window whose record holds `label`.
    const std::string own_label(label);
    // Parsing does not throw: malformed text gives a discarded value, which is not an object and
    // so takes the error path below.
    const Json message = Json::parse(message_text, nullptr, false);
    if (!message.is_object() || !message.contains("kind") || !message["kind"].is_string()) {
        reply(reply_text(std::unexpected("invalid bridge message: expected an object with a string `kind`")));
        return;
    }
    const auto& kind = message["kind"].get_ref<const std::string&>();
    // An invoke hands `reply` on to be answered later; emit and window messages are answered
    // before this returns.
    if (kind == "invoke") return dispatch_invoke(own_label, message, std::move(reply));
    if (kind == "emit") return reply(reply_text(dispatch_emit(message)));
    if (kind == "window") return reply(reply_text(dispatch_window_operation(own_label, message)));
    reply(reply_text(std::unexpected("invalid bridge message: unknown kind \"" + kind + "\"")));
}

void Shell::dispatch_invoke(std::string_view label, const Json& message, std::function<void(std::string)> reply) {
    const auto name = message.find("cmd");
    if (name == message.end() || !name->is_string())
        return reply(reply_text(std::unexpected("invalid bridge message: expected a string `cmd`")));
    // A missing or null `args` stands for no arguments, an empty object.
    static const Json no_arguments = Json::object();
    const auto args = message.find("args");
    const Json& arguments = (args == message.end() || args->is_null()) ? no_arguments : *args;
    if (!arguments.is_object())
        return reply(reply_text(std::unexpected("invalid bridge message: `args` must be an object")));
    if (!command_handler_) return reply(reply_text(std::unexpected("no command handler is registered")));
    const std::string command = name->get<std::string>();
    // The reply is wrapped before the handler runs, so an exception thrown after the handler has
    // answered is dropped by settle_once instead of producing a second answer.
    const CommandReply answer = settle_once(command, std::move(reply));
    try {
        // The call's label and arguments refer to own_label and the parsed message of
        // handle_script_message, which live until that call returns.
        command_handler_(CommandCall{label, command, arguments, *this}, answer);
    } catch (const std::exception& failure) {
        answer(std::unexpected("command " + command + " failed: " + failure.what()));
    }
}

CommandResult Shell::dispatch_emit(const Json& message) {
    const auto event = message.find("event");
    if (event == message.end() || !event->is_string())
        return std::unexpected("invalid bridge message: expected a string `event`");
    const auto payload = message.find("payload");
    // A missing payload is sent as null.
    const Json& value = payload == message.end() ? Json() : *payload;
    const auto target = message.find("target");
    std::expected<void, std::string> sent;
    // No target, or a null one, broadcasts to all windows; a string targets that one window.
    if (target == message.end() || target->is_null())
        sent = emit(event->get<std::string>(), value);
    else if (target->is_string())
        sent = emit_to(target->get<std::string>(), event->get<std::string>(), value);
    else
        return std::unexpected("invalid bridge message: `target` must be a window label or null");
    if (!sent) return std::unexpected(sent.error());
    // A sent event answers with a null value.
    return Json();
}

CommandResult Shell::dispatch_window_operation(std::string_view label, const Json& message) {
    const auto name = message.find("op");
    if (name == message.end() || !name->is_string())
        return std::unexpected("invalid bridge message: expected a string `op`");
    const auto operation = parse_window_operation(name->get_ref<const std::string&>());
    if (!operation)
        return std::unexpected("invalid bridge message: unknown window operation \"" + name->get<std::string>() + "\"");
    if (auto allowed = check_window_operation(label, *operation); !allowed) return std::unexpected(allowed.error());
    return run_window_operation(label, *operation, message);
}

CommandResult Shell::run_window_operation(std::string_view label, WindowOperation operation, const Json& message) {
    // Turns a void success into a null JSON value and keeps any error.
    const auto answer_null = [](std::expected<void, std::string> done) {
        return transform(std::move(done), [] { return Json(); });
    };
    switch (operation) {
        case WindowOperation::IsMinimized:
            return transform(is_minimized(label), [](bool minimized) { return Json(minimized); });
        case WindowOperation::WatchResize:
            // Needs an existing window; watching twice keeps one entry, because the set holds each
            // label once.
            return answer_null(transform(require_window(label), [&] { resize_watchers_.emplace(label); }));
        case WindowOperation::UnwatchResize:
            // Succeeds even for a window that was never watched or no longer exists.
            if (const auto watcher = resize_watchers_.find(label); watcher != resize_watchers_.end())
                resize_watchers_.erase(watcher);
            return Json();
        // These are the same records that monitors_changed_event carries.
        case WindowOperation::Monitors: return monitor_records(monitors(), primary_monitor());
        case WindowOperation::StartDragging: return answer_null(start_dragging(label));
        case WindowOperation::Close: return answer_null(close_window(label));
        case WindowOperation::SetFullscreen: {
            const auto fullscreen = message.find("fullscreen");
            // Anything other than a JSON boolean, including a missing key, is refused.
            if (fullscreen == message.end() || !fullscreen->is_boolean())
                return std::unexpected("invalid bridge message: expected a boolean `fullscreen`");
            return answer_null(set_fullscreen(label, fullscreen->get<bool>()));
        }
    }
    // Reached only for an operation value that no case above handles.
    return std::unexpected("invalid bridge message: unknown window operation");
}

}  // namespace kovalin::shell
