#pragma once
// A shell without a window system: windows are records, monitors are scripted, and every script a
// page would have run is recorded so tests can read the events and channel messages it carried.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace kovalin::testing {

struct PageCall {
    std::string label;
    std::string function;  // "dispatchEvent" or "dispatchChannel"
    Json first;
    Json second;
};

// A window with nothing but a label and a page.
[[nodiscard]] inline shell::WindowOptions plain_window(std::string label) {
    shell::WindowOptions options;
    options.label = std::move(label);
    options.url = "index.html";
    return options;
}

class FakeShell final : public shell::Shell {
public:
    struct Window {
        shell::WindowOptions options;
        bool fullscreen = false;
        bool always_on_top = false;
        bool minimized = false;
        bool focused = false;
        shell::PhysicalSize size;
        shell::PhysicalPosition position;
        int drags = 0;
    };

    std::vector<shell::Monitor> scripted_monitors;
    std::map<std::string, Window, std::less<>> windows;
    std::vector<std::string> scripts;
    std::filesystem::path data_dir = "/tmp";
    // What the next file chooser answers (nothing: the user cancels), and what each one asked. A
    // chooser of several files answers `next_file_choices` when it is not empty.
    std::optional<std::filesystem::path> next_file_choice;
    std::vector<std::filesystem::path> next_file_choices;
    std::vector<shell::FileChoice> file_choices;
    // Every notification shown, in order; the next one fails with this text when it is set.
    std::vector<shell::Notification> notifications;
    std::optional<std::string> notification_failure;
    std::mutex posted_mutex;
    std::condition_variable posted_signal;
    std::deque<std::function<void()>> posted;

    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override { return data_dir; }
    // Posted tasks wait until the test runs them, as if on the loop thread.
    [[nodiscard]] shell::LoopPoster loop_poster() override;
    // Runs posted tasks until none is left, waiting up to `timeout` for workers to post.
    void run_posted_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // What the window manager does: the state changes, then the shell hears of it.
    void minimize(std::string_view label);
    void close_by_user(std::string_view label);

    // The dispatch calls the pages received, parsed back from the recorded scripts.
    [[nodiscard]] std::vector<PageCall> page_calls() const;
    // Answers one bridge message synchronously, as a page at `page_uri` would see it.
    [[nodiscard]] Json send(std::string_view label, const Json& message,
                            std::string_view page_uri = shell::app_origin_url);

protected:
    std::expected<void, std::string> do_create_window(const shell::WindowOptions& options) override;
    [[nodiscard]] bool do_has_window(std::string_view label) const override { return windows.contains(label); }
    void do_close_window(std::string_view label) override;
    void do_show_window(std::string_view) override {}
    void do_focus_window(std::string_view label) override { find(label).focused = true; }
    void do_set_fullscreen(std::string_view label, bool on) override { find(label).fullscreen = on; }
    void do_set_always_on_top(std::string_view label, bool on) override { find(label).always_on_top = on; }
    void do_set_inner_size(std::string_view label, shell::PhysicalSize size) override { find(label).size = size; }
    void do_set_position(std::string_view label, shell::PhysicalPosition position) override {
        find(label).position = position;
    }
    [[nodiscard]] bool do_is_minimized(std::string_view label) const override {
        return windows.find(label)->second.minimized;
    }
    void do_place_on_monitor(std::string_view label, const shell::Monitor& monitor) override {
        find(label).size = monitor.size;
        find(label).position = monitor.position;
    }
    std::expected<void, std::string> do_start_dragging(std::string_view label) override {
        ++find(label).drags;
        return {};
    }
    [[nodiscard]] std::vector<shell::Monitor> do_monitors() const override { return scripted_monitors; }
    std::expected<void, std::string> do_show_notification(const shell::Notification& notification) override {
        if (notification_failure) return std::unexpected(*notification_failure);
        notifications.push_back(notification);
        return {};
    }
    // Records the script; the page "runs" it at once.
    void do_run_script(std::string_view label, const std::string& script, std::function<void()> on_done) override;
    [[nodiscard]] std::vector<std::string> do_window_labels() const override;
    void do_choose_file(std::string_view, const shell::FileChoice& choice, shell::FilesChosen done) override {
        file_choices.push_back(choice);
        if (!next_file_choices.empty()) return done(next_file_choices);
        done(next_file_choice ? std::vector{*next_file_choice} : std::vector<std::filesystem::path>{});
    }

private:
    Window& find(std::string_view label) { return windows.find(label)->second; }
};

}  // namespace kovalin::testing
