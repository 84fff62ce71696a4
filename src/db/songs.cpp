/*
 * Reads, upserts and deletes rows of the songs table, each call preparing its own statement on the
 * given connection. Saving wraps all its upserts in one transaction; listing and deleting each run
 * as a single statement.
 */
#include "db/songs.hpp"

namespace kovalin::db {

std::expected<std::vector<StoredSong>, std::string> list_songs(Connection& connection) {
    // Ordering by id after the case-folded title keeps songs with equal titles in the same order
    // from call to call.
    auto statement = connection.prepare("SELECT id, title, content FROM songs ORDER BY title COLLATE NOCASE, id");
    if (!statement) return std::unexpected(statement.error());
    return collect_rows(*statement, [](const Statement& row) -> std::expected<StoredSong, std::string> {
        StoredSong song;
        // Reads columns 0 to 2 into id, title and content in turn; the first column that fails
        // ends the row with its error.
        for (auto [index, target] : {std::pair{0, &song.id}, {1, &song.title}, {2, &song.content}}) {
            auto text = row.text_column(index);
            if (!text) return std::unexpected(text.error());
            *target = std::move(*text);
        }
        return song;
    });
}

std::expected<void, std::string> save_songs(Connection& connection, const std::vector<StoredSong>& songs) {
    auto transaction = Transaction::begin(connection);
    if (!transaction) return std::unexpected(transaction.error());
    for (const auto& song : songs) {
        auto upsert = connection.prepare(
            "INSERT INTO songs (id, title, content) VALUES (?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET "
            "title = excluded.title, content = excluded.content, updated_at = excluded.updated_at");
        if (!upsert) return std::unexpected(upsert.error());
        // A failed prepare or run returns before commit and leaves the transaction uncommitted, so
        // a failure keeps none of the songs.
        if (auto ran = upsert->bind(1, song.id).bind(2, song.title).bind(3, song.content).run(); !ran) return ran;
    }
    return transaction->commit();
}

std::expected<void, std::string> delete_song(Connection& connection, std::string_view id) {
    auto statement = connection.prepare("DELETE FROM songs WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    return statement->bind(1, id).run();
}

}  // namespace kovalin::db
