/*
 * Wraps one SQLite connection in owning types whose destructors release what they hold.
 * Connection::prepare first takes an idle statement for the same SQL text from the connection's
 * StatementCache and prepares a new one only when none is idle. The returned Statement carries a
 * StatementRecycler, so destroying it resets the statement and files it back under that text.
 * Statement keeps the first bind failure and reports it from step, so a chain of bind calls needs
 * one check. Transaction issues BEGIN IMMEDIATE through execute_batch and rolls back from its
 * destructor unless commit succeeded.
 */
#include "db/connection.hpp"

#include <glib.h>
#include <sqlite3.h>

#include <limits>
#include <map>

namespace kovalin::db {

namespace {
// Passed to sqlite3_busy_timeout in open: a locked database is retried for up to five seconds
// before a call fails as busy.
constexpr int busy_timeout_ms = 5000;

// A null handle means sqlite3_open_v2 could not even allocate one, so there is no handle to ask
// for a message.
std::string message_of(sqlite3* connection) {
    return connection != nullptr ? sqlite3_errmsg(connection) : "out of memory";
}
}  // namespace

// Also reached with a null handle when open failed for lack of memory; sqlite3_close_v2 treats
// null as a no-op.
void ConnectionCloser::operator()(sqlite3* connection) const noexcept { sqlite3_close_v2(connection); }
// Idle prepared statements by SQL text; several of one text exist while several run at once.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() {
        // Only idle statements live here, so a Statement still in use must be destroyed before its
        // Connection.
        for (auto& [sql, statement] : idle_) sqlite3_finalize(statement);
    }

    // Removes the statement from the idle set, so two live Statements never share a handle: a
    // second prepare of the same SQL while the first is held finds nothing and prepares anew. The
    // std::less<> comparator lets a string_view search without building a std::string.
    sqlite3_stmt* take(std::string_view sql) {
        const auto found = idle_.find(sql);
        if (found == idle_.end()) return nullptr;
        sqlite3_stmt* statement = found->second;
        idle_.erase(found);
        return statement;
    }
    void give_back(const std::string& sql, sqlite3_stmt* statement) noexcept {
        // A statement left mid-way would hold its read transaction open.
        sqlite3_reset(statement);
        // Cleared so a reused statement cannot run with values bound by its previous user.
        sqlite3_clear_bindings(statement);
        try {
            idle_.emplace(sql, statement);
        } catch (...) {  // out of memory: it is prepared again next time
            sqlite3_finalize(statement);
        }
    }

private:
    std::multimap<std::string, sqlite3_stmt*, std::less<>> idle_;
};

void StatementRecycler::operator()(sqlite3_stmt* statement) const noexcept {
    // Statements from Connection::prepare always have a cache; the finalize path covers a recycler
    // built without one.
    if (cache != nullptr) return cache->give_back(sql, statement);
    sqlite3_finalize(statement);
}

Statement& Statement::bind(int index, std::string_view text) {
    // Only the first failure is kept; once set, later binds are skipped. SQLITE_TRANSIENT makes
    // SQLite copy the text, so `text` may end right after the call.
    if (!bind_error_ && sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                                            SQLITE_UTF8) != SQLITE_OK)
        bind_error_ = message_of(connection_);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    if (!bind_error_ && sqlite3_bind_int64(statement_.get(), index, number) != SQLITE_OK)
        bind_error_ = message_of(connection_);
    return *this;
}

// Unlike the recycler, this also forgets a pending bind error, so the next step runs again.
Statement& Statement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
    bind_error_.reset();
    return *this;
}

std::expected<Statement::Step, std::string> Statement::step() {
    // A failed bind surfaces here rather than from bind, so the statement never runs with a
    // missing value.
    if (bind_error_) return std::unexpected(*bind_error_);
    switch (sqlite3_step(statement_.get())) {
        case SQLITE_ROW: return Step::Row;
        case SQLITE_DONE: return Step::Done;
        default: return std::unexpected(message_of(connection_));
    }
}

std::expected<void, std::string> Statement::run() {
    // Rows, such as those of RETURNING, are stepped past and discarded until Done.
    while (true) {
        auto stepped = step();
        if (!stepped) return std::unexpected(stepped.error());
        if (*stepped == Step::Done) return {};
    }
}

std::string Statement::column_name(int index) const {
    const char* name = sqlite3_column_name(statement_.get(), index);
    // An unnamed column is reported by its index, e.g. "3".
    return name != nullptr ? name : std::to_string(index);
}

std::expected<std::string, std::string> Statement::text_column(int index) const {
    // A NULL column fails here as well as a number, so the bytes below are only read from real
    // TEXT values.
    if (sqlite3_column_type(statement_.get(), index) != SQLITE_TEXT)
        return std::unexpected("Invalid column type at index " + std::to_string(index) + ", name \"" +
                               column_name(index) + "\": expected TEXT");
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index));
    // SQLite hands stored bytes back unchecked; text that is not UTF-8 must fail, not be patched on the way out.
    if (size > 0 && !g_utf8_validate_len(bytes, size, nullptr))
        return std::unexpected("Invalid UTF-8 text at index " + std::to_string(index) + ", name \"" +
                               column_name(index) + "\"");
    return std::string(bytes, size);
}

std::expected<std::int64_t, std::string> Statement::integer_column(int index) const {
    if (sqlite3_column_type(statement_.get(), index) != SQLITE_INTEGER)
        return std::unexpected("Invalid column type at index " + std::to_string(index) + ", name \"" +
                               column_name(index) + "\": expected INTEGER");
    return sqlite3_column_int64(statement_.get(), index);
}

std::expected<std::uint32_t, std::string> Statement::u32_column(int index) const {
    auto value = integer_column(index);
    if (!value) return std::unexpected(value.error());
    // E.g. -1 or 4294967296 fail with the value in the message; 0 and 4294967295 pass.
    if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected("Integer " + std::to_string(*value) + " out of range at index " + std::to_string(index) +
                               ", name \"" + column_name(index) + "\"");
    return static_cast<std::uint32_t>(*value);
}

std::expected<Connection, std::string> Connection::open(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    // NOMUTEX leaves serialising to DatabaseHandle's lock.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Wrapped before the status check so that a handle returned together with an error is still
    // closed.
    Connection connection(raw);
    if (status != SQLITE_OK) return std::unexpected(message_of(raw));
    sqlite3_busy_timeout(raw, busy_timeout_ms);
    // Error codes carry their extended detail for the rest of this connection.
    sqlite3_extended_result_codes(raw, 1);
    return connection;
}

std::expected<void, std::string> Connection::execute_batch(const char* sql) {
    char* message = nullptr;
    // sqlite3_exec runs each statement in the text in turn and stops at the first failure; earlier
    // ones stay applied unless a transaction surrounds them.
    if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message != nullptr ? message : last_error();
    // The message was allocated by SQLite and is copied into `text` before it is freed.
    sqlite3_free(message);
    return std::unexpected(text);
}

Connection::Connection(sqlite3* connection)
    : connection_(connection), statements_(std::make_unique<StatementCache>()) {}
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;
Connection::~Connection() = default;

std::expected<Statement, std::string> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = statements_->take(sql);
    // The length is passed, so `sql` need not be NUL-terminated; PERSISTENT tells SQLite the
    // statement will be kept for reuse.
    if (statement == nullptr && sqlite3_prepare_v3(connection_.get(), sql.data(), static_cast<int>(sql.size()),
                                                   SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return std::unexpected(last_error());
    // The recycler holds the cache by raw pointer, which stays valid when the Connection moves
    // because the cache lives on the heap.
    return Statement(connection_.get(), statement, StatementRecycler{statements_.get(), std::string(sql)});
}

std::string Connection::last_error() const { return message_of(connection_.get()); }

std::expected<Transaction, std::string> Transaction::begin(Connection& connection) {
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so writes inside
    // cannot fail later on a lock another connection holds.
    if (auto begun = connection.execute_batch("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error());
    return Transaction(connection);
}

std::expected<void, std::string> Transaction::commit() {
    if (auto committed = connection_->execute_batch("COMMIT"); !committed) return committed;
    // On a failed COMMIT open_ stays true, so the destructor rolls back.
    open_ = false;
    return {};
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_), open_(other.open_) {
    // The moved-from transaction must not roll back the one it handed over.
    other.open_ = false;
}

Transaction::~Transaction() {
    // A rollback failure is dropped: a destructor has no way to report it.
    if (open_) (void)connection_->execute_batch("ROLLBACK");
}

}  // namespace kovalin::db
