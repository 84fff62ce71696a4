/*
 * Tests the Bible commands get_book_list, get_chapter, get_verse and search_verses through
 * CommandFixture, which supplies call(), connection() and the managed state. Each test seeds the
 * verses table, either with insert_verses or with raw SQL, then compares JSON dumps, result sizes
 * or exact error strings. The cases cover the answers of an empty database, the order of keys and
 * rows, exact-case matching, LIKE searching with its cap, how the book list groups rows, and the
 * errors for bad stored data, SQLite failures, a missing managed state and a poisoned lock.
 */
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

using BibleCommands = CommandFixture;

// With no stored verses the book list is a fixed catalogue of 66 books, where index 38, MAL, is
// the last OT entry and index 39, MAT, is the first NT one.
TEST_F(BibleCommands, FreshDatabaseAnswersCatalogueEmptyListsAndNull) {
    auto books = call("get_book_list");
    ASSERT_TRUE(books) << books.error();
    ASSERT_EQ(books->size(), 66u);
    EXPECT_EQ((*books)[0].dump(), R"({"longName":"Genesis","shortName":"GEN","chapters":50,"testament":"OT"})");
    EXPECT_EQ((*books)[38]["shortName"], "MAL");
    EXPECT_EQ((*books)[38]["testament"], "OT");
    EXPECT_EQ((*books)[39]["shortName"], "MAT");
    EXPECT_EQ((*books)[39]["testament"], "NT");
    EXPECT_EQ((*books)[65].dump(), R"({"longName":"Revelation","shortName":"REV","chapters":22,"testament":"NT"})");

    // value() throws on an error, so these checks also require each command to succeed.
    EXPECT_EQ(call("get_chapter", {{"book", "GEN"}, {"chapter", 1}, {"translation", "KJV"}}).value(), Json::array());
    EXPECT_EQ(call("search_verses", {{"query", "God"}, {"translation", "KJV"}}).value(), Json::array());
    // A verse that is not found answers null rather than an error.
    EXPECT_TRUE(call("get_verse", {{"book", "GEN"}, {"chapter", 1}, {"verse", 1}, {"translation", "KJV"}})->is_null());
}

TEST_F(BibleCommands, VerseRecordsKeepKeyOrderAndUntrimmedText) {
    // Verse 2 is stored before verse 1, and the chapter answer still lists verse 1 first. A verse
    // stored in another translation stays out of the KJV chapter.
    insert_verses(connection(), {{"Genesis", "GEN", 1, 2, " And the earth ", "KJV"},
                                 {"Genesis", "GEN", 1, 1, "In the beginning", "KJV"},
                                 {"Genesis", "GEN", 1, 1, "Au commencement", "LSG"}});
    auto chapter = call("get_chapter", {{"book", "GEN"}, {"chapter", 1}, {"translation", "KJV"}});
    ASSERT_TRUE(chapter) << chapter.error();
    EXPECT_EQ(
        chapter->dump(),
        R"([{"book":"Genesis","bookShort":"GEN","chapter":1,"verse":1,"text":"In the beginning","translation":"KJV"},)"
        R"({"book":"Genesis","bookShort":"GEN","chapter":1,"verse":2,"text":" And the earth ","translation":"KJV"}])");
    // The same book, chapter and verse in LSG returns that translation's text.
    auto verse = call("get_verse", {{"book", "GEN"}, {"chapter", 1}, {"verse", 1}, {"translation", "LSG"}});
    EXPECT_EQ((*verse)["text"], "Au commencement");
}

TEST_F(BibleCommands, CodesAndTranslationsCompareWithExactLetterCase) {
    insert_verses(connection(), {{"Genesis", "GEN", 1, 1, "In the beginning", "KJV"}});
    struct Case {
        const char* book;
        const char* translation;
        std::size_t expected;
    };
    // The case-differing variants "gen" and "kjv" find no rows, while the exact "GEN" and "KJV"
    // find the one row.
    for (const Case& c : {Case{"GEN", "KJV", 1}, Case{"gen", "KJV", 0}, Case{"GEN", "kjv", 0}}) {
        auto verses = call("get_chapter", {{"book", c.book}, {"chapter", 1}, {"translation", c.translation}});
        EXPECT_EQ(verses->size(), c.expected) << c.book << " " << c.translation;
    }
}

TEST_F(BibleCommands, SearchUsesUnescapedLikePatternWithinOneTranslation) {
    insert_verses(connection(), {{"John", "JHN", 3, 16, "For God so loved the world", "KJV"},
                                 {"John", "JHN", 3, 17, "For GOD sent not his Son", "KJV"},
                                 {"John", "JHN", 3, 18, "He that believeth", "KJV"},
                                 {"John", "JHN", 3, 16, "For God so loved the world", "WEB"}});
    struct Case {
        const char* query;
        std::size_t expected;
    };
    // Trace over the three KJV rows: "god" matches "God" and "GOD", because LIKE ignores ASCII
    // case, giving 2. "" and "_" match every row, giving 3. "G_D" matches the same two rows as
    // "god". "Son%" matches only verse 17, giving 1. The WEB copy is never counted.
    for (const Case& c :
         {Case{"god", 2}, Case{"", 3}, Case{"_", 3}, Case{"G_D", 2}, Case{"Son%", 1}, Case{"absent", 0}}) {
        auto found = call("search_verses", {{"query", c.query}, {"translation", "KJV"}});
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(found->size(), c.expected) << "query \"" << c.query << "\"";
    }
}

TEST_F(BibleCommands, SearchAnswersAtMostTwoHundredVerses) {
    // 250 matching rows are stored, yet the answer stops at 200.
    for (int verse = 1; verse <= 250; ++verse)
        insert_verses(connection(), {{"Psalms", "PSA", 119, verse, "Thy word", "KJV"}});
    EXPECT_EQ(call("search_verses", {{"query", "word"}, {"translation", "KJV"}})->size(), 200u);
}

TEST_F(BibleCommands, BookListGroupsStoredBooksInFirstStoredOrder) {
    insert_verses(connection(), {{"John", "JHN", 3, 16, "For God so loved", "KJV"},
                                 {"Genesis", "GEN", 1, 1, "In the beginning", "KJV"},
                                 {"John", "JHN", 21, 25, "And there are also", "WEB"},
                                 {"Tobit", "TOB", 1, 1, "The book of the words", "KJV"}});
    auto books = call("get_book_list");
    ASSERT_TRUE(books) << books.error();
    // JHN comes first because its row was stored first. Its chapter count, 21, comes from the WEB
    // row, which is the highest chapter across all translations. TOB, which is not among the
    // catalogue's OT books, is reported as NT.
    EXPECT_EQ(books->dump(), R"([{"longName":"John","shortName":"JHN","chapters":21,"testament":"NT"},)"
                             R"({"longName":"Genesis","shortName":"GEN","chapters":1,"testament":"OT"},)"
                             R"({"longName":"Tobit","shortName":"TOB","chapters":1,"testament":"NT"}])");
}

TEST_F(BibleCommands, BookNameComesFromTheRowWithTheHighestChapter) {
    // One book under two names: the first stored rows name it one way, the highest chapter the other.
    insert_verses(connection(), {{"Song of Solomon", "SNG", 1, 1, "The song of songs", "KJV"},
                                 {"Song of Solomon", "SNG", 2, 1, "I am the rose of Sharon", "KJV"},
                                 {"Genesis", "GEN", 1, 1, "In the beginning", "KJV"},
                                 {"Song of Songs", "SNG", 8, 14, "Come away, my beloved", "WEB"},
                                 {"Song of Solomon", "SNG", 3, 1, "By night on my bed", "KJV"},
                                 {"Genesis", "GEN", 1, 1, "In the beginning", "WEB"}});
    auto books = call("get_book_list");
    ASSERT_TRUE(books) << books.error();
    // SNG keeps its first-stored position, but both its name and its count of 8 come from the
    // chapter 8 row. The two Genesis rows collapse into one entry.
    EXPECT_EQ(books->dump(), R"([{"longName":"Song of Songs","shortName":"SNG","chapters":8,"testament":"OT"},)"
                             R"({"longName":"Genesis","shortName":"GEN","chapters":1,"testament":"OT"}])");
}

TEST_F(BibleCommands, InvalidUtf8InStoredTextFailsTheCommand) {
    // Bytes 0xC3 0x28 are not UTF-8; an import from a legacy encoding could store such text.
    ASSERT_TRUE(
        connection().execute_batch("INSERT INTO verses (book, book_short, chapter, verse, text, translation) "
                                   "VALUES ('Genesis', 'GEN', 1, 1, CAST(X'496EC328' AS TEXT), 'KJV'),"
                                   "       (CAST(X'476566FF' AS TEXT), 'GEN', 2, 1, 'ok', 'KJV');"));
    // Column indexes count from 0 in the order book, book_short, chapter, verse, text, so index 4
    // is text.
    const std::string bad_text = "Invalid UTF-8 text at index 4, name \"text\"";
    const std::string bad_book = "Invalid UTF-8 text at index 0, name \"book\"";
    struct Case {
        const char* command;
        Json args;
        std::string error;
    };
    // get_book_list reads the book column, so it trips on the second row's name at index 0 instead
    // of on the first row's text.
    for (const auto& c :
         {Case{"get_chapter", {{"book", "GEN"}, {"chapter", 1}, {"translation", "KJV"}}, bad_text},
          Case{"get_verse", {{"book", "GEN"}, {"chapter", 1}, {"verse", 1}, {"translation", "KJV"}}, bad_text},
          Case{"search_verses", {{"query", "In"}, {"translation", "KJV"}}, bad_text},
          Case{"get_book_list", Json::object(), bad_book}}) {
        // A single bad row fails the whole answer; no partial list is returned.
        auto answer = call(c.command, c.args);
        ASSERT_FALSE(answer) << c.command << " answered " << answer->dump();
        EXPECT_EQ(answer.error(), c.error) << c.command;
    }
}

TEST_F(BibleCommands, JohnOnlyDatabaseListsOneNewTestamentBook) {
    insert_verses(connection(), {{"John", "JHN", 1, 1, "In the beginning was the Word", "KJV"},
                                 {"John", "JHN", 7, 1, "After these things", "KJV"}});
    auto books = call("get_book_list");
    ASSERT_EQ(books->size(), 1u);
    EXPECT_EQ((*books)[0]["shortName"], "JHN");
    // The count is the highest chapter stored, 7, not the number of distinct chapters, which is 2.
    EXPECT_EQ((*books)[0]["chapters"], 7);
    EXPECT_EQ((*books)[0]["testament"], "NT");
}

TEST_F(BibleCommands, StoredNumbersOutsideUnsignedRangeFailTheWholeCommand) {
    // The -3 in the verse column, index 3, fails the whole chapter, even though the row stored
    // beside it is fine.
    insert_verses(connection(), {{"Genesis", "GEN", 1, 1, "ok", "KJV"}, {"Genesis", "GEN", 1, -3, "bad", "KJV"}});
    auto chapter = call("get_chapter", {{"book", "GEN"}, {"chapter", 1}, {"translation", "KJV"}});
    ASSERT_FALSE(chapter);
    EXPECT_EQ(chapter.error(), "Integer -3 out of range at index 3, name \"verse\"");
}

TEST_F(BibleCommands, SqliteErrorTextsPassThrough) {
    ASSERT_TRUE(connection().execute_batch("DROP TABLE verses;"));
    auto chapter = call("get_chapter", {{"book", "GEN"}, {"chapter", 1}, {"translation", "KJV"}});
    ASSERT_FALSE(chapter);
    // SQLite's message comes through with no prefix added.
    EXPECT_EQ(chapter.error(), "no such table: verses");
}

TEST_F(BibleCommands, WithoutManagedDatabaseCommandsFailWithStateError) {
    // Without the database in the state, the command fails before any SQL is run.
    state.database.reset();
    auto books = call("get_book_list");
    ASSERT_FALSE(books);
    EXPECT_EQ(books.error(), "state not managed for field `state` on command `get_book_list`");
}

TEST_F(BibleCommands, CommandThatThrowsUnderTheLockPoisonsItForLaterCommands) {
    // with_connection turns the exception into an error carrying its message, and leaves the lock
    // poisoned for every later command.
    auto thrown = state.database->with_connection(
        [](db::Connection&) -> std::expected<int, std::string> { throw std::runtime_error("disk vanished"); });
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error(), "disk vanished");
    auto books = call("get_book_list");
    ASSERT_FALSE(books);
    EXPECT_EQ(books.error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace kovalin::testing
