/*
 * Stores, reads, lists and deletes rows of `local_notes` keyed by the caller's id, each function
 * preparing one cached statement and running it on the given Connection; every failure comes back
 * as SQLite's message text.
 */
#include "db/local_notes.hpp"

namespace kovalin::db {

std::expected<void, std::string> save_note(Connection& connection, std::string_view id, std::string_view content) {
    // On an existing id only content and updated_at change, so created_at keeps its first value.
    auto statement = connection.prepare(
        "INSERT INTO local_notes (id, content, updated_at) VALUES (?1, ?2, datetime('now')) "
        "ON CONFLICT(id) DO UPDATE SET content = excluded.content, updated_at = datetime('now')");
    if (!statement) return std::unexpected(statement.error());
    return statement->bind(1, id).bind(2, content).run();
}

std::expected<std::optional<std::string>, std::string> load_note(Connection& connection, std::string_view id) {
    auto statement = connection.prepare("SELECT content FROM local_notes WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->bind(1, id).step();
    if (!stepped) return std::unexpected(stepped.error());
    // No row on the first step means the id is absent, which is an empty optional rather than an
    // error.
    if (*stepped == Statement::Step::Done) return std::optional<std::string>{};
    auto content = statement->text_column(0);
    if (!content) return std::unexpected(content.error());
    return std::optional<std::string>{std::move(*content)};
}

std::expected<std::vector<std::string>, std::string> list_note_ids(Connection& connection) {
    // updated_at has one-second resolution, so notes saved within the same second come back in no
    // fixed order.
    auto statement = connection.prepare("SELECT id FROM local_notes ORDER BY updated_at DESC");
    if (!statement) return std::unexpected(statement.error());
    return collect_rows(*statement, [](const Statement& row) { return row.text_column(0); });
}

std::expected<void, std::string> delete_note(Connection& connection, std::string_view id) {
    auto statement = connection.prepare("DELETE FROM local_notes WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    // A missing id matches no row, which still ends in Done and so succeeds.
    return statement->bind(1, id).run();
}

}  // namespace kovalin::db
