/*
 * Tests for the show_notification command and for notification clicks, run against `FakeShell`
 * with a command table holding the notification commands. The fixture opens main and presenter
 * windows and wires the shell's click handler to `app::open_clicked_notification`. A simulated
 * click therefore follows the app's own path, and its warnings land in a stream the tests read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/notification_clicks.hpp"
#include "commands/notification_commands.hpp"
#include "support/fake_shell.hpp"

namespace kovalin::testing {
namespace {

class Notifications : public ::testing::Test {
protected:
    Notifications() {
        commands::register_notification_commands(table);
        EXPECT_TRUE(shell.create_window(app::main_window_options()));
        EXPECT_TRUE(shell.create_window(plain_window("presenter")));
        // The handler captures `this`, so it relies on the fixture, which owns the shell,
        // outliving every click.
        shell.set_notification_click_handler(
            [this](const std::string& id) { app::open_clicked_notification(shell, id, warnings); });
    }

    commands::CommandResult show(const Json& args) {
        // Every call is invoked as if from the main window.
        return table.invoke("show_notification", args, commands::CommandContext{shell, "main"});
    }

    FakeShell shell;
    commands::CommandTable table;
    std::ostringstream warnings;
};

TEST_F(Notifications, ShowsTheTitleAndBodyUnderTheId) {
    ASSERT_TRUE(show({{"id", "plan-reminder:p1"}, {"title", "Today's reading: Acts"}, {"body", "ACT.2"}}));
    ASSERT_EQ(shell.notifications.size(), 1u);
    EXPECT_EQ(shell.notifications[0].id, "plan-reminder:p1");
    EXPECT_EQ(shell.notifications[0].title, "Today's reading: Acts");
    EXPECT_EQ(shell.notifications[0].body, "ACT.2");
}

TEST_F(Notifications, RefusesWhatIsNotANotificationWithAClearText) {
    struct Case {
        Json args;
        std::string error;
    };
    for (const Case& c : {
             // The missing id is reported by the table's key check, not the command. The id must
             // be 1 to 200 characters (201 is refused), and the title must not be empty. The body
             // may be empty in the accepted cases.
             Case{{{"title", "t"}, {"body", ""}}, "command show_notification missing required key id"},
             Case{{{"id", ""}, {"title", "t"}, {"body", ""}}, "A notification needs an id of 1 to 200 characters"},
             Case{{{"id", std::string(201, 'a')}, {"title", "t"}, {"body", ""}},
                  "A notification needs an id of 1 to 200 characters"},
             Case{{{"id", "a"}, {"title", ""}, {"body", "b"}}, "A notification needs a title"},
         }) {
        const auto answer = show(c.args);
        ASSERT_FALSE(answer) << c.args.dump();
        EXPECT_EQ(answer.error(), c.error) << c.args.dump();
    }
    // No refused case reaches the desktop.
    EXPECT_TRUE(shell.notifications.empty());
}

TEST_F(Notifications, PassesOnTheDesktopsRefusal) {
    // Once `notification_failure` is set, the fake refuses, and the command must return that text
    // unchanged.
    shell.notification_failure = "Desktop notifications are not available: Kovalin has no session bus";
    const auto answer = show({{"id", "a"}, {"title", "t"}, {"body", ""}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), *shell.notification_failure);
}

TEST_F(Notifications, AClickTellsTheMainWindowWhichOneAndBringsItForward) {
    // A click becomes one `dispatchEvent` call on the main page, carrying the clicked event name
    // and {"id": ...}, and main is focused.
    shell.notify_notification_clicked("plan-reminder:p1");
    const auto calls = shell.page_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].label, "main");
    EXPECT_EQ(calls[0].function, "dispatchEvent");
    EXPECT_EQ(calls[0].first, app::notification_clicked_event);
    EXPECT_EQ(calls[0].second, (Json{{"id", "plan-reminder:p1"}}));
    EXPECT_TRUE(shell.windows.at("main").focused);
    EXPECT_FALSE(shell.windows.at("presenter").focused);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(Notifications, AClickWithoutAMainWindowOnlyWarns) {
    ASSERT_TRUE(shell.close_window("main"));
    // With main closed, the click produces no page call, only a warning carrying the shell's
    // error.
    shell.notify_notification_clicked("plan-reminder:p1");
    EXPECT_TRUE(shell.page_calls().empty());
    EXPECT_EQ(warnings.str(), "Warning: the notification could not be opened: window not found: \"main\"\n");
}

}  // namespace
}  // namespace kovalin::testing
