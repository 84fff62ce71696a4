/*
 * Reads and writes the remote-control rows of the local SQLite database: one settings row with id
 * 1, and one row per device or API key in remote_credentials. Every credential read goes through
 * credential_columns and read_credential, so the column order of that SELECT and the indices
 * read_credential uses must change together. add_credential inserts a row and then reads it back
 * by id. use_credential finds a row by secret hash, stamps last_used_at at most once a minute, and
 * reads the row again only when the stamp changed. Failures from prepare, bind, step or decoding
 * are passed up as their error text.
 */
#include "remote/credential_store.hpp"

#include <sqlite3.h>

#include "common/expected.hpp"
#include "remote/secret_tokens.hpp"

namespace kovalin::remote {

namespace {

// Any kind other than Device is stored as "api_key"; read_kind is the inverse, so the two texts
// must stay in step with the rows already stored.
constexpr std::string_view kind_text(CredentialKind kind) {
    return kind == CredentialKind::Device ? "device" : "api_key";
}

// An unknown stored text is an error rather than a default, so read_credential fails for the whole
// row.
std::expected<CredentialKind, std::string> read_kind(std::string_view text) {
    if (text == "device") return CredentialKind::Device;
    if (text == "api_key") return CredentialKind::ApiKey;
    return std::unexpected("Unknown credential kind \"" + std::string(text) + "\"");
}

// COALESCE turns a NULL last_used_at into the empty string so column 4 always reads as text;
// read_credential turns that empty text back into no value.
constexpr const char* credential_columns = "id, kind, name, created_at, COALESCE(last_used_at, '')";

std::expected<Credential, std::string> read_credential(const db::Statement& row) {
    Credential credential;
    auto id = row.text_column(0);
    auto kind = row.text_column(1);
    auto name = row.text_column(2);
    auto created_at = row.text_column(3);
    auto last_used_at = row.text_column(4);
    // All five columns are read before any is checked; the first failed one, in column order,
    // gives the error.
    for (const auto* column : {&id, &kind, &name, &created_at, &last_used_at})
        if (!*column) return std::unexpected(column->error());
    auto decoded_kind = read_kind(*kind);
    if (!decoded_kind) return std::unexpected(decoded_kind.error());
    credential.id = std::move(*id);
    credential.kind = *decoded_kind;
    credential.name = std::move(*name);
    credential.created_at = std::move(*created_at);
    // Empty here stands for NULL in the database, through the COALESCE in credential_columns.
    if (!last_used_at->empty()) credential.last_used_at = std::move(*last_used_at);
    return credential;
}

// A hash with no row gives an empty optional, not an error; with several rows the first one
// collected is answered.
std::expected<std::optional<Credential>, std::string> find_by_hash(db::Connection& connection,
                                                                   std::string_view secret_hash) {
    auto statement = connection.prepare(std::string("SELECT ") + credential_columns +
                                        " FROM remote_credentials WHERE secret_hash = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto rows = collect_rows(statement->bind(1, secret_hash), read_credential);
    if (!rows) return std::unexpected(rows.error());
    if (rows->empty()) return std::nullopt;
    return std::move(rows->front());
}

std::expected<Credential, std::string> find_by_id(db::Connection& connection, std::string_view id) {
    auto statement =
        connection.prepare(std::string("SELECT ") + credential_columns + " FROM remote_credentials WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto rows = collect_rows(statement->bind(1, id), read_credential);
    if (!rows) return std::unexpected(rows.error());
    // Used only straight after an insert, so a missing row is reported as the insert not having
    // been stored.
    if (rows->empty()) return std::unexpected("The new credential was not stored.");
    return std::move(rows->front());
}

}  // namespace

// Without a row of id 1 the RemoteSettings defaults apply: disabled, on default_port.
std::expected<RemoteSettings, std::string> read_remote_settings(db::Connection& connection) {
    auto statement = connection.prepare("SELECT enabled, port FROM remote_settings WHERE id = 1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == db::Statement::Step::Done) return RemoteSettings{};
    auto enabled = statement->integer_column(0);
    if (!enabled) return std::unexpected(enabled.error());
    auto port = statement->u32_column(1);
    if (!port) return std::unexpected(port.error());
    // The port is read as an unsigned 32-bit value and cast to 16 bits; save_remote_settings
    // writes it from a uint16_t.
    return RemoteSettings{*enabled != 0, static_cast<std::uint16_t>(*port)};
}

// The upsert on id 1 keeps a single settings row: the first save inserts it, later saves overwrite
// enabled and port.
std::expected<void, std::string> save_remote_settings(db::Connection& connection, const RemoteSettings& settings) {
    auto statement = connection.prepare(
        "INSERT INTO remote_settings (id, enabled, port) VALUES (1, ?1, ?2) "
        "ON CONFLICT (id) DO UPDATE SET enabled = excluded.enabled, port = excluded.port");
    if (!statement) return std::unexpected(statement.error());
    return statement->bind(1, std::int64_t{settings.enabled ? 1 : 0})
        .bind(2, static_cast<std::int64_t>(settings.port))
        .run();
}

std::expected<Credential, std::string> add_credential(db::Connection& connection, CredentialKind kind,
                                                      std::string_view name, std::string_view secret_hash) {
    // The id is made here rather than by the database so the new row can be read back by it.
    const auto id = new_record_id();
    auto statement =
        connection.prepare("INSERT INTO remote_credentials (id, kind, name, secret_hash) VALUES (?1, ?2, ?3, ?4)");
    if (!statement) return std::unexpected(statement.error());
    if (auto ran = statement->bind(1, id).bind(2, kind_text(kind)).bind(3, name).bind(4, secret_hash).run(); !ran)
        return std::unexpected(ran.error());
    // Reading back answers the row as stored, including created_at, which the insert leaves for
    // the database to fill.
    return find_by_id(connection, id);
}

std::expected<std::optional<Credential>, std::string> use_credential(db::Connection& connection,
                                                                     std::string_view secret_hash) {
    auto found = find_by_hash(connection, secret_hash);
    // An error, or a hash that matches nothing, is answered as it is and nothing is updated.
    if (!found || !*found) return found;
    // Once a minute is enough for "last seen"; a phone tapping through a service writes no more.
    auto statement = connection.prepare(
        "UPDATE remote_credentials SET last_used_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1 AND "
        "(last_used_at IS NULL OR last_used_at < strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-60 seconds'))");
    // The timestamps are fixed-width ISO text, so comparing them as strings compares them as
    // times.
    if (!statement) return std::unexpected(statement.error());
    if (auto ran = statement->bind(1, (*found)->id).run(); !ran) return std::unexpected(ran.error());
    // sqlite3_changes counts rows changed by the last statement on this connection. For example,
    // with a last use at 10:00:00.000, a use at 10:00:30 changes nothing and the first read is
    // answered, while a use at 10:01:05 updates the row and it is read again.
    if (sqlite3_changes(connection.raw()) > 0) return find_by_hash(connection, secret_hash);
    return found;
}

std::expected<std::vector<Credential>, std::string> list_credentials(db::Connection& connection, CredentialKind kind) {
    auto statement = connection.prepare(std::string("SELECT ") + credential_columns +
                                        " FROM remote_credentials WHERE kind = ?1 ORDER BY created_at DESC, id");
    if (!statement) return std::unexpected(statement.error());
    // Equal created_at values are ordered by id, so the list keeps the same order from call to
    // call.
    return collect_rows(statement->bind(1, kind_text(kind)), read_credential);
}

std::expected<bool, std::string> remove_credential(db::Connection& connection, CredentialKind kind,
                                                   std::string_view id) {
    // Matching on kind too means an id of the other kind is left alone and answers false.
    auto statement = connection.prepare("DELETE FROM remote_credentials WHERE kind = ?1 AND id = ?2");
    if (!statement) return std::unexpected(statement.error());
    if (auto ran = statement->bind(1, kind_text(kind)).bind(2, id).run(); !ran) return std::unexpected(ran.error());
    return sqlite3_changes(connection.raw()) > 0;
}

std::expected<void, std::string> remove_credentials(db::Connection& connection, CredentialKind kind) {
    // Removing every row of one kind; when there are none, this still succeeds.
    auto statement = connection.prepare("DELETE FROM remote_credentials WHERE kind = ?1");
    if (!statement) return std::unexpected(statement.error());
    return statement->bind(1, kind_text(kind)).run();
}

}  // namespace kovalin::remote
