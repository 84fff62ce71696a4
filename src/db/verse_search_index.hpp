#pragma once
// A trigram full-text index of `verses.text` that narrows `search_verses` to candidate rows, kept
// next to the app's tables. The Bible import tool writes it; the host only reads it, and only while
// it is current: any later change to `verses` marks it out of date until the next import.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace kovalin::db {

// Raise whenever the index's tables, tokenizer or term counts change shape: indexes of another
// layout count as out of date and the next refresh builds them again.
inline constexpr std::int64_t verse_search_layout = 1;

// Positions and ids of the first 200 index rows of translation ?2 whose text is LIKE ?1 among the
// full-text matches of ?3, in the plain scan's order; as a subquery with columns `position` and
// `verse_id`.
inline constexpr std::string_view verse_candidates_sql =
    "SELECT rowid AS position, verse_id FROM verses_search(?3) "
    "WHERE rowid BETWEEN (SELECT first_position FROM verses_search_translations WHERE translation = ?2) "
    "AND (SELECT last_position FROM verses_search_translations WHERE translation = ?2) "
    // The unary plus keeps LIKE away from the index's own trigram matching, which would decode far more.
    "AND +text LIKE ?1 ORDER BY rowid LIMIT 200";

// Builds the index afresh unless it is current; true when it was built. Writes; the caller owns
// the transaction.
[[nodiscard]] std::expected<bool, std::string> refresh_verse_search_index(Connection& connection);

// True when the index exists in the current layout and no verse changed since it was built.
[[nodiscard]] std::expected<bool, std::string> verse_search_index_is_current(Connection& connection);

// The lower-cased ASCII trigrams that every text matching LIKE '%query%' contains, each once, in
// query order. Trigrams across a wildcard ("%", "_") or holding a non-ASCII character are left out.
[[nodiscard]] std::vector<std::string> required_trigrams(std::string_view query);

// A full-text query (for the index's table-valued form) whose matches include every verse that
// LIKE '%query%' matches, or nothing when the plain scan has to answer: no current index, no
// trigram to look for, trigrams so common that scanning is quicker, or a pattern longer than any
// real search.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> verse_candidates_query(Connection& connection,
                                                                                            std::string_view query);

}  // namespace kovalin::db
