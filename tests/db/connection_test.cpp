// Prepared statements are reused by SQL text: a reused one must behave exactly like a fresh one.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "db/connection.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

// Every test uses this same SQL text, so prepare() can hand back a statement it has already used.
constexpr const char* two_rows = "SELECT n FROM numbers ORDER BY n";

class ReusedStatements : public ::testing::Test {
protected:
    // Each test gets its own database file in a temporary directory, holding the rows 1 and 2.
    void SetUp() override {
        auto opened = db::Connection::open(directory_.path() / "reuse.db");
        ASSERT_TRUE(opened) << opened.error();
        connection_.emplace(std::move(*opened));
        ASSERT_TRUE(
            connection().execute_batch("CREATE TABLE numbers (n INTEGER); INSERT INTO numbers VALUES (1), (2);"));
    }
    db::Connection& connection() { return *connection_; }

    // The first row of `sql` as an integer.
    std::int64_t first_number(db::Connection& from, const char* sql) {
        auto statement = from.prepare(sql);
        EXPECT_TRUE(statement) << statement.error();
        EXPECT_EQ(statement->step().value(), db::Statement::Step::Row);
        return statement->integer_column(0).value();
    }

private:
    TempDirectory directory_;
    // Held in an optional so that SetUp can emplace the connection only once open() has succeeded.
    std::optional<db::Connection> connection_;
};

TEST_F(ReusedStatements, StartFromTheFirstRowAfterAnEarlierRunStoppedHalfWay) {
    {
        // This statement is dropped after one row, partway through its result, and the next
        // prepare of the same text must still start again at 1.
        auto halfway = connection().prepare(two_rows);
        ASSERT_EQ(halfway->step().value(), db::Statement::Step::Row);
    }
    EXPECT_EQ(first_number(connection(), two_rows), 1);
}

TEST_F(ReusedStatements, ForgetTheBindingsOfTheEarlierRun) {
    {
        auto bound = connection().prepare("SELECT ?1");
        // After binding 5 here, a later prepare of the same text must see ?1 unbound, so the
        // integer read fails on the column type.
        bound->bind(1, std::int64_t{5});
        ASSERT_EQ(bound->step().value(), db::Statement::Step::Row);
        ASSERT_EQ(bound->integer_column(0).value(), 5);
    }
    auto unbound = connection().prepare("SELECT ?1");
    ASSERT_EQ(unbound->step().value(), db::Statement::Step::Row);
    EXPECT_EQ(unbound->integer_column(0).error(), "Invalid column type at index 0, name \"?1\": expected INTEGER");
}

TEST_F(ReusedStatements, OfOneTextRunAtOnceWithoutDisturbingEachOther) {
    // first is still in use, so preparing the same text again must not disturb it, and first's
    // next row is still 2.
    auto first = connection().prepare(two_rows);
    ASSERT_EQ(first->step().value(), db::Statement::Step::Row);
    EXPECT_EQ(first_number(connection(), two_rows), 1);
    ASSERT_EQ(first->step().value(), db::Statement::Step::Row);
    EXPECT_EQ(first->integer_column(0).value(), 2);
}

TEST_F(ReusedStatements, SeeWritesAndSchemaChangesMadeSinceTheirLastRun) {
    EXPECT_EQ(first_number(connection(), two_rows), 1);
    // The new row 0 sorts first, so a reused statement has to see it.
    ASSERT_TRUE(connection().execute_batch("INSERT INTO numbers VALUES (0);"));
    EXPECT_EQ(first_number(connection(), two_rows), 0);
    // Once the table is recreated empty with a TEXT column, a new prepare succeeds and returns no
    // rows.
    ASSERT_TRUE(connection().execute_batch("DROP TABLE numbers; CREATE TABLE numbers (n TEXT);"));
    auto gone = connection().prepare(two_rows);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->step().value(), db::Statement::Step::Done);
}

}  // namespace
}  // namespace kovalin::testing
