/*
 * Reads song files into memory, either from chosen paths or from a whole folder, each with its
 * size and either its bytes or an error word. It also writes exports either as separate files or
 * as one zip built in memory with libzip. read_folder walks the canonical folder, skips hidden
 * entries and whole hidden subfolders, follows links only to regular files inside the folder, and
 * sorts results by relative path. check_export_names holds the name rules that export_to_folder
 * relies on when it joins names onto the folder path, and both writers finish through
 * write_file_durably.
 */
#include "songs/song_files.hpp"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "common/durable_file.hpp"

namespace kovalin::songs {

namespace fs = std::filesystem;

namespace {

// The name is always kept, and a failure sets error and leaves bytes empty. The size limit is
// checked before reading, so a 2 MiB file is refused without loading it. size is then reset to the
// bytes actually read.
SongFile read_song_file(const fs::path& file, std::string name) {
    SongFile song{std::move(name), 0, std::nullopt, {}};
    std::error_code error;
    song.size = fs::file_size(file, error);
    // The comma expression sets error first, then returns the song.
    if (error) return song.error = "unreadable", song;
    if (song.size > largest_song_file) return song.error = "too-large", song;
    std::ifstream input(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    // A stream stopped by end of file has read everything. Any other failed state means the bytes
    // may be partial.
    if (!input.good() && !input.eof()) return song.error = "unreadable", song;
    song.size = bytes.size();
    song.bytes = std::move(bytes);
    return song;
}

// Looks only at the last component. read_folder uses this to skip hidden files and to keep the
// walker out of hidden folders.
bool is_hidden(const fs::path& entry) { return entry.filename().string().starts_with('.'); }

// Compares component by component. The result is true when all of folder's components begin path
// and path has at least one more. So "/songs" is not inside itself, and "/songs-old" is not inside
// "/songs". Both paths must be canonical.
bool is_inside(const fs::path& path, const fs::path& folder) {
    const auto [folder_end, path_at] = std::ranges::mismatch(folder, path);
    return folder_end == folder.end() && path_at != path.end();
}

// The file an entry stands for, when it is one to read: a plain file, or a link to a file that is
// inside the folder.
std::optional<fs::path> readable_entry(const fs::directory_entry& entry, const fs::path& folder) {
    std::error_code error;
    // A non-link that is not a regular file, such as a directory, is not read, though the walker
    // still descends into directories.
    if (!entry.is_symlink(error)) {
        if (entry.is_regular_file(error)) return entry.path();
        return std::nullopt;
    }
    // canonical resolves the whole link chain, so a link to a link that ends outside the folder is
    // refused.
    const auto target = fs::canonical(entry.path(), error);
    if (error || !is_inside(target, folder) || !fs::is_regular_file(target, error)) return std::nullopt;
    return target;
}

// Orders by byte comparison of the relative path strings, since directory iteration order is
// unspecified.
void sort_by_name(std::vector<SongFile>& files) { std::ranges::sort(files, {}, &SongFile::name); }

std::string zip_error_text(zip_error_t* error) { return zip_error_strerror(error); }

// Frees a source the archive never took over.
struct SourceFree {
    void operator()(zip_source_t* source) const noexcept { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// zip_discard drops the archive without writing it, on each early return before zip_close
// succeeds.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

std::expected<void, std::string> add_to_zip(zip_t* archive, const ExportFile& file) {
    // With freep 0 libzip neither copies nor frees the buffer, so file.text must stay alive until
    // zip_close reads it.
    zip_source_t* text = zip_source_buffer(archive, file.text.data(), file.text.size(), 0);
    if (text == nullptr) return std::unexpected(zip_error_text(zip_get_error(archive)));
    if (zip_file_add(archive, file.name.c_str(), text, ZIP_FL_ENC_UTF_8) < 0) {
        // A source whose add failed still belongs to the caller. After a successful add, the
        // archive owns it.
        zip_source_free(text);
        return std::unexpected(zip_error_text(zip_get_error(archive)));
    }
    return {};
}

// Reads the finished zip in one call, sized by the stat taken first. A short read counts as
// failure.
std::expected<std::string, std::string> read_source(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0)
        return std::unexpected(zip_error_text(zip_source_error(source)));
    std::string bytes(stat.size, '\0');
    const auto read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read != static_cast<zip_int64_t>(bytes.size()))
        return std::unexpected(zip_error_text(zip_source_error(source)));
    return bytes;
}

// The zip is made in memory, so the file on disk is written once, whole.
std::expected<std::string, std::string> zip_bytes(const std::vector<ExportFile>& files) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty in-memory buffer that the archive is written into.
    SourcePtr source(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!source) return std::unexpected(zip_error_text(&error));
    // ZIP_TRUNCATE starts an empty archive. If opening fails, SourcePtr still frees the source.
    ArchivePtr archive(zip_open_from_source(source.get(), ZIP_TRUNCATE, &error));
    if (!archive) return std::unexpected(zip_error_text(&error));
    zip_source_keep(source.get());  // the archive releases its reference when closed; the bytes stay here
    for (const auto& file : files)
        if (auto added = add_to_zip(archive.get(), file); !added) return std::unexpected(added.error());
    // zip_close writes the archive into the buffer. If it fails, ArchivePtr discards the
    // still-open archive.
    if (zip_close(archive.get()) != 0) return std::unexpected(zip_error_text(zip_get_error(archive.get())));
    (void)archive.release();  // closed
    return read_source(source.get());
}

}  // namespace

// One result per chosen path, in the given order, named by the file name alone.
std::vector<SongFile> read_chosen_files(const std::vector<fs::path>& files) {
    std::vector<SongFile> read;
    for (const auto& file : files) read.push_back(read_song_file(file, file.filename().string()));
    return read;
}

std::vector<SongFile> read_folder(const fs::path& folder) {
    std::vector<SongFile> read;
    std::error_code error;
    const auto root = fs::canonical(folder, error);
    // A folder that cannot be resolved gives an empty list rather than an error.
    if (error) return read;
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    // Any iteration error ends the walk quietly, keeping what was read so far.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (is_hidden(walk->path())) {
            // Keeps the walker out of a hidden directory. For a hidden file, only the skip
            // matters.
            walk.disable_recursion_pending();
            continue;
        }
        if (auto file = readable_entry(*walk, root))
            read.push_back(read_song_file(*file, walk->path().lexically_relative(root).string()));
    }
    sort_by_name(read);
    return read;
}

std::expected<void, std::string> check_export_names(const std::vector<ExportFile>& files) {
    std::set<std::string, std::less<>> names;
    for (const auto& file : files) {
        const auto quoted = "\"" + file.name + "\"";
        if (file.name.empty()) return std::unexpected("A song file needs a name.");
        // A leading dot covers ".", ".." and hidden names. Refusing both separator kinds keeps
        // every name a single component inside the folder.
        if (file.name.starts_with('.') || file.name.find_first_of("/\\") != std::string::npos)
            return std::unexpected(quoted + " is not a plain file name.");
        // insert reports false for a name already seen, so ["a.cho", "a.cho"] is refused on the
        // second entry.
        if (!names.insert(file.name).second) return std::unexpected(quoted + " is named twice.");
    }
    return {};
}

std::expected<void, std::string> export_to_folder(const fs::path& folder, const std::vector<ExportFile>& files) {
    for (const auto& file : files) {
        std::error_code error;
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        if (fs::exists(fs::symlink_status(folder / file.name, error)))
            return std::unexpected("The folder already has a file named \"" + file.name +
                                   "\". Choose an empty folder, or export as one zip file.");
    }
    // Each write returns at once on failure, and files already written stay.
    for (const auto& file : files)
        if (auto written = common::write_file_durably(folder / file.name, file.text); !written) return written;
    return {};
}

std::expected<void, std::string> export_to_zip(const fs::path& target, const std::vector<ExportFile>& files) {
    auto bytes = zip_bytes(files);
    // zip errors are prefixed here, while write errors pass through unchanged.
    if (!bytes) return std::unexpected("could not make the zip: " + bytes.error());
    return common::write_file_durably(target, *bytes);
}

}  // namespace kovalin::songs
