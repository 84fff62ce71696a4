/*
 * Tests backup and restore of a device's data folder. A backup zip holds a copy of the database
 * without Bible verses, the media files and a JSON of local-storage records, each listed with a
 * checksum in a manifest. The Backup fixture builds a source device with a note, a verse and two
 * pictures, and a target device with its own note, verse and picture; make_backup writes the
 * archive and verifies it. A restore is staged with stage_restore and only applied by
 * apply_pending_restore at the next start, which restart_target imitates after closing the
 * connection. Other cases interrupt that switch at each step, damage the archive, or pass a
 * non-backup or newer-format file and expect the target unchanged.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "backup/backup_archive.hpp"
#include "backup/restore.hpp"
#include "db/local_notes.hpp"
#include "db/schema.hpp"
#include "media/media_store.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

namespace fs = std::filesystem;

// Two contents of different sizes, so the media store keeps two separately hashed files; the long
// run of 'j' in the second is what the damage test searches for in the archive.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, 'p');
const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(7000, 'j');

// A device's data folder: a database with a note and Bible verses, two pictures.
struct Device {
    // Members initialise in declaration order (dir, store, then connection), so the store is
    // already set on the media subfolder before the body opens the database.
    explicit Device(const fs::path& folder) : dir(folder), store(folder / "media") {
        fs::create_directories(dir);
        auto opened = db::open_local_database(dir / db::database_file_name);
        // Throwing aborts the fixture's construction instead of leaving connection empty.
        if (!opened) throw std::runtime_error(opened.error());
        // The connection is optional so tests can close it with reset and reopen it after a
        // restore, as restart_target does.
        connection.emplace(std::move(*opened));
    }
    fs::path dir;
    media::MediaStore store;
    std::optional<db::Connection> connection;
};

// The table name is pasted into the SQL, so callers pass only fixed table names.
std::int64_t count(db::Connection& connection, const std::string& table) {
    auto statement = connection.prepare("SELECT count(*) FROM " + table);
    (void)statement->step();
    // Reads the single row a count query returns; the result of step is not checked.
    return *statement->integer_column(0);
}

std::string read_file(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

class Backup : public ::testing::Test {
protected:
    Backup() {
        // The source holds note n1 and a Genesis verse; the target holds note "old", a WEB verse
        // and one picture, so after a restore the origin of each item can be told apart.
        EXPECT_TRUE(db::save_note(*source.connection, "n1", "Sermon outline"));
        insert_verses(*source.connection, {{"Genesis", "GEN", 1, 1, "In the beginning", "KJV"}});
        // The hashes the store returns name the manifest's media entries and are later compared
        // with the target's media after a restore.
        picture_hashes = {*source.store.put(png), *source.store.put(jpeg)};
        insert_verses(*target.connection, {{"John", "JHN", 3, 16, "For God so loved", "WEB"}});
        EXPECT_TRUE(db::save_note(*target.connection, "old", "Old note"));
        (void)target.store.put(std::string("GIF89a", 6) + "old picture");
    }

    backup::Manifest make_backup() {
        // The copy without Bible verses is written beside the backup file and becomes the
        // archive's database entry.
        const auto copy = folder.path() / "copy.db";
        EXPECT_TRUE(backup::copy_database_without_bible(*source.connection, copy));
        // The fields are, in order, the database copy, the source media folder, the local-storage
        // records, the counts JSON, the app version and the creation time.
        const backup::BackupContents contents{copy,    source.store.folder(), records, Json{{"decks", 2}},
                                              "1.2.3", "2026-12-16T10:00:00Z"};
        std::vector<double> steps;
        // The callback collects progress fractions; the checks below require at least one and a
        // last value of exactly 1.0.
        const auto written = backup::write_backup(file, contents, [&steps](double done) { steps.push_back(done); });
        EXPECT_TRUE(written) << (written ? "" : written.error());
        EXPECT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), 1.0);
        // Verifying right after writing both checks the archive and yields the manifest that tests
        // inspect; on failure an empty Manifest is returned so the test goes on to its own failing
        // expectations.
        auto manifest = backup::verify_backup(file, {});
        EXPECT_TRUE(manifest) << (manifest ? "" : manifest.error());
        return manifest ? *manifest : backup::Manifest{};
    }

    // The restored device, as the next start opens it.
    void restart_target() {
        // The connection must be closed before apply_pending_restore replaces the database file.
        target.connection.reset();
        // A result of true means a pending restore was found and applied.
        ASSERT_EQ(backup::apply_pending_restore(target.dir, db::database_file_name), true);
        auto opened = db::open_local_database(target.dir / db::database_file_name);
        ASSERT_TRUE(opened) << opened.error();
        target.connection.emplace(std::move(*opened));
    }

    // The state the target had before any restore: one note, one picture, no pending or staging
    // folder, and nothing to apply at start.
    void expect_target_untouched() {
        EXPECT_EQ(count(*target.connection, "local_notes"), 1);
        EXPECT_EQ(target.store.hashes()->size(), 1U);
        EXPECT_FALSE(fs::exists(target.dir / backup::pending_folder_name));
        EXPECT_FALSE(fs::exists(target.dir / backup::staging_folder_name));
        EXPECT_EQ(backup::apply_pending_restore(target.dir, db::database_file_name), false);
    }

    TempDirectory folder;
    Device source{folder.path() / "source"};
    Device target{folder.path() / "target"};
    fs::path file = folder.path() / "backup.kovalin-backup";
    // Two records that must come back after the restore as the same JSON object.
    std::map<std::string, std::string> records{{"kovalin:theme", "\"dark\""}, {"kovalin:notations:v1", "[]"}};
    std::vector<std::string> picture_hashes;
};

TEST_F(Backup, TheManifestListsEveryEntryWithItsChecksumButNoBibleTexts) {
    const auto manifest = make_backup();
    EXPECT_EQ(manifest.format_version, 1);
    EXPECT_EQ(manifest.app_version, "1.2.3");
    EXPECT_EQ(manifest.counts, (Json{{"decks", 2}}));
    std::vector<std::string> names;
    for (const auto& entry : manifest.entries) names.push_back(entry.name);
    std::ranges::sort(names);
    // Both lists are sorted, because the check does not depend on the order of manifest entries.
    std::vector<std::string> expected{"database.sqlite", "local-storage.json", "media/" + picture_hashes[0],
                                      "media/" + picture_hashes[1]};
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);
    auto copy = db::Connection::open(folder.path() / "copy.db");
    // The copy kept the note but no verses, so Bible text stays out of the backup.
    EXPECT_EQ(count(*copy, "verses"), 0);
    EXPECT_EQ(count(*copy, "local_notes"), 1);
}

TEST_F(Backup, ARestoreReplacesTheDataAtTheNextStartAndKeepsTheDevicesBible) {
    make_backup();
    // Staging only prepares the restore; the live database is left alone, as the next check shows.
    const auto staged = backup::stage_restore(file, target.dir, *target.connection, {});
    ASSERT_TRUE(staged) << staged.error();
    // Nothing has changed until the next start.
    EXPECT_EQ(count(*target.connection, "local_notes"), 1);
    restart_target();
    EXPECT_EQ(*db::load_note(*target.connection, "n1"), std::optional<std::string>("Sermon outline"));
    // The target's own note is gone, so a restore replaces the data instead of merging it.
    EXPECT_EQ(*db::load_note(*target.connection, "old"), std::optional<std::string>());
    // The single verse is the target's own WEB verse: the backup carried no verses, and the
    // device's Bible is kept.
    EXPECT_EQ(count(*target.connection, "verses"), 1);  // this device's WEB text, not the backup's
    auto hashes = *target.store.hashes();
    std::ranges::sort(picture_hashes);
    EXPECT_EQ(hashes, picture_hashes);
    // Restored records stay in the data folder until forget_restored_records removes them; after
    // that restored_records yields nullopt.
    EXPECT_EQ(Json::parse(*backup::restored_records(target.dir)), Json(records));
    EXPECT_TRUE(backup::forget_restored_records(target.dir));
    EXPECT_EQ(backup::restored_records(target.dir), std::nullopt);
    // The old media folder that was moved aside during the switch must be gone once the switch
    // completes.
    EXPECT_FALSE(fs::exists(target.dir / "media-replaced"));
}

// Where a start may have been killed while switching; the next start finishes the switch.
enum class Interrupted { BeforeAnything, AfterRecords, AfterDatabase, BetweenMediaFolders };

class InterruptedSwitch : public Backup, public ::testing::WithParamInterface<Interrupted> {};

TEST_P(InterruptedSwitch, TheNextStartFinishesIt) {
    make_backup();
    ASSERT_TRUE(backup::stage_restore(file, target.dir, *target.connection, {}));
    target.connection.reset();
    const auto pending = target.dir / backup::pending_folder_name;
    const auto step = GetParam();
    // These renames copy the steps a killed start would already have done: records moved out of
    // the pending folder, then the database, then the old media moved aside. Because the
    // comparisons follow the enum's declaration order, each later value includes the earlier
    // steps.
    if (step >= Interrupted::AfterRecords)
        fs::rename(pending / backup::local_storage_name, target.dir / backup::restored_records_file_name);
    if (step >= Interrupted::AfterDatabase)
        fs::rename(pending / backup::database_name, target.dir / db::database_file_name);
    if (step >= Interrupted::BetweenMediaFolders) fs::rename(target.dir / "media", target.dir / "media-replaced");
    // Whatever step was reached, the next start must finish the rest and end with the backup's
    // data and no pending folder.
    restart_target();
    EXPECT_EQ(*db::load_note(*target.connection, "n1"), std::optional<std::string>("Sermon outline"));
    EXPECT_EQ(target.store.hashes()->size(), 2U);
    EXPECT_TRUE(backup::restored_records(target.dir));
    EXPECT_FALSE(fs::exists(pending));
}

INSTANTIATE_TEST_SUITE_P(Backup, InterruptedSwitch,
                         ::testing::Values(Interrupted::BeforeAnything, Interrupted::AfterRecords,
                                           Interrupted::AfterDatabase, Interrupted::BetweenMediaFolders));

TEST_F(Backup, ADamagedBackupIsRefusedWithNothingChanged) {
    make_backup();
    // One byte of a stored picture changed inside the file.
    std::string bytes = read_file(file);
    // Looks for 200 bytes of 'j' from the second picture inside the archive file; the assert fails
    // the test if no such run is present.
    const auto at = bytes.find(std::string(200, 'j'));
    ASSERT_NE(at, std::string::npos);
    // Changing a byte in the middle of that run alters the picture content, which checksum
    // verification must catch.
    bytes[at + 100] = 'x';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(backup::verify_backup(file, {}).error(), backup::damaged_message);
    // stage_restore refuses with the same message, and the check below confirms it touched nothing
    // on the target.
    EXPECT_EQ(backup::stage_restore(file, target.dir, *target.connection, {}).error(), backup::damaged_message);
    expect_target_untouched();
}

TEST_F(Backup, SomethingElseThanABackupIsRefused) {
    std::ofstream(file) << "not a zip";
    EXPECT_EQ(backup::verify_backup(file, {}).error(), backup::damaged_message);
    // A missing file gives the same message as a file that is not a zip.
    EXPECT_EQ(backup::verify_backup(folder.path() / "absent", {}).error(), backup::damaged_message);
}

TEST_F(Backup, ABackupOfANewerFormatIsRefusedWithNothingChanged) {
    int code = 0;
    // Builds by hand an archive holding only a manifest with formatVersion 2, above the version 1
    // that write_backup produces.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    const std::string manifest =
        Json{{"format", "kovalin-backup"},          {"formatVersion", 2},       {"appVersion", "9.0.0"},
             {"createdAt", "2030-01-01T00:00:00Z"}, {"counts", Json::object()}, {"entries", Json::array()}}
            .dump();
    zip_file_add(archive, "manifest.json", zip_source_buffer(archive, manifest.data(), manifest.size(), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    // A newer format version gets its own message, separate from the damaged one.
    EXPECT_EQ(backup::verify_backup(file, {}).error(), backup::newer_message);
    EXPECT_EQ(backup::stage_restore(file, target.dir, *target.connection, {}).error(), backup::newer_message);
    expect_target_untouched();
}

}  // namespace
}  // namespace kovalin::testing
