/*
 * Registers the song-library commands on the local database, and two asynchronous file commands
 * that go through the user's chooser. save_songs checks every song in the batch before the
 * database is called, so a bad song stops the batch before anything is handed over; each song is
 * stored as its full JSON text, and list_songs parses those texts back, failing on the first
 * damaged one. choose_song_files and export_songs both use choose_then_work, which opens the
 * chooser, answers a cancel value when nothing is chosen, and otherwise runs the file work on a
 * worker thread through answer_from_worker.
 */
#include "commands/song_commands.hpp"

#include <glib.h>

#include <memory>
#include <set>

#include "commands/database_command.hpp"
#include "commands/worker_reply.hpp"
#include "common/expected.hpp"
#include "common/gobject_ptr.hpp"
#include "db/songs.hpp"
#include "songs/song_files.hpp"

namespace kovalin::commands {

namespace {

struct IdArgs {
    std::string id;
};
struct SaveArgs {
    JsonArray songs;
};
// Only id and title are decoded, to check the record; the whole record is what gets stored.
struct SongRecord {
    std::string id;
    std::string title;
};
// When true the chooser picks a single folder; otherwise it picks several files.
struct ChooseArgs {
    bool folder = false;
};
struct ExportArgs {
    JsonArray files;
    bool as_zip = false;
};
struct ExportFileRecord {
    std::string name;
    std::string text;
};

// Suggested only for a zip export; a folder export gives the chooser no name.
constexpr std::string_view suggested_zip_name = "Kovalin songs.zip";

std::string in_quotes(std::string_view text) { return Json(text).dump(); }

// Empty text counts as blank, since find_first_not_of returns npos when there is no character at
// all.
bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// `number` counts from 1; the id names the song too once it is known.
std::expected<db::StoredSong, std::string> read_song(const Json& json, std::size_t number) {
    // No colon is added here, so the title error can put the id between, as in: Song 2 ("a1"): it
    // needs a title.
    const auto where = "Song " + std::to_string(number);
    if (!json.is_object()) return std::unexpected(where + ": not a record.");
    auto song = decode_arguments<SongRecord>("save_songs", json, field("id", &SongRecord::id),
                                             field("title", &SongRecord::title));
    if (!song) return std::unexpected(where + ": " + song.error());
    if (song->id.empty()) return std::unexpected(where + ": it needs an id.");
    if (is_blank(song->title)) return std::unexpected(where + " (" + in_quotes(song->id) + "): it needs a title.");
    // The stored content is the whole incoming record, extra fields included, not just id and
    // title.
    return db::StoredSong{std::move(song->id), std::move(song->title), json.dump()};
}

std::expected<std::vector<db::StoredSong>, std::string> read_songs(const Json& songs) {
    std::vector<db::StoredSong> read;
    std::set<std::string, std::less<>> ids;
    for (const auto& json : songs) {
        // read.size() + 1 is the song's number because each earlier song was accepted; the first
        // bad song ends the loop.
        auto song = read_song(json, read.size() + 1);
        if (!song) return std::unexpected(song.error());
        // A repeated id fails the whole batch, even when both records are otherwise valid.
        if (!ids.insert(song->id).second)
            return std::unexpected("Song id " + in_quotes(song->id) + " is used twice in this batch.");
        read.push_back(std::move(*song));
    }
    return read;
}

CommandResult save(db::Connection& connection, const SaveArgs& args) {
    auto songs = read_songs(args.songs.value);
    // The prefix tells the page that the batch was refused as a whole.
    if (!songs) return std::unexpected("The songs were not saved. " + songs.error());
    // The lambda captures songs by reference, which holds because transform calls it within save;
    // saved counts the songs in the batch.
    return transform(db::save_songs(connection, *songs), [&] { return Json{{"saved", songs->size()}}; });
}

// Content was checked to be an object when saved; a file changed by hand is reported, not trusted.
CommandResult list(db::Connection& connection, const NoArgs&) {
    auto stored = db::list_songs(connection);
    if (!stored) return std::unexpected(stored.error());
    Json songs = Json::array();
    for (const auto& song : *stored) {
        // Text that is not JSON parses to a discarded value, which is not an object, so it is
        // refused as damaged too.
        auto content = Json::parse(song.content, nullptr, false);
        if (!content.is_object()) return std::unexpected("The stored song " + in_quotes(song.id) + " is damaged.");
        songs.push_back(std::move(content));
    }
    return songs;
}

std::string base64(std::string_view bytes) {
    // The encoded string is held in a GCharPtr and copied into the returned std::string before
    // that holder goes away.
    const GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return encoded.get();
}

Json file_json(const songs::SongFile& file) {
    // Every file carries its name and size; a readable one adds its bytes in base64, an unreadable
    // one its error instead.
    Json json{{"path", file.name}, {"size", file.size}};
    if (file.bytes)
        json["bytes"] = base64(*file.bytes);
    else
        json["error"] = file.error;
    return json;
}

CommandResult files_json(const std::vector<songs::SongFile>& files) {
    Json listed = Json::array();
    for (const auto& file : files) listed.push_back(file_json(file));
    return Json{{"files", std::move(listed)}, {"cancelled", false}};
}

using ChosenPathsWork = std::function<CommandResult(const std::vector<std::filesystem::path>& chosen)>;

// Asks the user through the chooser, then does `work` with the choice on a worker thread. Answers
// `cancelled` when the user chose nothing.
void choose_then_work(const CommandContext& context, const shell::FileChoice& choice, shell::CommandReply reply,
                      Json cancelled, ChosenPathsWork work) {
    // The reply is owed exactly once: either the chooser's answer or its refusal gives it.
    auto shared_reply = std::make_shared<shell::CommandReply>(std::move(reply));
    auto asked =
        context.shell.choose_files(context.window_label, choice,
                                   [&shell = context.shell, shared_reply, cancelled = std::move(cancelled),
                                    work = std::move(work)](std::vector<std::filesystem::path> chosen) {
                                       // An empty choice means the user cancelled: the caller's
                                       // cancel value is answered and no worker starts.
                                       if (chosen.empty()) return (*shared_reply)(cancelled);
                                       // The reply is moved out of its shared holder, and the
                                       // chosen paths are moved into the task, so the worker owns
                                       // both.
                                       answer_from_worker(shell, std::move(*shared_reply),
                                                          [work, chosen = std::move(chosen)] { return work(chosen); });
                                   });
    // When the chooser cannot be asked, its error is answered at once.
    if (!asked) (*shared_reply)(std::unexpected(asked.error()));
}

void choose_song_files(const Json& json, const CommandContext& context, shell::CommandReply reply) {
    auto args = decode_arguments<ChooseArgs>("choose_song_files", json, field("folder", &ChooseArgs::folder));
    if (!args) return reply(std::unexpected(args.error()));
    const bool folder = args->folder;
    // The mode and title follow folder; no name is suggested in either mode.
    const shell::FileChoice choice{folder ? shell::FileChoice::Mode::Folder : shell::FileChoice::Mode::OpenMany,
                                   folder ? "Import songs from a folder" : "Import songs",
                                   {}};
    choose_then_work(
        context, choice, std::move(reply), Json{{"files", Json::array()}, {"cancelled", true}},
        [folder](const std::vector<std::filesystem::path>& chosen) {
            // In folder mode only the first chosen path is read; front() relies on the choice
            // being non-empty, which the cancel check ensures.
            return files_json(folder ? songs::read_folder(chosen.front()) : songs::read_chosen_files(chosen));
        });
}

std::expected<std::vector<songs::ExportFile>, std::string> read_export_files(const Json& files) {
    std::vector<songs::ExportFile> read;
    for (const auto& json : files) {
        // Numbered from 1 by position, since each earlier file was accepted.
        const auto where = "File " + std::to_string(read.size() + 1) + ": ";
        if (!json.is_object()) return std::unexpected(where + "not a record.");
        auto file = decode_arguments<ExportFileRecord>("export_songs", json, field("name", &ExportFileRecord::name),
                                                       field("text", &ExportFileRecord::text));
        if (!file) return std::unexpected(where + file.error());
        read.push_back({std::move(file->name), std::move(file->text)});
    }
    // An empty list is refused before any chooser opens, as are names songs::check_export_names
    // rejects.
    if (read.empty()) return std::unexpected("There are no songs to export.");
    if (auto named = songs::check_export_names(read); !named) return std::unexpected(named.error());
    return read;
}

CommandResult write_export(const std::filesystem::path& place, bool as_zip,
                           const std::vector<songs::ExportFile>& files) {
    // place is the zip file for a zip export and the target folder otherwise.
    auto written = as_zip ? songs::export_to_zip(place, files) : songs::export_to_folder(place, files);
    if (!written) return std::unexpected("The songs could not be exported: " + written.error());
    return Json{{"path", place.string()}};
}

void export_songs(const Json& json, const CommandContext& context, shell::CommandReply reply) {
    auto args = decode_arguments<ExportArgs>("export_songs", json, field("files", &ExportArgs::files),
                                             field("asZip", &ExportArgs::as_zip));
    if (!args) return reply(std::unexpected(args.error()));
    auto files = read_export_files(args->files.value);
    if (!files) return reply(std::unexpected(files.error()));
    const bool as_zip = args->as_zip;
    const shell::FileChoice choice{as_zip ? shell::FileChoice::Mode::Save : shell::FileChoice::Mode::Folder,
                                   "Export songs", as_zip ? std::string(suggested_zip_name) : std::string()};
    // Cancelling the export answers JSON null.
    choose_then_work(context, choice, std::move(reply), Json(),
                     [as_zip, files = std::move(*files)](const std::vector<std::filesystem::path>& chosen) {
                         return write_export(chosen.front(), as_zip, files);
                     });
}

}  // namespace

void register_song_commands(CommandTable& table) {
    table.add("list_songs", database_command<NoArgs>("list_songs", list));
    table.add("save_songs", database_command<SaveArgs>("save_songs", save, field("songs", &SaveArgs::songs)));
    table.add("delete_song", database_command<IdArgs>(
                                 "delete_song",
                                 [](db::Connection& connection, const IdArgs& args) {
                                     return transform(db::delete_song(connection, args.id), [] { return Json(); });
                                 },
                                 field("id", &IdArgs::id)));
    table.add_async("choose_song_files", choose_song_files);
    table.add_async("export_songs", export_songs);
}

}  // namespace kovalin::commands
