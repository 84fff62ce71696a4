#pragma once
// RAII layer over one SQLite connection: open, batches, prepared statements, transactions.
// A Connection is not thread-safe; DatabaseHandle (database_handle.hpp) serialises access.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kovalin::db {

struct ConnectionCloser {
    void operator()(sqlite3* connection) const noexcept;
};
class StatementCache;
// Hands a finished statement back to its connection's cache, reset and unbound, for the next
// prepare of the same SQL text.
struct StatementRecycler {
    StatementCache* cache = nullptr;
    std::string sql;
    void operator()(sqlite3_stmt* statement) const noexcept;
};

class Statement {
public:
    enum class Step { Row, Done };

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t number);
    // Makes a run statement ready to bind and run again.
    Statement& reset();
    // Runs to the next row; the error is SQLite's own message text.
    [[nodiscard]] std::expected<Step, std::string> step();
    // Runs a statement that returns no rows.
    [[nodiscard]] std::expected<void, std::string> run();

    [[nodiscard]] std::expected<std::string, std::string> text_column(int index) const;
    [[nodiscard]] std::expected<std::int64_t, std::string> integer_column(int index) const;
    [[nodiscard]] std::expected<std::uint32_t, std::string> u32_column(int index) const;

private:
    friend class Connection;
    Statement(sqlite3* connection, sqlite3_stmt* statement, StatementRecycler recycler)
        : connection_(connection), statement_(statement, std::move(recycler)) {}
    [[nodiscard]] std::string column_name(int index) const;

    sqlite3* connection_;  // not owned: the Connection outlives its statements
    std::unique_ptr<sqlite3_stmt, StatementRecycler> statement_;
    std::optional<std::string> bind_error_;
};

// Steps every row of `statement` through `read(const Statement&) -> std::expected<Record, std::string>`;
// the first failure fails the whole query.
template <typename Reader>
auto collect_rows(Statement& statement, Reader read)
    -> std::expected<std::vector<typename std::invoke_result_t<Reader, const Statement&>::value_type>, std::string> {
    std::vector<typename std::invoke_result_t<Reader, const Statement&>::value_type> records;
    while (true) {
        auto stepped = statement.step();
        if (!stepped) return std::unexpected(stepped.error());
        if (*stepped == Statement::Step::Done) return records;
        auto record = read(statement);
        if (!record) return std::unexpected(record.error());
        records.push_back(std::move(*record));
    }
}

class Connection {
public:
    // Opens read-write, creating the file if absent; URI names allowed; no SQLite-level mutex
    // (callers serialise); busy timeout 5000 ms.
    [[nodiscard]] static std::expected<Connection, std::string> open(const std::filesystem::path& file);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    [[nodiscard]] std::expected<void, std::string> execute_batch(const char* sql);
    // Statements are kept once prepared and handed out again for the same SQL text: parsing and
    // planning cost more than running the small queries the commands make.
    [[nodiscard]] std::expected<Statement, std::string> prepare(std::string_view sql);
    [[nodiscard]] std::string last_error() const;
    [[nodiscard]] sqlite3* raw() const noexcept { return connection_.get(); }

private:
    explicit Connection(sqlite3* connection);
    std::unique_ptr<sqlite3, ConnectionCloser> connection_;
    // On the heap so that statements keep finding it when the connection moves; declared after the
    // connection, so its statements are finalized before the connection closes.
    std::unique_ptr<StatementCache> statements_;
};

// Rolls back in its destructor unless commit() succeeded.
class Transaction {
public:
    [[nodiscard]] static std::expected<Transaction, std::string> begin(Connection& connection);
    [[nodiscard]] std::expected<void, std::string> commit();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();

private:
    explicit Transaction(Connection& connection) : connection_(&connection) {}
    Connection* connection_;
    bool open_ = true;
};

}  // namespace kovalin::db
