/*
 * Keeps a hard-linked copy of the running executable and a trial file while an update is tried,
 * and puts the copy back when the new release never reports health. begin_trial creates both
 * files. start_trial_watcher then forks a watcher from the kept copy, joined to the new release by
 * a socket pair. In the new release, HealthReport either sends one byte and calls end_trial, or
 * closes its end unreported so watch_trial calls roll_back and execs the kept release.
 * trial_pending needs both the trial file and the kept copy.
 */
#include "update/rollback.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kovalin::update {

namespace {

namespace fs = std::filesystem;

// For /opt/app/prog and ".trial" this gives /opt/app/.prog.trial: hidden, and in the same
// directory so renames stay on one filesystem.
fs::path beside(const fs::path& executable, std::string_view suffix) {
    return executable.parent_path() / ("." + executable.filename().string() + std::string(suffix));
}
fs::path previous_path(const fs::path& executable) { return beside(executable, ".previous"); }
fs::path trial_path(const fs::path& executable) { return beside(executable, ".trial"); }
fs::path note_path(const fs::path& executable) { return beside(executable, ".rolled-back"); }

// Trailing newlines and spaces are dropped, so "0.1.12\n" reads as "0.1.12"; a missing file gives
// nothing.
std::optional<std::string> read_version(const fs::path& file) {
    std::ifstream stream(file);
    if (!stream) return std::nullopt;
    std::string version((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    while (!version.empty() && (version.back() == '\n' || version.back() == ' ')) version.pop_back();
    return version;
}

// Flushed: the trial file must be on disk before the update is renamed into place.
bool write_version(const fs::path& file, std::string_view version) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = std::string(version) + "\n";
    // Success needs the whole line in one write plus a successful fsync; a short write counts as
    // failure.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return written;
}

// The pointers alias the strings' buffers and end with the null execv needs, so `arguments` must
// stay alive and unchanged until exec.
std::vector<char*> argument_pointers(std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Detached (double fork), so nobody has to reap it; only async-signal-safe calls after fork. The
// program gets `child_fd` and not `parent_fd`; this process keeps only `parent_fd`.
void spawn_detached(const fs::path& program, std::vector<char*>& arguments, int child_fd, int parent_fd) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(parent_fd);
        // The grandchild runs the program; the middle child exits at once, and a grandchild whose
        // exec fails exits 0 too.
        if (::fork() == 0) ::execv(program.c_str(), arguments.data());
        ::_exit(0);
    }
    // Reaps only the short-lived middle child, so the wait lasts about one fork.
    if (child > 0) ::waitpid(child, nullptr, 0);
    ::close(child_fd);
}

}  // namespace

std::expected<void, std::string> begin_trial(const fs::path& executable, std::string_view version) {
    const auto previous = previous_path(executable);
    std::error_code ignored;
    // link fails when its target exists, so a copy kept by an earlier trial is removed first.
    fs::remove(previous, ignored);
    if (::link(executable.c_str(), previous.c_str()) != 0)
        return std::unexpected("Could not keep the running version beside the update: " +
                               std::string(std::strerror(errno)));
    // Without a trial file the kept copy would never be used, so it goes again on failure.
    if (!write_version(trial_path(executable), version)) {
        fs::remove(previous, ignored);
        return std::unexpected(std::string("Could not keep the running version beside the update"));
    }
    return {};
}

void end_trial(const fs::path& executable) {
    std::error_code ignored;
    fs::remove(trial_path(executable), ignored);
    fs::remove(previous_path(executable), ignored);
}

bool trial_pending(const fs::path& executable) {
    std::error_code ignored;
    return fs::exists(trial_path(executable), ignored) && fs::exists(previous_path(executable), ignored);
}

std::optional<std::string> roll_back(const fs::path& executable) {
    if (!trial_pending(executable)) return std::nullopt;
    auto version = read_version(trial_path(executable));
    // rename atomically replaces the executable with the kept copy and removes the .previous name
    // with it. The note write's result is ignored, since the roll-back has already happened.
    if (!version || ::rename(previous_path(executable).c_str(), executable.c_str()) != 0) return std::nullopt;
    write_version(note_path(executable), *version);
    std::error_code ignored;
    fs::remove(trial_path(executable), ignored);
    return version;
}

std::optional<std::string> take_rollback_note(const fs::path& executable) {
    auto version = read_version(note_path(executable));
    std::error_code ignored;
    // Removed only after a successful read, so each roll-back is reported once.
    if (version) fs::remove(note_path(executable), ignored);
    return version;
}

void start_trial_watcher(const fs::path& executable, const std::vector<std::string>& arguments) {
    if (!trial_pending(executable)) return;
    // A socket pair, not a pipe: a report to a watcher that is gone must not raise SIGPIPE. Neither
    // end is close-on-exec: the watcher keeps one through its exec, the new release the other.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    const auto [read_fd, write_fd] = ends;
    // Watcher argv: kept path, flag, its socket number, the executable, then this launch's
    // arguments.
    std::vector<std::string> watcher{previous_path(executable).string(), std::string(watch_flag),
                                     std::to_string(read_fd), executable.string()};
    watcher.insert(watcher.end(), arguments.begin(), arguments.end());
    auto pointers = argument_pointers(watcher);
    spawn_detached(previous_path(executable), pointers, read_fd, write_fd);
    ::setenv(health_fd_variable, std::to_string(write_fd).c_str(), 1);
}

int watch_trial(int fd, const fs::path& executable, std::vector<std::string> arguments) {
    char report = 0;
    ssize_t read = 0;
    // Returns once the new release sends its byte, closes its end (0) or fails; an interrupted
    // read is retried.
    do read = ::read(fd, &report, 1);
    while (read < 0 && errno == EINTR);
    ::close(fd);
    // A report means health, and a failed roll_back (for example a trial already ended) means
    // nothing to do; only otherwise is the restored executable started.
    if (read == 1 || !roll_back(executable)) return EXIT_SUCCESS;
    auto pointers = argument_pointers(arguments);
    ::execv(executable.c_str(), pointers.data());
    std::perror("Kovalin could not start the version it went back to");
    return EXIT_FAILURE;
}

HealthReport::HealthReport(fs::path executable) : executable_(std::move(executable)) {
    const char* text = std::getenv(health_fd_variable);
    if (text == nullptr) return;
    int fd = -1;
    const auto end = text + std::strlen(text);
    // The whole value must be a number above 2, so the standard streams are never taken.
    // Close-on-exec stops children from keeping the socket open after this process dies, which
    // would hide its failure from the watcher.
    if (std::from_chars(text, end, fd).ptr == end && fd > STDERR_FILENO && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0)
        fd_ = fd;
    ::unsetenv(health_fd_variable);
}

// Closing without a report lets the watcher see end of file and roll back.
HealthReport::~HealthReport() {
    if (fd_ >= 0) ::close(fd_);
}

void HealthReport::report_healthy() {
    if (fd_ < 0) return;
    // The send result is ignored: the trial ends whether or not a watcher still listens.
    static_cast<void>(::send(fd_, "1", 1, MSG_NOSIGNAL));
    ::close(fd_);
    fd_ = -1;
    end_trial(executable_);
}

}  // namespace kovalin::update
