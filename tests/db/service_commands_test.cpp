/*
 * Exercises the service commands (save, load, list, duplicate, delete and export) through
 * CommandFixture::call. item, service and three_items build the JSON that save_service takes: a
 * record with an ordered items array whose content objects carry nested arrays, numbers and
 * non-ASCII text, all of which load must return unchanged. The ServiceRefusals table pairs bad or
 * conflicting arguments with the exact message expected, then checks the stored service is
 * untouched. Other tests force failures with triggers or damaged content, reopen the file through
 * state.database, and drive export through the shell's scripted file chooser.
 */
#include <fstream>

#include "app/config.hpp"
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

// The title is derived from the id, so rebuilding an item with the same id, kind and content gives
// an equal record to compare against.
Json item(std::string id, std::string kind, Json content = Json::object()) {
    return {{"id", id}, {"kind", std::move(kind)}, {"title", "Title of " + id}, {"content", std::move(content)}};
}

// Wraps the fields under a top-level 'service' key, the argument shape save_service reads.
Json service(std::string id, std::string name, Json items) {
    return {{"service", {{"id", std::move(id)}, {"name", std::move(name)}, {"items", std::move(items)}}}};
}

// Three kinds of item whose content mixes strings, numbers, nested arrays, an empty object and
// non-ASCII quotes. A round trip through storage can then be checked as one JSON comparison.
Json three_items() {
    return Json::array(
        {item("reading", "scripture", {{"book", "JHN"}, {"chapter", 3}, {"verses", {16, 17}}, {"translation", "KJV"}}),
         item("hymn", "song", {{"order", {"v1", "c", "v2", "c"}}, {"text", "Grâce — “amazing”"}}),
         item("notes", "deck", {{"slides", Json::array({Json::object(), {{"title", "Two"}}})}})});
}

// Collects each item's id in loaded order, so ordering can be checked apart from content.
std::vector<std::string> item_ids(const Json& loaded) {
    std::vector<std::string> ids;
    for (const auto& each : loaded.at("items")) ids.push_back(each.at("id"));
    return ids;
}

class ServiceCommands : public CommandFixture {
protected:
    // Reads one integer from a one-row query and throws with the SQL if no row comes back.
    std::int64_t count(const char* sql) {
        auto statement = connection().prepare(sql);
        if (!statement || statement->step().value() != db::Statement::Step::Row) throw std::runtime_error(sql);
        return statement->integer_column(0).value();
    }
};

TEST_F(ServiceCommands, SavedServiceLoadsWithItsItemsInOrderAndContentAsGiven) {
    auto saved = call("save_service", service("sunday", "Sunday morning", three_items()));
    ASSERT_TRUE(saved) << saved.error();

    auto loaded = call("load_service", {{"id", "sunday"}});
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->at("name"), "Sunday morning");
    // Comparing the whole array covers order, kinds, titles and content at once.
    EXPECT_EQ(loaded->at("items"), three_items());
    EXPECT_EQ(loaded->at("updatedAt"), saved->at("updatedAt"));
    // On a first save the creation and update times are the same value.
    EXPECT_EQ(loaded->at("createdAt"), loaded->at("updatedAt"));
    // Only the length is checked, 24 characters for a UTC timestamp with milliseconds and a Z
    // suffix, since the actual time varies between runs.
    EXPECT_EQ(loaded->at("createdAt").get<std::string>().size(), std::string("2026-12-13T09:30:00.000Z").size());
}

TEST_F(ServiceCommands, SavingAgainReplacesNameAndItemsAndKeepsTheCreationTime) {
    ASSERT_TRUE(call("save_service", service("sunday", "Draft", three_items())));
    // Backdating created_at lets the test show that a second save keeps the original creation
    // time.
    ASSERT_TRUE(connection().execute_batch(
        "UPDATE services SET created_at = '2020-01-01T00:00:00.000Z', updated_at = '2020-01-01T00:00:00.000Z'"));
    // Drops the hymn, adds a new item and reverses the other two, so the loaded order must follow
    // this array and not the positions from the first save.
    const auto reordered =
        Json::array({three_items()[2], item("welcome", "text", {{"text", "Welcome"}}), three_items()[0]});

    auto saved = call("save_service", service("sunday", "Sunday morning", reordered));
    ASSERT_TRUE(saved) << saved.error();

    auto loaded = call("load_service", {{"id", "sunday"}}).value();
    EXPECT_EQ(loaded.at("name"), "Sunday morning");
    EXPECT_EQ(item_ids(loaded), (std::vector<std::string>{"notes", "welcome", "reading"}));
    EXPECT_EQ(loaded.at("items"), reordered);
    EXPECT_EQ(loaded.at("createdAt"), "2020-01-01T00:00:00.000Z");
    // Stored timestamps compare as text, so a fresh one sorts after the backdated year's prefix.
    EXPECT_GT(loaded.at("updatedAt").get<std::string>(), "2020");
    // The first save stored three rows and this one stores three again. A count of 3 means the
    // hymn row is gone and the old items were replaced, not kept alongside.
    EXPECT_EQ(count("SELECT COUNT(*) FROM service_items"), 3);
}

TEST_F(ServiceCommands, ListShowsNewestSavedFirstWithItemCounts) {
    ASSERT_TRUE(call("save_service", service("old", "Last Sunday", three_items())));
    ASSERT_TRUE(call("save_service", service("new", "This Sunday", Json::array({item("b", "blank")}))));
    // Backdating 'old', then giving 'empty' a later but still past time, fixes the order. 'new'
    // keeps its current timestamp and lists first, then 'empty', then 'old'.
    ASSERT_TRUE(
        connection().execute_batch("UPDATE services SET updated_at = '2020-01-01T00:00:00.000Z' WHERE id = 'old'"));
    ASSERT_TRUE(call("save_service", service("empty", "Evening", Json::array())));
    ASSERT_TRUE(
        connection().execute_batch("UPDATE services SET updated_at = '2021-01-01T00:00:00.000Z' WHERE id = 'empty'"));

    auto listed = call("list_services").value();
    ASSERT_EQ(listed.size(), 3u);
    std::vector<std::pair<std::string, int>> order;
    // itemCount is worked out per service, and a service with no items must still appear, with 0.
    for (const auto& summary : listed) order.emplace_back(summary.at("id"), summary.at("itemCount"));
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{{"new", 1}, {"empty", 0}, {"old", 3}}));
    EXPECT_EQ(listed[2].at("name"), "Last Sunday");
    EXPECT_EQ(listed[2].at("updatedAt"), "2020-01-01T00:00:00.000Z");
    EXPECT_TRUE(listed[2].contains("createdAt"));
}

TEST_F(ServiceCommands, DuplicateCopiesEveryItemAndThenChangesIndependently) {
    ASSERT_TRUE(call("save_service", service("last", "Last Sunday", three_items())));

    // Takes the source id, the new id and a new name, and answers the copy in the same shape that
    // load_service returns.
    auto copy = call("duplicate_service", {{"id", "last"}, {"newId", "next"}, {"name", "Next Sunday"}});
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy->at("id"), "next");
    EXPECT_EQ(copy->at("name"), "Next Sunday");
    EXPECT_EQ(copy->at("items"), three_items());
    EXPECT_EQ(call("load_service", {{"id", "next"}}).value(), *copy);

    // Saving the copy with one item must not change the source's items, so the copied rows have to
    // be separate.
    ASSERT_TRUE(call("save_service", service("next", "Next Sunday", Json::array({three_items()[1]}))));
    EXPECT_EQ(call("load_service", {{"id", "last"}})->at("items"), three_items());
    EXPECT_EQ(call("load_service", {{"id", "next"}})->at("items").size(), 1u);
}

TEST_F(ServiceCommands, DeleteTakesTheItemsAlongAndUnknownIdsAreNotAnError) {
    ASSERT_TRUE(call("save_service", service("a", "A", three_items())));
    ASSERT_TRUE(call("save_service", service("b", "B", Json::array({item("x", "blank")}))));

    EXPECT_TRUE(call("delete_service", {{"id", "a"}})->is_null());
    // Deleting an unknown id answers null rather than failing.
    EXPECT_TRUE(call("delete_service", {{"id", "never"}})->is_null());

    EXPECT_TRUE(call("load_service", {{"id", "a"}})->is_null());
    // Items of the deleted service go with it, while other services keep theirs.
    EXPECT_EQ(count("SELECT COUNT(*) FROM service_items WHERE service_id = 'a'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM service_items WHERE service_id = 'b'"), 1);
    EXPECT_EQ(call("list_services")->size(), 1u);
}

// One row of the refusal table. name labels the generated test, command and args are sent as they
// are, and error is the exact message expected.
struct Refusal {
    const char* name;
    std::string command;
    Json args;
    std::string error;
};

// Lets gtest print a case by its short name instead of dumping the whole struct.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Inherits ServiceCommands, so each refusal runs against its own fixture with 'kept' saved first.
class ServiceRefusals : public ServiceCommands, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ServiceRefusals, SayWhyAndChangeNothing) {
    ASSERT_TRUE(call("save_service", service("kept", "Kept", three_items())));
    const auto before = call("load_service", {{"id", "kept"}}).value();

    auto refused = call(GetParam().command, GetParam().args);

    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), GetParam().error);
    // The service must still equal the snapshot taken before the refused call, so a refusal never
    // saves part of its input.
    EXPECT_EQ(call("load_service", {{"id", "kept"}}).value(), before);
    EXPECT_EQ(call("list_services")->size(), 1u);
}

// Item numbers in messages count from 1, and UnknownKind puts a valid item first so the message
// must point at item 2. Whitespace-only names count as blank. DuplicateOntoTakenId uses the
// source's own id as the target.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceRefusals,
    ::testing::Values(
        Refusal{"BlankName", "save_service", service("kept", " \t", Json::array()), "A service needs a name."},
        Refusal{"EmptyId", "save_service", service("", "New", Json::array()), "A service needs an id."},
        Refusal{"UnknownKind", "save_service",
                service("kept", "Kept", Json::array({item("a", "song"), item("b", "video")})),
                "Item 2: unknown kind \"video\"."},
        Refusal{"DuplicateItemIds", "save_service",
                service("kept", "Kept", Json::array({item("a", "song"), item("b", "text"), item("a", "deck")})),
                "Item id \"a\" is used twice in this service."},
        Refusal{"ContentNotAnObject", "save_service",
                service("kept", "Kept", Json::array({item("a", "text", Json::array({"Welcome"}))})),
                "Item 1: invalid args `content` for command `save_service`: invalid type: sequence, expected a map"},
        Refusal{"ItemNotARecord", "save_service", service("kept", "Kept", Json::array({"a"})), "Item 1: not a record."},
        Refusal{"ItemWithoutId", "save_service", service("kept", "Kept", Json::array({item("", "blank")})),
                "Item 1: it needs an id."},
        Refusal{"ItemsNotAList", "save_service", service("kept", "Kept", Json::object()),
                "invalid args `items` for command `save_service`: invalid type: map, expected a sequence"},
        Refusal{"ServiceNotARecord", "save_service", Json{{"service", "kept"}},
                "invalid args `service` for command `save_service`: invalid type: string \"kept\", expected a map"},
        Refusal{"DuplicateOfUnknown",
                "duplicate_service",
                {{"id", "gone"}, {"newId", "copy"}, {"name", "Copy"}},
                "There is no service \"gone\" to duplicate."},
        Refusal{"DuplicateOntoTakenId",
                "duplicate_service",
                {{"id", "kept"}, {"newId", "kept"}, {"name", "Copy"}},
                "A service with id \"kept\" already exists."},
        Refusal{"DuplicateWithBlankName",
                "duplicate_service",
                {{"id", "kept"}, {"newId", "copy"}, {"name", ""}},
                "A service needs a name."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(ServiceCommands, FailedSaveKeepsTheOldServiceWhole) {
    ASSERT_TRUE(call("save_service", service("kept", "Kept", three_items())));
    // The trigger aborts only the insert of the item 'last', after 'first' of the same save has
    // gone in. Passing therefore needs the whole save, the rename included, to roll back.
    ASSERT_TRUE(
        connection().execute_batch("CREATE TRIGGER refuse BEFORE INSERT ON service_items WHEN NEW.id = 'last' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"));

    auto saved =
        call("save_service", service("kept", "Renamed", Json::array({item("first", "blank"), item("last", "blank")})));

    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "disk says no");
    auto loaded = call("load_service", {{"id", "kept"}}).value();
    EXPECT_EQ(loaded.at("name"), "Kept");
    EXPECT_EQ(loaded.at("items"), three_items());
}

TEST_F(ServiceCommands, DamagedStoredContentIsReportedNotReturned) {
    ASSERT_TRUE(call("save_service", service("s", "S", Json::array({item("a", "text")}))));
    // Turning check constraints off lets text that is not JSON into content for this one update.
    // They are switched back on so later statements are checked again.
    ASSERT_TRUE(
        connection().execute_batch("PRAGMA ignore_check_constraints = ON;"
                                   "UPDATE service_items SET content = '{broken' WHERE id = 'a';"
                                   "PRAGMA ignore_check_constraints = OFF;"));

    auto loaded = call("load_service", {{"id", "s"}});

    ASSERT_FALSE(loaded);
    // load_service reports the damage, naming the item's id, instead of returning partial data.
    EXPECT_EQ(loaded.error(), "The stored content of item \"a\" is damaged.");
}

TEST_F(ServiceCommands, ServicesSurviveClosingAndReopeningTheFile) {
    ASSERT_TRUE(call("save_service", service("sunday", "Sunday morning", three_items())));
    const auto before = call("load_service", {{"id", "sunday"}}).value();

    // Closes the file by dropping the fixture's handle before reopening it. The new handle is put
    // back so that call uses the reopened connection.
    state.database.reset();
    auto reopened = db::open_local_database(directory.path() / db::database_file_name);
    ASSERT_TRUE(reopened) << reopened.error();
    state.database = std::make_unique<db::DatabaseHandle>(std::move(*reopened));

    EXPECT_EQ(call("load_service", {{"id", "sunday"}}).value(), before);
    EXPECT_EQ(call("list_services")->size(), 1u);
}

// Reads the whole file as text. A missing file gives an empty string because the stream just
// fails.
std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Minimal text that export accepts as a service file. It is sent as a string, not as a JSON
// object.
const std::string service_file = R"({"format":"kovalin-service","version":1,"service":{"title":"Carols"}})";

TEST_F(ServiceCommands, ExportWritesTheServiceFileWhereTheUserChose) {
    // Export uses the window's file chooser, so a window is created first.
    ASSERT_TRUE(shell.create_window(app::main_window_options()));
    const auto chosen = directory.path() / "Carols.kovalin-service.json";
    // The scripted chooser will answer with this path, which differs from the suggested name.
    shell.next_file_choice = chosen;

    // The suggested fileName contains a slash, which export is expected to offer as a plain name.
    auto exported =
        call("export_service_file", {{"fileName", "Carols/Advent.kovalin-service.json"}, {"content", service_file}});

    ASSERT_TRUE(exported) << exported.error();
    // The command answers the path actually written, the one the chooser returned.
    EXPECT_EQ(*exported, chosen.string());
    EXPECT_EQ(read_text(chosen), service_file);
    ASSERT_EQ(shell.file_choices.size(), 1u);
    EXPECT_EQ(shell.file_choices[0].mode, shell::FileChoice::Mode::Save);
    // A suggested name is only a name: the chooser's folder stays the user's choice.
    EXPECT_EQ(shell.file_choices[0].suggested_name, "Carols-Advent.kovalin-service.json");
}

TEST_F(ServiceCommands, ExportWritesNothingWhenTheUserCancelsOrTheTextIsNoServiceFile) {
    ASSERT_TRUE(shell.create_window(app::main_window_options()));
    // With no scripted choice the chooser reports a cancel, which answers null and writes nothing.
    shell.next_file_choice.reset();
    auto cancelled = call("export_service_file", {{"fileName", "Carols.json"}, {"content", service_file}});
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_TRUE(cancelled->is_null());

    shell.next_file_choice = directory.path() / "elsewhere.txt";
    // A shell script, JSON with another format value and a bare array are all refused. The chooser
    // count staying at 1 afterwards shows no dialog opened for any of them.
    for (const std::string content : {"#!/bin/sh\nrm -rf ~", R"({"format":"kovalin-backup"})", "[]"}) {
        auto refused = call("export_service_file", {{"fileName", "x"}, {"content", content}});
        ASSERT_FALSE(refused) << content;
        EXPECT_EQ(refused.error(), "This is not a service file.");
    }
    EXPECT_EQ(shell.file_choices.size(), 1u);
    // The path scripted for the chooser is never created.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "elsewhere.txt"));
}

}  // namespace
}  // namespace kovalin::testing
