/*
 * Writes a file so that a crash leaves either the old content or the whole new content. The bytes
 * go to a uniquely named temporary file in the target's folder, which is flushed, closed and
 * renamed over the target, and then the folder itself is flushed. A small owner closes descriptors
 * on every return path. Each failure yields a text naming the action, the path and errno's
 * description.
 */
#include "common/durable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace kovalin::common {

namespace {

std::string errno_text(std::string_view action, const std::filesystem::path& path) {
    // Reads errno when called, so it must run before anything else can change errno.
    return std::string(action) + " " + path.string() + ": " + std::strerror(errno);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const noexcept { return fd_; }
    // Closes now, so a failing close is seen.
    [[nodiscard]] bool close() {
        // fd_ becomes -1 before the close, so the destructor never closes this descriptor a second
        // time.
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried; a zero-byte write counts as failure, so the loop cannot
        // spin forever.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // After a partial write, the rest of the view is sent on the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) return std::unexpected(errno_text("could not flush", folder));
    return {};
}

std::expected<void, std::string> write_file_durably(const std::filesystem::path& target, std::string_view bytes) {
    const auto folder = target.parent_path();
    // mkostemp replaces the six X's in place with a unique suffix, so pattern afterwards holds the
    // temporary file's real path.
    std::string pattern = (folder / (std::string(temporary_file_prefix) + "XXXXXX")).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(errno_text("could not create a file in", folder));
    const std::filesystem::path temporary = pattern;
    // Each step runs only if the previous one succeeded. The close is checked because a failing
    // close can report a write that was lost.
    const bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close() &&
                         ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) {
        // The message is built before remove, which may change errno.
        auto failure = errno_text("could not write", target);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(std::move(failure));
    }
    // The folder flush is what makes the rename durable; its failure is returned even though the
    // target already holds the new bytes.
    return sync_folder(folder);
}

}  // namespace kovalin::common
