/*
 * Tests the song commands. save_songs takes a batch under 'songs' and stores each record whole,
 * list_songs returns them ordered by title without regard to case, and delete_song removes one. A
 * batch is all or nothing, whether validation refuses it, naming the bad entry by its position
 * from 1, or SQLite fails partway through. Damaged stored content must come back as an error. A
 * database at migration 1 must gain an empty songs table on open while keeping its services.
 */
#include <array>

#include "db/migrations.hpp"
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

// Builds a song with one section. more is merged over these fields, so extras such as ccli or
// author travel with the record and must come back unchanged.
Json song(std::string id, std::string title, Json more = Json::object()) {
    Json record{
        {"id", std::move(id)},
        {"title", std::move(title)},
        {"sections", Json::array({{{"type", "verse"}, {"label", "Verse 1"}, {"text", "[G]Grace — “so” sweet"}}})}};
    record.update(more);
    return record;
}

// Wraps an array of songs in the argument object that save_songs expects.
Json batch(Json songs) { return {{"songs", std::move(songs)}}; }

std::int64_t count_songs(db::Connection& connection) {
    auto statement = connection.prepare("SELECT COUNT(*) FROM songs");
    if (!statement || statement->step().value() != db::Statement::Step::Row) throw std::runtime_error("count");
    return statement->integer_column(0).value();
}

class SongCommands : public CommandFixture {};

TEST_F(SongCommands, SavedSongsListByTitleWithTheirRecordsAsGiven) {
    // Lowercase 'amazing grace' must list between 'Abide' and 'Be', which shows titles are ordered
    // without regard to case.
    const auto amazing =
        song("s-1", "amazing grace", {{"ccli", "22025"}, {"chords", true}, {"languages", {"en", "ml"}}});
    const auto be_thou = song("s-2", "Be thou my vision");
    const auto abide = song("s-3", "Abide with me");

    auto saved = call("save_songs", batch({amazing, be_thou, abide}));

    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, (Json{{"saved", 3}}));
    // Each record comes back with every field it was saved with, the merged extras included.
    EXPECT_EQ(call("list_songs").value(), Json::array({abide, amazing, be_thou}));
}

TEST_F(SongCommands, SavingAnIdAgainReplacesThatSongOnly) {
    ASSERT_TRUE(call("save_songs", batch({song("s-1", "Draft"), song("s-2", "Other")})));
    const auto edited = song("s-1", "Final", {{"author", "J. Newton"}});

    // A batch holding only s-1 must leave s-2 in place: saving works per id and does not replace
    // the whole table.
    ASSERT_TRUE(call("save_songs", batch({edited})));

    EXPECT_EQ(call("list_songs").value(), Json::array({edited, song("s-2", "Other")}));
}

struct BadBatch {
    const char* name;
    Json songs;
    const char* error;
};

class SongBatchRefusal : public SongCommands, public ::testing::WithParamInterface<BadBatch> {};

TEST_P(SongBatchRefusal, RefusesTheWholeBatchNamingTheBadEntryAndSavesNothing) {
    // Saved before each refused batch. Afterwards the list must still be exactly this song.
    ASSERT_TRUE(call("save_songs", batch({song("kept", "Kept as it was")})));

    auto refused = call("save_songs", batch(GetParam().songs));

    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), GetParam().error);
    EXPECT_EQ(call("list_songs").value(), Json::array({song("kept", "Kept as it was")}));
}

// SameIdTwice reuses an id already stored, yet the message is about the duplicate inside the
// batch, not about the existing row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongBatchRefusal,
    ::testing::Values(
        BadBatch{"NotARecord", {song("a", "A"), "text"}, "The songs were not saved. Song 2: not a record."},
        BadBatch{"NoId",
                 {song("a", "A"), {{"title", "B"}}},
                 "The songs were not saved. Song 2: command save_songs missing required key id"},
        BadBatch{"IdNotText",
                 {{{"id", 7}, {"title", "B"}}},
                 "The songs were not saved. Song 1: invalid args `id` for command `save_songs`: invalid type: "
                 "integer `7`, expected a string"},
        BadBatch{"EmptyId",
                 {song("a", "A"), song("b", "B"), song("", "C")},
                 "The songs were not saved. Song 3: it needs an id."},
        BadBatch{"BlankTitle",
                 {song("a", "A"), song("b", " \t")},
                 "The songs were not saved. Song 2 (\"b\"): it needs a title."},
        BadBatch{"SameIdTwice",
                 {song("kept", "New"), song("kept", "Newer")},
                 "The songs were not saved. Song id \"kept\" is used twice in this batch."}),
    [](const auto& info) { return info.param.name; });

TEST_F(SongCommands, AFailureInsideTheDatabaseKeepsNoneOfTheBatch) {
    // The second insert hits a rule of the table, after the first has gone in.
    ASSERT_TRUE(
        connection().execute_batch("CREATE TRIGGER refuse_second BEFORE INSERT ON songs WHEN NEW.id = 'second' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));

    auto refused = call("save_songs", batch({song("first", "First"), song("second", "Second")}));

    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "refused by the test");
    // Zero rows means the first song, inserted before the trigger fired, was rolled back along
    // with the second.
    EXPECT_EQ(count_songs(connection()), 0);
}

TEST_F(SongCommands, DeleteRemovesOneSongAndAnUnknownIdIsNoError) {
    ASSERT_TRUE(call("save_songs", batch({song("a", "A"), song("b", "B")})));

    // Deleting an unknown id still succeeds.
    ASSERT_TRUE(call("delete_song", {{"id", "a"}}));
    ASSERT_TRUE(call("delete_song", {{"id", "never-there"}}));

    EXPECT_EQ(call("list_songs").value(), Json::array({song("b", "B")}));
}

TEST_F(SongCommands, ASongDamagedOnDiskIsReportedNotListed) {
    ASSERT_TRUE(call("save_songs", batch({song("a", "A")})));
    ASSERT_TRUE(
        connection().execute_batch("PRAGMA ignore_check_constraints = 1;"
                                   "UPDATE songs SET content = '[1]' WHERE id = 'a';"));

    // The stored content '[1]' is an array rather than a record, and list_songs fails the whole
    // listing instead of skipping that song.
    auto listed = call("list_songs");

    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), "The stored song \"a\" is damaged.");
}

TEST(SongMigration, AFileOfTheFirstVersionGetsTheSongTableAndKeepsItsServices) {
    const TempDirectory directory;
    const auto file = directory.path() / db::database_file_name;
    {
        auto old = db::Connection::open(file).value();
        // Applies only the first migration, leaving a file at schema version 1 with services but
        // no songs table.
        const std::array first{db::local_migrations().front()};
        ASSERT_EQ(first[0].version, 1);
        ASSERT_TRUE(db::apply_migrations(old, first));
        ASSERT_TRUE(
            old.execute_batch("INSERT INTO services (id, name) VALUES ('s', 'Sunday');"
                              "INSERT INTO service_items VALUES ('s', 0, 'a', 'song', 'Hymn', '{\"n\":1}');"));
    }

    auto opened = db::open_local_database(file);

    ASSERT_TRUE(opened) << opened.error();
    // Checked as at least 2 rather than an exact value, so the test holds however many later steps
    // there are.
    EXPECT_GE(db::schema_version(*opened).value(), 2);
    auto kept = opened->prepare("SELECT name || '/' || (SELECT content FROM service_items) FROM services");
    ASSERT_TRUE(kept && kept->step().value() == db::Statement::Step::Row);
    EXPECT_EQ(kept->text_column(0).value(), "Sunday/{\"n\":1}");
    EXPECT_EQ(count_songs(*opened), 0);
    ASSERT_TRUE(opened->execute_batch("INSERT INTO songs (id, title, content) VALUES ('x', 'X', '{}')"));
    // The new table accepts '{}' as content but refuses '[]'.
    EXPECT_FALSE(opened->execute_batch("INSERT INTO songs (id, title, content) VALUES ('y', 'Y', '[]')"));
}

}  // namespace
}  // namespace kovalin::testing
