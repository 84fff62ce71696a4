#pragma once
// Restoring is all or nothing. The backup is verified while it is unpacked into a staging folder of
// the data directory; renaming that folder to "restore-pending" is the one moment the restore
// becomes certain. The next start, before the database opens, moves the pending database, pictures
// and records into place; every step of that move can run again after an interruption, and nothing
// reads the data before it has finished. Until the rename the old data is untouched.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_archive.hpp"
#include "db/connection.hpp"

namespace kovalin::backup {

inline constexpr std::string_view staging_folder_name = "restore-staging";
inline constexpr std::string_view pending_folder_name = "restore-pending";
inline constexpr std::string_view restored_records_file_name = "restored-local-storage.json";

// A consistent copy of the live database (SQLite's backup API) without the Bible texts, which are
// imported again rather than backed up.
[[nodiscard]] std::expected<void, std::string> copy_database_without_bible(db::Connection& live,
                                                                           const std::filesystem::path& target);

// Unpacks and verifies `file`, keeps this device's Bible texts in the restored database, then marks
// the restore pending. On failure nothing of the device's data has changed.
[[nodiscard]] std::expected<Manifest, std::string> stage_restore(const std::filesystem::path& file,
                                                                 const std::filesystem::path& data_dir,
                                                                 db::Connection& live, const Progress& progress);

// At start, before the database opens: completes a pending restore. True when one was applied.
[[nodiscard]] std::expected<bool, std::string> apply_pending_restore(const std::filesystem::path& data_dir,
                                                                     std::string_view database_file_name);

// The local-storage records of the last restore (JSON text), until the page has applied them.
[[nodiscard]] std::optional<std::string> restored_records(const std::filesystem::path& data_dir);
[[nodiscard]] std::expected<void, std::string> forget_restored_records(const std::filesystem::path& data_dir);

}  // namespace kovalin::backup
