#pragma once
// Going back when an installed update cannot start. Before the update is renamed into place the
// running executable is kept beside it (".kovalin.previous", a hard link) with a trial file naming
// its version. The restart runs the new release with a watcher started from the kept executable:
// the new release reports its first loaded window down a socket and then drops the kept copy; when
// the socket closes without that report, the watcher puts the kept executable back and starts it.
// A launch that finds a trial nobody finished goes back too. After going back, a note names the
// version for the UI to tell the user. Every file lives beside the executable, so renames stay atomic.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovalin::update {

// The variable that hands the new release its end of the watcher's socket.
inline constexpr const char* health_fd_variable = "KOVALIN_UPDATE_HEALTH_FD";
// argv[1] of a watcher process: "--watch-update FD EXECUTABLE ARGUMENTS...".
inline constexpr std::string_view watch_flag = "--watch-update";

// Keeps `executable` (of `version`) as the release to go back to. Call before the rename.
[[nodiscard]] std::expected<void, std::string> begin_trial(const std::filesystem::path& executable,
                                                           std::string_view version);

// The new release is healthy, or the install did not happen: the kept executable goes.
void end_trial(const std::filesystem::path& executable);

// True while a trial has neither ended nor gone back.
[[nodiscard]] bool trial_pending(const std::filesystem::path& executable);

// Puts the kept executable back and leaves the note; its version, or nothing when no trial is pending.
[[nodiscard]] std::optional<std::string> roll_back(const std::filesystem::path& executable);

// The version the last roll-back went back to, once: the note is removed.
[[nodiscard]] std::optional<std::string> take_rollback_note(const std::filesystem::path& executable);

// Restart path, just before exec'ing the new release: starts the watcher (detached, from the kept
// executable) and sets `health_fd_variable` for the new release. Nothing happens without a trial.
void start_trial_watcher(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

// Watcher process: waits on `fd`; when it closes without the report, goes back and starts the
// kept release with `arguments`. Returns only when there is nothing more to do (the exit status).
[[nodiscard]] int watch_trial(int fd, const std::filesystem::path& executable, std::vector<std::string> arguments);

// The new release: takes the socket from the environment (and keeps it from child processes).
// report_healthy() sends the report and ends the trial; both do nothing without a socket.
class HealthReport {
public:
    explicit HealthReport(std::filesystem::path executable);
    HealthReport(const HealthReport&) = delete;
    HealthReport& operator=(const HealthReport&) = delete;
    ~HealthReport();

    // True when this launch is an update on trial.
    [[nodiscard]] bool on_trial() const { return fd_ >= 0; }
    void report_healthy();

private:
    std::filesystem::path executable_;
    int fd_ = -1;
};

}  // namespace kovalin::update
