/*
 * Writes imported verses through the app's db layer and keeps a bookkeeping table with one
 * text-rules revision per translation. store_book writes one book; for each verse it runs an
 * update that replaces only differing text, then an insert that fires only when no matching row
 * exists. It counts the rows the update changed. The other functions read counts and revisions
 * back or upsert a revision, and none of them begins or commits a transaction.
 */
#include "bible_import/verse_store.hpp"

#include <sqlite3.h>

#include "db/schema.hpp"

namespace kovalin::bible_import {

namespace {
// The importer's own bookkeeping, outside the app's tables.
constexpr const char* import_state_sql =
    "CREATE TABLE IF NOT EXISTS bible_import_state ("
    "translation TEXT PRIMARY KEY NOT NULL, text_rules_revision INTEGER NOT NULL)";

// An update followed by an insert of what is still missing, instead of one INSERT ... ON CONFLICT
// or INSERT OR IGNORE: a conflicting insert still advances the AUTOINCREMENT counter, so a
// repeated import would change the file.
// Both take the same six parameters; the update leaves ?1 (the book name) unused.
constexpr std::string_view update_text_sql =
    "UPDATE verses SET text = ?5 WHERE book_short = ?2 AND chapter = ?3 AND verse = ?4 AND translation = ?6 "
    "AND text IS NOT ?5";
// After the update, either a matching row exists and the NOT EXISTS guard makes this insert a
// no-op, or no row exists and one is added.
constexpr std::string_view insert_verse_sql =
    "INSERT INTO verses (book, book_short, chapter, verse, text, translation) "
    "SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE NOT EXISTS (SELECT 1 FROM verses "
    "WHERE book_short = ?2 AND chapter = ?3 AND verse = ?4 AND translation = ?6)";

// Resetting before binding lets one prepared statement serve every verse of a book. Chapter and
// verse are widened to int64 for binding.
std::expected<void, std::string> run_for_verse(db::Statement& statement, std::string_view translation,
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

std::expected<db::Connection, std::string> open_import_database(const std::filesystem::path& database) {
    auto connection = db::open_local_database(database);
    if (!connection) return std::unexpected("cannot open " + database.string() + ": " + connection.error());
    // IF NOT EXISTS makes repeated opens of an already prepared database harmless.
    if (auto created = connection->execute_batch(import_state_sql); !created)
        return std::unexpected("cannot prepare " + database.string() + ": " + created.error());
    return connection;
}

std::expected<std::int64_t, std::string> store_book(db::Connection& connection, std::string_view translation,
                                                    const BookText& book) {
    // Both statements are prepared once per book and reused for each of its verses.
    auto update = connection.prepare(update_text_sql);
    if (!update) return std::unexpected(update.error());
    auto insert = connection.prepare(insert_verse_sql);
    if (!insert) return std::unexpected(insert.error());
    std::int64_t changed = 0;
    for (const VerseText& verse : book.verses) {
        if (auto updated = run_for_verse(*update, translation, *book.book, verse); !updated)
            return std::unexpected(updated.error());
        // sqlite3_changes is read right after the update, before the insert runs, so it counts
        // only replaced texts. Because of "text IS NOT ?5", a verse with identical text adds 0.
        // Example: a 10-verse book with 3 differing stored texts and 2 new verses returns 3.
        changed += sqlite3_changes(connection.raw());
        if (auto inserted = run_for_verse(*insert, translation, *book.book, verse); !inserted)
            return std::unexpected(inserted.error());
    }
    return changed;
}

std::expected<std::int64_t, std::string> count_verses(db::Connection& connection, std::string_view translation) {
    auto statement = connection.prepare("SELECT COUNT(*) FROM verses WHERE translation = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->bind(1, translation).step();
    if (!stepped) return std::unexpected(stepped.error());
    // COUNT(*) always yields exactly one row, so the step result needs no Done check.
    return statement->integer_column(0);
}

std::expected<std::int64_t, std::string> stored_text_rules(db::Connection& connection, std::string_view translation) {
    auto statement = connection.prepare("SELECT text_rules_revision FROM bible_import_state WHERE translation = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->bind(1, translation).step();
    if (!stepped) return std::unexpected(stepped.error());
    // With no row, 0 is returned, below the current text_rules_revision of 1.
    if (*stepped == db::Statement::Step::Done) return 0;
    return statement->integer_column(0);
}

std::expected<void, std::string> record_text_rules(db::Connection& connection, std::string_view translation,
                                                   std::int64_t revision) {
    // excluded refers to the row this insert attempted, so each translation keeps one row holding
    // the newest recorded revision.
    auto statement = connection.prepare(
        "INSERT INTO bible_import_state (translation, text_rules_revision) VALUES (?1, ?2) "
        "ON CONFLICT (translation) DO UPDATE SET text_rules_revision = excluded.text_rules_revision");
    if (!statement) return std::unexpected(statement.error());
    return statement->bind(1, translation).bind(2, revision).run();
}

}  // namespace kovalin::bible_import
