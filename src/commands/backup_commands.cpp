/*
 * Registers the page's backup commands: choosing a file, making, inspecting and restoring a
 * backup, handing over and forgetting the restored local-storage records, and reporting data
 * usage. The long commands go through run_on_worker, which does the work on a detached thread and
 * posts progress events and the reply to the loop thread. create_backup copies the database
 * without the Bible into a temporary file, counts what it holds, writes the archive and deletes
 * the copy. restore_backup stages the restore and, once it has replied, tells the page and asks
 * the shell to restart.
 */
#include "commands/backup_commands.hpp"

#include <array>
#include <ctime>
#include <exception>
#include <memory>
#include <thread>

#include "backup/backup_archive.hpp"
#include "backup/restore.hpp"
#include "commands/arguments.hpp"
#include "commands/file_choice.hpp"
#include "commands/media_commands.hpp"
#include "commands/text_arguments.hpp"
#include "db/database_handle.hpp"
#include "db/schema.hpp"

namespace kovalin::commands {

namespace {

// Created inside the data directory; a copy left from an interrupted backup is replaced, because
// copy_database_without_bible deletes its target first.
constexpr std::string_view database_copy_name = "backup-database.tmp";

constexpr std::string_view suggested_backup_name = "Kovalin backup.kovalin-backup";

struct ChooseArgs {
    std::string mode;  // "save" or "open"
};
struct PathArgs {
    std::string path;
};
// create_backup decodes its path and onEvent with this struct as well.
struct RestoreArgs {
    std::string path;
    ChannelId on_event;
};

using WorkerTask = std::function<CommandResult(const backup::Progress& progress)>;

// Runs `task` on a worker thread; its progress and its answer reach the page from the loop thread.
// Runs once the answer is on its way to the page, on the loop thread.
using AfterSuccess = std::function<void(shell::Shell&, const std::optional<shell::EventChannel>&)>;

// The channel is built on the calling thread and copied into the worker and into each posted
// callback. The worker keeps a reference to the shell, which must outlive it. An exception from
// the task becomes an error reply, so it never escapes the thread.
void run_on_worker(const CommandContext& context, std::optional<ChannelId> channel_id, shell::CommandReply reply,
                   WorkerTask task, AfterSuccess after_success = {}) {
    std::optional<shell::EventChannel> channel;
    if (channel_id) channel.emplace(context.shell, std::string(context.window_label), channel_id->value);
    std::thread([&shell = context.shell, post = context.shell.loop_poster(), channel, reply = std::move(reply),
                 task = std::move(task), after_success = std::move(after_success)]() mutable {
        // Without a channel, as in inspect_backup, progress reports are dropped.
        const backup::Progress progress = [post, channel](double done) {
            if (channel) post([channel, done] { channel->send({{"event", "Progress"}, {"data", {{"done", done}}}}); });
        };
        CommandResult result;
        try {
            result = task(progress);
        } catch (const std::exception& failure) {
            result = std::unexpected(std::string(failure.what()));
        }
        post([&shell, channel, reply = std::move(reply), result = std::move(result),
              after_success = std::move(after_success)] {
            const bool succeeded = result.has_value();
            reply(result);
            // after_success receives the same optional channel the progress events used.
            if (succeeded && after_success) after_success(shell, channel);
        });
    }).detach();
}

std::expected<std::filesystem::path, std::string> data_dir_of(const CommandContext& context) {
    auto directory = context.shell.app_data_dir();
    if (!directory) return std::unexpected("Failed to get app data directory: " + directory.error());
    return *directory;
}

// gmtime_r gives UTC. strftime returns the number of characters written, which is 20 for the form
// YYYY-MM-DDTHH:MM:SSZ, and the string is built from exactly that many.
std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts)};
}

// The table name is pasted into the SQL, so it is only called with the fixed names in
// backup_counts.
std::expected<std::int64_t, std::string> count_rows(db::Connection& connection, std::string_view table) {
    auto statement = connection.prepare("SELECT count(*) FROM " + std::string(table));
    if (!statement) return std::unexpected(statement.error());
    if (auto stepped = statement->step(); !stepped) return std::unexpected(stepped.error());
    return statement->integer_column(0);
}

// The kinds the page counts, with what the database keeps (notes, services) and the stored pictures.
std::expected<Json, std::string> backup_counts(const Json& page_counts, db::Connection& connection,
                                               const media::MediaStore& store) {
    // A page value that is not an object becomes an empty object. Keys the page sends are kept,
    // but notes, services and pictures are overwritten. For example {"songs": 4, "notes": 9} with
    // 2 rows in local_notes ends with notes 2.
    Json counts = page_counts.is_object() ? page_counts : Json::object();
    for (const auto& [kind, table] : {std::pair{"notes", "local_notes"}, std::pair{"services", "services"}}) {
        auto rows = count_rows(connection, table);
        if (!rows) return std::unexpected(rows.error());
        counts[kind] = *rows;
    }
    counts["pictures"] = store.usage().files;
    return counts;
}

// The database copy and the counts run inside one with_connection call, before the archive is
// written. The temporary copy is deleted whether or not writing succeeded.
CommandResult create_backup(const std::filesystem::path& target, const Json& page_counts,
                            std::map<std::string, std::string> records, db::DatabaseHandle& database,
                            const std::filesystem::path& data_dir, const std::string& app_version,
                            const backup::Progress& progress) {
    const media::MediaStore store(data_dir / media::folder_name);
    backup::BackupContents contents{
        data_dir / database_copy_name, store.folder(), std::move(records), {}, app_version, utc_now()};
    auto copied = database.with_connection([&](db::Connection& connection) -> std::expected<Json, std::string> {
        if (auto copy = backup::copy_database_without_bible(connection, contents.database_copy); !copy)
            return std::unexpected(copy.error());
        return backup_counts(page_counts, connection, store);
    });
    if (!copied) return std::unexpected("The backup could not be made: " + copied.error());
    contents.counts = std::move(*copied);
    auto written = backup::write_backup(target, contents, progress);
    std::error_code ignored;
    std::filesystem::remove(contents.database_copy, ignored);
    if (!written) return std::unexpected("The backup could not be made: " + written.error());
    return Json{{"path", target.string()}, {"bytes", std::filesystem::file_size(target, ignored)}};
}

void add_create_backup(CommandTable& table, const std::string& app_version) {
    table.add_async(
        "create_backup", [app_version](const Json& json, const CommandContext& context, shell::CommandReply reply) {
            // The records map is read separately from the struct fields.
            auto args = decode_arguments<RestoreArgs>("create_backup", json, field("path", &RestoreArgs::path),
                                                      field("onEvent", &RestoreArgs::on_event));
            if (!args) return reply(std::unexpected(args.error()));
            auto records = text_map_argument("create_backup", json, "records");
            if (!records) return reply(std::unexpected(records.error()));
            auto data_dir = data_dir_of(context);
            if (!data_dir) return reply(std::unexpected(data_dir.error()));
            // These checks run on the loop thread, so a missing database or folder is answered
            // without starting a thread.
            if (context.database == nullptr) return reply(std::unexpected("The local database is not open yet."));
            // An absent counts key gives an empty object; backup_counts also replaces any value
            // that is not an object.
            const Json counts = json.value("counts", Json::object());
            // The database is captured by reference and used on the worker; the path, counts and
            // records are moved or copied in.
            run_on_worker(context, args->on_event, std::move(reply),
                          [&database = *context.database, target = std::filesystem::path(args->path), counts,
                           records = std::move(*records), data_dir = *data_dir,
                           app_version](const backup::Progress& progress) mutable {
                              return create_backup(target, counts, std::move(records), database, data_dir, app_version,
                                                   progress);
                          });
        });
}

// Only verifies the file and summarises its manifest, with no progress channel and no access to
// the database.
void add_inspect_backup(CommandTable& table) {
    table.add_async("inspect_backup", [](const Json& json, const CommandContext& context, shell::CommandReply reply) {
        auto args = decode_arguments<PathArgs>("inspect_backup", json, field("path", &PathArgs::path));
        if (!args) return reply(std::unexpected(args.error()));
        run_on_worker(context, std::nullopt, std::move(reply),
                      [file = std::filesystem::path(args->path)](const backup::Progress& progress) -> CommandResult {
                          auto manifest = backup::verify_backup(file, progress);
                          if (!manifest) return std::unexpected(manifest.error());
                          return backup::manifest_summary(*manifest);
                      });
    });
}

void add_restore_backup(CommandTable& table) {
    table.add_async("restore_backup", [](const Json& json, const CommandContext& context, shell::CommandReply reply) {
        auto args = decode_arguments<RestoreArgs>("restore_backup", json, field("path", &RestoreArgs::path),
                                                  field("onEvent", &RestoreArgs::on_event));
        if (!args) return reply(std::unexpected(args.error()));
        auto data_dir = data_dir_of(context);
        if (!data_dir) return reply(std::unexpected(data_dir.error()));
        if (context.database == nullptr) return reply(std::unexpected("The local database is not open yet."));
        run_on_worker(
            context, args->on_event, std::move(reply),
            [&database = *context.database, file = std::filesystem::path(args->path),
             data_dir = *data_dir](const backup::Progress& progress) -> CommandResult {
                // Staging runs inside with_connection because keeping this device's verses needs
                // the live connection.
                auto staged = database.with_connection([&](db::Connection& connection) {
                    return backup::stage_restore(file, data_dir, connection, progress);
                });
                if (!staged) return std::unexpected(staged.error());
                return backup::manifest_summary(*staged);
            },
            // The page hears that the app restarts after it has had the answer; then the windows close.
            [](shell::Shell& shell, const std::optional<shell::EventChannel>& channel) {
                // The channel exists here because onEvent is a required argument of
                // restore_backup.
                channel->send({{"event", "Restarting"}}, [&shell] { shell.request_restart(); });
            });
    });
}

// No records file gives JSON null. Text that fails to parse or is not an object gives an error,
// since parsing is done without exceptions.
CommandResult take_restored_records(const CommandContext& context) {
    auto data_dir = data_dir_of(context);
    if (!data_dir) return std::unexpected(data_dir.error());
    const auto text = backup::restored_records(*data_dir);
    if (!text) return Json();
    Json records = Json::parse(*text, nullptr, false);
    if (!records.is_object()) return std::unexpected("The restored settings could not be read.");
    return records;
}

// Sums the database file and its -wal file, skipping either one that cannot be measured; the -shm
// file is not counted.
CommandResult data_usage(const CommandContext& context) {
    auto data_dir = data_dir_of(context);
    if (!data_dir) return std::unexpected(data_dir.error());
    std::uint64_t database_bytes = 0;
    for (const auto* suffix : {"", "-wal"}) {
        std::error_code ignored;
        const auto size =
            std::filesystem::file_size(*data_dir / (std::string(db::database_file_name) + suffix), ignored);
        if (!ignored) database_bytes += size;
    }
    const auto media = media::MediaStore(*data_dir / media::folder_name).usage();
    return Json{{"databaseBytes", database_bytes}, {"mediaBytes", media.bytes}, {"mediaFiles", media.files}};
}

// Any mode other than save or open is refused before a dialog opens; the chosen path goes back to
// the page as a string.
void add_choose_backup_file(CommandTable& table) {
    table.add_async(
        "choose_backup_file", [](const Json& json, const CommandContext& context, shell::CommandReply reply) {
            auto args = decode_arguments<ChooseArgs>("choose_backup_file", json, field("mode", &ChooseArgs::mode));
            if (!args) return reply(std::unexpected(args.error()));
            if (args->mode != "save" && args->mode != "open")
                return reply(
                    std::unexpected("invalid args `mode` for command `choose_backup_file`: expected save or open"));
            const bool saving = args->mode == "save";
            const shell::FileChoice choice{saving ? shell::FileChoice::Mode::Save : shell::FileChoice::Mode::Open,
                                           saving ? "Back up to" : "Restore from", std::string(suggested_backup_name)};
            ask_for_file(context, choice, std::move(reply),
                         [](const std::filesystem::path& path) -> CommandResult { return Json(path.string()); });
        });
}

}  // namespace

// The file, backup, inspect and restore commands are async; the records and usage commands answer
// directly on the calling thread.
void register_backup_commands(CommandTable& table, std::string app_version) {
    add_choose_backup_file(table);
    add_create_backup(table, app_version);
    add_inspect_backup(table);
    add_restore_backup(table);
    table.add("take_restored_records",
              [](const Json&, const CommandContext& context) { return take_restored_records(context); });
    table.add("forget_restored_records", [](const Json&, const CommandContext& context) -> CommandResult {
        auto data_dir = data_dir_of(context);
        if (!data_dir) return std::unexpected(data_dir.error());
        if (auto forgotten = backup::forget_restored_records(*data_dir); !forgotten)
            return std::unexpected(forgotten.error());
        return Json();
    });
    table.add("get_data_usage", [](const Json&, const CommandContext& context) { return data_usage(context); });
}

}  // namespace kovalin::commands
