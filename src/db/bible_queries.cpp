/*
 * Runs read-only queries on the verses table through prepared statements with bound parameters,
 * turning each row into a VerseRecord or BookRecord. Row reading stops at the first column that
 * fails. Single-verse and chapter lookups filter by book code, chapter and translation. Search
 * uses the trigram candidate query when it can serve the query, and otherwise a LIKE scan capped
 * at 200 rows. The book list groups the stored verses by book code and falls back to the built-in
 * catalogue when the table or the grouped result is empty.
 */
#include "db/bible_queries.hpp"

#include "db/book_catalog.hpp"
#include "db/verse_search_index.hpp"

namespace kovalin::db {

namespace {

// The column order must match the indexes 0 to 5 that read_verse reads; the trailing space lets
// "FROM" follow directly.
constexpr std::string_view verse_columns = "SELECT book, book_short, chapter, verse, text, translation ";

// Columns are read by index, and the first failure is returned without reading the rest.
std::expected<VerseRecord, std::string> read_verse(const Statement& row) {
    auto book = row.text_column(0);
    if (!book) return std::unexpected(book.error());
    auto book_short = row.text_column(1);
    if (!book_short) return std::unexpected(book_short.error());
    auto chapter = row.u32_column(2);
    if (!chapter) return std::unexpected(chapter.error());
    auto verse = row.u32_column(3);
    if (!verse) return std::unexpected(verse.error());
    auto text = row.text_column(4);
    if (!text) return std::unexpected(text.error());
    auto translation = row.text_column(5);
    if (!translation) return std::unexpected(translation.error());
    return VerseRecord{std::move(*book), std::move(*book_short), *chapter,
                       *verse,           std::move(*text),       std::move(*translation)};
}

std::expected<BookRecord, std::string> read_book(const Statement& row) {
    auto long_name = row.text_column(0);
    if (!long_name) return std::unexpected(long_name.error());
    auto short_name = row.text_column(1);
    if (!short_name) return std::unexpected(short_name.error());
    auto chapters = row.u32_column(2);
    if (!chapters) return std::unexpected(chapters.error());
    auto testament = row.text_column(3);
    if (!testament) return std::unexpected(testament.error());
    return BookRecord{std::move(*long_name), std::move(*short_name), *chapters, std::move(*testament)};
}

// Builds a comma-separated list of quoted old-testament codes for an IN clause, such as 'GEN', ...
// The codes are placed in the SQL text rather than bound, and they come only from the built-in
// catalogue.
std::string old_testament_codes_sql() {
    std::string list;
    for (const auto& book : book_catalog) {
        if (book.testament != Testament::Old) continue;
        if (!list.empty()) list += ", ";
        list += "'" + std::string(book.code) + "'";
    }
    return list;
}

// Unescaped, so "%" and "_" in the query act as wildcards.
std::string like_pattern(std::string_view query) { return "%" + std::string(query) + "%"; }

// COUNT(*) always yields one row, so a single step is enough before reading column 0.
std::expected<std::int64_t, std::string> count_verses(Connection& connection) {
    auto statement = connection.prepare("SELECT COUNT(*) FROM verses");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    return statement->integer_column(0);
}

}  // namespace

std::expected<std::optional<VerseRecord>, std::string> find_verse(Connection& connection, std::string_view book,
                                                                  std::uint32_t chapter, std::uint32_t verse,
                                                                  std::string_view translation) {
    auto statement = connection.prepare(
        std::string(verse_columns) +
        "FROM verses WHERE book_short = ?1 AND chapter = ?2 AND verse = ?3 AND translation = ?4 LIMIT 1");
    if (!statement) return std::unexpected(statement.error());
    // Chapter and verse are widened to int64 for binding; the indexes match the placeholders ?1 to
    // ?4.
    statement->bind(1, book).bind(2, std::int64_t{chapter}).bind(3, std::int64_t{verse}).bind(4, translation);
    auto rows = collect_rows(*statement, read_verse);
    if (!rows) return std::unexpected(rows.error());
    // No matching row is a successful empty result, not an error.
    if (rows->empty()) return std::optional<VerseRecord>{};
    return std::optional<VerseRecord>{std::move(rows->front())};
}

std::expected<std::vector<VerseRecord>, std::string> chapter_verses(Connection& connection, std::string_view book,
                                                                    std::uint32_t chapter,
                                                                    std::string_view translation) {
    auto statement = connection.prepare(
        std::string(verse_columns) +
        "FROM verses WHERE book_short = ?1 AND chapter = ?2 AND translation = ?3 ORDER BY verse ASC");
    if (!statement) return std::unexpected(statement.error());
    statement->bind(1, book).bind(2, std::int64_t{chapter}).bind(3, translation);
    return collect_rows(*statement, read_verse);
}

std::expected<std::vector<VerseRecord>, std::string> search_verses(Connection& connection, std::string_view query,
                                                                   std::string_view translation) {
    auto candidates = verse_candidates_query(connection, query);
    if (!candidates) return std::unexpected(candidates.error());
    // An empty optional means the index cannot serve this query, so the scan answers instead.
    if (!*candidates) return search_verses_without_index(connection, query, translation);
    // The index's copy of the text picks the candidates; the verses themselves pass the very same test.
    auto statement = connection.prepare(std::string(verse_columns) + "FROM (" + std::string(verse_candidates_sql) +
                                        ") CROSS JOIN verses ON id = verse_id "
                                        "WHERE text LIKE ?1 AND translation = ?2 ORDER BY position");
    if (!statement) return std::unexpected(statement.error());
    // No placeholder ?3 appears in the outer SQL, so it binds the parameter of
    // verse_candidates_sql to the candidate query's value. The outer LIKE re-checks each candidate
    // against the stored text, and the result is ordered by the candidates' position.
    statement->bind(1, like_pattern(query)).bind(2, translation).bind(3, **candidates);
    return collect_rows(*statement, read_verse);
}

std::expected<std::vector<VerseRecord>, std::string> search_verses_without_index(Connection& connection,
                                                                                 std::string_view query,
                                                                                 std::string_view translation) {
    // There is no ORDER BY, so rows come in the order SQLite's scan yields them, and at most 200
    // are returned.
    auto statement = connection.prepare(std::string(verse_columns) +
                                        "FROM verses WHERE text LIKE ?1 AND translation = ?2 LIMIT 200");
    if (!statement) return std::unexpected(statement.error());
    statement->bind(1, like_pattern(query)).bind(2, translation);
    return collect_rows(*statement, read_verse);
}

std::expected<std::vector<BookRecord>, std::string> book_list(Connection& connection) {
    auto count = count_verses(connection);
    if (!count) return std::unexpected(count.error());
    // An empty table answers with the catalogue rather than an empty list.
    if (*count == 0) return catalogue_books();

    // With MAX(chapter) as the only aggregate SQLite takes the bare `book` column from the row holding the
    // group's highest chapter; a second aggregate (MIN(rowid) for the order) would let it pick another row,
    // so the first stored row of each book is looked up separately.
    auto statement = connection.prepare(
        "SELECT book, book_short, MAX(chapter) AS chapters, CASE WHEN book_short IN (" + old_testament_codes_sql() +
        ") THEN 'OT' ELSE 'NT' END AS testament FROM verses AS grouped GROUP BY book_short "
        "ORDER BY (SELECT MIN(rowid) FROM verses AS earliest WHERE earliest.book_short = grouped.book_short)");
    if (!statement) return std::unexpected(statement.error());
    auto books = collect_rows(*statement, read_book);
    // A failed collect is passed through unchanged; only a successful but empty result falls back
    // to the catalogue.
    if (books && books->empty()) return catalogue_books();
    return books;
}

std::vector<BookRecord> catalogue_books() {
    std::vector<BookRecord> books;
    books.reserve(book_catalog.size());
    // Catalogue order is kept, and each testament is turned into its label by testament_label.
    for (const auto& book : book_catalog)
        books.push_back({std::string(book.name), std::string(book.code), book.chapters,
                         std::string(testament_label(book.testament))});
    return books;
}

}  // namespace kovalin::db
