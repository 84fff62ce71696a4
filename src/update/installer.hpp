#pragma once
// Replacing the running executable in place. The download is staged in the executable's own
// directory (so the final rename(2) is atomic and never crosses a file system) as an unnamed
// O_TMPFILE file: a process killed mid-download leaves nothing behind. Only a verified file gets a
// name, for the instant before it is renamed over the executable. Where O_TMPFILE is missing the
// file is named from the start and locked while the install runs.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kovalin::update {

// The executable's real path and its arguments, recorded at start-up: after an update is renamed
// into place, /proc/self/exe names the old, deleted image.
struct ProcessImage {
    std::filesystem::path executable;
    std::vector<std::string> arguments;  // argv, the program name first
};

[[nodiscard]] std::expected<ProcessImage, std::string> record_process_image();

// A package manager that owns the install puts this file beside the executable; the updater then
// leaves updates to it instead of replacing a file the package database records.
inline constexpr const char* package_manager_marker = "updated-by-package-manager";

[[nodiscard]] bool is_package_managed(const std::filesystem::path& executable);

// Removes staging files an interrupted install left beside `executable`. Every staging file is
// locked (flock) while its install runs, so files of an install still running are kept.
void remove_stale_staging(const std::filesystem::path& executable);

class StagedFile {
public:
    // Fails, naming the directory, when nothing can be written beside `executable`.
    [[nodiscard]] static std::expected<StagedFile, std::string> create(const std::filesystem::path& executable);
    // What create() falls back to on file systems without O_TMPFILE: a file with a unique name.
    [[nodiscard]] static std::expected<StagedFile, std::string> create_named(const std::filesystem::path& executable);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    [[nodiscard]] std::expected<void, std::string> write(std::span<const unsigned char> data);
    // Makes the file executable, flushes it, renames it over the executable and flushes the
    // directory, so a crash leaves either the old or the new executable.
    [[nodiscard]] std::expected<void, std::string> install();

private:
    StagedFile(std::filesystem::path executable, int fd, std::filesystem::path named);
    [[nodiscard]] std::expected<std::filesystem::path, std::string> give_name();

    std::filesystem::path executable_;
    int fd_ = -1;
    std::filesystem::path named_;  // empty while the file is unnamed
};

}  // namespace kovalin::update
