/*
 * Writes and reads backup zip archives holding a JSON manifest, the database copy, the page's
 * local-storage records and media files under a prefix. Writing first describes each entry (name,
 * size, SHA-256) for the manifest, then adds the same data to the archive. Reading validates the
 * manifest, then streams each listed entry through a sink while checking its size and hash;
 * verify_backup discards the bytes, and extract_backup writes them into a new folder that is
 * flushed to disk at the end.
 */
#include "backup/backup_archive.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>

#include "media/media_store.hpp"

namespace kovalin::backup {

namespace {

// Entries are hashed and streamed 1 MiB at a time, so large media files are never held whole in
// memory.
constexpr std::size_t chunk_size = 1 << 20;

// zip_discard frees the archive without writing it, so an archive dropped on an error path writes
// nothing; write_backup releases it after a successful zip_close.
struct ArchiveCloser {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;
struct EntryCloser {
    void operator()(zip_file_t* entry) const noexcept { zip_fclose(entry); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;
struct ChecksumFree {
    void operator()(GChecksum* checksum) const noexcept { g_checksum_free(checksum); }
};

// Incremental SHA-256 over GLib's GChecksum; once hex() has read the digest GLib accepts no more
// data, so it is called only after the last add.
class Sha256 {
public:
    void add(std::string_view bytes) {
        g_checksum_update(checksum_.get(), reinterpret_cast<const guchar*>(bytes.data()),
                          static_cast<gssize>(bytes.size()));
    }
    [[nodiscard]] std::string hex() const { return g_checksum_get_string(checksum_.get()); }

private:
    std::unique_ptr<GChecksum, ChecksumFree> checksum_{g_checksum_new(G_CHECKSUM_SHA256)};
};

// Hashes and measures the file in one streaming pass; a file that cannot be opened, or a read that
// fails part-way, becomes an error naming the file.
std::expected<ArchiveEntry, std::string> describe_file(const std::filesystem::path& file, std::string name) {
    std::ifstream input(file, std::ios::binary);
    if (!input) return std::unexpected("could not read " + file.string());
    Sha256 sum;
    std::string buffer(chunk_size, '\0');
    std::uint64_t size = 0;
    // The gcount test keeps the last short read: read fails on reaching end of file, yet gcount
    // holds the bytes it got. A 2.5 MiB file gives two full chunks and one of 0.5 MiB.
    while (input.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || input.gcount() > 0) {
        sum.add(std::string_view(buffer.data(), static_cast<std::size_t>(input.gcount())));
        size += static_cast<std::uint64_t>(input.gcount());
    }
    if (input.bad()) return std::unexpected("could not read " + file.string());
    return ArchiveEntry{std::move(name), size, sum.hex()};
}

ArchiveEntry describe_text(std::string name, std::string_view text) {
    Sha256 sum;
    sum.add(text);
    return {std::move(name), text.size(), sum.hex()};
}

// These keys are the ones parse_manifest requires; renaming one on either side makes every archive
// read as damaged.
Json manifest_json(const BackupContents& contents, const std::vector<ArchiveEntry>& entries) {
    Json listed = Json::array();
    for (const auto& entry : entries)
        listed.push_back({{"name", entry.name}, {"size", entry.size}, {"sha256", entry.sha256}});
    return {{"format", format_name},
            {"formatVersion", format_version},
            {"appVersion", contents.app_version},
            {"createdAt", contents.created_at},
            {"counts", contents.counts},
            {"entries", listed}};
}

std::string archive_error(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

// Adds `source` under `name`; the archive owns the source from then on, or it is freed here.
std::expected<void, std::string> add_entry(zip_t* archive, zip_source_t* source, std::string_view name,
                                           std::int32_t compression) {
    if (source == nullptr) return std::unexpected(archive_error(archive));
    const zip_int64_t index = zip_file_add(archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    // zip_file_add takes ownership of the source only on success, so the source is freed here only
    // when the add failed.
    if (index < 0) {
        zip_source_free(source);
        return std::unexpected(archive_error(archive));
    }
    // A compression failure comes after the add, so the source already belongs to the archive and
    // is not freed.
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), compression, 0) != 0)
        return std::unexpected(archive_error(archive));
    return {};
}

std::expected<void, std::string> add_file(zip_t* archive, const std::filesystem::path& file, std::string_view name,
                                          std::int32_t compression) {
    return add_entry(archive, zip_source_file(archive, file.c_str(), 0, 0), name, compression);
}

// The archive keeps a pointer to `text` until it is closed.
std::expected<void, std::string> add_text(zip_t* archive, const std::string& text, std::string_view name) {
    return add_entry(archive, zip_source_buffer(archive, text.data(), text.size(), 0), name, ZIP_CM_DEFLATE);
}

// Only the database name, the local-storage name, or the media prefix followed by a valid media
// hash pass, so every name later joined to the extraction folder has one of these fixed forms.
bool is_entry_name(std::string_view name) {
    if (name == database_name || name == local_storage_name) return true;
    return name.starts_with(media_prefix) && media::is_media_hash(name.substr(media_prefix.size()));
}

// A missing key or a value of the wrong type throws a JSON exception that becomes nullopt, as does
// a wrong format name; both read as damaged.
std::optional<Manifest> parse_manifest(const Json& json) {
    Manifest manifest;
    try {
        if (json.at("format") != format_name) return std::nullopt;
        manifest.format_version = json.at("formatVersion").get<int>();
        manifest.app_version = json.at("appVersion").get<std::string>();
        manifest.created_at = json.at("createdAt").get<std::string>();
        manifest.counts = json.at("counts");
        for (const auto& entry : json.at("entries"))
            manifest.entries.push_back({entry.at("name").get<std::string>(), entry.at("size").get<std::uint64_t>(),
                                        entry.at("sha256").get<std::string>()});
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    return manifest;
}

using Sink = std::function<bool(std::string_view chunk)>;

// Streams one entry through `sink`; false when it cannot be read whole or does not match its record.
bool read_entry(zip_t* archive, const ArchiveEntry& entry, const Sink& sink) {
    const zip_int64_t index = zip_name_locate(archive, entry.name.c_str(), 0);
    if (index < 0) return false;
    EntryPtr file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) return false;
    Sha256 sum;
    std::uint64_t size = 0;
    std::string buffer(chunk_size, '\0');
    while (true) {
        const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
        if (read < 0) return false;  // a CRC mismatch shows here too
        if (read == 0) break;
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(read));
        sum.add(chunk);
        size += chunk.size();
        // The size check comes before the sink, so the chunk that exceeds the recorded size is
        // never handed on; a sink returning false also stops the read.
        if (size > entry.size || !sink(chunk)) return false;
    }
    // Both must match: a truncated entry fails the size test even though every chunk was accepted.
    return size == entry.size && sum.hex() == entry.sha256;
}

std::optional<std::string> read_small_entry(zip_t* archive, std::string_view name) {
    const zip_int64_t index = zip_name_locate(archive, std::string(name).c_str(), 0);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return std::nullopt;
    EntryPtr file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    // The size comes from the zip's own directory; a manifest over 16 chunks (16 MiB) counts as
    // unreadable.
    if (!file || stat.size > chunk_size * 16) return std::nullopt;
    std::string text(stat.size, '\0');
    if (zip_fread(file.get(), text.data(), text.size()) != static_cast<zip_int64_t>(text.size())) return std::nullopt;
    return text;
}

std::expected<std::pair<ArchivePtr, Manifest>, std::string> open_backup(const std::filesystem::path& file) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on open, so a truncated or corrupt
    // archive fails here with damaged_message.
    ArchivePtr archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) return std::unexpected(std::string(damaged_message));
    const auto text = read_small_entry(archive.get(), manifest_name);
    // With exceptions off, bad JSON parses to a discarded value and a missing manifest leaves
    // null; parse_manifest rejects both.
    const Json json = text ? Json::parse(*text, nullptr, false) : Json();
    auto manifest = parse_manifest(json);
    if (!manifest) return std::unexpected(std::string(damaged_message));
    // Checked before the name checks, so a newer archive gets newer_message even when its entry
    // names would not pass.
    if (manifest->format_version > format_version) return std::unexpected(std::string(newer_message));
    const bool names_valid =
        std::ranges::all_of(manifest->entries, [](const auto& e) { return is_entry_name(e.name); });
    const bool has_database =
        std::ranges::any_of(manifest->entries, [](const auto& e) { return e.name == database_name; });
    // Versions below 1, any name outside is_entry_name, or a manifest without the database all
    // count as damaged.
    if (manifest->format_version < 1 || !names_valid || !has_database)
        return std::unexpected(std::string(damaged_message));
    return std::pair{std::move(archive), std::move(*manifest)};
}

std::uint64_t total_size(const Manifest& manifest) {
    std::uint64_t total = 0;
    for (const auto& entry : manifest.entries) total += entry.size;
    return total;
}

// Reads every entry of the manifest through the sink `open_sink(entry)` makes for it.
std::expected<Manifest, std::string> read_backup(
    const std::filesystem::path& file, const Progress& progress,
    const std::function<std::optional<Sink>(const ArchiveEntry&)>& open_sink) {
    auto opened = open_backup(file);
    if (!opened) return std::unexpected(opened.error());
    auto& [archive, manifest] = *opened;
    // At least 1 so an archive whose entries are all empty divides safely. Entries of 300 and 700
    // bytes report 0.3, then 1.0.
    const double total = static_cast<double>(std::max<std::uint64_t>(total_size(manifest), 1));
    std::uint64_t done = 0;
    for (const auto& entry : manifest.entries) {
        // Each sink is made just before its entry is read, which lets extract_backup close the
        // previous file first.
        auto sink = open_sink(entry);
        if (!sink) return std::unexpected("could not write the restored data to disk");
        // Any failure inside read_entry, a refused chunk included, is reported with
        // damaged_message.
        if (!read_entry(archive.get(), entry, *sink)) return std::unexpected(std::string(damaged_message));
        done += entry.size;
        if (progress) progress(static_cast<double>(done) / total);
    }
    return std::move(manifest);
}

// Owns one descriptor opened with O_EXCL and mode 0600, so a file already present under that name
// makes the open fail instead of being overwritten.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {}
    ~OutputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    // Flushed to disk with the whole folder at the end: one flush costs far less than one per file.
    bool finish() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Everything written under `folder` reaches the disk before the restore is made certain.
bool flush_file_system(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::syncfs(fd) == 0;
    ::close(fd);
    return flushed;
}

}  // namespace

std::expected<void, std::string> write_backup(const std::filesystem::path& target, const BackupContents& contents,
                                              const Progress& progress) {
    // Each entry is described before the archive is opened, so the manifest, added first, already
    // lists every size and hash.
    std::vector<ArchiveEntry> entries;
    auto database = describe_file(contents.database_copy, std::string(database_name));
    if (!database) return std::unexpected(database.error());
    entries.push_back(std::move(*database));
    // The records are serialised once and that same string is both hashed and stored, so the
    // recorded hash matches the archived bytes.
    const std::string records = Json(contents.local_storage).dump();
    entries.push_back(describe_text(std::string(local_storage_name), records));
    const media::MediaStore store(contents.media_folder);
    auto hashes = store.hashes();
    if (!hashes) return std::unexpected(hashes.error());
    // A stored picture is named by its hash already; reading it twice would halve the speed.
    for (const auto& hash : *hashes)
        entries.push_back(
            {std::string(media_prefix) + hash, std::filesystem::file_size(contents.media_folder / hash), hash});
    const std::string manifest = manifest_json(contents, entries).dump(2);

    int code = 0;
    // ZIP_TRUNCATE drops the existing contents of a file at `target`, but only once zip_close
    // writes.
    ArchivePtr archive(zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) return std::unexpected("could not create " + target.string());
    auto added = add_text(archive.get(), manifest, manifest_name);
    if (added) added = add_file(archive.get(), contents.database_copy, database_name, ZIP_CM_DEFLATE);
    if (added) added = add_text(archive.get(), records, local_storage_name);
    for (const auto& hash : *hashes)
        if (added)
            added =
                add_file(archive.get(), contents.media_folder / hash, std::string(media_prefix) + hash, ZIP_CM_STORE);
    if (!added) return std::unexpected("could not write the backup: " + added.error());
    // libzip calls this during zip_close each time progress grows by at least 0.01; `progress` is
    // passed by address and outlives the close.
    if (progress)
        zip_register_progress_callback_with_state(
            archive.get(), 0.01, [](zip_t*, double done, void* data) { (*static_cast<const Progress*>(data))(done); },
            nullptr, const_cast<Progress*>(&progress));
    // zip_close does the actual writing, reading the source files and the borrowed manifest and
    // records strings now, so they must still exist here.
    if (zip_close(archive.get()) != 0)
        return std::unexpected("could not write the backup: " + archive_error(archive.get()));
    (void)archive.release();  // closed
    return {};
}

std::expected<Manifest, std::string> verify_backup(const std::filesystem::path& file, const Progress& progress) {
    return read_backup(file, progress, [](const ArchiveEntry&) { return Sink([](std::string_view) { return true; }); });
}

std::expected<Manifest, std::string> extract_backup(const std::filesystem::path& file,
                                                    const std::filesystem::path& folder, const Progress& progress) {
    std::error_code error;
    // create_directory returns false when the folder already exists, so extraction always needs a
    // fresh folder; the media subfolder is created inside it.
    if (!std::filesystem::create_directory(folder, error) ||
        !std::filesystem::create_directory(folder / media_prefix, error))
        return std::unexpected("could not prepare " + folder.string());
    // One output file at a time: the sink factory closes the previous file before opening the
    // next, and each sink holds `output` by reference, so it writes to the current file.
    std::unique_ptr<OutputFile> output;
    auto manifest = read_backup(file, progress, [&](const ArchiveEntry& entry) -> std::optional<Sink> {
        if (output && !output->finish()) return std::nullopt;
        output = std::make_unique<OutputFile>(folder / entry.name);
        if (!output->is_open()) return std::nullopt;
        return Sink([&output](std::string_view chunk) { return output->write(chunk); });
    });
    if (!manifest) return manifest;
    // The last file is closed and the folder flushed only after every entry passed its checks.
    if ((output && !output->finish()) || !flush_file_system(folder))
        return std::unexpected("could not write the restored data to disk");
    return manifest;
}

// The manifest fields shown to the user, without the entry list.
Json manifest_summary(const Manifest& manifest) {
    return {{"formatVersion", manifest.format_version},
            {"appVersion", manifest.app_version},
            {"createdAt", manifest.created_at},
            {"counts", manifest.counts}};
}

}  // namespace kovalin::backup
