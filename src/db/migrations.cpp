#include "db/migrations.hpp"

#include <array>

#include "common/expected.hpp"

namespace kovalin::db {

namespace {
// Services: a running order of items. An item keeps its own copy of what it shows (`content`,
// JSON owned by the UI), so deleting a song or deck later does not change a service. Times are UTC
// with milliseconds, so saves within one second still list in order.
constexpr const char* services_tables = R"sql(
CREATE TABLE services (
    id TEXT PRIMARY KEY NOT NULL,
    name TEXT NOT NULL CHECK (trim(name) <> ''),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_services_updated ON services(updated_at);

CREATE TABLE service_items (
    service_id TEXT NOT NULL REFERENCES services(id) ON DELETE CASCADE,
    position INTEGER NOT NULL CHECK (position >= 0),
    id TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('scripture', 'song', 'deck', 'text', 'blank')),
    title TEXT NOT NULL,
    content TEXT NOT NULL CHECK (json_type(content) = 'object'),
    PRIMARY KEY (service_id, position),
    UNIQUE (service_id, id)
);
)sql";

// Remote control: its one setting row, and the paired devices and API keys, kept by the SHA-256 of
// their secrets only.
constexpr const char* remote_control_tables = R"sql(
CREATE TABLE remote_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    enabled INTEGER NOT NULL CHECK (enabled IN (0, 1)),
    port INTEGER NOT NULL CHECK (port BETWEEN 1 AND 65535)
);
CREATE TABLE remote_credentials (
    id TEXT PRIMARY KEY NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('device', 'api_key')),
    name TEXT NOT NULL CHECK (trim(name) <> ''),
    secret_hash TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    last_used_at TEXT
);
)sql";

// The user's songs: the UI's record as given, with the title beside it for the list's order.
constexpr const char* songs_table = R"sql(
CREATE TABLE songs (
    id TEXT PRIMARY KEY NOT NULL CHECK (id <> ''),
    title TEXT NOT NULL CHECK (trim(title) <> ''),
    content TEXT NOT NULL CHECK (json_type(content) = 'object'),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_songs_title ON songs(title COLLATE NOCASE, id);
)sql";

constexpr std::array migrations{
    Migration{1, services_tables},
    Migration{2, songs_table},
    Migration{3, remote_control_tables},
};

std::expected<void, std::string> apply_one(Connection& connection, const Migration& migration) {
    auto transaction = Transaction::begin(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto ran = connection.execute_batch(migration.sql); !ran) return ran;
    const auto record = "PRAGMA user_version = " + std::to_string(migration.version);
    if (auto recorded = connection.execute_batch(record.c_str()); !recorded) return recorded;
    return transaction->commit();
}
}  // namespace

std::span<const Migration> local_migrations() { return migrations; }

std::expected<int, std::string> schema_version(Connection& connection) {
    auto statement = connection.prepare("PRAGMA user_version");
    if (!statement) return std::unexpected(statement.error());
    if (auto stepped = statement->step(); !stepped) return std::unexpected(stepped.error());
    return transform(statement->integer_column(0), [](std::int64_t version) { return static_cast<int>(version); });
}

std::expected<void, std::string> apply_migrations(Connection& connection, std::span<const Migration> migrations) {
    auto version = schema_version(connection);
    if (!version) return std::unexpected(version.error());
    for (const auto& migration : migrations) {
        if (migration.version <= *version) continue;
        if (auto applied = apply_one(connection, migration); !applied)
            return std::unexpected("database migration " + std::to_string(migration.version) +
                                   " failed: " + applied.error());
    }
    return {};
}

}  // namespace kovalin::db
