#include "app/invite_link.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "support/fake_shell.hpp"

namespace kovalin::testing {
namespace {

using namespace std::literals;

// Exactly the longest accepted id; one more character gives the overlong case below.
const std::string longest_id(app::max_plan_id_length, 'a');

TEST(InviteLink, AcceptsOnlyThePlanRouteWithAPlainId) {
    struct Case {
        std::string_view text;
        const char* plan_id;  // nullptr: refused
    };
    const std::string longest = "kovalin://app/#/plans/" + longest_id;
    const std::string overlong = longest + "a";
    // Refused groups: another scheme or host, including a case change, user info or a leading
    // space; any route but plans/<id>, with no trailing path, query or fragment; ids holding dots
    // and slashes, spaces, control bytes, quotes, a NUL or non-ASCII bytes; and percent escapes,
    // which stay literal. The "ab\0cd"sv literal keeps the bytes after the NUL in the view.
    for (const Case& c : {
             Case{"kovalin://app/#/plans/3f2b8c1e-9a4d-4e6b-8c2a-1d5e7f9a0b3c", "3f2b8c1e-9a4d-4e6b-8c2a-1d5e7f9a0b3c"},
             Case{"kovalin://app/#/plans/Plan_7", "Plan_7"},
             Case{longest, longest_id.c_str()},
             // another scheme or host
             Case{"https://app/#/plans/abc", nullptr},
             Case{"KOVALIN://app/#/plans/abc", nullptr},
             Case{"kovalin://evil/#/plans/abc", nullptr},
             Case{"kovalin://app.evil.example/#/plans/abc", nullptr},
             Case{"kovalin://user@app/#/plans/abc", nullptr},
             Case{" kovalin://app/#/plans/abc", nullptr},
             // another route of the app
             Case{"kovalin://app/#/admin", nullptr},
             Case{"kovalin://app/#/plans", nullptr},
             Case{"kovalin://app/#/plans/", nullptr},
             Case{"kovalin://app/#/plans/abc/days", nullptr},
             Case{"kovalin://app/#/plans/abc?redirect=/admin", nullptr},
             Case{"kovalin://app/#/plans/abc#more", nullptr},
             Case{"kovalin://app/index.html#/plans/abc", nullptr},
             Case{"kovalin://app/plans/abc", nullptr},
             // ids that are not plain
             Case{"kovalin://app/#/plans/../admin", nullptr},
             Case{"kovalin://app/#/plans/a b", nullptr},
             Case{"kovalin://app/#/plans/abc\n", nullptr},
             Case{"kovalin://app/#/plans/x';alert(1)//", nullptr},
             Case{"kovalin://app/#/plans/x\"+alert(1)+\"", nullptr},
             Case{"kovalin://app/#/plans/ab\0cd"sv, nullptr},
             Case{"kovalin://app/#/plans/pl\xc3\xa1n", nullptr},
             // percent-encoded characters are not decoded into an id
             Case{"kovalin://app/#/plans/%2e%2e%2fadmin", nullptr},
             Case{"kovalin://app/#/plans/abc%27", nullptr},
             Case{"kovalin://app/%23/plans/abc", nullptr},
             // too long, or nothing at all
             Case{overlong, nullptr},
             Case{"", nullptr},
         }) {
        // Each case is checked both ways: a refused text must give no link, and an accepted text
        // must give exactly the expected id.
        const auto link = app::parse_invite_link(c.text);
        if (c.plan_id == nullptr)
            EXPECT_FALSE(link) << c.text;
        else
            EXPECT_EQ(link, app::InviteLink{c.plan_id}) << c.text;
    }
}

TEST(InviteLink, RebuildsItsTextAndRouteFromTheId) {
    const app::InviteLink link{"abc-1"};
    EXPECT_EQ(link.text(), "kovalin://app/#/plans/abc-1");
    EXPECT_EQ(link.route(), "/plans/abc-1");
    // Parsing `text()` again must give the same link.
    EXPECT_EQ(app::parse_invite_link(link.text()), link);
}

TEST(InviteLink, ComesFromTheFirstLinkArgumentAndWarnsOnceForEveryOtherOne) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* plan_id;  // nullptr: none
        std::string warnings;
    };
    // The warning for this argument quotes only its first 100 characters, followed by "...".
    const std::string overlong = "kovalin://app/#/plans/" + std::string(200, 'x');
    // Options produce no warning, and the first accepted link wins. A later link is warned as "one
    // at a time", while a non-link before a link is warned but does not stop the link. Each
    // argument is quoted as JSON: a quote and a newline come out escaped, and the invalid byte
    // 0xFF becomes the UTF-8 replacement character EF BF BD.
    for (const Case& c : {
             Case{{}, nullptr, ""},
             Case{{"--automation", "--exit-after-first-load"}, nullptr, ""},
             Case{{"--automation", "kovalin://app/#/plans/p1"}, "p1", ""},
             Case{{"kovalin://app/#/admin"},
                  nullptr,
                  "Warning: ignoring \"kovalin://app/#/admin\": it is not a Kovalin plan invite link\n"},
             Case{{"kovalin://app/#/plans/p1", "kovalin://app/#/plans/p2"},
                  "p1",
                  "Warning: ignoring \"kovalin://app/#/plans/p2\": Kovalin opens one invite link at a time\n"},
             Case{{"https://example.org", "kovalin://app/#/plans/p2"},
                  "p2",
                  "Warning: ignoring \"https://example.org\": it is not a Kovalin plan invite link\n"},
             // Quoted as JSON, so the warning stays one line whatever the argument holds.
             Case{{"a\"b\nc"}, nullptr, "Warning: ignoring \"a\\\"b\\nc\": it is not a Kovalin plan invite link\n"},
             Case{
                 {"bad\xff"}, nullptr, "Warning: ignoring \"bad\xef\xbf\xbd\": it is not a Kovalin plan invite link\n"},
             Case{{overlong},
                  nullptr,
                  "Warning: ignoring \"" + overlong.substr(0, 100) + "...\": it is not a Kovalin plan invite link\n"},
         }) {
        // A fresh stream per case, so the whole warning text is compared exactly.
        std::ostringstream warnings;
        const auto link = app::invite_link_from_arguments(c.arguments, warnings);
        EXPECT_EQ(link, c.plan_id ? std::optional(app::InviteLink{c.plan_id}) : std::nullopt) << c.warnings;
        EXPECT_EQ(warnings.str(), c.warnings);
    }
}

TEST(LaunchRoute, HandsOverOnlyALinkWhileAnotherInstanceRuns) {
    const std::optional<app::InviteLink> link = app::InviteLink{"p1"};
    // `HandOver` comes only when there is a link and another instance is already running.
    EXPECT_EQ(app::route_launch(link, true), app::LaunchRoute::HandOver);
    EXPECT_EQ(app::route_launch(link, false), app::LaunchRoute::OpenHere);
    // A plain launch keeps its own window, as before, even beside a running instance.
    EXPECT_EQ(app::route_launch(std::nullopt, true), app::LaunchRoute::OpenHere);
    EXPECT_EQ(app::route_launch(std::nullopt, false), app::LaunchRoute::OpenHere);
}

TEST(LaunchRoute, AFirstLaunchWithALinkOpensTheMainWindowOnThePlan) {
    // The plan route is appended as a hash fragment to index.html.
    EXPECT_EQ(app::main_window_options(app::InviteLink{"p1"}).url, "index.html#/plans/p1");
    EXPECT_EQ(app::main_window_options(std::nullopt).url, "index.html");
}

// Opens a presenter window beside main, so the tests can check that only main is brought forward.
class HandedOverLink : public ::testing::Test {
protected:
    HandedOverLink() {
        EXPECT_TRUE(shell.create_window(app::main_window_options()));
        EXPECT_TRUE(shell.create_window(plain_window("presenter")));
    }
    FakeShell shell;
    std::ostringstream warnings;
};

TEST_F(HandedOverLink, SendsTheMainWindowToThePlanAndBringsItForward) {
    app::open_handed_over_link(shell, "kovalin://app/#/plans/abc-1", warnings);
    // The recorded script is the window label, a newline, then the script, which sets
    // `location.hash` to the link's route.
    EXPECT_EQ(shell.scripts, std::vector<std::string>{"main\nlocation.hash = \"#/plans/abc-1\";"});
    EXPECT_TRUE(shell.windows.at("main").focused);
    EXPECT_FALSE(shell.windows.at("presenter").focused);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(HandedOverLink, IsCheckedAgainBecauseAnyProcessOnTheBusCanSendOne) {
    // The quotes in this id would end the `location.hash` string; the parse refuses it, so no
    // script runs and main is not focused.
    app::open_handed_over_link(shell, "kovalin://app/#/plans/x\";alert(1);\"", warnings);
    EXPECT_TRUE(shell.scripts.empty());
    EXPECT_FALSE(shell.windows.at("main").focused);
    EXPECT_EQ(
        warnings.str(),
        "Warning: ignoring \"kovalin://app/#/plans/x\\\";alert(1);\\\"\": it is not a Kovalin plan invite link\n");
}

TEST_F(HandedOverLink, WithoutAMainWindowOnlyWarns) {
    // With main closed, the shell's own error text is carried into the warning.
    ASSERT_TRUE(shell.close_window("main"));
    app::open_handed_over_link(shell, "kovalin://app/#/plans/abc", warnings);
    EXPECT_TRUE(shell.scripts.empty());
    EXPECT_EQ(warnings.str(), "Warning: the invite link could not be opened: window not found: \"main\"\n");
}

}  // namespace
}  // namespace kovalin::testing
