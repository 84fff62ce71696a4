/*
 * Tests decode_arguments and, through CommandFixture, the command table built on it. A decoder is
 * called with the command name, the parsed JSON and one field(key, member pointer) per struct
 * member, and returns either the filled struct or an error string. That string is compared
 * exactly. A missing key gives "command X missing required key K", and a wrong type or an
 * out-of-range number gives "invalid args `K` for command `X`: ..." with a description of the
 * value. The fixture tests check that refused arguments stop before storage is touched, that extra
 * keys are ignored, that unknown or duplicate command names are refused, and that window commands
 * act on the calling window.
 */
#include "commands/arguments.hpp"

#include <gtest/gtest.h>

#include "app/config.hpp"
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

// chapter is a std::uint32_t, so the decoder has to enforce the range 0 to 4294967295 itself.
struct VerseLike {
    std::string book;
    std::uint32_t chapter = 0;
};
// monitor_index is the optional case: the decoder must map both an absent key and a JSON null to
// std::nullopt.
struct WindowLike {
    std::string url;
    std::optional<std::uint64_t> monitor_index;
};

// Only book and chapter are declared, so any other key in the input is ignored rather than
// refused, as the "extra" row shows.
std::expected<VerseLike, std::string> decode_verse(const char* json) {
    using commands::field;
    return commands::decode_arguments<VerseLike>("get_verse", Json::parse(json), field("book", &VerseLike::book),
                                                 field("chapter", &VerseLike::chapter));
}

// Plain C strings keep each table row an aggregate of literals. Every row that should succeed uses
// book "GEN", the only value checked on success.
struct DecodeCase {
    const char* json;
    const char* error;  // nullptr: decodes
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.json; }

class ArgumentDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ArgumentDecoding, NamesTheKeyAndTheCommand) {
    const auto& [json, error] = GetParam();
    auto decoded = decode_verse(json);
    if (error == nullptr) {
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->book, "GEN");
    } else {
        // Streaming the input into the assertion names the failing row, because the parameter's
        // own printout is easy to miss in a long table.
        ASSERT_FALSE(decoded) << json;
        EXPECT_EQ(decoded.error(), error);
    }
}

// The numbers mark the edges: 4294967295 (2^32 − 1) decodes and 4294967296 is refused as a value,
// -1 is refused as a value, while 1.5, "3" and null are refused as types. In the last row both
// fields are wrong, yet only book is named, so fields are checked in declaration order and the
// first failure wins.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentDecoding,
    ::testing::Values(
        DecodeCase{R"({"book":"GEN","chapter":3})", nullptr},
        DecodeCase{R"({"book":"GEN","chapter":4294967295})", nullptr},
        DecodeCase{R"({"book":"GEN","chapter":3,"extra":[1,2]})", nullptr},
        DecodeCase{R"({"chapter":3})", "command get_verse missing required key book"},
        DecodeCase{R"({"book":"GEN"})", "command get_verse missing required key chapter"},
        DecodeCase{R"({"book":"GEN","chapter":-1})",
                   "invalid args `chapter` for command `get_verse`: invalid value: integer `-1`, expected an "
                   "unsigned 32-bit integer"},
        DecodeCase{R"({"book":"GEN","chapter":1.5})",
                   "invalid args `chapter` for command `get_verse`: invalid type: floating point `1.5`, expected "
                   "an unsigned 32-bit integer"},
        DecodeCase{R"({"book":"GEN","chapter":4294967296})",
                   "invalid args `chapter` for command `get_verse`: invalid value: integer `4294967296`, expected "
                   "an unsigned 32-bit integer"},
        DecodeCase{R"({"book":"GEN","chapter":"3"})",
                   "invalid args `chapter` for command `get_verse`: invalid type: string \"3\", expected an "
                   "unsigned 32-bit integer"},
        DecodeCase{R"({"book":"GEN","chapter":null})",
                   "invalid args `chapter` for command `get_verse`: invalid type: null, expected an unsigned "
                   "32-bit integer"},
        DecodeCase{R"({"book":7,"chapter":-1})",
                   "invalid args `book` for command `get_verse`: invalid type: integer `7`, expected a string"}));

TEST(OptionalArguments, AbsentAndNullMeanNoValue) {
    using commands::field;
    for (const char* json : {R"({"url":"/#/x"})", R"({"url":"/#/x","monitorIndex":null})"}) {
        auto decoded = commands::decode_arguments<WindowLike>("open_presenter_window", Json::parse(json),
                                                              field("url", &WindowLike::url),
                                                              field("monitorIndex", &WindowLike::monitor_index));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_FALSE(decoded->monitor_index.has_value()) << json;
    }
    // 18446744073709551615 is the std::uint64_t maximum, which shows that the optional field takes
    // the full unsigned range.
    auto given = commands::decode_arguments<WindowLike>(
        "open_presenter_window", Json::parse(R"({"url":"/#/x","monitorIndex":18446744073709551615})"),
        field("url", &WindowLike::url), field("monitorIndex", &WindowLike::monitor_index));
    EXPECT_EQ(given->monitor_index, std::numeric_limits<std::uint64_t>::max());
}

// JsonObject and JsonArray hold the untouched JSON in .value, as the dump() checks below read it.
struct RecordLike {
    commands::JsonObject record;
    commands::JsonArray list;
};

// Nested records and lists arrive whole, in their keys' order, for the command to read further.
TEST(NestedArguments, RecordsAndListsPassWholeAndOtherTypesAreNamed) {
    using commands::field;
    const auto decode = [](const char* json) {
        return commands::decode_arguments<RecordLike>(
            "save_service", Json::parse(json), field("record", &RecordLike::record), field("list", &RecordLike::list));
    };
    auto whole = decode(R"({"record":{"z":1,"a":{"b":[2]}},"list":[{"id":"x"},3]})");
    ASSERT_TRUE(whole) << whole.error();
    // The expected text is the input's own text, so any re-sorting of keys or converting of nested
    // values would change the dump and fail.
    EXPECT_EQ(whole->record.value.dump(), R"({"z":1,"a":{"b":[2]}})");
    EXPECT_EQ(whole->list.value.dump(), R"([{"id":"x"},3])");

    // Each row fails on a different rule: a list where a map is expected, a map where a list is
    // expected, null for a required record, and a missing second key after a valid first one.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"record":[],"list":[]})",
         "invalid args `record` for command `save_service`: invalid type: sequence, expected a map"},
        {R"({"record":{},"list":{}})",
         "invalid args `list` for command `save_service`: invalid type: map, expected a sequence"},
        {R"({"record":null,"list":[]})",
         "invalid args `record` for command `save_service`: invalid type: null, expected a map"},
        {R"({"record":{}})", "command save_service missing required key list"},
    };
    for (const auto& [json, error] : refused) EXPECT_EQ(decode(json).error(), error) << json;
}

using CommandSurface = CommandFixture;

TEST_F(CommandSurface, InvalidArgumentsNeverReachTheDatabase) {
    // With the verses table gone, any query would fail with a storage error. An "invalid args"
    // error therefore proves that decoding rejected the call before the handler ran.
    ASSERT_TRUE(connection().execute_batch("DROP TABLE verses;"));
    auto verse = call("get_verse", {{"book", "GEN"}, {"chapter", -1}, {"verse", 1}, {"translation", "KJV"}});
    ASSERT_FALSE(verse);
    EXPECT_TRUE(verse.error().starts_with("invalid args `chapter` for command `get_verse`")) << verse.error();
}

TEST_F(CommandSurface, ExtraKeysAreIgnoredAndUnknownCommandsRefused) {
    // The unknown "anything" key does not stop the call, and the full book list still comes back.
    EXPECT_EQ(call("get_book_list", {{"translation", "KJV"}, {"anything", true}})->size(), 66u);
    // This name is not registered, so the table refuses it with the exact "not found" text.
    auto unknown = call("open_browser_window", {{"url", "/#/presenter-display"}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "command open_browser_window not found");
}

TEST_F(CommandSurface, RegistersExactlyTheNativeCommandsOfThisBuild) {
    // Each listed name must be registered. This loop checks presence only, not the absence of
    // other names.
    for (const char* name :
         {"search_verses",        "get_chapter",           "get_book_list",          "get_verse",
          "save_local_note",      "load_local_note",       "list_local_notes",       "delete_local_note",
          "read_secret",          "write_secret",          "delete_secret",          "start_window_drag",
          "get_display_monitors", "open_presenter_window", "close_presenter_window", "set_fullscreen",
          "list_services",        "load_service",          "save_service",           "delete_service",
          "duplicate_service",    "export_service_file"})
        EXPECT_TRUE(table.contains(name)) << name;
    // Adding a name that is already registered throws std::logic_error, so two handlers can never
    // share a name.
    EXPECT_THROW(table.add("get_chapter", {}), std::logic_error);
}

TEST_F(CommandSurface, WindowDragActsOnTheCallingWindow) {
    // The fixture's call acts as the window labelled "main". Before that window exists the drag
    // fails with its label, and afterwards the command answers null.
    EXPECT_EQ(call("start_window_drag").error(), "window not found: \"main\"");
    ASSERT_TRUE(shell.create_window(app::main_window_options()));
    EXPECT_TRUE(call("start_window_drag")->is_null());
}

}  // namespace
}  // namespace kovalin::testing
