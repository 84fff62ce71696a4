#pragma once
// Read-only Bible queries over the `verses` table.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace kovalin::db {

struct VerseRecord {
    std::string book;        // the book's name, e.g. "Genesis"
    std::string book_short;  // the book code, e.g. "GEN"
    std::uint32_t chapter = 0;
    std::uint32_t verse = 0;
    std::string text;  // exactly as stored
    std::string translation;
};

struct BookRecord {
    std::string long_name;
    std::string short_name;
    std::uint32_t chapters = 0;
    std::string testament;  // "OT" or "NT"
};

[[nodiscard]] std::expected<std::optional<VerseRecord>, std::string> find_verse(Connection& connection,
                                                                                std::string_view book,
                                                                                std::uint32_t chapter,
                                                                                std::uint32_t verse,
                                                                                std::string_view translation);

[[nodiscard]] std::expected<std::vector<VerseRecord>, std::string> chapter_verses(Connection& connection,
                                                                                  std::string_view book,
                                                                                  std::uint32_t chapter,
                                                                                  std::string_view translation);

// LIKE '%query%' with the query unescaped, so "%" and "_" act as wildcards; at most 200 rows, in
// the order of search_verses_without_index. Answers from the trigram index (verse_search_index.hpp)
// when that can serve the query, else by the scan.
[[nodiscard]] std::expected<std::vector<VerseRecord>, std::string> search_verses(Connection& connection,
                                                                                 std::string_view query,
                                                                                 std::string_view translation);

// The same search as one scan of the translation's verses, without the index.
[[nodiscard]] std::expected<std::vector<VerseRecord>, std::string> search_verses_without_index(
    Connection& connection, std::string_view query, std::string_view translation);

// Books present in `verses` in the order first stored, or the built-in catalogue when none are.
[[nodiscard]] std::expected<std::vector<BookRecord>, std::string> book_list(Connection& connection);

[[nodiscard]] std::vector<BookRecord> catalogue_books();

}  // namespace kovalin::db
