/*
 * Tests the application's startup hook, which gets a data directory from a supplied callback,
 * creates that directory, opens or creates the local database in it and stores the database in the
 * app state. The hook also writes an updater warning to a supplied stream. The run_hook helper
 * fixes the directory callback to a chosen path, so each case can point the hook at a temporary
 * folder. Failure cases check that each error names the step that failed. Further cases pin down
 * the main window options and check that the app version matches the top-level CMake project
 * version.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/config.hpp"
#include "db/schema.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

// Wraps the directory in a callback that always succeeds, so each case exercises only the hook's
// own directory creation and database opening.
std::expected<void, std::string> run_hook(app::AppState& state, std::filesystem::path dir, std::ostream& warnings) {
    return app::run_startup_hook(state,
                                 {[dir] { return std::expected<std::filesystem::path, std::string>(dir); }, warnings});
}

TEST(StartupHook, CreatesTheDirectoryAndDatabaseAndWarnsAboutTheUpdater) {
    TempDirectory temp;
    app::AppState state;
    std::ostringstream warnings;
    // Two missing levels below the temporary folder check that the hook creates parent
    // directories, not just the last one.
    const auto dir = temp.path() / "nested" / "app.kovalin.desktop";
    ASSERT_TRUE(run_hook(state, dir, warnings));
    EXPECT_TRUE(std::filesystem::exists(dir / "kovalin_local.db"));
    ASSERT_NE(state.database, nullptr);
    // Only the prefix and the trailing newline are fixed; the text after the colon is left free.
    EXPECT_TRUE(warnings.str().starts_with("Warning: updater plugin not available (no pubkey configured): "));
    EXPECT_EQ(warnings.str().back(), '\n');
}

TEST(StartupHook, KeepsAnExistingDatabaseUntouched) {
    TempDirectory temp;
    {
        // The inner scope closes this connection before the hook opens the same file, so the hook
        // sees data already written to disk.
        auto connection = db::open_local_database(temp.path() / "kovalin_local.db");
        ASSERT_TRUE(
            connection->execute_batch("INSERT INTO local_notes (id, content) VALUES ('kept', 'still here');"
                                      "INSERT INTO verses (book, book_short, chapter, verse, text, translation) "
                                      "VALUES ('John', 'JHN', 3, 16, 'For God so loved', 'KJV');"));
    }
    app::AppState state;
    std::ostringstream warnings;
    ASSERT_TRUE(run_hook(state, temp.path(), warnings));
    auto notes =
        state.database->with_connection([](db::Connection& connection) -> std::expected<std::string, std::string> {
            auto statement = connection.prepare(
                "SELECT (SELECT content FROM local_notes WHERE id = 'kept') || '/' || (SELECT COUNT(*) FROM verses)");
            (void)statement->step();
            return statement->text_column(0);
        });
    EXPECT_EQ(notes.value(), "still here/1");
}

TEST(StartupHook, FailureMessagesNameTheStepThatFailed) {
    TempDirectory temp;
    app::AppState state;
    std::ostringstream warnings;
    // Calls the hook directly, because run_hook cannot produce a failing directory callback.
    auto unresolved = app::run_startup_hook(
        state,
        {[] { return std::expected<std::filesystem::path, std::string>(std::unexpected("no home")); }, warnings});
    // A failed directory lookup comes back with the step name in front of the callback's own
    // message.
    EXPECT_EQ(unresolved.error(), "Failed to get app data directory: no home");

    // A regular file where the directory should be cannot become a directory, even for root.
    const auto blocker = temp.path() / "blocker";
    { std::ofstream(blocker) << "x"; }
    // The path lies beneath a regular file, so creating the directory fails whatever the process's
    // permissions.
    auto uncreatable = run_hook(state, blocker / "app.kovalin.desktop", warnings);
    ASSERT_FALSE(uncreatable);
    EXPECT_TRUE(uncreatable.error().starts_with("Failed to create app data directory: ")) << uncreatable.error();
    // rfind with position 0 only matches at the start, so this checks that setup_failure_message
    // puts its prefix before the step error.
    EXPECT_EQ(app::setup_failure_message(uncreatable.error()).rfind("Failed to setup app: ", 0), 0u);

    const auto not_a_database = temp.path() / "garbage";
    std::filesystem::create_directories(not_a_database);
    { std::ofstream(not_a_database / "kovalin_local.db") << std::string(4096, 'x'); }
    auto damaged = run_hook(state, not_a_database, warnings);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error(), "file is not a database");
}

TEST(MainWindow, IsConfiguredAsTheProductWindow) {
    const auto options = app::main_window_options();
    EXPECT_EQ(options.label, "main");
    EXPECT_EQ(options.url, "index.html");
    EXPECT_EQ(options.title, "Kovalin");
    EXPECT_EQ(options.inner_size.width, 1280);
    EXPECT_EQ(options.inner_size.height, 800);
    EXPECT_EQ(options.min_inner_size->width, 960);
    EXPECT_EQ(options.min_inner_size->height, 640);
    EXPECT_TRUE(options.centered && options.decorated && options.resizable && options.visible);
    EXPECT_FALSE(options.always_on_top);
    // No backdrop material exists on Linux: a transparent window would show the desktop through the page.
    EXPECT_FALSE(options.transparent);
}

TEST(AppIdentity, VersionIsTheCMakeProjectVersion) {
    // KOVALIN_TOP_CMAKE_FILE is a path supplied at build time; the whole file is read into one
    // string.
    std::ifstream file(KOVALIN_TOP_CMAKE_FILE);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string marker = "project(kovalin VERSION ";
    const auto start = text.find(marker);
    ASSERT_NE(start, std::string::npos) << "no project version in " KOVALIN_TOP_CMAKE_FILE;
    // Example: for "project(kovalin VERSION 1.2.3 LANGUAGES CXX)" the version runs from the end of
    // the marker to the next space, which gives "1.2.3".
    const auto version_start = start + marker.size();
    EXPECT_EQ(app::version, text.substr(version_start, text.find(' ', version_start) - version_start));
}

}  // namespace
}  // namespace kovalin::testing
