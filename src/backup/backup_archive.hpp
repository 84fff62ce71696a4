#pragma once
// The backup file: a zip holding a versioned manifest, a copy of the local database, every stored
// picture and the page's `kovalin:*` local-storage records, each entry with its SHA-256 in the
// manifest (docs/backup-format.md). Pictures are stored uncompressed (they are compressed already),
// the rest deflated. Any thread; nothing here touches the live database or data folder.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"

namespace kovalin::backup {

inline constexpr int format_version = 1;
inline constexpr std::string_view format_name = "kovalin-backup";
inline constexpr std::string_view manifest_name = "manifest.json";
inline constexpr std::string_view database_name = "database.sqlite";
inline constexpr std::string_view local_storage_name = "local-storage.json";
inline constexpr std::string_view media_prefix = "media/";

inline constexpr std::string_view damaged_message =
    "This backup file is damaged or is not a Kovalin backup. Nothing was changed.";
inline constexpr std::string_view newer_message =
    "This backup was made by a newer version of Kovalin. Update Kovalin, then restore it. Nothing was changed.";

struct BackupContents {
    std::filesystem::path database_copy;  // a consistent copy (SQLite's backup API), Bible texts left out
    std::filesystem::path media_folder;
    std::map<std::string, std::string> local_storage;
    Json counts;  // what the file holds, by kind: decks, songs, services, notes, highlights, pictures
    std::string app_version;
    std::string created_at;  // UTC ISO 8601
};

struct ArchiveEntry {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
};

struct Manifest {
    int format_version = 0;
    std::string app_version;
    std::string created_at;
    Json counts;
    std::vector<ArchiveEntry> entries;
};

// Called with the share of the work done so far, from 0 to 1, on the writing thread.
using Progress = std::function<void(double done)>;

// Writes the backup to `target`; libzip writes a temporary file and renames it at the end, so an
// interrupted backup leaves no half file under the chosen name.
[[nodiscard]] std::expected<void, std::string> write_backup(const std::filesystem::path& target,
                                                            const BackupContents& contents, const Progress& progress);

// The manifest of a backup whose every entry matches its checksum; refuses newer formats and damaged
// files with the texts above.
[[nodiscard]] std::expected<Manifest, std::string> verify_backup(const std::filesystem::path& file,
                                                                 const Progress& progress);

// Verifies the backup while writing each entry under `folder` (which must not exist yet), all flushed
// to disk before it answers; on failure `folder` may hold part of it and the caller removes it.
[[nodiscard]] std::expected<Manifest, std::string> extract_backup(const std::filesystem::path& file,
                                                                  const std::filesystem::path& folder,
                                                                  const Progress& progress);

// What a restore would bring, for the page to show before it asks.
[[nodiscard]] Json manifest_summary(const Manifest& manifest);

}  // namespace kovalin::backup
