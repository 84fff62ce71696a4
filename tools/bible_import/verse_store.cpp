#include "bible_import/verse_store.hpp"

namespace kovalin::bible_import {

namespace {
// Skips a stored verse instead of INSERT OR IGNORE: an ignored insert still advances the
// AUTOINCREMENT counter, so a repeated import would change the file.
constexpr std::string_view insert_verse_sql =
    "INSERT INTO verses (book, book_short, chapter, verse, text, translation) "
    "SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE NOT EXISTS (SELECT 1 FROM verses "
    "WHERE book_short = ?2 AND chapter = ?3 AND verse = ?4 AND translation = ?6)";

std::expected<void, std::string> store_verse(db::Statement& statement, std::string_view translation,
                                             const db::CatalogBook& book, const VerseText& verse) {
    return statement.reset()
        .bind(1, book.name)
        .bind(2, book.code)
        .bind(3, std::int64_t{verse.chapter})
        .bind(4, std::int64_t{verse.verse})
        .bind(5, verse.text)
        .bind(6, translation)
        .run();
}
}  // namespace

std::expected<void, std::string> store_book(db::Connection& connection, std::string_view translation,
                                            const BookText& book) {
    auto statement = connection.prepare(insert_verse_sql);
    if (!statement) return std::unexpected(statement.error());
    for (const VerseText& verse : book.verses)
        if (auto stored = store_verse(*statement, translation, *book.book, verse); !stored) return stored;
    return {};
}

std::expected<std::int64_t, std::string> count_verses(db::Connection& connection, std::string_view translation) {
    auto statement = connection.prepare("SELECT COUNT(*) FROM verses WHERE translation = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->bind(1, translation).step();
    if (!stepped) return std::unexpected(stepped.error());
    return statement->integer_column(0);
}

}  // namespace kovalin::bible_import
