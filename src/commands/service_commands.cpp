/*
 * Registers the commands that save, load, list, delete and duplicate services in the local
 * database, and one that exports a service file to a place the user picks. save_service checks the
 * whole service before any database call: it must decode, have an id and a non-blank name, and
 * each item must be a record with an id and a known kind, with no id repeated; the first failure
 * is answered and nothing is saved. Item content goes to the database as JSON text, and
 * service_json parses it back on load, refusing the whole service if any item's text is no longer
 * an object. export_service_file checks the content first, then asks the user for a path through
 * the chooser and writes the file there.
 */
#include "commands/service_commands.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "commands/database_command.hpp"
#include "commands/file_choice.hpp"
#include "common/durable_file.hpp"
#include "common/expected.hpp"
#include "db/services.hpp"

namespace kovalin::commands {

namespace {
// read_item accepts only these kinds, matched exactly, so "Song" with a capital letter is refused.
constexpr std::array<std::string_view, 5> item_kinds{"scripture", "song", "deck", "text", "blank"};

struct IdArgs {
    std::string id;
};
struct SaveArgs {
    JsonObject service;
};
struct ServiceRecord {
    std::string id;
    std::string name;
    JsonArray items;
};
struct ItemRecord {
    std::string id;
    std::string kind;
    std::string title;
    JsonObject content;
};
struct ExportArgs {
    std::string file_name;
    std::string content;
};
struct DuplicateArgs {
    std::string id;
    std::string new_id;
    std::string name;
};

// Empty text counts as blank because all_of over no characters is true; the cast to unsigned char
// keeps isspace defined for bytes above 127.
bool is_blank(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return std::isspace(c) != 0; });
}

// Dumping the text as a JSON string quotes it and escapes any quotes inside, so ab"c appears in
// messages as "ab\"c".
std::string in_quotes(std::string_view text) { return Json(text).dump(); }

std::expected<void, std::string> check_name(std::string_view name) {
    if (is_blank(name)) return std::unexpected("A service needs a name.");
    return {};
}

// `number` counts from 1, as the operator sees the list.
std::expected<db::ServiceItem, std::string> read_item(const Json& json, std::size_t number) {
    // For the third item the prefix reads "Item 3: ", so each error names the item's position in
    // the list.
    const auto where = "Item " + std::to_string(number) + ": ";
    if (!json.is_object()) return std::unexpected(where + "not a record.");
    auto item = decode_arguments<ItemRecord>("save_service", json, field("id", &ItemRecord::id),
                                             field("kind", &ItemRecord::kind), field("title", &ItemRecord::title),
                                             field("content", &ItemRecord::content));
    if (!item) return std::unexpected(where + item.error());
    if (item->id.empty()) return std::unexpected(where + "it needs an id.");
    if (std::ranges::find(item_kinds, item->kind) == item_kinds.end())
        return std::unexpected(where + "unknown kind " + in_quotes(item->kind) + ".");
    // The content object is stored as its dumped text, which item_json parses back on load.
    return db::ServiceItem{item->id, item->kind, item->title, item->content.value.dump()};
}

std::expected<std::vector<db::ServiceItem>, std::string> read_items(const Json& items) {
    std::vector<db::ServiceItem> read;
    // Holds the ids seen so far; std::less<> allows lookups by string_view without building a
    // string.
    std::set<std::string, std::less<>> ids;
    for (const auto& json : items) {
        // read.size() + 1 is the item's number because each earlier item was accepted, and the
        // first bad item ends the loop with its error.
        auto item = read_item(json, read.size() + 1);
        if (!item) return std::unexpected(item.error());
        // insert reports false for an id already present, so the second of two items sharing an id
        // fails the whole save.
        if (!ids.insert(item->id).second)
            return std::unexpected("Item id " + in_quotes(item->id) + " is used twice in this service.");
        read.push_back(std::move(*item));
    }
    return read;
}

CommandResult save(db::Connection& connection, const SaveArgs& args) {
    auto service =
        decode_arguments<ServiceRecord>("save_service", args.service.value, field("id", &ServiceRecord::id),
                                        field("name", &ServiceRecord::name), field("items", &ServiceRecord::items));
    if (!service) return std::unexpected(service.error());
    if (service->id.empty()) return std::unexpected("A service needs an id.");
    if (auto named = check_name(service->name); !named) return std::unexpected(named.error());
    auto items = read_items(service->items.value);
    if (!items) return std::unexpected(items.error());
    // On success the timestamp db::save_service gives back is answered as {"updatedAt": ...}.
    return transform(db::save_service(connection, service->id, service->name, *items), [](std::string updated_at) {
        return Json{{"updatedAt", std::move(updated_at)}};
    });
}

Json summary_json(const db::ServiceSummary& summary) {
    return {{"id", summary.id},
            {"name", summary.name},
            {"createdAt", summary.created_at},
            {"updatedAt", summary.updated_at},
            {"itemCount", summary.item_count}};
}

// Content was checked to be an object when saved; a file changed by hand is reported, not trusted.
std::expected<Json, std::string> item_json(const db::ServiceItem& item) {
    // Parsing with exceptions off gives a discarded value instead of throwing when the text is not
    // JSON.
    auto content = Json::parse(item.content, nullptr, false);
    if (content.is_discarded() || !content.is_object())
        return std::unexpected("The stored content of item " + in_quotes(item.id) + " is damaged.");
    return Json{{"id", item.id}, {"kind", item.kind}, {"title", item.title}, {"content", std::move(content)}};
}

CommandResult service_json(const std::optional<db::Service>& service) {
    // A service that was not found answers JSON null, not an error.
    if (!service) return Json();
    Json items = Json::array();
    for (const auto& item : service->items) {
        auto json = item_json(item);
        // One damaged item fails the whole service, so a partial list is never answered.
        if (!json) return std::unexpected(json.error());
        items.push_back(std::move(*json));
    }
    return Json{{"id", service->id},
                {"name", service->name},
                {"createdAt", service->created_at},
                {"updatedAt", service->updated_at},
                {"items", std::move(items)}};
}

CommandResult duplicate(db::Connection& connection, const DuplicateArgs& args) {
    // The same checks as save: an empty new id or a blank name is refused before the database is
    // touched.
    if (args.new_id.empty()) return std::unexpected("A service needs an id.");
    if (auto named = check_name(args.name); !named) return std::unexpected(named.error());
    auto copy = db::duplicate_service(connection, args.id, args.new_id, args.name);
    if (!copy) return std::unexpected(copy.error());
    // The outer error is a database failure; an empty inner value means no service has the source
    // id.
    if (!*copy) return std::unexpected("There is no service " + in_quotes(args.id) + " to duplicate.");
    return service_json(*copy);
}
constexpr std::string_view service_file_format = "kovalin-service";

// Only a service file may be written this way, so the command cannot put other text where the user
// meant a service to go.
bool is_service_file(std::string_view content) {
    // Text that is not JSON, or JSON that is not an object whose format is service_file_format, is
    // refused; value gives an empty default when format is absent.
    const auto file = Json::parse(content, nullptr, false);
    return file.is_object() && file.value("format", "") == service_file_format;
}

// The name the chooser suggests: never a path of its own.
std::string suggested_file_name(std::string name) {
    // Each slash becomes a dash, so "Morning/Evening" is suggested as "Morning-Evening".
    std::ranges::replace(name, '/', '-');
    // The blank check runs after the replacement, so a name made only of slashes becomes dashes
    // rather than the default.
    return is_blank(name) ? "Service.kovalin-service.json" : name;
}

void export_service_file(const Json& json, const CommandContext& context, shell::CommandReply reply) {
    auto args = decode_arguments<ExportArgs>("export_service_file", json, field("fileName", &ExportArgs::file_name),
                                             field("content", &ExportArgs::content));
    if (!args) return reply(std::unexpected(args.error()));
    // The content is checked before the chooser opens, so the user is never asked for a place for
    // text that would be refused.
    if (!is_service_file(args->content)) return reply(std::unexpected("This is not a service file."));
    const shell::FileChoice choice{shell::FileChoice::Mode::Save, "Export service",
                                   suggested_file_name(args->file_name)};
    // The write runs only once a path has been chosen, and on success the chosen path is answered
    // as a string.
    ask_for_file(context, choice, std::move(reply),
                 [content = std::move(args->content)](const std::filesystem::path& path) -> CommandResult {
                     if (auto written = common::write_file_durably(path, content); !written)
                         return std::unexpected("The service could not be exported: " + written.error());
                     return Json(path.string());
                 });
}
}  // namespace

void register_service_commands(CommandTable& table) {
    table.add_async("export_service_file", export_service_file);
    // Answers an array of summaries, which is empty when no services are stored.
    table.add("list_services", database_command<NoArgs>("list_services", [](db::Connection& connection, const NoArgs&) {
                  return transform(db::list_services(connection), [](const std::vector<db::ServiceSummary>& list) {
                      Json summaries = Json::array();
                      for (const auto& summary : list) summaries.push_back(summary_json(summary));
                      return summaries;
                  });
              }));

    table.add("load_service", database_command<IdArgs>(
                                  "load_service",
                                  [](db::Connection& connection, const IdArgs& args) -> CommandResult {
                                      // A missing id reaches service_json as an empty optional and
                                      // answers null.
                                      auto service = db::load_service(connection, args.id);
                                      if (!service) return std::unexpected(service.error());
                                      return service_json(*service);
                                  },
                                  field("id", &IdArgs::id)));

    table.add("save_service", database_command<SaveArgs>("save_service", save, field("service", &SaveArgs::service)));

    table.add("delete_service", database_command<IdArgs>(
                                    "delete_service",
                                    [](db::Connection& connection, const IdArgs& args) {
                                        // Answers null once db::delete_service succeeds; its error
                                        // is answered otherwise.
                                        return transform(db::delete_service(connection, args.id),
                                                         [] { return Json(); });
                                    },
                                    field("id", &IdArgs::id)));

    table.add("duplicate_service", database_command<DuplicateArgs>(
                                       "duplicate_service", duplicate, field("id", &DuplicateArgs::id),
                                       field("newId", &DuplicateArgs::new_id), field("name", &DuplicateArgs::name)));
}

}  // namespace kovalin::commands
