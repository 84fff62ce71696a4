/*
 * Turns a verified backup file into the device's data in two phases. stage_restore unpacks the
 * file into a staging folder, copies this device's verse rows into the restored database, and
 * renames the staging folder to the pending one. apply_pending_restore later moves the records
 * file, the database and the media folder out of the pending folder, each by rename followed by a
 * folder sync, then deletes it. copy_database_without_bible serves the backup side: it snapshots
 * the live database and strips the Bible tables from the copy.
 */
#include "backup/restore.hpp"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <system_error>

#include "common/durable_file.hpp"
#include "media/media_store.hpp"

namespace kovalin::backup {

namespace {

// Holds the old media folder while the staged one is renamed into place; move_media deletes it at
// the end of every successful run, including a rerun that finds it left behind.
constexpr std::string_view replaced_media_name = "media-replaced";

// Runs only on the copy. The triggers go before the DELETE, so the delete fires none of them.
// VACUUM then rebuilds the file so the freed pages do not travel into the archive.
constexpr const char* drop_bible_sql = R"sql(
DROP TRIGGER IF EXISTS verses_search_stale_on_insert;
DROP TRIGGER IF EXISTS verses_search_stale_on_update;
DROP TRIGGER IF EXISTS verses_search_stale_on_delete;
DROP TABLE IF EXISTS verses_search_state;
DROP TABLE IF EXISTS verses_search_terms;
DROP TABLE IF EXISTS verses_search_translations;
DROP TABLE IF EXISTS verses_search;
DELETE FROM verses;
VACUUM;
)sql";

// Lets a unique_ptr call sqlite3_backup_finish on every exit path, including the early error
// returns.
struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const noexcept { sqlite3_backup_finish(backup); }
};

// Renames, then syncs the destination's parent folder so the new name is on disk before the next
// step relies on it. Both paths lie under the data directory, so the rename stays on one file
// system.
std::expected<void, std::string> move(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) return std::unexpected("could not move " + from.string() + ": " + error.message());
    return common::sync_folder(to.parent_path());
}

// Any error while checking counts as absent.
bool is_present(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

void remove_tree(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// The connection's own verses rows go into the restored file, and OR IGNORE skips rows whose keys
// are already there. SELECT * needs restored.verses to have the same column count as main.verses.
// DETACH runs even when the copy failed; the copy's error wins over the detach's.
std::expected<void, std::string> keep_device_bible(db::Connection& live, const std::filesystem::path& restored) {
    auto attach = live.prepare("ATTACH DATABASE ?1 AS restored");
    if (!attach) return std::unexpected(attach.error());
    if (auto attached = attach->bind(1, restored.string()).run(); !attached) return attached;
    auto copied = live.execute_batch("INSERT OR IGNORE INTO restored.verses SELECT * FROM main.verses;");
    auto detached = live.execute_batch("DETACH DATABASE restored;");
    if (!copied) return copied;
    return detached;
}

// If the pending folder has no database, an earlier run already moved it, so this step succeeds
// without doing anything.
std::expected<void, std::string> move_database(const std::filesystem::path& pending,
                                               const std::filesystem::path& data_dir, std::string_view file_name) {
    const auto staged = pending / database_name;
    if (!is_present(staged)) return {};
    const auto target = data_dir / file_name;
    // The old write-ahead log would be replayed into the new database.
    std::error_code ignored;
    std::filesystem::remove(target.string() + "-wal", ignored);
    std::filesystem::remove(target.string() + "-shm", ignored);
    return move(staged, target);
}

// Order: clear any leftover replaced folder, move current to replaced, move staged to current,
// delete replaced. Take a rerun after a stop between the two moves: staged is still there and
// current is gone, so only the second move runs.
std::expected<void, std::string> move_media(const std::filesystem::path& pending,
                                            const std::filesystem::path& data_dir) {
    const auto staged = pending / "media";
    const auto current = data_dir / media::folder_name;
    const auto replaced = data_dir / replaced_media_name;
    if (is_present(staged)) {
        if (is_present(current)) {
            remove_tree(replaced);
            if (auto moved = move(current, replaced); !moved) return moved;
        }
        if (auto moved = move(staged, current); !moved) return moved;
    }
    remove_tree(replaced);
    return {};
}

}  // namespace

// Any file at target is deleted first, so the copy starts from an empty file.
std::expected<void, std::string> copy_database_without_bible(db::Connection& live,
                                                             const std::filesystem::path& target) {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    auto copy = db::Connection::open(target);
    if (!copy) return std::unexpected(copy.error());
    {
        // This block ends before the batch below, so the backup is finished and its handle
        // released before the copy is changed. A step count of -1 copies every page in one call.
        const std::unique_ptr<sqlite3_backup, BackupFinisher> backup(
            sqlite3_backup_init(copy->raw(), "main", live.raw(), "main"));
        if (!backup) return std::unexpected(copy->last_error());
        if (const int stepped = sqlite3_backup_step(backup.get(), -1); stepped != SQLITE_DONE)
            return std::unexpected(std::string("could not copy the database: ") + sqlite3_errstr(stepped));
    }
    return copy->execute_batch(drop_bible_sql);
}

std::expected<Manifest, std::string> stage_restore(const std::filesystem::path& file,
                                                   const std::filesystem::path& data_dir, db::Connection& live,
                                                   const Progress& progress) {
    const auto staging = data_dir / staging_folder_name;
    const auto pending = data_dir / pending_folder_name;
    remove_tree(staging);
    auto manifest = extract_backup(file, staging, progress);
    // The live verses are copied only when extraction succeeded; otherwise `kept` is a default
    // success.
    auto kept = manifest ? keep_device_bible(live, staging / database_name) : std::expected<void, std::string>();
    std::expected<void, std::string> staged = kept;
    if (manifest && kept) {
        remove_tree(pending);  // an earlier restore that never reached a start is overtaken
        staged = move(staging, pending);
    }
    // The error comes from extraction when that failed, otherwise from keeping the verses or the
    // rename. The staging folder is always deleted on failure.
    if (!manifest || !staged) {
        remove_tree(staging);
        return std::unexpected(manifest ? staged.error() : manifest.error());
    }
    return manifest;
}

// Order: records file, database, media, then the pending folder itself. Each step skips a source
// that is already gone, so a start after an interruption picks up where the last one stopped. The
// first error returns with the pending folder kept for the next start. Returns false when nothing
// is pending.
std::expected<bool, std::string> apply_pending_restore(const std::filesystem::path& data_dir,
                                                       std::string_view database_file_name) {
    const auto pending = data_dir / pending_folder_name;
    remove_tree(data_dir / staging_folder_name);  // an unfinished staging never became certain
    if (!is_present(pending)) return false;
    if (is_present(pending / local_storage_name))
        if (auto moved = move(pending / local_storage_name, data_dir / restored_records_file_name); !moved)
            return std::unexpected(moved.error());
    if (auto moved = move_database(pending, data_dir, database_file_name); !moved)
        return std::unexpected(moved.error());
    if (auto moved = move_media(pending, data_dir); !moved) return std::unexpected(moved.error());
    remove_tree(pending);
    return true;
}

// The whole file is returned as raw bytes; a file that cannot be opened, including a missing one,
// gives nullopt.
std::optional<std::string> restored_records(const std::filesystem::path& data_dir) {
    std::ifstream file(data_dir / restored_records_file_name, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// std::filesystem::remove reports no error for a missing file, so forgetting twice succeeds.
std::expected<void, std::string> forget_restored_records(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::remove(data_dir / restored_records_file_name, error);
    if (error) return std::unexpected("could not remove the restored records: " + error.message());
    return {};
}

}  // namespace kovalin::backup
