/*
 * Drives the local-note commands through CommandFixture::call with JSON arguments and checks the
 * results against the rows in local_notes. Saving an existing id updates it in place and keeps
 * created_at, and the list puts the most recently saved note first. Loading an unknown id gives
 * null, deleting one is silent, and a failed save leaves the stored note as it was with SQLite's
 * message as the error. Direct SQL through connection() sets timestamps or adds triggers where no
 * command can.
 */
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

using NoteCommands = CommandFixture;

TEST_F(NoteCommands, SavingAnIdTwiceKeepsOneRowWithTheSecondContentAndListsItFirst) {
    ASSERT_TRUE(call("save_local_note", {{"id", "a"}, {"content", "first"}}));
    ASSERT_TRUE(call("save_local_note", {{"id", "b"}, {"content", "other"}}));
    // Make the earlier saves clearly older: saves within one second have no defined order.
    ASSERT_TRUE(connection().execute_batch(
        "UPDATE local_notes SET created_at = '2020-01-01 00:00:00', updated_at = '2020-01-01 00:00:00' WHERE id = 'a';"
        "UPDATE local_notes SET updated_at = '2021-01-01 00:00:00' WHERE id = 'b';"));

    // Re-saving 'a' moves its updated_at to now, which is newer than the rewritten value for 'b',
    // so 'a' must list first. The save itself answers null.
    EXPECT_TRUE(call("save_local_note", {{"id", "a"}, {"content", "second"}})->is_null());

    EXPECT_EQ(call("list_local_notes").value(), Json::array({"a", "b"}));
    EXPECT_EQ(call("load_local_note", {{"id", "a"}}).value(), "second");
    // A single row that still holds the backdated created_at shows the second save updated the row
    // rather than inserting or replacing it.
    auto rows = connection().prepare("SELECT COUNT(*), MIN(created_at) FROM local_notes WHERE id = 'a'");
    ASSERT_EQ(rows->step().value(), db::Statement::Step::Row);
    EXPECT_EQ(rows->integer_column(0).value(), 1);
    EXPECT_EQ(rows->text_column(1).value(), "2020-01-01 00:00:00");
}

TEST_F(NoteCommands, MissingNoteIsNullButEmptyContentIsEmptyText) {
    // A missing note and an empty one are told apart: null for the first, the empty string for the
    // second.
    EXPECT_TRUE(call("load_local_note", {{"id", "never"}})->is_null());
    ASSERT_TRUE(call("save_local_note", {{"id", "blank"}, {"content", ""}}));
    EXPECT_EQ(call("load_local_note", {{"id", "blank"}}).value(), "");
}

TEST_F(NoteCommands, EmptyStringIsAValidIdAndDeleteRemovesIt) {
    // The empty string is accepted as an id, so the commands must not treat it as an absent id.
    ASSERT_TRUE(call("save_local_note", {{"id", ""}, {"content", "untitled"}}));
    EXPECT_EQ(call("list_local_notes").value(), Json::array({""}));
    EXPECT_EQ(call("load_local_note", {{"id", ""}}).value(), "untitled");
    EXPECT_TRUE(call("delete_local_note", {{"id", ""}})->is_null());
    EXPECT_TRUE(call("load_local_note", {{"id", ""}})->is_null());
    // Deleting an id that never existed still answers null rather than an error.
    EXPECT_TRUE(call("delete_local_note", {{"id", "never existed"}})->is_null());
    EXPECT_EQ(call("list_local_notes").value(), Json::array());
}

TEST_F(NoteCommands, FailedSaveChangesNothingAndReportsSqliteText) {
    ASSERT_TRUE(call("save_local_note", {{"id", "kept"}, {"content", "safe"}}));
    // The trigger aborts every UPDATE on local_notes, so the second save of 'kept' fails inside
    // SQLite and the RAISE text becomes the command's error.
    ASSERT_TRUE(connection().execute_batch(
        "CREATE TRIGGER refuse BEFORE UPDATE ON local_notes BEGIN SELECT RAISE(ABORT, 'read-only note'); END;"));
    auto saved = call("save_local_note", {{"id", "kept"}, {"content", "lost?"}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "read-only note");
    EXPECT_EQ(call("load_local_note", {{"id", "kept"}}).value(), "safe");
}

}  // namespace
}  // namespace kovalin::testing
