#include "db/verse_search_index.hpp"

#include <algorithm>
#include <span>

namespace kovalin::db {

namespace {

// A trigram index whose rows are numbered in the order the plain scan visits verses (it walks
// idx_verses_translation_text: by translation, then text, then id), so candidates come out in that
// order and a search can stop at its 200th match. Each row keeps a copy of its verse's text for the
// LIKE test, read in that order instead of looking up every candidate verse. detail=none keeps only
// which rows hold a trigram: candidates need no more. The tokenizer folds case like LIKE does for
// ASCII (and more), so every LIKE match holds the query's trigrams.
constexpr const char* drop_index_sql = R"sql(
DROP TRIGGER IF EXISTS verses_search_stale_on_insert;
DROP TRIGGER IF EXISTS verses_search_stale_on_update;
DROP TRIGGER IF EXISTS verses_search_stale_on_delete;
DROP TABLE IF EXISTS verses_search_state;
DROP TABLE IF EXISTS verses_search_terms;
DROP TABLE IF EXISTS verses_search_translations;
DROP TABLE IF EXISTS verses_search;
)sql";

constexpr const char* build_index_sql = R"sql(
CREATE TEMP TABLE verses_search_positions AS
    SELECT row_number() OVER (ORDER BY translation, text, id) AS position, id, translation, text FROM verses;

CREATE VIRTUAL TABLE verses_search USING fts5(
    text, verse_id UNINDEXED, tokenize = 'trigram', detail = 'none', columnsize = 0);
INSERT INTO verses_search (rowid, text, verse_id) SELECT position, text, id FROM temp.verses_search_positions;

CREATE TABLE verses_search_translations (
    translation TEXT PRIMARY KEY NOT NULL, first_position INTEGER NOT NULL, last_position INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO verses_search_translations (translation, first_position, last_position)
    SELECT translation, MIN(position), MAX(position) FROM temp.verses_search_positions GROUP BY translation;
DROP TABLE temp.verses_search_positions;

CREATE TABLE verses_search_terms (term TEXT PRIMARY KEY NOT NULL, verses INTEGER NOT NULL) WITHOUT ROWID;
CREATE VIRTUAL TABLE temp.verses_search_vocabulary USING fts5vocab(main, verses_search, row);
INSERT INTO verses_search_terms (term, verses) SELECT term, doc FROM temp.verses_search_vocabulary;
DROP TABLE temp.verses_search_vocabulary;

-- Whoever changes a verse after the build, the host then scans until the next import rebuilds.
CREATE TABLE verses_search_state (layout INTEGER NOT NULL);
CREATE TRIGGER verses_search_stale_on_insert AFTER INSERT ON verses BEGIN DELETE FROM verses_search_state; END;
CREATE TRIGGER verses_search_stale_on_update AFTER UPDATE ON verses BEGIN DELETE FROM verses_search_state; END;
CREATE TRIGGER verses_search_stale_on_delete AFTER DELETE ON verses BEGIN DELETE FROM verses_search_state; END;
)sql";

// When even the rarest trigram is in more than this share of all verses, matches are so dense that
// the plain scan meets 200 of them sooner than the index path looks up 200 verses.
constexpr std::int64_t dense_match_percent = 10;

// A real search is a few words; longer patterns take the plain way, where LIKE's own pattern
// length limit still answers them.
constexpr std::size_t longest_indexed_query = 1000;

// Intersecting the rarest few is enough to shrink the candidates; each further one costs more to
// intersect than it removes.
constexpr std::size_t trigrams_per_lookup = 3;

bool is_literal_ascii(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x80 && byte != '%' && byte != '_';
}

char ascii_lower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// Steps a query of one integer column: the first row's value, or nothing when there is no row.
std::expected<std::optional<std::int64_t>, std::string> first_integer(Statement& statement) {
    auto stepped = statement.step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == Statement::Step::Done) return std::nullopt;
    auto value = statement.integer_column(0);
    if (!value) return std::unexpected(value.error());
    return *value;
}

// How many verses a current index covers, or nothing when it is missing or out of date.
std::expected<std::optional<std::int64_t>, std::string> indexed_verses(Connection& connection) {
    auto exists =
        connection.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'verses_search_state'");
    if (!exists) return std::unexpected(exists.error());
    auto state_table = first_integer(*exists);
    if (!state_table || !*state_table) return state_table;
    auto covered = connection.prepare(
        "SELECT (SELECT COALESCE(MAX(last_position), 0) FROM verses_search_translations) "
        "FROM verses_search_state WHERE layout = ?1");
    if (!covered) return std::unexpected(covered.error());
    covered->bind(1, verse_search_layout);
    return first_integer(*covered);
}

struct TrigramCount {
    std::string trigram;
    std::int64_t verses;
};

std::expected<std::vector<TrigramCount>, std::string> count_verses_holding(Connection& connection,
                                                                           const std::vector<std::string>& trigrams) {
    auto statement = connection.prepare("SELECT verses FROM verses_search_terms WHERE term = ?1");
    if (!statement) return std::unexpected(statement.error());
    std::vector<TrigramCount> counts;
    for (const std::string& trigram : trigrams) {
        statement->reset().bind(1, trigram);
        auto verses = first_integer(*statement);
        if (!verses) return std::unexpected(verses.error());
        counts.push_back({trigram, verses->value_or(0)});
    }
    return counts;
}

// Each trigram as a quoted full-text string, so spaces and punctuation stay literal.
std::string all_of(std::span<const TrigramCount> trigrams) {
    std::string query;
    for (const TrigramCount& counted : trigrams) {
        if (!query.empty()) query += " AND ";
        query += '"';
        for (char byte : counted.trigram) {
            if (byte == '"') query += '"';
            query += byte;
        }
        query += '"';
    }
    return query;
}

}  // namespace

std::expected<bool, std::string> refresh_verse_search_index(Connection& connection) {
    auto current = verse_search_index_is_current(connection);
    if (!current) return std::unexpected(current.error());
    if (*current) return false;
    if (auto dropped = connection.execute_batch(drop_index_sql); !dropped) return std::unexpected(dropped.error());
    if (auto built = connection.execute_batch(build_index_sql); !built) return std::unexpected(built.error());
    auto recorded = connection.prepare("INSERT INTO verses_search_state (layout) VALUES (?1)");
    if (!recorded) return std::unexpected(recorded.error());
    if (auto stored = recorded->bind(1, verse_search_layout).run(); !stored) return std::unexpected(stored.error());
    return true;
}

std::expected<bool, std::string> verse_search_index_is_current(Connection& connection) {
    auto covered = indexed_verses(connection);
    if (!covered) return std::unexpected(covered.error());
    return covered->has_value();
}

std::vector<std::string> required_trigrams(std::string_view query) {
    // LIKE reads its pattern as a C string: nothing after a NUL takes part.
    query = query.substr(0, query.find('\0'));
    std::vector<std::string> trigrams;
    std::string run;
    for (char byte : query) {
        if (!is_literal_ascii(byte)) {
            run.clear();
            continue;
        }
        run += ascii_lower(byte);
        if (run.size() < 3) continue;
        std::string trigram = run.substr(run.size() - 3);
        if (std::ranges::find(trigrams, trigram) == trigrams.end()) trigrams.push_back(std::move(trigram));
    }
    return trigrams;
}

std::expected<std::optional<std::string>, std::string> verse_candidates_query(Connection& connection,
                                                                              std::string_view query) {
    if (query.size() > longest_indexed_query) return std::nullopt;
    const auto trigrams = required_trigrams(query);
    if (trigrams.empty()) return std::nullopt;
    auto covered = indexed_verses(connection);
    if (!covered) return std::unexpected(covered.error());
    if (!*covered) return std::nullopt;

    auto counts = count_verses_holding(connection, trigrams);
    if (!counts) return std::unexpected(counts.error());
    std::ranges::stable_sort(*counts, {}, &TrigramCount::verses);
    if (counts->front().verses * 100 > **covered * dense_match_percent) return std::nullopt;
    return all_of(std::span(*counts).first(std::min(trigrams_per_lookup, counts->size())));
}

}  // namespace kovalin::db
