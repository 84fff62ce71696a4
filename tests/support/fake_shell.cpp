/*
 * Implements the in-memory shell used by the tests. Windows live in a container keyed by label,
 * and scripts are recorded as label, newline and source instead of being run. Tasks posted from
 * other threads queue under a mutex until a test drains them. page_calls parses recorded scripts
 * back into a function name and two JSON arguments, and send feeds a message through
 * handle_script_message and parses the reply, so tests can assert on both sides of the bridge.
 */
#include "support/fake_shell.hpp"

namespace kovalin::testing {

std::expected<void, std::string> FakeShell::do_create_window(const shell::WindowOptions& options) {
    Window created;
    created.options = options;
    windows.emplace(options.label, std::move(created));
    return {};
}

void FakeShell::do_close_window(std::string_view label) {
    const std::string closed(label);
    // The label is copied first because the view may point into the entry being erased. The window
    // is already gone when Destroyed is announced.
    windows.erase(windows.find(label));
    notify_window_event(closed, shell::WindowEventKind::Destroyed);
}

// Sets the flag before raising Resized, so resize listeners read the new minimized state.
void FakeShell::minimize(std::string_view label) {
    find(label).minimized = true;
    notify_window_event(label, shell::WindowEventKind::Resized);
}

// A CloseRequested listener may close the window itself, so the window is closed here only if it
// still exists.
void FakeShell::close_by_user(std::string_view label) {
    const std::string closed(label);
    notify_window_event(closed, shell::WindowEventKind::CloseRequested);
    if (has_window(closed)) do_close_window(closed);
}

shell::LoopPoster FakeShell::loop_poster() {
    return [this](std::function<void()> task) {
        const std::lock_guard lock(posted_mutex);
        posted.push_back(std::move(task));
        // Wakes run_posted_until, which may be waiting on an empty queue.
        posted_signal.notify_all();
    };
}

void FakeShell::run_posted_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::unique_lock lock(posted_mutex);
        if (!posted_signal.wait_until(lock, deadline, [this] { return !posted.empty(); })) return;
        auto task = std::move(posted.front());
        posted.pop_front();
        lock.unlock();
        // The task runs with the lock released, so it can post further tasks without deadlocking.
        task();
    }
}

void FakeShell::do_run_script(std::string_view label, const std::string& script, std::function<void()> on_done) {
    scripts.push_back(std::string(label) + "\n" + script);
    // on_done runs at once, since a recorded script counts as finished.
    if (on_done) on_done();
}

std::vector<std::string> FakeShell::do_window_labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows) labels.push_back(label);
    return labels;
}

std::vector<PageCall> FakeShell::page_calls() const {
    // Scripts have the form "<label>\nwindow.__kovalinShell && window.__kovalinShell.NAME(A, B);"
    std::vector<PageCall> calls;
    for (const auto& recorded : scripts) {
        const auto newline = recorded.find('\n');
        const std::string label = recorded.substr(0, newline);
        const std::string script = recorded.substr(newline + 1);
        const std::string marker = "window.__kovalinShell.";
        // rfind on the marker and on the last ")" keeps parentheses inside the arguments intact.
        // Wrapping the arguments in brackets parses "A, B" as a two-element array.
        const auto name_start = script.rfind(marker) + marker.size();
        const auto open = script.find('(', name_start);
        const std::string arguments = script.substr(open + 1, script.rfind(')') - open - 1);
        const Json parsed = Json::parse("[" + arguments + "]");
        calls.push_back({label, script.substr(name_start, open - name_start), parsed[0], parsed[1]});
    }
    return calls;
}

Json FakeShell::send(std::string_view label, const Json& message, std::string_view page_uri) {
    std::string reply;
    // The reply callback must run before handle_script_message returns for reply to hold text to
    // parse.
    handle_script_message(label, page_uri, message.dump(), [&reply](std::string text) { reply = std::move(text); });
    return Json::parse(reply);
}

}  // namespace kovalin::testing
