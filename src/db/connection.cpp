#include "db/connection.hpp"

#include <glib.h>
#include <sqlite3.h>

#include <limits>

namespace kovalin::db {

namespace {
constexpr int busy_timeout_ms = 5000;

std::string message_of(sqlite3* connection) {
    return connection != nullptr ? sqlite3_errmsg(connection) : "out of memory";
}
}  // namespace

void ConnectionCloser::operator()(sqlite3* connection) const noexcept { sqlite3_close_v2(connection); }
void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

Statement& Statement::bind(int index, std::string_view text) {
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

Statement& Statement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
    bind_error_.reset();
    return *this;
}

std::expected<Statement::Step, std::string> Statement::step() {
    if (bind_error_) return std::unexpected(*bind_error_);
    switch (sqlite3_step(statement_.get())) {
        case SQLITE_ROW: return Step::Row;
        case SQLITE_DONE: return Step::Done;
        default: return std::unexpected(message_of(connection_));
    }
}

std::expected<void, std::string> Statement::run() {
    while (true) {
        auto stepped = step();
        if (!stepped) return std::unexpected(stepped.error());
        if (*stepped == Step::Done) return {};
    }
}

std::string Statement::column_name(int index) const {
    const char* name = sqlite3_column_name(statement_.get(), index);
    return name != nullptr ? name : std::to_string(index);
}

std::expected<std::string, std::string> Statement::text_column(int index) const {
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
    if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected("Integer " + std::to_string(*value) + " out of range at index " + std::to_string(index) +
                               ", name \"" + column_name(index) + "\"");
    return static_cast<std::uint32_t>(*value);
}

std::expected<Connection, std::string> Connection::open(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Connection connection(raw);
    if (status != SQLITE_OK) return std::unexpected(message_of(raw));
    sqlite3_busy_timeout(raw, busy_timeout_ms);
    sqlite3_extended_result_codes(raw, 1);
    return connection;
}

std::expected<void, std::string> Connection::execute_batch(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message != nullptr ? message : last_error();
    sqlite3_free(message);
    return std::unexpected(text);
}

std::expected<Statement, std::string> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK)
        return std::unexpected(last_error());
    return Statement(connection_.get(), statement);
}

std::string Connection::last_error() const { return message_of(connection_.get()); }

std::expected<Transaction, std::string> Transaction::begin(Connection& connection) {
    if (auto begun = connection.execute_batch("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error());
    return Transaction(connection);
}

std::expected<void, std::string> Transaction::commit() {
    if (auto committed = connection_->execute_batch("COMMIT"); !committed) return committed;
    open_ = false;
    return {};
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_), open_(other.open_) {
    other.open_ = false;
}

Transaction::~Transaction() {
    if (open_) (void)connection_->execute_batch("ROLLBACK");
}

}  // namespace kovalin::db
