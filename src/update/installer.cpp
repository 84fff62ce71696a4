/*
 * Stages an update beside the running executable and renames it over it, using POSIX and Linux
 * calls, with libsodium for random names. StagedFile::create prefers an unnamed O_TMPFILE and
 * falls back to create_named. The caller writes the data, then install sets mode 0755, fsyncs,
 * links the file under a random name if it has none, renames it over the executable and fsyncs the
 * directory. Each staging descriptor holds an exclusive flock, which remove_stale_staging tests
 * without blocking, so it unlinks only files no running install holds. record_process_image
 * resolves /proc/self/exe and reads /proc/self/cmdline.
 */
#include "update/installer.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace kovalin::update {

namespace {

constexpr mode_t executable_mode = 0755;

std::string system_error(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

// For "/opt/x/app" the prefix is ".app.update-": the dot hides staging files in listings, and
// remove_stale_staging matches on this prefix.
std::string staging_prefix(const std::filesystem::path& executable) {
    return "." + executable.filename().string() + ".update-";
}

// Eight random bytes give 16 hex digits plus the terminating null that sodium_bin2hex writes.
std::filesystem::path random_staging_name(const std::filesystem::path& executable) {
    std::array<unsigned char, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, 2 * bytes.size() + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return executable.parent_path() / (staging_prefix(executable) + hex.data());
}

std::expected<void, std::string> fsync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(system_error("Could not open " + directory.string(), errno));
    const int synced = ::fsync(fd);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    if (synced != 0) return std::unexpected(system_error("Could not flush " + directory.string(), error));
    return {};
}

// Permission errors name the directory: an executable under /usr/bin is updated by its package manager.
std::string staging_failure(const std::filesystem::path& directory, int error) {
    // These three codes mean the directory itself refuses writes, as a system or read-only
    // location does.
    if (error == EACCES || error == EPERM || error == EROFS)
        return "Cannot install the update: the folder " + directory.string() +
               " is not writable (update Kovalin the way it was installed)";
    return system_error("Could not stage the update in " + directory.string(), error);
}

// Every staging file is locked while its install runs; start-up removes only unlocked ones.
void lock_for_install(int fd) { ::flock(fd, LOCK_EX); }

// False when a start-up took the file for a leftover between its creation and its lock.
bool still_named(int fd) {
    // A start-up that unlinked the file between open and flock leaves st_nlink at 0. The
    // descriptor still works, but the name is gone.
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

// A running install keeps its staging file locked; only a file nobody holds is a leftover.
void remove_if_abandoned(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail on a link carrying the prefix, and O_NONBLOCK keeps it from
    // hanging on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // LOCK_NB makes a lock held by an install fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());  // under the lock: no install holds it
    ::close(fd);
}

std::vector<std::string> read_arguments() {
    // cmdline holds each argument followed by a null byte.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    // The last argument is taken even without its terminator, because find returns npos and substr
    // then runs to the end. An empty file gives no arguments.
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

}  // namespace

std::expected<ProcessImage, std::string> record_process_image() {
    std::error_code error;
    auto executable = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return std::unexpected("Could not find the running executable: " + error.message());
    return ProcessImage{std::move(executable), read_arguments()};
}

bool is_package_managed(const std::filesystem::path& executable) {
    std::error_code error;
    // An error from exists, such as an unreadable directory, counts as not managed.
    return std::filesystem::exists(executable.parent_path() / package_manager_marker, error);
}

void remove_stale_staging(const std::filesystem::path& executable) {
    std::error_code error;
    const auto prefix = staging_prefix(executable);
    // If the directory cannot be listed, the iterator is at its end and nothing is removed.
    for (const auto& entry : std::filesystem::directory_iterator(executable.parent_path(), error))
        if (entry.path().filename().string().starts_with(prefix)) remove_if_abandoned(entry.path());
}

std::expected<StagedFile, std::string> StagedFile::create(const std::filesystem::path& executable) {
    const auto directory = executable.parent_path();
    // O_TMPFILE opens the directory path and makes a file with no name, readable only by its owner
    // (0600) until install widens the mode.
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // EOPNOTSUPP, where the file system lacks the feature, and EISDIR, where the kernel does not
    // know the flag, fall back to a named file. Any other error is a staging failure.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR) return std::unexpected(staging_failure(directory, errno));
    if (fd < 0) return create_named(executable);
    // Locked too: it gets a name just before it is renamed into place.
    lock_for_install(fd);
    return StagedFile(executable, fd, {});
}

std::expected<StagedFile, std::string> StagedFile::create_named(const std::filesystem::path& executable) {
    for (;;) {
        auto name = random_staging_name(executable);
        // O_EXCL fails the open on an existing name rather than reusing that file.
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return std::unexpected(staging_failure(executable.parent_path(), errno));
        lock_for_install(fd);
        // When a start-up removed the name before the lock was taken, the descriptor is closed and
        // a fresh name is drawn.
        if (still_named(fd)) return StagedFile(executable, fd, std::move(name));
        ::close(fd);
    }
}

StagedFile::StagedFile(std::filesystem::path executable, int fd, std::filesystem::path named)
    : executable_(std::move(executable)), fd_(fd), named_(std::move(named)) {}

// The moved-from object keeps fd -1 and an empty name, so its destructor neither closes nor
// unlinks anything.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : executable_(std::move(other.executable_)), fd_(std::exchange(other.fd_, -1)), named_(std::move(other.named_)) {
    other.named_.clear();
}

StagedFile::~StagedFile() {
    // Unlinked while still locked, so a start-up never removes a name another install just took.
    if (!named_.empty()) ::unlink(named_.c_str());
    // Closing also releases the flock, and an unnamed O_TMPFILE file disappears with its last
    // descriptor.
    if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> StagedFile::write(std::span<const unsigned char> data) {
    while (!data.empty()) {
        const auto written = ::write(fd_, data.data(), data.size());
        // Interrupted writes are retried. A short write advances the span, so writing 10 of 30
        // bytes leaves 20.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return std::unexpected(system_error("Could not write the update", errno));
        data = data.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<std::filesystem::path, std::string> StagedFile::give_name() {
    if (!named_.empty()) return named_;
    // linkat on the /proc descriptor path with AT_SYMLINK_FOLLOW gives the unnamed O_TMPFILE file
    // a directory entry.
    const auto descriptor = "/proc/self/fd/" + std::to_string(fd_);
    for (;;) {
        auto name = random_staging_name(executable_);
        if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            named_ = name;
            return name;
        }
        // EEXIST means the random name is taken, so another is drawn.
        if (errno != EEXIST) return std::unexpected(system_error("Could not stage the update", errno));
    }
}

std::expected<void, std::string> StagedFile::install() {
    // The mode is set and the data flushed before the rename, so the executable's path never shows
    // a partial or non-executable file.
    if (::fchmod(fd_, executable_mode) != 0 || ::fsync(fd_) != 0)
        return std::unexpected(system_error("Could not prepare the update", errno));
    auto name = give_name();
    if (!name) return std::unexpected(name.error());
    if (::rename(name->c_str(), executable_.c_str()) != 0)
        return std::unexpected(system_error("Could not replace " + executable_.string(), errno));
    // After the rename the staging name is the executable itself, so it is cleared to keep the
    // destructor from unlinking the new executable.
    named_.clear();
    // Flushing the directory makes the rename itself durable.
    return fsync_directory(executable_.parent_path());
}

}  // namespace kovalin::update
