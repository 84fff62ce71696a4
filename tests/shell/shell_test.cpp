/*
 * Exercises the shell layer through FakeShell: window bookkeeping by label, event-name rules, how
 * emit and emit_to become page calls, and how bridge messages from a page are parsed, checked
 * against the page URI and answered exactly once. Each ShellRules test starts with two windows,
 * "main" and "presenter". It also starts with a command handler that records every call and then
 * echoes, fails or throws depending on the command name. Assertions read results back from the
 * scripts FakeShell records, through page_calls, so the order of those scripts is part of what is
 * checked. The free tests at the end cover data-directory resolution and the instance identity
 * derived from it, both driven by an injected environment lookup.
 */
#include "shell/shell.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <regex>

#include "shell/app_data_dir.hpp"
#include "shell/event_names.hpp"
#include "support/fake_shell.hpp"

namespace kovalin::testing {
namespace {

// Builds the minimal options these tests need: the given label and a fixed page URL, with every
// other field left at its default.
shell::WindowOptions window(std::string label) {
    shell::WindowOptions options;
    options.label = std::move(label);
    options.url = "index.html";
    return options;
}

class ShellRules : public ::testing::Test {
protected:
    ShellRules() {
        EXPECT_TRUE(shell.create_window(window("main")));
        EXPECT_TRUE(shell.create_window(window("presenter")));
        // The handler shapes each kind of answer the bridge must handle: "boom" throws before
        // replying, so the shell has to turn the exception into an error answer. "fails" replies
        // with an unexpected error, and any other name echoes its args back under "echo". The call
        // is recorded first, so failing and throwing calls still appear in calls.
        shell.set_command_handler([this](const shell::CommandCall& call, shell::CommandReply reply) {
            calls.push_back(std::string(call.window_label) + ":" + std::string(call.name) + ":" + call.args.dump());
            if (call.name == "boom") throw std::runtime_error("exploded");
            if (call.name == "fails") return reply(std::unexpected("it failed"));
            reply(Json{{"echo", call.args}});
        });
    }
    FakeShell shell;
    // Each call the handler saw, formatted as label:name:compact JSON args, for example
    // main:echo:{"a":1}.
    std::vector<std::string> calls;
};

// A duplicate label and an unknown label each yield an error naming the quoted label. Successful
// operations are checked against FakeShell's windows entries.
TEST_F(ShellRules, WindowOperationsRequireAnExistingLabelAndUniqueCreation) {
    EXPECT_EQ(shell.create_window(window("main")).error(), "a window with label \"main\" already exists");
    EXPECT_EQ(shell.focus_window("nowhere").error(), "window not found: \"nowhere\"");
    EXPECT_EQ(shell.is_minimized("nowhere").error(), "window not found: \"nowhere\"");
    ASSERT_TRUE(shell.set_fullscreen("presenter", true));
    EXPECT_TRUE(shell.windows.at("presenter").fullscreen);
    ASSERT_TRUE(shell.set_inner_size("presenter", {1920, 1080}));
    EXPECT_EQ(shell.windows.at("presenter").size.width, 1920u);
    ASSERT_TRUE(shell.close_window("presenter"));
    EXPECT_FALSE(shell.has_window("presenter"));
}

// Valid names use only ASCII letters, digits, "-", "/", ":" and "_". The empty string and the
// non-ASCII "ü" are both rejected.
TEST_F(ShellRules, EventNamesAllowOnlyTheDocumentedCharacters) {
    for (const char* good : {"kovalin:presenter-display-closed", "a/b_c-1:Z"})
        EXPECT_TRUE(shell::is_valid_event_name(good));
    for (const char* bad : {"", "has space", "dot.ted", "semi;colon", "quote'", "ünicode"})
        EXPECT_FALSE(shell::is_valid_event_name(bad)) << bad;
    // A rejected name fails before any script is recorded, so no page call appears.
    EXPECT_FALSE(shell.emit("bad name", 1));
    EXPECT_TRUE(shell.page_calls().empty());
}

// emit adds one call per window, main's before presenter's, and emit_to adds one for its target
// only. The unknown target "ghost" adds nothing, which leaves exactly three calls.
TEST_F(ShellRules, EmitReachesEveryWindowAndEmitToOnlyOne) {
    ASSERT_TRUE(shell.emit("kovalin:presenter-display-closed", nullptr));
    ASSERT_TRUE(shell.emit_to("presenter", "kovalin:presenter-display-state", {{"index", 2}}));
    EXPECT_EQ(shell.emit_to("ghost", "x", 1).error(), "window not found: \"ghost\"");
    const auto page_calls = shell.page_calls();
    ASSERT_EQ(page_calls.size(), 3u);
    EXPECT_EQ(page_calls[0].label, "main");
    EXPECT_EQ(page_calls[1].label, "presenter");
    EXPECT_EQ(page_calls[0].function, "dispatchEvent");
    EXPECT_EQ(page_calls[0].first, "kovalin:presenter-display-closed");
    EXPECT_EQ(page_calls[2].label, "presenter");
    EXPECT_EQ(page_calls[2].second, (Json{{"index", 2}}));
}

// The payload holds a quote, a closing parenthesis, a script end tag and U+2028. Parsing the
// recorded call back into the very same string shows it was embedded as one JSON value and did not
// end the call early.
TEST_F(ShellRules, PayloadsCannotBreakOutOfTheDispatchCall) {
    const std::string hostile = "\");alert(1);//</script>\u2028";
    ASSERT_TRUE(shell.emit_to("main", "x", hostile));
    EXPECT_EQ(shell.page_calls().at(0).second, hostile);
}

// Every message, valid or not, gets a reply object holding "ok" and then either "value" or
// "error". The table pairs each message sent from "main" with the exact reply expected.
TEST_F(ShellRules, BridgeMessagesAlwaysSettle) {
    struct Case {
        Json message;
        Json reply;
    };
    // Cases show that a missing "args" reaches the command as an empty object and that a thrown
    // exception becomes "command boom failed: exploded". Malformed messages get "invalid bridge
    // message: ..." errors. An emit with a bad name returns the event-name rule, and a valid emit
    // answers with a null value.
    const std::vector<Case> cases{
        {{{"kind", "invoke"}, {"cmd", "echo"}, {"args", {{"a", 1}}}},
         {{"ok", true}, {"value", {{"echo", {{"a", 1}}}}}}},
        {{{"kind", "invoke"}, {"cmd", "echo"}}, {{"ok", true}, {"value", {{"echo", Json::object()}}}}},
        {{{"kind", "invoke"}, {"cmd", "fails"}, {"args", Json::object()}}, {{"ok", false}, {"error", "it failed"}}},
        {{{"kind", "invoke"}, {"cmd", "boom"}, {"args", Json::object()}},
         {{"ok", false}, {"error", "command boom failed: exploded"}}},
        {{{"kind", "invoke"}, {"cmd", "echo"}, {"args", 5}},
         {{"ok", false}, {"error", "invalid bridge message: `args` must be an object"}}},
        {{{"kind", "invoke"}}, {{"ok", false}, {"error", "invalid bridge message: expected a string `cmd`"}}},
        {{{"kind", "dance"}}, {{"ok", false}, {"error", "invalid bridge message: unknown kind \"dance\""}}},
        {Json::array(), {{"ok", false}, {"error", "invalid bridge message: expected an object with a string `kind`"}}},
        {{{"kind", "emit"}, {"event", "bad name"}, {"payload", 1}, {"target", nullptr}},
         {{"ok", false},
          {"error", "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`: \"bad name\""}}},
        {{{"kind", "emit"}, {"event", "ok"}, {"payload", 1}, {"target", "presenter"}},
         {{"ok", true}, {"value", nullptr}}},
    };
    for (const auto& [message, reply] : cases) EXPECT_EQ(shell.send("main", message), reply) << message.dump();
    // The first recorded call is the echo, with its args passed through unchanged as {"a":1}.
    EXPECT_EQ(calls.front(), R"(main:echo:{"a":1})");
    // The final case's targeted emit produced the last page call, for presenter.
    EXPECT_EQ(shell.page_calls().back().label, "presenter");
}

// The third argument to send is the page URI. Each listed URI, including other kovalin hosts,
// localhost, about:blank and the empty string, gets the same refusal for both invoke and emit.
TEST_F(ShellRules, OnlyKovalinsOwnPagesMayUseTheBridge) {
    const Json read_secret{{"kind", "invoke"}, {"cmd", "read_secret"}, {"args", {{"key", "kovalin:rt"}}}};
    const Json emit{{"kind", "emit"}, {"event", "kovalin:presenter-display-closed"}, {"target", nullptr}};
    const Json refused{{"ok", false}, {"error", "command refused: the page is not Kovalin's own"}};
    for (const auto* page : {"https://evil.example/", "file:///tmp/dropped.html", "about:blank", "kovalin://other/",
                             "http://localhost:1420/", ""}) {
        EXPECT_EQ(shell.send("main", read_secret, page), refused) << page;
        EXPECT_EQ(shell.send("main", emit, page), refused) << page;
    }
    // Refused messages neither reached the command handler nor produced any page script.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(shell.page_calls().empty());
    EXPECT_EQ(shell.send("main", read_secret, "kovalin://app/index.html#/bible")["ok"], true);
}

// The handler closes its own window, overwrites the label string the message came in with, replies
// twice and then throws, all within one call.
TEST_F(ShellRules, AWindowClosedByItsOwnMessageGetsExactlyOneAnswerAndFreesItsLabel) {
    std::string window_record_label = "presenter";  // stands for the backend's record of the sending window
    std::vector<std::string> labels_seen;
    shell.set_command_handler([&](const shell::CommandCall& call, shell::CommandReply reply) {
        ASSERT_TRUE(shell.close_window(call.window_label));
        window_record_label.assign("freed-record");  // the record is gone with its window
        labels_seen.emplace_back(call.window_label);
        reply(Json("closed"));
        reply(Json("closed twice"));
        throw std::runtime_error("failed after answering");
    });
    std::vector<std::string> replies;
    // The label passed in is window_record_label itself, which the handler overwrites partway
    // through the call.
    shell.handle_script_message(window_record_label, "kovalin://app/#/presenter-display",
                                R"({"kind":"invoke","cmd":"close_presenter_window"})",
                                [&replies](std::string reply) { replies.push_back(std::move(reply)); });
    // labels_seen still holds "presenter", so the call's label was not read from the overwritten
    // string.
    EXPECT_EQ(labels_seen, std::vector<std::string>{"presenter"});
    // Only the first reply reaches the page. The second reply and the later exception add nothing.
    EXPECT_EQ(replies, std::vector<std::string>{R"({"ok":true,"value":"closed"})"});
    EXPECT_FALSE(shell.has_window("presenter"));
    // Closing freed the label, so a new window may take it.
    EXPECT_TRUE(shell.create_window(window("presenter")));
}

// Here "drops" returns without replying, while "keeps" stores its reply to answer later.
TEST_F(ShellRules, ACommandThatDropsItsReplyStillAnswersThePage) {
    std::optional<shell::CommandReply> kept;
    shell.set_command_handler([&kept](const shell::CommandCall& call, shell::CommandReply reply) {
        if (call.name == "keeps") kept = std::move(reply);
    });
    // A reply destroyed without being used makes the shell answer with "ended without an answer".
    EXPECT_EQ(shell.send("main", {{"kind", "invoke"}, {"cmd", "drops"}}),
              (Json{{"ok", false}, {"error", "command drops ended without an answer"}}));

    std::vector<std::string> replies;
    shell.handle_script_message("main", "kovalin://app/", R"({"kind":"invoke","cmd":"keeps"})",
                                [&replies](std::string reply) { replies.push_back(std::move(reply)); });
    // While the stored reply is alive, the page has had no answer yet.
    EXPECT_TRUE(replies.empty());
    (*kept)(Json(1));
    // Destroying a reply that was already used adds no second, dropped-answer error.
    kept.reset();
    EXPECT_EQ(replies, std::vector<std::string>{R"({"ok":true,"value":1})"});
}

// The channel is bound to presenter with id 7. Each send becomes a dispatchChannel call carrying
// the id first and the message second.
TEST_F(ShellRules, ChannelMessagesArriveInOrderAndStopWhenTheWindowCloses) {
    shell::EventChannel channel(shell, "presenter", 7);
    channel.send({{"event", "Started"}});
    channel.send({{"event", "Progress"}});
    // After the window closes, the Finished message produces no page call, so only two remain.
    ASSERT_TRUE(shell.close_window("presenter"));
    channel.send({{"event", "Finished"}});
    const auto page_calls = shell.page_calls();
    ASSERT_EQ(page_calls.size(), 2u);
    EXPECT_EQ(page_calls[0].function, "dispatchChannel");
    EXPECT_EQ(page_calls[0].first, 7);
    EXPECT_EQ(page_calls[0].second["event"], "Started");
    EXPECT_EQ(page_calls[1].second["event"], "Progress");
}

// With no monitors scripted there is no primary. Once scripted, the primary is the entry flagged
// true, the second one at x 1920, not the first in the list.
TEST_F(ShellRules, PrimaryMonitorComesFromTheMonitorList) {
    EXPECT_FALSE(shell.primary_monitor());
    shell.scripted_monitors = {{"Left", {1920, 1080}, {0, 0}, 1.0, false},
                               {std::nullopt, {3840, 2160}, {1920, 0}, 2.0, true}};
    ASSERT_TRUE(shell.primary_monitor());
    EXPECT_EQ(shell.primary_monitor()->position.x, 1920);
}

// The route gets a "#" prefix and is written as a quoted literal, so its embedded quote becomes
// \". Each recorded script is the label, a newline, then the assignment.
TEST_F(ShellRules, ShowRouteSetsTheHashOfOneWindowAsAStringLiteral) {
    ASSERT_TRUE(shell.show_route("main", "/plans/a\"b"));
    EXPECT_EQ(shell.scripts, std::vector<std::string>{"main\nlocation.hash = \"#/plans/a\\\"b\";"});
    // An unknown window gives an error and records no script, so the count stays at one.
    EXPECT_EQ(shell.show_route("ghost", "/plans/a").error(), "window not found: \"ghost\"");
    EXPECT_EQ(shell.scripts.size(), 1u);
}

// An absolute XDG_DATA_HOME is used directly. When it is unset or relative, the lookup falls back
// to HOME/.local/share, and with both unset resolution fails.
TEST(AppDataDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* data_home;
        const char* home;
        const char* expected;  // nullptr: fails
    };
    for (const Case& c :
         {Case{"/data", "/home/u", "/data/app.kovalin.desktop"},
          Case{nullptr, "/home/u", "/home/u/.local/share/app.kovalin.desktop"},
          Case{"relative", "/home/u", "/home/u/.local/share/app.kovalin.desktop"}, Case{nullptr, nullptr, nullptr}}) {
        // The injected lookup answers XDG_DATA_HOME with the case's data_home and every other name
        // with its home.
        auto resolved = shell::resolve_app_data_dir("app.kovalin.desktop", [&](const char* name) -> const char* {
            return std::string_view(name) == "XDG_DATA_HOME" ? c.data_home : c.home;
        });
        if (c.expected == nullptr)
            EXPECT_FALSE(resolved);
        else
            EXPECT_EQ(resolved.value(), c.expected);
    }
}

// Launches that share a data directory share an identity, so separate data directories can run
// side by side.
TEST(InstanceIdentity, IsSharedOnlyByLaunchesOfOneDataDirectory) {
    const auto identity = [](const char* data_home, const char* home) {
        return shell::instance_identity("app.kovalin.desktop", [=](const char* name) -> const char* {
            return std::string_view(name) == "XDG_DATA_HOME" ? data_home : home;
        });
    };
    // The default directory, however it is named, keeps the plain identifier.
    for (const auto* data_home : {static_cast<const char*>(nullptr), "/home/u/.local/share", "/home/u/.local/share/",
                                  "/home/u//.local/./share", "relative"})
        EXPECT_EQ(identity(data_home, "/home/u"), "app.kovalin.desktop") << (data_home ? data_home : "unset");
    // With neither variable set, the plain identifier is kept.
    EXPECT_EQ(identity(nullptr, nullptr), "app.kovalin.desktop");

    // A non-default directory gives the identifier plus ".d" and sixteen lowercase hex digits,
    // which GLib still accepts as an application id.
    const auto other = identity("/tmp/kovalin-a", "/home/u");
    EXPECT_TRUE(std::regex_match(other, std::regex(R"(app\.kovalin\.desktop\.d[0-9a-f]{16})"))) << other;
    EXPECT_TRUE(g_application_id_is_valid(other.c_str()));
    // A trailing slash does not change it, and HOME does not matter once XDG_DATA_HOME is
    // absolute.
    EXPECT_EQ(identity("/tmp/kovalin-a/", "/home/u"), other);
    EXPECT_EQ(identity("/tmp/kovalin-a", nullptr), other);
    EXPECT_NE(identity("/tmp/kovalin-b", "/home/u"), other);
    // Swapping which variable names which home gives different directories, and so different
    // identities.
    EXPECT_NE(identity("/home/v/.local/share", "/home/u"), identity("/home/u/.local/share", "/home/v"));
}

}  // namespace
}  // namespace kovalin::testing
