/*
 * Tests the Bible import tool's command-line parser and how it derives the default database path
 * from the user's directories. UserDirectories takes an XDG data home first and a home directory
 * second; the parse helper supplies a home-only set unless a case passes its own. Cases cover the
 * default path rules, the default modules and flags, both spellings of valued options, replacement
 * of the default modules, and the exact error message for each rejected input.
 */
#include "bible_import/command_line.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kovalin::bible_import {
namespace {

// An empty first field means no XDG data home, so defaults fall back to the home directory.
const UserDirectories home_only{"", "/home/ruth"};

std::expected<Options, std::string> parse(std::vector<std::string_view> arguments,
                                          const UserDirectories& directories = home_only) {
    return parse_command_line(arguments, directories);
}

struct DirectoryCase {
    std::string description;
    UserDirectories directories;
    std::string expected;
};

void PrintTo(const DirectoryCase& directory_case, std::ostream* out) { *out << directory_case.description; }

class DefaultDatabasePathTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DefaultDatabasePathTest, FollowsTheXdgDataDirectory) {
    // The path is the data directory, then app.kovalin.desktop, then kovalin_local.db.
    auto path = default_database_path(GetParam().directories);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path->string(), GetParam().expected);
}

// Example: a relative XDG value such as "data" is ignored, and the home fallback gives
// .local/share under the home directory, just as when the variable is unset.
INSTANTIATE_TEST_SUITE_P(CommandLine, DefaultDatabasePathTest,
                         testing::Values(DirectoryCase{"XdgDataHome",
                                                       {"/data/ruth", "/home/ruth"},
                                                       "/data/ruth/app.kovalin.desktop/kovalin_local.db"},
                                         DirectoryCase{"HomeWhenXdgIsUnset",
                                                       {"", "/home/ruth"},
                                                       "/home/ruth/.local/share/app.kovalin.desktop/kovalin_local.db"},
                                         DirectoryCase{"HomeWhenXdgIsRelative",
                                                       {"data", "/home/ruth"},
                                                       "/home/ruth/.local/share/app.kovalin.desktop/kovalin_local.db"}),
                         [](const auto& info) { return info.param.description; });

TEST(CommandLine, FailsWithoutAnyHomeDirectory) {
    auto path = default_database_path({"", ""});
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), "cannot find the per-user data directory: HOME is not set (or use --database PATH)");
    // With --database given, no home directory is needed, so parsing succeeds even when both
    // directories are empty.
    EXPECT_TRUE(parse({"--database", "/tmp/k.db"}, {"", ""})) << "an explicit path needs no home";
}

TEST(CommandLine, DefaultsToBothModulesAndThePerUserDatabase) {
    auto options = parse({});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->database, "/home/ruth/.local/share/app.kovalin.desktop/kovalin_local.db");
    // Without --module both default modules are used, KJV before WEB.
    EXPECT_EQ(options->modules, (std::vector<BibleModule>{{"engKJV2006eb", "KJV"}, {"engWEB2015eb", "WEB"}}));
    EXPECT_FALSE(options->show_help);
    EXPECT_FALSE(options->only_if_missing);
}

TEST(CommandLine, ImportsOnlyWhenMissingOnRequest) {
    auto options = parse({"--if-missing"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_TRUE(options->only_if_missing);
}

TEST(CommandLine, TakesTheDatabaseInBothSpellings) {
    for (const auto& arguments : {std::vector<std::string_view>{"--database", "/tmp/a.db"},
                                  std::vector<std::string_view>{"--database=/tmp/a.db"}}) {
        auto options = parse(arguments);
        ASSERT_TRUE(options) << options.error();
        EXPECT_EQ(options->database, "/tmp/a.db");
    }
}

TEST(CommandLine, ChosenModulesReplaceTheDefaults) {
    // A module value is a SWORD module name and a translation code joined by '='; chosen modules
    // replace the defaults entirely and keep their command-line order.
    auto options = parse({"--module", "engWEB2015eb=WEB", "--module=engKJV2006eb=KJV-1769"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->modules, (std::vector<BibleModule>{{"engWEB2015eb", "WEB"}, {"engKJV2006eb", "KJV-1769"}}));
}

TEST(CommandLine, HelpNeedsNoHome) {
    // Help parses without resolving the default path, so missing directories do not make it fail.
    auto options = parse({"--help"}, {"", ""});
    ASSERT_TRUE(options) << options.error();
    EXPECT_TRUE(options->show_help);
}

struct RejectedCase {
    std::string description;
    std::vector<std::string_view> arguments;
    std::string error;
};

void PrintTo(const RejectedCase& rejected_case, std::ostream* out) { *out << rejected_case.description; }

class RejectedCommandLineTest : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedCommandLineTest, SaysWhatIsWrong) {
    auto options = parse(GetParam().arguments);
    ASSERT_FALSE(options);
    EXPECT_EQ(options.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, RejectedCommandLineTest,
    testing::Values(RejectedCase{"UnknownArgument", {"--force"}, "unknown argument \"--force\""},
                    RejectedCase{"DatabaseWithoutValue", {"--database"}, "--database needs a value"},
                    RejectedCase{"EmptyDatabase", {"--database="}, "--database needs a file path"},
                    RejectedCase{"ModuleWithoutCode",
                                 {"--module", "engKJV2006eb"},
                                 "--module expects SWORD_MODULE=TRANSLATION, got \"engKJV2006eb\""},
                    RejectedCase{"ModuleWithoutName",
                                 {"--module", "=KJV"},
                                 "--module expects SWORD_MODULE=TRANSLATION, got \"=KJV\""},
                    RejectedCase{"EmptyCode",
                                 {"--module", "engKJV2006eb="},
                                 "translation code \"\" must be 1 to 16 letters, digits or hyphens"},
                    RejectedCase{"SameCodeTwice",
                                 {"--module", "engKJV2006eb=KJV", "--module", "engWEB2015eb=KJV"},
                                 "translation code \"KJV\" is given twice"},
                    RejectedCase{"CodeWithQuote",
                                 {"--module", "engKJV2006eb=K'JV"},
                                 "translation code \"K'JV\" must be 1 to 16 letters, digits or hyphens"}),
    [](const auto& info) { return info.param.description; });

}  // namespace
}  // namespace kovalin::bible_import
