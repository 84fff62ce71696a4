// Imports the real Debian SWORD modules (sword-text-kjv, sword-text-web) once into a temporary
// database shared by the cases below.

#include "bible_import/importer.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bible_import/verse_text.hpp"
#include "db/connection.hpp"
#include "db/verse_search_index.hpp"
#include "support/verse_search_check.hpp"

namespace kovalin::bible_import {
namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the trailing XXXXXX in place and creates the directory, so the changed pattern
// is the new path.
fs::path make_temporary_directory() {
    std::string pattern = (fs::temp_directory_path() / "kovalin-bible-import-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    return pattern;
}

// Opens a new connection on each call and returns the first column of every row as text.
std::vector<std::string> query_texts(const fs::path& database, std::string_view sql,
                                     const std::vector<std::string>& parameters = {}) {
    auto connection = db::Connection::open(database);
    if (!connection) throw std::runtime_error(connection.error());
    auto statement = connection->prepare(sql);
    if (!statement) throw std::runtime_error(statement.error());
    // SQLite parameter indices start at 1, hence i + 1; the bind results are ignored.
    for (std::size_t i = 0; i < parameters.size(); ++i) (void)statement->bind(static_cast<int>(i + 1), parameters[i]);
    std::vector<std::string> rows;
    while (true) {
        auto step = statement->step();
        if (!step) throw std::runtime_error(step.error());
        // Steps until Done; any error throws, which fails the calling test.
        if (*step == db::Statement::Step::Done) return rows;
        auto text = statement->text_column(0);
        if (!text) throw std::runtime_error(text.error());
        rows.push_back(std::move(*text));
    }
}

// Runs one or more SQL statements on a new connection and throws on error.
void execute(const fs::path& database, const std::string& sql) {
    auto connection = db::Connection::open(database);
    if (!connection) throw std::runtime_error(connection.error());
    if (auto executed = connection->execute_batch(sql.c_str()); !executed) throw std::runtime_error(executed.error());
}

std::string query_text(const fs::path& database, std::string_view sql,
                       const std::vector<std::string>& parameters = {}) {
    auto rows = query_texts(database, sql, parameters);
    // A fixed marker instead of an empty string keeps a missing row apart from a row whose text is
    // empty.
    return rows.empty() ? "<no row>" : rows.front();
}

// Every column of every verse row, the AUTOINCREMENT counter and the recorded text rules.
std::vector<std::string> snapshot(const fs::path& database) {
    auto rows = query_texts(database,
                            "SELECT id || '|' || book || '|' || book_short || '|' || chapter || '|' || verse || '|' "
                            "|| translation || '|' || text FROM verses ORDER BY id");
    // The AUTOINCREMENT value for verses shows whether rows were deleted and inserted again under
    // new ids since the last snapshot.
    rows.push_back(query_text(database, "SELECT 'sequence ' || seq FROM sqlite_sequence WHERE name = 'verses'"));
    for (std::string& rules : query_texts(database,
                                          "SELECT translation || ' rules ' || text_rules_revision "
                                          "FROM bible_import_state ORDER BY translation"))
        rows.push_back(std::move(rules));
    return rows;
}

std::string read_file(const fs::path& file) {
    // Reads the whole file into one string.
    std::ifstream stream(file);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

struct ToolRun {
    int exit_code;
    std::string output;
    std::string errors;
};

// Runs kovalin-bible-import through the shell with `environment` assignments before it.
ToolRun run_tool(const fs::path& scratch, const std::string& environment, const std::string& arguments) {
    const fs::path output = scratch / "stdout.txt";
    const fs::path errors = scratch / "stderr.txt";
    // The arguments are pasted into a shell line as given, so callers wrap paths in single quotes
    // themselves; stdout and stderr go to files in the scratch folder.
    const std::string command = environment + " " + KOVALIN_BIBLE_IMPORT_BINARY + " " + arguments + " >'" +
                                output.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    // A run ended by a signal throws, since it has no exit code to return.
    if (!WIFEXITED(status)) throw std::runtime_error("the import tool did not exit normally");
    return {WEXITSTATUS(status), read_file(output), read_file(errors)};
}

class ImportedBibles : public ::testing::Test {
protected:
    // The import runs once for the whole suite and every test reads the same database; the tests
    // that edit it put it back to its imported state.
    static void SetUpTestSuite() {
        directory_ = make_temporary_directory();
        // The nested folder does not exist yet, so the import must create parent directories.
        database_ = directory_ / "nested" / "kovalin_local.db";
        std::vector<std::string> books;
        // The progress callback records one "translation code" string per book, later compared
        // with the catalogue order.
        auto summaries = import_bibles(database_, default_bible_modules(), [&](const BookProgress& progress) {
            books.push_back(std::string(progress.translation) + " " + std::string(progress.book.code));
        });
        if (!summaries) throw std::runtime_error(summaries.error());
        first_run_ = *summaries;
        reported_books_ = books;
    }
    static void TearDownTestSuite() { fs::remove_all(directory_); }

    // where is pasted into the SQL as a condition; the count is cast to text because query_text
    // reads only text columns.
    static std::int64_t count(std::string_view where) {
        return std::stoll(
            query_text(database_, "SELECT CAST(COUNT(*) AS TEXT) FROM verses WHERE " + std::string(where)));
    }

    static inline fs::path directory_;
    static inline fs::path database_;
    static inline std::vector<TranslationSummary> first_run_;
    static inline std::vector<std::string> reported_books_;
};

TEST_F(ImportedBibles, StoresEveryNonEmptyVerseOfBothTranslations) {
    ASSERT_EQ(first_run_.size(), 2u);
    EXPECT_EQ(first_run_[0].translation, "KJV");
    EXPECT_EQ(first_run_[0].verses_before, 0);
    EXPECT_EQ(first_run_[0].verses_after, 31102);
    // verses_changed counts existing rows whose text was rewritten, so an import into an empty
    // database reports zero.
    EXPECT_EQ(first_run_[0].verses_changed, 0);
    EXPECT_EQ(first_run_[1].translation, "WEB");
    EXPECT_EQ(first_run_[1].verses_before, 0);
    EXPECT_EQ(first_run_[1].verses_after, 31095);
    EXPECT_EQ(first_run_[1].verses_changed, 0);
    EXPECT_EQ(count("translation = 'KJV'"), 31102);
    EXPECT_EQ(count("translation = 'WEB'"), 31095);
    // No verse is stored with empty text.
    EXPECT_EQ(count("text = ''"), 0);
}

struct ExpectedVerse {
    std::string translation;
    std::string code;
    int chapter;
    int verse;
    std::string text;
};

void PrintTo(const ExpectedVerse& verse, std::ostream* out) {
    *out << verse.translation << " " << verse.code << " " << verse.chapter << ":" << verse.verse;
}

class ImportedVerseTest : public ImportedBibles, public ::testing::WithParamInterface<ExpectedVerse> {};

TEST_P(ImportedVerseTest, IsCleanPlainText) {
    const ExpectedVerse& expected = GetParam();
    // All parameters, chapter and verse included, are bound as text strings.
    EXPECT_EQ(query_text(database_,
                         "SELECT text FROM verses WHERE translation = ?1 AND book_short = ?2 AND chapter = ?3 "
                         "AND verse = ?4",
                         {expected.translation, expected.code, std::to_string(expected.chapter),
                          std::to_string(expected.verse)}),
              expected.text);
}

INSTANTIATE_TEST_SUITE_P(
    Importer, ImportedVerseTest,
    ::testing::Values(
        ExpectedVerse{"KJV", "GEN", 1, 1, "In the beginning God created the heaven and the earth."},
        ExpectedVerse{"WEB", "GEN", 1, 1, "In the beginning, God created the heavens and the earth."},
        ExpectedVerse{"KJV", "JHN", 3, 16,
                      "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in "
                      "him should not perish, but have everlasting life."},
        ExpectedVerse{"WEB", "JHN", 3, 16,
                      "For God so loved the world, that he gave his only born Son, that whoever believes in him "
                      "should not perish, but have eternal life."},
        // Psalm titles and the acrostic headings of Psalm 119 are not verse text.
        ExpectedVerse{"KJV", "PSA", 3, 1,
                      "LORD, how are they increased that trouble me! many are they that rise up against me."},
        ExpectedVerse{"WEB", "PSA", 3, 1,
                      "Yahweh, how my adversaries have increased! Many are those who rise up against me."},
        ExpectedVerse{"KJV", "PSA", 119, 9,
                      "Wherewithal shall a young man cleanse his way? by taking heed thereto according to thy word."},
        ExpectedVerse{"WEB", "PSA", 119, 1,
                      "Blessed are those whose ways are blameless, who walk according to Yahweh’s law."},
        // A stray "\nd" marker in the KJV source.
        ExpectedVerse{"KJV", "EXO", 17, 16,
                      "For he said, Because the LORD hath sworn that the LORD will have war with Amalek from "
                      "generation to generation."},
        // A note right after a comma.
        ExpectedVerse{"WEB", "MAT", 1, 1,
                      "The book of the genealogy of Jesus Christ, the son of David, the son of Abraham."},
        // Speaker labels of the Song of Songs, inside and at the start of verses.
        ExpectedVerse{"WEB", "SNG", 1, 4,
                      "Take me away with you. Let’s hurry. The king has brought me into his rooms. We will be glad "
                      "and rejoice in you. We will praise your love more than wine! They are right to love you."},
        ExpectedVerse{"WEB", "SNG", 1, 2,
                      "Let him kiss me with the kisses of his mouth; for your love is better than wine."},
        // A quotation that ends right before the next word.
        ExpectedVerse{"WEB", "MAT", 3, 15,
                      "But Jesus, answering, said to him, “Allow it now, for this is the fitting way for us to "
                      "fulfill all righteousness.” Then he allowed him."},
        ExpectedVerse{"WEB", "JHN", 18, 6,
                      "When therefore he said to them, “I am he,” they went backward and fell to the ground."},
        // SWORD prints the divine name in capitals.
        ExpectedVerse{"KJV", "DEU", 33, 12,
                      "And of Benjamin he said, The beloved of the LORD shall dwell in safety by him; and the LORD "
                      "shall cover him all the day long, and he shall dwell between his shoulders."},
        // WEB's glossary follows this verse in the module.
        ExpectedVerse{"WEB", "REV", 22, 21, "The grace of the Lord Jesus Christ be with all the saints. Amen."}),
    [](const auto& info) {
        // Gives test names such as KJV_GEN_1_1.
        return info.param.translation + "_" + info.param.code + "_" + std::to_string(info.param.chapter) + "_" +
               std::to_string(info.param.verse);
    });

TEST_F(ImportedBibles, StoresNoMarkupNotesOrStrongsNumbers) {
    EXPECT_EQ(count("text GLOB '*[0-9]*'"), 0) << "Strong's numbers or note references";
    EXPECT_EQ(count("text LIKE '%¶%'"), 0);
    EXPECT_EQ(count("text GLOB '*[<>\\&]*'"), 0);
    // Checks that whitespace was collapsed: no leading or trailing space, no double space, and no
    // tab (char 9) or newline (char 10).
    EXPECT_EQ(count("text LIKE ' %' OR text LIKE '% ' OR text LIKE '%  %' OR instr(text, char(9)) OR "
                    "instr(text, char(10))"),
              0)
        << "whitespace not collapsed";
    EXPECT_EQ(count("text LIKE '%A Psalm of David%'"), 0) << "KJV Psalm titles";
    EXPECT_EQ(count("text LIKE '%Psalm by David%'"), 0) << "WEB Psalm titles";
    EXPECT_EQ(count("text LIKE '%Hebrew word rendered%'"), 0) << "WEB footnote of Genesis 1:1";
    // A lower-case letter right before a capital marks two words joined where removed markup used
    // to sit.
    EXPECT_EQ(count("text GLOB '*[a-z][A-Z]*'"), 0) << "words glued where a note was";
    // A closing quote directly followed by a letter means the space after a quotation was lost.
    EXPECT_EQ(count("text GLOB '*[.,;:!?]”[A-Za-z]*'"), 0) << "words glued to the end of a quotation";
    EXPECT_EQ(count("translation = 'WEB' AND book_short = 'SNG' AND (text GLOB '*Beloved*' OR text GLOB '*Lover*' "
                    "OR text GLOB '*Friends*' OR text GLOB '*Brothers*')"),
              0)
        << "speaker labels of the Song of Songs";
}

TEST_F(ImportedBibles, UsesTheCatalogueCodesAndNames) {
    for (const char* translation : {"KJV", "WEB"}) {
        SCOPED_TRACE(translation);
        // Grouping by code and ordering by the lowest id lists the five books in the order they
        // were inserted.
        auto rows = query_texts(database_,
                                "SELECT book_short || ' ' || book FROM verses WHERE translation = ?1 "
                                "AND book_short IN ('JHN', 'NAH', 'SNG', '1SA', 'REV') GROUP BY book_short "
                                "ORDER BY MIN(id)",
                                {translation});
        EXPECT_EQ(rows, (std::vector<std::string>{"1SA 1 Samuel", "SNG Song of Solomon", "NAH Nahum", "JHN John",
                                                  "REV Revelation"}));
    }
}

TEST_F(ImportedBibles, StoresThe66BooksInCanonicalOrder) {
    std::vector<std::string> expected;
    for (const char* translation : {"KJV", "WEB"})
        for (const db::CatalogBook& book : db::book_catalog)
            expected.push_back(std::string(translation) + " " + std::string(book.code));
    // Progress reports must follow catalogue order, with all KJV books before all WEB books.
    EXPECT_EQ(reported_books_, expected);

    std::vector<std::string> catalogue_order;
    for (const db::CatalogBook& book : db::book_catalog) catalogue_order.emplace_back(book.code);
    // Ordering by each book's first rowid shows that storage order matches catalogue order.
    EXPECT_EQ(query_texts(database_, "SELECT book_short FROM verses GROUP BY book_short ORDER BY MIN(rowid)"),
              catalogue_order);
}

TEST_F(ImportedBibles, ImportingAgainChangesNothing) {
    // The snapshot covers ids and the sequence counter, so a re-import that deleted and reinserted
    // rows would differ even with the same text.
    const auto before = snapshot(database_);
    auto second_run = import_bibles(database_, default_bible_modules(), [](const BookProgress&) {});
    ASSERT_TRUE(second_run) << second_run.error();
    ASSERT_EQ(second_run->size(), 2u);
    for (const TranslationSummary& summary : *second_run) {
        SCOPED_TRACE(summary.translation);
        EXPECT_EQ(summary.verses_before, summary.verses_after);
        EXPECT_EQ(summary.verses_changed, 0);
    }
    EXPECT_EQ(second_run->at(0).verses_after, 31102);
    EXPECT_EQ(second_run->at(1).verses_after, 31095);
    EXPECT_EQ(snapshot(database_), before);
}

bool search_index_is_current(const fs::path& database) {
    auto connection = db::Connection::open(database);
    if (!connection) throw std::runtime_error(connection.error());
    auto current = db::verse_search_index_is_current(*connection);
    if (!current) throw std::runtime_error(current.error());
    return *current;
}

TEST_F(ImportedBibles, SearchesThroughTheIndexExactlyLikeThePlainScan) {
    ASSERT_TRUE(search_index_is_current(database_));
    auto connection = db::Connection::open(database_);
    ASSERT_TRUE(connection) << connection.error();
    // Queries are generated from every stored verse text; the hand-written ones below add edge
    // cases such as the empty string, LIKE wildcards and curly quotes.
    auto queries =
        kovalin::testing::generate_search_queries(query_texts(database_, "SELECT text FROM verses"), 400, 17);
    for (const char* typed : {"", "_", "%", "the", "God", "LORD", "Melchizedek", "love the world", "Jesus wept",
                              "Yahweh’s law", "’s", "“I am he,”", "zzz-no-match", "begotten son", "%sh_ll%"})
        queries.emplace_back(typed);

    constexpr auto translations = std::to_array<std::string_view>({"KJV", "WEB"});
    const auto comparison = kovalin::testing::compare_with_plain_scan(*connection, queries, translations);
    // Each query is run once per translation.
    EXPECT_EQ(comparison.searches, queries.size() * translations.size());
    // More than a quarter of the searches must use the index, and more than half of those must
    // find matches, so the comparison is not left to the plain scan alone.
    EXPECT_GT(comparison.by_index, comparison.searches / 4);
    EXPECT_GT(comparison.matches_by_index, comparison.by_index / 2);
}

TEST_F(ImportedBibles, FirstSetupBuildsAnOutOfDateSearchIndexWithoutImporting) {
    // Deleting the recorded state makes the index look out of date while the verses stay intact.
    execute(database_, "DELETE FROM verses_search_state");
    const auto before = snapshot(database_);
    ASSERT_FALSE(search_index_is_current(database_));

    // With --if-missing and current Bibles the import is skipped, but a stale search index is
    // still rebuilt and reported on stderr.
    const ToolRun run = run_tool(directory_, "", "--if-missing --database '" + database_.string() + "'");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, "Offline Bibles in " + database_.string() + " are up to date; nothing to import\n");
    EXPECT_EQ(run.errors, "Built the search index of " + database_.string() + "\n");
    EXPECT_TRUE(search_index_is_current(database_));
    EXPECT_EQ(snapshot(database_), before);
}

// Selects the one verse that the older-rules cases overwrite.
constexpr std::string_view song_1_4_filter = "translation = 'WEB' AND book_short = 'SNG' AND chapter = 1 AND verse = 4";
// The Song 1:4 text with its speaker labels left in, as the older text rules stored it.
const std::string leaked_song_1_4 =
    "Take me away with you. Let’s hurry. The king has brought me into his rooms. Friends We will be glad and "
    "rejoice in you. We will praise your love more than wine! Beloved They are right to love you.";

// What a database filled by an importer with older text rules holds.
void store_older_import(const fs::path& database, std::int64_t revision) {
    // Only WEB's recorded revision changes, so only WEB should be read again.
    execute(database, "UPDATE verses SET text = '" + leaked_song_1_4 + "' WHERE " + std::string(song_1_4_filter) +
                          "; UPDATE bible_import_state SET text_rules_revision = " + std::to_string(revision) +
                          " WHERE translation = 'WEB';");
}

TEST_F(ImportedBibles, FirstSetupRewritesTextImportedUnderOlderRules) {
    const auto current = snapshot(database_);
    // One revision below the current one marks WEB as imported under older rules.
    store_older_import(database_, text_rules_revision - 1);

    const ToolRun run = run_tool(directory_, "", "--if-missing --database '" + database_.string() + "'");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    // Each output line gives stored, new and rewritten counts; here one WEB verse is rewritten and
    // no rows are added.
    EXPECT_NE(run.output.find("WEB: 31095 verses stored, 0 new, 1 with new text\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("KJV: 31102 verses stored, 0 new, 0 with new text\n"), std::string::npos) << run.output;
    // Same rows, same ids, same AUTOINCREMENT counter, the current text and rules.
    EXPECT_EQ(snapshot(database_), current);
}

TEST_F(ImportedBibles, FirstSetupLeavesAnUpToDateDatabaseAlone) {
    const auto current = snapshot(database_);
    // Recording the current revision next to the altered text shows that --if-missing goes by the
    // recorded revision and does not inspect the text.
    store_older_import(database_, text_rules_revision);
    const auto edited = snapshot(database_);

    const ToolRun run = run_tool(directory_, "", "--if-missing --database '" + database_.string() + "'");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, "Offline Bibles in " + database_.string() + " are up to date; nothing to import\n");
    EXPECT_EQ(snapshot(database_), edited);

    // A plain import still mends the text, whatever the recorded rules.
    auto mended = import_bibles(database_, default_bible_modules(), [](const BookProgress&) {});
    ASSERT_TRUE(mended) << mended.error();
    EXPECT_EQ(mended->at(1).verses_changed, 1);
    EXPECT_EQ(snapshot(database_), current);
}

TEST_F(ImportedBibles, KnowsWhenEveryTranslationIsPresent) {
    auto both = holds_current_import(database_, default_bible_modules());
    ASSERT_TRUE(both) << both.error();
    EXPECT_TRUE(*both);
    // A module with no imported verses makes the whole check false.
    auto with_another = holds_current_import(database_, {{"engKJV2006eb", "KJV"}, {"engNoSuchBible", "NSB"}});
    ASSERT_TRUE(with_another) << with_another.error();
    EXPECT_FALSE(*with_another);
}

TEST_F(ImportedBibles, KnowsWhenATranslationWasImportedUnderOlderRules) {
    struct RulesCase {
        std::int64_t revision;
        bool current;
    };
    // A recorded revision equal to or above the current one counts as current; only a lower one
    // does not.
    for (const RulesCase rules : {RulesCase{text_rules_revision - 1, false}, RulesCase{text_rules_revision, true},
                                  RulesCase{text_rules_revision + 1, true}}) {
        SCOPED_TRACE(rules.revision);
        execute(database_, "UPDATE bible_import_state SET text_rules_revision = " + std::to_string(rules.revision) +
                               " WHERE translation = 'KJV'");
        auto current = holds_current_import(database_, default_bible_modules());
        ASSERT_TRUE(current) << current.error();
        EXPECT_EQ(*current, rules.current);
    }
    // A translation with no recorded revision row is treated as not current.
    execute(database_, "DELETE FROM bible_import_state WHERE translation = 'KJV'");
    auto unrecorded = holds_current_import(database_, default_bible_modules());
    // The row is put back before the asserts, so the shared database is restored even if they
    // fail.
    execute(database_, "INSERT INTO bible_import_state VALUES ('KJV', " + std::to_string(text_rules_revision) + ")");
    ASSERT_TRUE(unrecorded) << unrecorded.error();
    EXPECT_FALSE(*unrecorded) << "a database filled before rules were recorded";
}

class MissingModule : public ::testing::Test {
protected:
    void SetUp() override { directory_ = make_temporary_directory(); }
    void TearDown() override { fs::remove_all(directory_); }
    fs::path directory_;
};

TEST_F(MissingModule, FailsBeforeTouchingTheDatabase) {
    const fs::path database = directory_ / "data" / "kovalin_local.db";
    // The second module is missing; the error comes before any progress report or file creation,
    // as the failing callback and the absent parent folder confirm.
    auto result = import_bibles(database, {{"engKJV2006eb", "KJV"}, {"engNoSuchBible", "NSB"}},
                                [](const BookProgress&) { ADD_FAILURE() << "nothing may be imported"; });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "SWORD module \"engNoSuchBible\" is not installed");
    EXPECT_FALSE(fs::exists(database.parent_path()));
}

TEST_F(MissingModule, AnAbsentDatabaseHoldsNothingAndStaysAbsent) {
    const fs::path database = directory_ / "kovalin_local.db";
    // Checking an absent database is not an error and does not create the file.
    auto present = holds_current_import(database, default_bible_modules());
    ASSERT_TRUE(present) << present.error();
    EXPECT_FALSE(*present);
    EXPECT_FALSE(fs::exists(database));
}

// SWORD_PATH points the tool at an empty SWORD library, as on a machine without the modules.
TEST_F(MissingModule, MakesTheToolExitWithAnInstallHint) {
    fs::create_directories(directory_ / "sword" / "mods.d");
    // HOME is also set to the scratch folder, so the run does not depend on the real home
    // directory.
    const ToolRun run =
        run_tool(directory_, "SWORD_PATH='" + (directory_ / "sword").string() + "' HOME='" + directory_.string() + "'",
                 "--database '" + (directory_ / "k.db").string() + "'");
    // The first default module, KJV, is the one reported, with exit code 1 and no database file
    // created.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(
        run.errors.ends_with("kovalin-bible-import: SWORD module \"engKJV2006eb\" is not installed (install the "
                             "Debian package sword-text-kjv)\n"))
        << run.errors;
    EXPECT_FALSE(fs::exists(directory_ / "k.db"));
}

}  // namespace
}  // namespace kovalin::bible_import
