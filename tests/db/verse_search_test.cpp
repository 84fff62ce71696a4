// search_verses through the trigram index against the plain scan, on a generated database of two
// translations whose word frequencies range from every verse to one.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/bible_queries.hpp"
#include "db/schema.hpp"
#include "db/verse_search_index.hpp"
#include "support/temp_database.hpp"
#include "support/verse_search_check.hpp"

namespace kovalin::testing {
namespace {

// Verse i is stored as chapter 1 + i / 100 and verse 1 + i % 100, so 4000 verses give chapters 1
// to 40 of 100 verses each.
constexpr int verses_per_translation = 4000;
// Both translations hold the same texts and differ only in the order they are inserted.
constexpr auto translations = std::to_array<std::string_view>({"KJV", "WEB"});
// Codes compare exactly, so "kjv" finds nothing either way.
constexpr auto searched_translations = std::to_array<std::string_view>({"KJV", "WEB", "kjv"});

// Ranked by frequency: the first words land in nearly every verse, the last in a handful.
const std::vector<std::string> vocabulary{"the",
                                          "and",
                                          "of",
                                          "LORD",
                                          "unto",
                                          "said",
                                          "God",
                                          "shall",
                                          "his",
                                          "in",
                                          "that",
                                          "a",
                                          "to",
                                          "he",
                                          "I",
                                          "them",
                                          "my",
                                          "THE",
                                          "Israel",
                                          "king",
                                          "house",
                                          "people",
                                          "son",
                                          "day",
                                          "heaven",
                                          "earth",
                                          "spirit",
                                          "it's",
                                          "don’t",
                                          "“Hear”",
                                          "\"quoted\"",
                                          "100%",
                                          "snake_case",
                                          "Élie",
                                          "naïve",
                                          "Straße",
                                          "ÅNGSTRÖM",
                                          "ЖИЗНЬ",
                                          "café",
                                          "Zoë",
                                          "grace",
                                          "faith",
                                          "covenant",
                                          "wilderness",
                                          "Jerusalem",
                                          "Babylon",
                                          "Pharaoh",
                                          "Melchizedek",
                                          "Maher-shalal-hash-baz",
                                          "Ahasuerus",
                                          "Zaphnath-paaneah"};

// Uses a fixed seed, so every run searches the same data. Word rank r is drawn with weight
// 1/(r+1), which makes 'the' at rank 0 about 51 times likelier than the last word at rank 50. Each
// text has 6 to 15 words.
std::vector<std::string> generated_texts() {
    std::mt19937 random(7);
    std::vector<double> weights;
    for (std::size_t rank = 0; rank < vocabulary.size(); ++rank) weights.push_back(1.0 / static_cast<double>(rank + 1));
    std::discrete_distribution<std::size_t> word(weights.begin(), weights.end());
    std::vector<std::string> texts;
    for (int verse = 0; verse < verses_per_translation; ++verse) {
        std::string text;
        for (unsigned count = 6 + random() % 10; count > 0; --count)
            text += vocabulary[word(random)] + (count > 1 ? " " : ".");
        texts.push_back(std::move(text));
    }
    return texts;
}

class VerseSearchIndex : public ::testing::Test {
protected:
    // Opens a fully migrated database and fills both translations in one transaction. The search
    // index is built after every row is in and before the commit, so each test starts with a
    // current index.
    void SetUp() override {
        auto opened = db::open_local_database(directory_.path() / db::database_file_name);
        ASSERT_TRUE(opened) << opened.error();
        connection_.emplace(std::move(*opened));
        auto insert = connection_->prepare(
            "INSERT INTO verses (book, book_short, chapter, verse, text, translation) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        ASSERT_TRUE(insert) << insert.error();
        auto transaction = db::Transaction::begin(*connection_);
        ASSERT_TRUE(transaction) << transaction.error();
        // Both translations share the texts but store them in a different order, so rows differ by id.
        for (std::size_t t = 0; t < translations.size(); ++t)
            for (int i = 0; i < verses_per_translation; ++i) {
                // The second translation walks the texts backwards, so the same text sits under a
                // different row id in each translation.
                const int verse = t == 0 ? i : verses_per_translation - 1 - i;
                // Position 250, for example, becomes chapter 3, verse 51.
                auto stored = insert->reset()
                                  .bind(1, "Genesis")
                                  .bind(2, "GEN")
                                  .bind(3, std::int64_t{1 + verse / 100})
                                  .bind(4, std::int64_t{1 + verse % 100})
                                  .bind(5, texts_[static_cast<std::size_t>(verse)])
                                  .bind(6, translations[t])
                                  .run();
                ASSERT_TRUE(stored) << stored.error();
            }
        build_index();
        auto committed = transaction->commit();
        ASSERT_TRUE(committed) << committed.error();
    }

    void build_index() {
        auto built = db::refresh_verse_search_index(*connection_);
        ASSERT_TRUE(built) << built.error();
    }

    void execute(const char* sql) {
        auto executed = connection_->execute_batch(sql);
        ASSERT_TRUE(executed) << executed.error();
    }

    // True when verse_candidates_query gives back a candidate query, meaning the index would
    // answer this pattern. A failed call is recorded as a test failure and counts as not using the
    // index.
    bool uses_index(std::string_view query) {
        auto candidates = db::verse_candidates_query(*connection_, query);
        EXPECT_TRUE(candidates) << candidates.error();
        return candidates && candidates->has_value();
    }

    // Whether the stored index still matches the verses table. An error is recorded as a test
    // failure and reads as not current.
    bool is_current() {
        auto current = db::verse_search_index_is_current(*connection_);
        EXPECT_TRUE(current) << current.error();
        return current && *current;
    }

    TempDirectory directory_;
    std::optional<db::Connection> connection_;
    std::vector<std::string> texts_ = generated_texts();
};

TEST_F(VerseSearchIndex, AnswersExactlyLikeThePlainScanOverThousandsOfQueries) {
    // 2000 queries drawn from the texts with seed 2024, plus every vocabulary word and the empty
    // pattern.
    auto queries = generate_search_queries(texts_, 2000, 2024);
    for (const std::string& word : vocabulary) queries.push_back(word);
    queries.push_back("");

    const SearchComparison comparison = compare_with_plain_scan(*connection_, queries, searched_translations);
    // Every query is searched once per translation code, so the count is the product of the two
    // sizes.
    EXPECT_EQ(comparison.searches, queries.size() * searched_translations.size());
    // The index must really answer a large share, including full pages and misses.
    EXPECT_GT(comparison.by_index, comparison.searches / 4);
    EXPECT_GT(comparison.full_by_index, 20u);
    EXPECT_GT(comparison.matches_by_index, 200u);
    // The difference counts indexed searches that found nothing, so at least 20 misses must come
    // from the index.
    EXPECT_GT(comparison.by_index - comparison.matches_by_index, 20u);
}

// required_trigrams lists each three-character run that every match must contain, lowercased,
// without repeats and in order of first appearance.
TEST(VerseSearchTrigrams, ListsTheTrigramsEveryMatchHolds) {
    struct Case {
        std::string query;
        std::vector<std::string> trigrams;
    };
    // The wildcards % and _ split the pattern into runs, and only runs of three or more ASCII
    // characters give trigrams. So 'a%bcd_efg' yields 'bcd' and 'efg', while 'ab_cd%ef' has no run
    // that long.
    const std::vector<Case> cases{
        {"", {}},
        {"ab", {}},
        {"abc", {"abc"}},
        {"ABcd", {"abc", "bcd"}},
        {"aaaaa", {"aaa"}},
        {"a%bcd_efg", {"bcd", "efg"}},
        {"ab_cd%ef", {}},
        {"ab\xC3\xA9 cd", {" cd"}},             // "é" breaks the run
        {"Zoë's", {}},                          // "ë" leaves "'s" too short
        {std::string("abc\0def", 7), {"abc"}},  // LIKE stops reading at a NUL
        {"say \"hi\"", {"say", "ay ", "y \"", " \"h", "\"hi", "hi\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(db::required_trigrams(c.query), c.trigrams) << c.query;
}

// Each case that falls back shows one reason the index declines a pattern. The accepted cases show
// that letter case and a % between runs still allow it.
TEST_F(VerseSearchIndex, ServesOnlyPatternsWithARareEnoughTrigram) {
    struct Case {
        std::string query;
        bool by_index;
    };
    const std::vector<Case> cases{
        {"Melchizedek", true},
        {"mELCHIzedek", true},
        {"Mel%dek", true},
        {"\"quoted\"", true},
        {"the", false},                                   // in most verses: the scan finds 200 sooner
        {"of", false},                                    // no trigram
        {"Me_ch_ze%ek", false},                           // no three characters between wildcards
        {"ЖИЗНЬ", false},                                 // no all-ASCII trigram
        {"Melchizedek" + std::string(1000, ' '), false},  // longer than any real search
    };
    for (const Case& c : cases) EXPECT_EQ(uses_index(c.query), c.by_index) << c.query;
}

// An update, insert or delete on verses makes the index stale. A stale index is not used, yet
// search_verses still answers through the scan.
TEST_F(VerseSearchIndex, AChangedVerseLeavesTheSearchToTheScanUntilRebuilt) {
    ASSERT_TRUE(is_current());
    execute("UPDATE verses SET text = 'Tubal-cain the smith' WHERE id = 1");
    EXPECT_FALSE(is_current());
    EXPECT_FALSE(uses_index("Tubal-cain"));
    // The query's mixed case must still find the stored text, so matching ignores case.
    auto found = db::search_verses(*connection_, "tubal-CAIN", "KJV");
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(rendered(*found), (std::vector<std::string>{"KJV Genesis (GEN) 1:1 Tubal-cain the smith"}));

    build_index();
    EXPECT_TRUE(is_current());
    EXPECT_TRUE(uses_index("Tubal-cain"));
    // After the rebuild, the indexed answer must equal the answer the scan gave earlier.
    EXPECT_EQ(rendered(db::search_verses(*connection_, "tubal-CAIN", "KJV").value()), rendered(*found));

    for (const char* change : {"INSERT INTO verses (book, book_short, chapter, verse, text, translation) "
                               "VALUES ('Exodus', 'EXO', 1, 1, 'Now these are the names', 'KJV')",
                               "DELETE FROM verses WHERE id = 2"}) {
        // Rebuilds before each change, so only that one change can make the index stale.
        build_index();
        execute(change);
        EXPECT_FALSE(is_current()) << change;
    }
}

TEST_F(VerseSearchIndex, AMissingIndexOrAnotherLayoutLeavesTheSearchToTheScan) {
    // Raising the stored layout number makes the index look like another layout. It is treated as
    // stale until the next rebuild.
    execute("UPDATE verses_search_state SET layout = layout + 1");
    EXPECT_FALSE(is_current());
    EXPECT_FALSE(uses_index("Melchizedek"));
    build_index();
    EXPECT_TRUE(uses_index("Melchizedek"));

    // With both tables dropped, is_current and verse_candidates_query must report the index as
    // absent rather than fail.
    execute("DROP TABLE verses_search_state; DROP TABLE verses_search");
    EXPECT_FALSE(is_current());
    EXPECT_FALSE(uses_index("Melchizedek"));
    auto found = db::search_verses(*connection_, "Melchizedek", "WEB");
    ASSERT_TRUE(found) << found.error();
    // The result must match search_verses_without_index and must not be empty, so the fallback
    // really searched.
    EXPECT_EQ(rendered(*found), rendered(db::search_verses_without_index(*connection_, "Melchizedek", "WEB").value()));
    EXPECT_FALSE(found->empty());
}

TEST_F(VerseSearchIndex, RefreshingACurrentIndexChangesNothing) {
    auto again = db::refresh_verse_search_index(*connection_);
    ASSERT_TRUE(again) << again.error();
    // refresh answers false when the index is already current and nothing was rebuilt.
    EXPECT_FALSE(*again);
    EXPECT_TRUE(is_current());
}

}  // namespace
}  // namespace kovalin::testing
