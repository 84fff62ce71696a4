// The "window" bridge message: each window acts only on itself and only as the fixed table allows.

#include "shell/window_operations.hpp"

#include <gtest/gtest.h>

#include "app/config.hpp"
#include "commands/presenter_commands.hpp"
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

// Sets "kind" and "op" after copying the extra fields, so extra can never override them.
Json window_message(std::string_view operation, Json extra = Json::object()) {
    extra["kind"] = "window";
    extra["op"] = operation;
    return extra;
}

// Builds the app's real main, presenter and stage display windows, plus a single primary monitor
// so that "monitors" has something to report.
class WindowOperations : public CommandFixture {
protected:
    WindowOperations() {
        shell.scripted_monitors = {shell::Monitor{"Desk", {1920, 1080}, {0, 0}, 1.0, true}};
        EXPECT_TRUE(shell.create_window(app::main_window_options()));
        EXPECT_TRUE(shell.create_window(commands::presenter_window_options()));
        EXPECT_TRUE(shell.create_window(commands::display_window_options(commands::stage_display)));
    }
};

// Each row gives a label, an operation, any extra fields and whether the permission table allows
// it. A refused row must also carry the exact error text.
TEST_F(WindowOperations, PermissionTable) {
    struct Case {
        const char* label;
        const char* operation;
        Json extra;
        bool allowed;
    };
    const Json full{{"fullscreen", true}};
    // Main's "close" row is the last main row, because it removes main and any later main row
    // would hit a missing window.
    const Case cases[] = {
        {"main", "isMinimized", {}, true},       {"presenter", "isMinimized", {}, true},
        {"main", "watchResize", {}, true},       {"presenter", "watchResize", {}, true},
        {"main", "unwatchResize", {}, true},     {"presenter", "unwatchResize", {}, true},
        {"main", "monitors", {}, true},          {"presenter", "monitors", {}, true},
        {"main", "startDragging", {}, true},     {"presenter", "startDragging", {}, false},
        {"main", "setFullscreen", full, true},   {"presenter", "setFullscreen", full, false},
        {"presenter", "close", {}, false},       {"main", "close", {}, true},
        {"stage", "isMinimized", {}, true},      {"stage", "watchResize", {}, true},
        {"stage", "setFullscreen", full, false}, {"stage", "close", {}, false},
    };
    for (const auto& [label, operation, extra, allowed] : cases) {
        SCOPED_TRACE(std::string(label) + " " + operation);
        // Rows without extra fields hold a null Json, which is replaced by an empty object before
        // sending.
        const Json reply = shell.send(label, window_message(operation, extra.is_null() ? Json::object() : extra));
        EXPECT_EQ(reply["ok"], allowed) << reply.dump();
        if (!allowed) {
            EXPECT_EQ(reply["error"], "window operation \"" + std::string(operation) +
                                          "\" is not allowed for window \"" + label + "\"");
        }
    }
    // Main was closed by its allowed row, while presenter survived, and its refused drag and
    // fullscreen left no trace.
    EXPECT_FALSE(shell.has_window("main"));
    EXPECT_TRUE(shell.has_window("presenter"));
    EXPECT_EQ(shell.windows.at("presenter").drags, 0);
    EXPECT_FALSE(shell.windows.at("presenter").fullscreen);
}

// A label that has no entry in the permission table is refused even read-only operations.
TEST_F(WindowOperations, UnknownLabelsMayUseNothing) {
    ASSERT_TRUE(shell.create_window(plain_window("other")));
    EXPECT_EQ(shell.send("other", window_message("isMinimized"))["error"],
              "window operation \"isMinimized\" is not allowed for window \"other\"");
}

// The page's "label" and "target" fields are ignored: the close is judged against presenter's
// permissions and refused, and main's fullscreen changes only main.
TEST_F(WindowOperations, ActOnTheCallingWindowWhateverThePageClaims) {
    const Json reply = shell.send("presenter", window_message("close", {{"label", "main"}, {"target", "main"}}));
    EXPECT_FALSE(reply["ok"]);
    EXPECT_TRUE(shell.has_window("main"));
    ASSERT_TRUE(shell.send("main", window_message("setFullscreen", {{"fullscreen", true}}))["ok"]);
    EXPECT_TRUE(shell.windows.at("main").fullscreen);
    EXPECT_FALSE(shell.windows.at("presenter").fullscreen);
}

// Presenter's minimized flag is set directly, so only its own answer reports true.
TEST_F(WindowOperations, AnswersCarryTheCallingWindowsState) {
    shell.windows.at("presenter").minimized = true;
    EXPECT_EQ(shell.send("presenter", window_message("isMinimized"))["value"], true);
    EXPECT_EQ(shell.send("main", window_message("isMinimized"))["value"], false);
    // The "monitors" operation answers exactly as the get_display_monitors command does.
    EXPECT_EQ(shell.send("presenter", window_message("monitors"))["value"], call("get_display_monitors").value());
}

// Each malformed message is answered with its specific error rather than left unsettled.
TEST_F(WindowOperations, MalformedRequestsSettleWithAnError) {
    struct Case {
        Json message;
        std::string error;
    };
    const Case cases[] = {
        {{{"kind", "window"}}, "invalid bridge message: expected a string `op`"},
        {window_message("minimize"), "invalid bridge message: unknown window operation \"minimize\""},
        {window_message("setFullscreen"), "invalid bridge message: expected a boolean `fullscreen`"},
        {window_message("setFullscreen", {{"fullscreen", "yes"}}),
         "invalid bridge message: expected a boolean `fullscreen`"},
    };
    // A missing "fullscreen" and a non-boolean one get the same error.
    for (const auto& [message, error] : cases) EXPECT_EQ(shell.send("main", message)["error"], error) << message;
}

// Only presenter watches. Its minimize sends one notice, main's minimize sends none, and after
// unwatching a further Resized adds nothing. That leaves one call, carrying minimized true.
TEST_F(WindowOperations, ResizeNoticesReachOnlyWatchingWindowsUntilTheyStop) {
    ASSERT_TRUE(shell.send("presenter", window_message("watchResize"))["ok"]);
    shell.minimize("presenter");
    shell.minimize("main");
    ASSERT_TRUE(shell.send("presenter", window_message("unwatchResize"))["ok"]);
    shell.notify_window_event("presenter", shell::WindowEventKind::Resized);
    const auto page_calls = shell.page_calls();
    ASSERT_EQ(page_calls.size(), 1u);
    EXPECT_EQ(page_calls[0].label, "presenter");
    EXPECT_EQ(page_calls[0].first, "kovalin:window-resized");
    EXPECT_EQ(page_calls[0].second, (Json{{"minimized", true}}));
}

// Watching belongs to the closed window, so a new presenter gets no resize notice until it asks.
TEST_F(WindowOperations, ANewWindowWithTheSameLabelDoesNotInheritNotices) {
    ASSERT_TRUE(shell.send("presenter", window_message("watchResize"))["ok"]);
    ASSERT_TRUE(shell.close_window("presenter"));
    ASSERT_TRUE(shell.create_window(commands::presenter_window_options()));
    shell.notify_window_event("presenter", shell::WindowEventKind::Resized);
    EXPECT_TRUE(shell.page_calls().empty());
}

// The start_window_drag command is checked against the same table: main gets null and one drag,
// while presenter is refused under the "startDragging" name and its drag count stays zero.
TEST_F(WindowOperations, WindowDragCommandFollowsTheSameTable) {
    EXPECT_TRUE(call_from("main", "start_window_drag")->is_null());
    EXPECT_EQ(shell.windows.at("main").drags, 1);
    EXPECT_EQ(call_from("presenter", "start_window_drag").error(),
              "window operation \"startDragging\" is not allowed for window \"presenter\"");
    EXPECT_EQ(shell.windows.at("presenter").drags, 0);
}

}  // namespace
}  // namespace kovalin::testing
