/*
 * Checks that opening the local database brings any file up to the last step in
 * db::local_migrations. A file made before migrations existed gains the service tables and keeps
 * its note rows, and reopening an up-to-date file leaves data and version alone. A failing step is
 * rolled back so the version stays at the last complete step, and a file whose version is above
 * every step is not touched. Each test gets a fresh directory from the Migrations fixture.
 * open_raw opens the file without migrating so a test can shape it first, and text_of reads the
 * first column of a one-row query.
 */
#include "db/migrations.hpp"

#include <gtest/gtest.h>

#include "db/schema.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

// Returns the first column of the first row as text. A failed prepare or a query with no rows
// throws with the SQL as the message, so the test fails loudly instead of reading a missing value.
std::string text_of(db::Connection& connection, const char* sql) {
    auto statement = connection.prepare(sql);
    if (!statement || statement->step().value() != db::Statement::Step::Row) throw std::runtime_error(sql);
    return statement->text_column(0).value();
}

class Migrations : public ::testing::Test {
protected:
    // Opens the file with no migrations applied, unlike db::open_local_database, so a test can
    // build an old layout or set user_version by hand.
    db::Connection open_raw() { return db::Connection::open(file).value(); }

    TempDirectory directory;
    // Same file name that open_local_database uses, inside a directory that is removed with the
    // fixture.
    std::filesystem::path file = directory.path() / db::database_file_name;
};

TEST_F(Migrations, FileFromBeforeMigrationsGetsTheServiceTablesAndKeepsItsRows) {
    {
        // Writes the notes table with no user_version set, as a file made before migrations would
        // be. The inner scope closes this connection before the migrating open.
        auto old = open_raw();
        ASSERT_TRUE(old.execute_batch(
            "CREATE TABLE local_notes (id TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL DEFAULT '', "
            "created_at TEXT NOT NULL DEFAULT (datetime('now')), updated_at TEXT NOT NULL DEFAULT (datetime('now')));"
            "INSERT INTO local_notes (id, content) VALUES ('kept', 'still here');"));
    }

    auto opened = db::open_local_database(file);

    ASSERT_TRUE(opened) << opened.error();
    // Compared with the last entry of local_migrations rather than a fixed number, so the
    // expectation follows the list.
    EXPECT_EQ(db::schema_version(*opened).value(), db::local_migrations().back().version);
    EXPECT_EQ(text_of(*opened, "SELECT content FROM local_notes WHERE id = 'kept'"), "still here");
    // group_concat over an ordered subquery gives a stable comma list of every table whose name
    // starts with 'service'.
    EXPECT_EQ(text_of(*opened,
                      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema WHERE name "
                      "LIKE 'service%' AND type = 'table' ORDER BY name)"),
              "service_items,services");
}

TEST_F(Migrations, OpeningAgainChangesNothing) {
    {
        auto first = db::open_local_database(file);
        ASSERT_TRUE(first);
        ASSERT_TRUE(
            first->execute_batch("INSERT INTO services (id, name) VALUES ('s', 'Sunday');"
                                 "INSERT INTO service_items VALUES ('s', 0, 'a', 'blank', 'Blank', '{}');"));
    }
    auto again = db::open_local_database(file);

    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(db::schema_version(*again).value(), db::local_migrations().back().version);
    // 'Sunday/1' shows that both the services row and its single item survived the second open.
    EXPECT_EQ(text_of(*again, "SELECT name || '/' || (SELECT COUNT(*) FROM service_items) FROM services"), "Sunday/1");
}

TEST_F(Migrations, FailedStepIsRolledBackAndLeavesTheFileAtTheLastCompleteOne) {
    auto connection = open_raw();
    // Step 2 creates a table and then fails on a missing one. The expectations require the whole
    // of step 2, its CREATE included, to be undone while step 1 stays committed.
    const std::array steps{db::Migration{1, "CREATE TABLE first_step (x);"},
                           db::Migration{2, "CREATE TABLE second_step (x); INSERT INTO no_such_table VALUES (1);"}};

    auto applied = db::apply_migrations(connection, steps);

    ASSERT_FALSE(applied);
    // The error names the failing version and then appends SQLite's own message.
    EXPECT_EQ(applied.error(), "database migration 2 failed: no such table: no_such_table");
    EXPECT_EQ(db::schema_version(connection).value(), 1);
    EXPECT_EQ(text_of(connection, "SELECT group_concat(name) FROM sqlite_schema WHERE name LIKE '%_step'"),
              "first_step");
}

TEST_F(Migrations, FileFromANewerReleaseIsLeftAsItIs) {
    auto connection = open_raw();
    // A version above every listed step must make apply_migrations succeed without running step 1
    // and without lowering the version.
    ASSERT_TRUE(connection.execute_batch("PRAGMA user_version = 99;"));
    const std::array steps{db::Migration{1, "CREATE TABLE first_step (x);"}};

    ASSERT_TRUE(db::apply_migrations(connection, steps));

    EXPECT_EQ(db::schema_version(connection).value(), 99);
    EXPECT_EQ(text_of(connection, "SELECT COUNT(*) || ' tables' FROM sqlite_schema WHERE name = 'first_step'"),
              "0 tables");
}

}  // namespace
}  // namespace kovalin::testing
