#pragma once
// Song files on disk: reading what the user chose to import, and writing an export to a folder or
// one zip file. No database and no window here; callers run these off the loop thread.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kovalin::songs {

// Larger files are not read: no song file comes near it, and the page holds every file at once.
inline constexpr std::uintmax_t largest_song_file = 1024 * 1024;

struct SongFile {
    std::string name;  // for display: the file's name, or its path inside the chosen folder
    std::uintmax_t size = 0;
    std::optional<std::string> bytes;  // as on disk, when read
    std::string error;                 // "too-large" or "unreadable" when not read
};

// Reads the files the user chose, by name.
[[nodiscard]] std::vector<SongFile> read_chosen_files(const std::vector<std::filesystem::path>& files);
// Reads every file under `folder`, by path inside it. Hidden files and folders are skipped, and a
// link is followed only to a file inside the folder.
[[nodiscard]] std::vector<SongFile> read_folder(const std::filesystem::path& folder);

struct ExportFile {
    std::string name;
    std::string text;
};

// A name must be a plain file name: not empty, no path separator, no leading dot (which also rules
// out "." and ".."), and used once.
[[nodiscard]] std::expected<void, std::string> check_export_names(const std::vector<ExportFile>& files);
// Writes each file whole into `folder`; refuses, before writing any, when a name is taken there.
[[nodiscard]] std::expected<void, std::string> export_to_folder(const std::filesystem::path& folder,
                                                                const std::vector<ExportFile>& files);
// Writes one zip holding every file, whole or not at all.
[[nodiscard]] std::expected<void, std::string> export_to_zip(const std::filesystem::path& target,
                                                             const std::vector<ExportFile>& files);

}  // namespace kovalin::songs
