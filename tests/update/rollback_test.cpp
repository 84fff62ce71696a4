/*
 * Tests the trial cycle of a self-update on an executable in a temporary directory. begin_trial
 * keeps the running release as .kovalin.previous and marks a trial, and the test then renames a
 * new release over the executable. end_trial then drops the backup, while roll_back restores it
 * and leaves a note that take_rollback_note returns once. The new release reports its health
 * through a socket whose descriptor it finds in an environment variable. A report to a closed peer
 * must leave the process running.
 */
#include "update/rollback.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "update/executable_directory_fixture.hpp"

namespace kovalin::testing {
namespace {

namespace fs = std::filesystem;

class RollbackTest : public ExecutableDirectoryTest {
protected:
    // Later reads of .kovalin.previous expect "version 0.1.12", so the second argument is the
    // content of the starting executable.
    RollbackTest() : ExecutableDirectoryTest("rollback", "version 0.1.12") {}

    // The update renamed over the executable, as the installer does.
    void install_update() const {
        // Writing to a side file and renaming it means the executable path never holds a
        // half-written release.
        write_file(directory_ / "staged", "version 0.1.13");
        fs::rename(directory_ / "staged", executable_);
    }
};

TEST_F(RollbackTest, AHealthyUpdateDropsThePreviousExecutable) {
    ASSERT_TRUE(update::begin_trial(executable_, "0.1.12"));
    install_update();
    EXPECT_TRUE(update::trial_pending(executable_));
    EXPECT_EQ(directory_names(), (std::vector<std::string>{".kovalin.previous", ".kovalin.trial", "kovalin"}));
    EXPECT_EQ(read_file(directory_ / ".kovalin.previous"), "version 0.1.12");
    update::end_trial(executable_);
    EXPECT_FALSE(update::trial_pending(executable_));
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
    EXPECT_EQ(read_file(executable_), "version 0.1.13");
    // After end_trial no backup is left, so there is nothing to restore.
    EXPECT_EQ(update::roll_back(executable_), std::nullopt) << "nothing to go back to";
}

TEST_F(RollbackTest, GoingBackRestoresThePreviousExecutableAndLeavesANoteReadOnce) {
    ASSERT_TRUE(update::begin_trial(executable_, "0.1.12"));
    install_update();
    // roll_back answers with the version that was given to begin_trial.
    EXPECT_EQ(update::roll_back(executable_), "0.1.12");
    EXPECT_EQ(read_file(executable_), "version 0.1.12");
    EXPECT_FALSE(update::trial_pending(executable_));
    EXPECT_EQ(update::take_rollback_note(executable_), "0.1.12");
    EXPECT_EQ(update::take_rollback_note(executable_), std::nullopt);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
}

TEST_F(RollbackTest, TheNewReleaseReportsItsHealthDownTheSocketItWasGiven) {
    ASSERT_TRUE(update::begin_trial(executable_, "0.1.12"));
    install_update();
    int ends[2];
    // The child end's descriptor number goes through the environment, as a watcher would pass it
    // to the new release.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::setenv(update::health_fd_variable, std::to_string(ends[1]).c_str(), 1);
    {
        update::HealthReport report(executable_);
        EXPECT_TRUE(report.on_trial());
        EXPECT_EQ(std::getenv(update::health_fd_variable), nullptr) << "child processes do not see it";
        report.report_healthy();
    }
    // Because the report above said healthy, the watcher exits successfully, keeps the new release
    // and removes the trial files.
    EXPECT_EQ(update::watch_trial(ends[0], executable_, {}), EXIT_SUCCESS);
    EXPECT_EQ(read_file(executable_), "version 0.1.13");
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});

    // The constructor above already removed the variable, so this report finds no socket.
    const update::HealthReport not_on_trial(executable_);
    EXPECT_FALSE(not_on_trial.on_trial());
}

// No trial was begun here: on_trial follows the variable alone.
TEST_F(RollbackTest, AReportToAWatcherThatIsGoneDoesNotStopTheNewRelease) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::close(ends[0]);
    ::setenv(update::health_fd_variable, std::to_string(ends[1]).c_str(), 1);
    update::HealthReport report(executable_);
    ASSERT_TRUE(report.on_trial());
    report.report_healthy();  // SIGPIPE would end this test process here
    // A report that cannot be delivered ends the trial state instead of failing the caller.
    EXPECT_FALSE(report.on_trial());
}

}  // namespace
}  // namespace kovalin::testing
