#include "db/schema.hpp"

#include "db/migrations.hpp"

namespace kovalin::db {

namespace {
// Runs on every open, not only on creation: foreign_keys and synchronous hold only for this
// connection, and foreign_keys must be on for service_items' ON DELETE CASCADE to remove a deleted
// service's items. The mmap size is in bytes, 256 MiB.
constexpr const char* schema_batch = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
PRAGMA synchronous = NORMAL;
-- Reads map the file instead of copying pages through a 2 MiB cache: a search over both Bibles'
-- text index touched far more than that and read the file again on every query.
PRAGMA mmap_size = 268435456;

CREATE TABLE IF NOT EXISTS local_notes (
    id TEXT PRIMARY KEY NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS highlight_cache (
    id TEXT PRIMARY KEY NOT NULL,
    verse_ref TEXT NOT NULL,
    color TEXT NOT NULL,
    user_id TEXT NOT NULL,
    synced INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_highlight_cache_verse ON highlight_cache(verse_ref);

CREATE TABLE IF NOT EXISTS verses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    book TEXT NOT NULL,
    book_short TEXT NOT NULL,
    chapter INTEGER NOT NULL,
    verse INTEGER NOT NULL,
    text TEXT NOT NULL,
    translation TEXT NOT NULL,
    UNIQUE(book_short, chapter, verse, translation)
);
CREATE INDEX IF NOT EXISTS idx_verses_lookup ON verses(book_short, chapter, verse, translation);
CREATE INDEX IF NOT EXISTS idx_verses_translation_text ON verses(translation, text);

CREATE TABLE IF NOT EXISTS reading_progress_cache (
    plan_id TEXT NOT NULL,
    day_index INTEGER NOT NULL,
    completed INTEGER NOT NULL DEFAULT 0,
    synced INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (plan_id, day_index)
);
)sql";
}  // namespace

std::expected<void, std::string> apply_schema(Connection& connection) {
    // A failure here stops before any migration, since the migrations build on the base tables.
    if (auto base = connection.execute_batch(schema_batch); !base) return base;
    return apply_migrations(connection, local_migrations());
}

std::expected<Connection, std::string> open_local_database(const std::filesystem::path& file) {
    auto connection = Connection::open(file);
    if (!connection) return connection;
    // On failure `connection` is destroyed on return, which closes the file.
    if (auto applied = apply_schema(*connection); !applied) return std::unexpected(applied.error());
    return connection;
}

}  // namespace kovalin::db
