#pragma once
// Writes imported verses into the `verses` table. The caller owns the transaction.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bible_import/sword_library.hpp"
#include "db/connection.hpp"

namespace kovalin::bible_import {

// Adds the book's verses under `translation`; a verse already stored (same book code, chapter,
// verse and translation) keeps its row untouched, so importing again changes nothing.
[[nodiscard]] std::expected<void, std::string> store_book(db::Connection& connection, std::string_view translation,
                                                          const BookText& book);

[[nodiscard]] std::expected<std::int64_t, std::string> count_verses(db::Connection& connection,
                                                                    std::string_view translation);

}  // namespace kovalin::bible_import
