/*
 * Tests the update installer: staging a new executable and renaming it over the old one, removing
 * stale staging files at start-up, the package-manager marker check, and recording the running
 * process. Each fixture test starts from a directory holding only `kovalin` with the text "old
 * executable", so the listing checks show whether staging left anything behind.
 */
#include "update/installer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "update/executable_directory_fixture.hpp"

namespace kovalin::testing {
namespace {

namespace fs = std::filesystem;

class InstallerTest : public ExecutableDirectoryTest {
protected:
    InstallerTest() : ExecutableDirectoryTest("installer", "old executable") {}

    // Views the text's bytes as unsigned characters without copying, the form StagedFile::write is
    // given here.
    static std::span<const unsigned char> bytes(std::string_view text) {
        return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    }
};

TEST_F(InstallerTest, InstallRenamesTheStagedFileOverTheExecutableAsAnExecutable) {
    auto staged = update::StagedFile::create(executable_);
    ASSERT_TRUE(staged) << staged.error();
    ASSERT_TRUE(staged->write(bytes("new ")));
    // Two writes, then install yields both pieces in order, so each write appends to the staged
    // content.
    ASSERT_TRUE(staged->write(bytes("executable")));
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"}) << "the download is staged without a name";
    ASSERT_TRUE(staged->install());
    EXPECT_EQ(read_file(executable_), "new executable");
    // Masking with perms::all keeps only permission bits; the expected set is 0755: owner read,
    // write and execute, group and others read and execute.
    EXPECT_EQ(fs::status(executable_).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
}

TEST_F(InstallerTest, AnAbandonedStagingLeavesTheExecutableAndNothingElse) {
    {
        auto staged = update::StagedFile::create(executable_);
        ASSERT_TRUE(staged);
        ASSERT_TRUE(staged->write(bytes("half a download")));
    }
    EXPECT_EQ(read_file(executable_), "old executable");
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
}

TEST_F(InstallerTest, TwoInstallsAtOnceStageSeparately) {
    auto first = update::StagedFile::create(executable_);
    auto second = update::StagedFile::create(executable_);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->write(bytes("first")));
    ASSERT_TRUE(second->write(bytes("second")));
    // Each staging is a separate file, so installing the first leaves the second able to install
    // too, and the last install wins.
    ASSERT_TRUE(first->install());
    EXPECT_EQ(read_file(executable_), "first");
    ASSERT_TRUE(second->install());
    EXPECT_EQ(read_file(executable_), "second");
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
}

TEST_F(InstallerTest, StartUpRemovesOnlyThisExecutablesStaleStagingFiles) {
    // Only the two names that begin with `.kovalin.update-` are expected to go; the name without
    // the leading dot, the one for another executable and the unrelated file must all stay.
    for (const auto* name : {".kovalin.update-0011223344556677", ".kovalin.update-x", "kovalin.update-keep",
                             ".other.update-keep", "notes.txt"})
        write_file(directory_ / name, "left over");
    update::remove_stale_staging(executable_);
    EXPECT_EQ(directory_names(),
              (std::vector<std::string>{".other.update-keep", "kovalin", "kovalin.update-keep", "notes.txt"}));
}

TEST_F(InstallerTest, StartUpKeepsTheNamedStagingFileOfAnInstallStillRunning) {
    auto running = update::StagedFile::create_named(executable_);
    ASSERT_TRUE(running) << running.error();
    ASSERT_TRUE(running->write(bytes("new ")));
    write_file(directory_ / ".kovalin.update-0011223344556677", "left over");
    const auto before = directory_names();
    // Three entries: the executable, the named staging file of the running install, and the
    // leftover.
    ASSERT_EQ(before.size(), 3U);

    update::remove_stale_staging(executable_);  // a second launch while the first installs
    auto names = directory_names();
    // Exactly one entry goes, the leftover; the running install's named file survives, and that
    // install still completes afterwards.
    EXPECT_EQ(names.size(), 2U);
    EXPECT_TRUE(std::ranges::find(names, ".kovalin.update-0011223344556677") == names.end());
    ASSERT_TRUE(running->write(bytes("executable")));
    ASSERT_TRUE(running->install());
    EXPECT_EQ(read_file(executable_), "new executable");
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
}

TEST_F(InstallerTest, AnAbandonedNamedStagingIsRemovedWithItsName) {
    {
        auto staged = update::StagedFile::create_named(executable_);
        ASSERT_TRUE(staged);
        ASSERT_TRUE(staged->write(bytes("half a download")));
    }
    // Destroying a named staging without install removes its file too, so only the executable
    // remains.
    EXPECT_EQ(directory_names(), std::vector<std::string>{"kovalin"});
}

TEST_F(InstallerTest, OnlyTheMarkerBesideTheExecutableMakesItPackageManaged) {
    EXPECT_FALSE(update::is_package_managed(executable_));
    write_file(directory_.parent_path() / update::package_manager_marker, "");
    EXPECT_FALSE(update::is_package_managed(executable_)) << "a marker one folder up belongs to another install";
    fs::remove(directory_.parent_path() / update::package_manager_marker);
    write_file(directory_ / update::package_manager_marker, "");
    EXPECT_TRUE(update::is_package_managed(executable_));
}

// A plain TEST without the fixture: no temporary directory is needed because creation fails on the
// folder check, and the error names the parent folder.
TEST(Installer, ANotWritableFolderFailsBeforeAnythingIsWrittenNamingTheFolder) {
    // sysfs takes no new files, not even from root.
    const auto staged = update::StagedFile::create("/sys/kovalin");
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error(),
              "Cannot install the update: the folder /sys is not writable (update Kovalin the way it was installed)");
}

TEST(Installer, RecordsTheRealExecutableAndItsArguments) {
    const auto image = update::record_process_image();
    ASSERT_TRUE(image) << image.error();
    // The recorded executable is compared with the resolved /proc/self/exe and must be absolute;
    // the first argument's file name must be this test binary.
    EXPECT_EQ(image->executable, fs::canonical("/proc/self/exe"));
    EXPECT_TRUE(image->executable.is_absolute());
    ASSERT_FALSE(image->arguments.empty());
    EXPECT_EQ(fs::path(image->arguments.front()).filename(), "kovalin_update_tests");
}

}  // namespace
}  // namespace kovalin::testing
