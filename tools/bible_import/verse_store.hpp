#pragma once
// Writes imported verses into the `verses` table, and records under which text rules each
// translation was imported. The caller owns the transaction.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "bible_import/sword_library.hpp"
#include "db/connection.hpp"

namespace kovalin::bible_import {

// Opens (creating when absent) the local database with the app's schema plus the importer's own
// table of text-rule revisions.
[[nodiscard]] std::expected<db::Connection, std::string> open_import_database(const std::filesystem::path& database);

// Adds the book's verses under `translation`. A verse already stored (same book code, chapter,
// verse and translation) keeps its row and id and only gets the new text when its text differs,
// so importing again changes nothing. Returns how many stored verses got a new text.
[[nodiscard]] std::expected<std::int64_t, std::string> store_book(db::Connection& connection,
                                                                  std::string_view translation, const BookText& book);

[[nodiscard]] std::expected<std::int64_t, std::string> count_verses(db::Connection& connection,
                                                                    std::string_view translation);

// The text-rules revision `translation` was last imported under; 0 when none was recorded
// (databases filled before revisions were recorded).
[[nodiscard]] std::expected<std::int64_t, std::string> stored_text_rules(db::Connection& connection,
                                                                         std::string_view translation);

[[nodiscard]] std::expected<void, std::string> record_text_rules(db::Connection& connection,
                                                                 std::string_view translation, std::int64_t revision);

}  // namespace kovalin::bible_import
