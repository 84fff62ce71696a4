// Backup and restore of ~200 MB of pictures plus a database and local-storage records: median,
// fastest and slowest of several runs, as time and MB/s. Runs in a scratch folder under the
// current directory (a real disk, unlike a memory-backed /tmp), removed at the end.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "backup/backup_archive.hpp"
#include "backup/restore.hpp"
#include "db/local_notes.hpp"
#include "db/schema.hpp"
#include "media/media_store.hpp"

namespace {

namespace fs = std::filesystem;
using kovalin::Json;

// 400 pictures of 512 KiB each: 400 × 524,288 = 209,715,200 bytes, the "~200 MB" being backed up.
constexpr int picture_count = 400;
constexpr std::size_t picture_bytes = 512 * 1024;
constexpr int runs = 5;

// Every byte comes from the generator, so compression gains almost nothing, as with real photos;
// only the first four bytes are then replaced by the signature.
std::string random_picture(std::mt19937_64& random) {
    std::string bytes(picture_bytes, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    bytes.replace(0, 4, "\xff\xd8\xff\xe0");  // a JPEG's signature: already compressed, like a photo
    return bytes;
}

// Collects one duration per run. print sorts the vector in place, so it belongs after the last
// run.
struct Figures {
    std::vector<double> seconds;
    void print(std::string_view name, double megabytes) {
        std::ranges::sort(seconds);
        // With 5 runs, index 5/2 = 2 is the third of five sorted times, the true median; with an
        // even count it takes the upper middle value. An empty vector would index out of range.
        const double median = seconds[seconds.size() / 2];
        // Every rate divides the same megabytes, so the slowest run gives the lowest MB/s.
        std::cout << name << ": median " << median << " s (" << megabytes / median << " MB/s), fastest "
                  << seconds.front() << " s (" << megabytes / seconds.front() << " MB/s), slowest " << seconds.back()
                  << " s (" << megabytes / seconds.back() << " MB/s) over " << seconds.size() << " runs\n";
    }
};

template <typename Work>
double timed(Work work) {
    // The steady clock never jumps with wall-clock changes, so differences are real elapsed time.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void require(bool ok, std::string_view what) {
    // An exception escaping main ends the program, so no figures are printed after a failed step.
    if (!ok) throw std::runtime_error(std::string(what));
}

}  // namespace

int main() {
    const fs::path scratch = fs::current_path() / "backup-bench-scratch";
    // Clears anything left by an earlier run that stopped before its own cleanup.
    fs::remove_all(scratch);
    const fs::path device = scratch / "device";
    fs::create_directories(device);
    auto connection = kovalin::db::open_local_database(device / kovalin::db::database_file_name);
    require(connection.has_value(), "database");
    for (int note = 0; note < 1000; ++note)
        require(kovalin::db::save_note(*connection, "n" + std::to_string(note), std::string(2000, 'n')).has_value(),
                "note");
    const kovalin::media::MediaStore store(device / "media");
    // The fixed seed gives the same picture bytes on every benchmark run.
    std::mt19937_64 random(7);
    for (int picture = 0; picture < picture_count; ++picture)
        require(store.put(random_picture(random)).has_value(), "picture");
    // One record of 1 << 20 = 1,048,576 bytes, the "1 MB of records" in the heading.
    std::map<std::string, std::string> records{{"kovalin:notations:v1", std::string(1 << 20, 'd')}};
    // MB/s counts only the picture store's bytes, not the notes or records, though both are backed
    // up too.
    const double megabytes = static_cast<double>(store.usage().bytes) / 1e6;
    std::cout << "Backup of " << picture_count << " pictures (" << megabytes << " MB), 1000 notes, 1 MB of records\n";

    Figures backup_figures;
    Figures restore_figures;
    const fs::path file = scratch / "bench.kovalin-backup";
    for (int run = 0; run < runs; ++run) {
        // The timed backup covers both the database copy and the archive write; contents is
        // rebuilt inside each run.
        backup_figures.seconds.push_back(timed([&] {
            const kovalin::backup::BackupContents contents{scratch / "copy.db", store.folder(), records,
                                                           Json::object(),      "bench",        "2026-12-16T00:00:00Z"};
            require(kovalin::backup::copy_database_without_bible(*connection, contents.database_copy).has_value(),
                    "copy");
            require(kovalin::backup::write_backup(file, contents, {}).has_value(), "write");
        }));
        // Each restore gets a fresh folder and database, opened outside the timed part, so only
        // staging and applying are measured.
        const fs::path target = scratch / ("target" + std::to_string(run));
        fs::create_directories(target);
        auto target_connection = kovalin::db::open_local_database(target / kovalin::db::database_file_name);
        require(target_connection.has_value(), "target database");
        restore_figures.seconds.push_back(timed([&] {
            require(kovalin::backup::stage_restore(file, target, *target_connection, {}).has_value(), "stage");
            // value_or(false) treats both an error and a false result as failure.
            require(kovalin::backup::apply_pending_restore(target, kovalin::db::database_file_name).value_or(false),
                    "apply");
        }));
        // Removing the target keeps disk use from growing across runs; the archive path is reused
        // by the next run's backup.
        fs::remove_all(target);
    }
    backup_figures.print("backup ", megabytes);
    restore_figures.print("restore", megabytes);
    fs::remove_all(scratch);
}
