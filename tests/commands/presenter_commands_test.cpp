// The display window commands and the window-event rules, on the fake shell with scripted monitors.

#include "commands/presenter_commands.hpp"

#include <gtest/gtest.h>

#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

// The only URL open_presenter_window accepts. Every variant in
// RefusesEveryOtherUrlAndTouchesNothing is refused.
const Json display_url{{"url", "/#/presenter-display"}};

// monitorIndex is added only when an index is given, so std::nullopt tests the absent-key path
// rather than a null value.
Json open_args(std::optional<std::uint64_t> index) {
    Json args = display_url;
    if (index) args["monitorIndex"] = *index;
    return args;
}

class PresenterDisplay : public CommandFixture {
protected:
    // Operator is primary at x 0, 1920×1080, scale 1. Projector sits at x 1920, 2560×1440, scale
    // 2, and its name is padded with spaces to show that listed names are trimmed.
    PresenterDisplay() {
        shell.scripted_monitors = {
            shell::Monitor{"Operator", {1920, 1080}, {0, 0}, 1.0, true},
            shell::Monitor{"  Projector  ", {2560, 1440}, {1920, 0}, 2.0, false},
        };
        // The rules are installed before the main window is created, so every later window event
        // passes through them, and they know the main window only by this label.
        shell.set_window_event_handler(commands::presenter_window_rules(shell, app::main_window_label));
        EXPECT_TRUE(shell.create_window(app::main_window_options()));
    }

    // Index 1 targets the projector in the default monitor script.
    void open(std::optional<std::uint64_t> index = 1) { ASSERT_TRUE(call("open_presenter_window", open_args(index))); }

    // The payloads of the display-closed events the main window heard, in order.
    [[nodiscard]] std::vector<Json> display_end_notices() const {
        std::vector<Json> notices;
        // Only events addressed to "main" are counted. .first is the event name and .second its
        // payload.
        for (const auto& page_call : shell.page_calls())
            if (page_call.first == "kovalin:presenter-display-closed" && page_call.label == "main")
                notices.push_back(page_call.second);
        return notices;
    }

    [[nodiscard]] std::size_t display_closed_events() const {
        const auto notices = display_end_notices();
        // Every notice must be a plain close, so a "disconnected" notice fails any test that
        // counts with this helper.
        for (const auto& notice : notices) EXPECT_EQ(notice, (Json{{"type", "closed"}}));
        return notices.size();
    }

    // at() throws when no presenter window exists, so this is called only after an open.
    [[nodiscard]] const FakeShell::Window& display() const { return shell.windows.at("presenter"); }
};

TEST_F(PresenterDisplay, ListsMonitorRecordsInSystemOrder) {
    const auto monitors = call("get_display_monitors");
    ASSERT_TRUE(monitors);
    // The records follow the scripted order and carry the trimmed name, but not the position.
    EXPECT_EQ(monitors->dump(),
              R"([{"name":"Operator","width":1920,"height":1080,"scaleFactor":1.0,"isPrimary":true},)"
              R"({"name":"Projector","width":2560,"height":1440,"scaleFactor":2.0,"isPrimary":false}])");
}

TEST_F(PresenterDisplay, OpensCoveringTheTargetMonitorFullScreenOnTopShownAndLeavesTheFocus) {
    open(1);
    const auto& window = display();
    EXPECT_EQ(window.options.url, "/#/presenter-display");
    EXPECT_EQ(window.options.title, "Kovalin Presenter");
    EXPECT_FALSE(window.options.decorated);
    EXPECT_FALSE(window.options.resizable);
    EXPECT_FALSE(window.options.transparent);
    ASSERT_TRUE(window.options.background.has_value());
    EXPECT_EQ(window.options.background->red + window.options.background->green + window.options.background->blue, 0);
    // Position and size are copied from monitor 1 as given: 2560×1440 at x 1920, not divided by
    // its scale factor of 2.
    EXPECT_EQ(window.position.x, 1920);
    EXPECT_EQ(window.size.width, 2560u);
    EXPECT_EQ(window.size.height, 1440u);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_TRUE(window.always_on_top);
    // Both the creation option and the resulting state are unfocused, so the operator's window
    // keeps the input focus.
    EXPECT_FALSE(window.options.focused);
    EXPECT_FALSE(window.focused);
}

TEST_F(PresenterDisplay, TargetMonitorRules) {
    struct Case {
        std::vector<shell::Monitor> monitors;
        std::optional<std::uint64_t> index;
        std::int32_t x;
        std::uint32_t width;
    };
    const shell::Monitor only{"Only", {1280, 1024}, {0, 0}, 1.0, true};
    const auto two = shell.scripted_monitors;
    // Traced: index 7 is past the two monitors and, like std::nullopt, lands on monitor 0 (x 0,
    // width 1920). With one monitor, index 1 also uses that monitor (width 1280). With no
    // monitors, x and width stay 0 but the window is still fullscreen. Each open replaces the
    // previous display.
    const Case cases[] = {
        {two, 1, 1920, 2560}, {two, 0, 0, 1920}, {two, 7, 0, 1920}, {two, std::nullopt, 0, 1920},
        {{only}, 1, 0, 1280}, {{}, 1, 0, 0},  // no monitor: created without the size and position step
    };
    for (const auto& [monitors, index, x, width] : cases) {
        shell.scripted_monitors = monitors;
        open(index);
        // value_or(999) only labels the failure output for the std::nullopt row.
        EXPECT_EQ(display().position.x, x) << index.value_or(999);
        EXPECT_EQ(display().size.width, width) << index.value_or(999);
        EXPECT_TRUE(display().fullscreen);
    }
}

TEST_F(PresenterDisplay, MonitorIndexNullMeansNoIndex) {
    // An explicit null is treated as no index, so monitor 0 at x 0 is used.
    ASSERT_TRUE(call("open_presenter_window", {{"url", "/#/presenter-display"}, {"monitorIndex", nullptr}}));
    EXPECT_EQ(display().position.x, 0);
    // -1 is refused by argument decoding before any window is touched.
    const auto negative = call("open_presenter_window", {{"url", "/#/presenter-display"}, {"monitorIndex", -1}});
    ASSERT_FALSE(negative);
    EXPECT_TRUE(negative.error().starts_with("invalid args `monitorIndex` for command `open_presenter_window`"))
        << negative.error();
}

TEST_F(PresenterDisplay, RefusesEveryOtherUrlAndTouchesNothing) {
    open(1);
    // Refused in turn: a query string, a missing leading slash, a trailing slash, an absolute URL
    // and the empty string. Only the exact path is accepted.
    for (const char* url : {"/#/presenter-display?x=1", "#/presenter-display", "/#/presenter-display/",
                            "https://example.org/#/presenter-display", ""}) {
        const auto refused = call("open_presenter_window", {{"url", url}, {"monitorIndex", 0}});
        ASSERT_FALSE(refused) << url;
        EXPECT_EQ(refused.error(), "Presenter window URL is not allowed.");
    }
    // The display opened before stays on the projector, and no closed event was sent.
    EXPECT_EQ(display().position.x, 1920);
    EXPECT_EQ(display_closed_events(), 0u);
}

TEST_F(PresenterDisplay, ReplacementEndsWithOneDisplayAndOneClosedEvent) {
    open(1);
    // The second open closes the first display, which sends one closed event, and leaves only main
    // and the new presenter, so the count is 2.
    open(0);
    EXPECT_EQ(shell.windows.size(), 2u);
    EXPECT_EQ(display().position.x, 0);
    EXPECT_EQ(display_closed_events(), 1u);
}

TEST_F(PresenterDisplay, CloseAnswersNullWithOrWithoutADisplay) {
    // Closing with no display open still answers null and sends no event.
    EXPECT_TRUE(call("close_presenter_window")->is_null());
    EXPECT_EQ(display_closed_events(), 0u);
    open();
    // The display may close itself, and the main window still hears of it.
    EXPECT_TRUE(call_from("presenter", "close_presenter_window")->is_null());
    EXPECT_FALSE(shell.has_window("presenter"));
    EXPECT_EQ(display_closed_events(), 1u);
}

TEST_F(PresenterDisplay, SetFullscreenActsOnTheMainWindowOnly) {
    ASSERT_TRUE(call("set_fullscreen", {{"fullscreen", true}}));
    EXPECT_TRUE(shell.windows.at("main").fullscreen);
    ASSERT_TRUE(call("set_fullscreen", {{"fullscreen", false}}));
    EXPECT_FALSE(shell.windows.at("main").fullscreen);
    // The integer 1 is refused where a boolean is expected.
    EXPECT_FALSE(call("set_fullscreen", {{"fullscreen", 1}}));
    ASSERT_TRUE(shell.close_window("main"));
    EXPECT_EQ(call("set_fullscreen", {{"fullscreen", true}}).error(), "Main window not found");
}

// Each rule from a fresh main window and an open display.
TEST_F(PresenterDisplay, WindowEventRules) {
    struct Case {
        const char* name;
        std::function<void(FakeShell&)> event;
        bool display_stays;
        bool main_stays;
        std::size_t closed_events;
    };
    // Minimising either window ends the display, but resizing does not. A user closing main ends
    // both, with one event sent first. A close request on main ends only the display, and
    // destroying main sends no event. A close request on the display alone keeps it open. A
    // monitor change ends the display only when it lists the display. An unrelated window is
    // ignored.
    const Case cases[] = {
        {"display minimised", [](FakeShell& s) { s.minimize("presenter"); }, false, true, 1},
        {"main minimised", [](FakeShell& s) { s.minimize("main"); }, false, true, 1},
        {"main resized, not minimised",
         [](FakeShell& s) { s.notify_window_event("main", shell::WindowEventKind::Resized); }, true, true, 0},
        {"display resized, not minimised",
         [](FakeShell& s) { s.notify_window_event("presenter", shell::WindowEventKind::Resized); }, true, true, 0},
        // The display goes first, while the main window can still hear of it.
        {"main closed by the user", [](FakeShell& s) { s.close_by_user("main"); }, false, false, 1},
        {"main close requested",
         [](FakeShell& s) { s.notify_window_event("main", shell::WindowEventKind::CloseRequested); }, false, true, 1},
        // No window is left to hear the display close.
        {"main destroyed", [](FakeShell& s) { ASSERT_TRUE(s.close_window("main")); }, false, false, 0},
        {"display closed by the user", [](FakeShell& s) { s.close_by_user("presenter"); }, false, true, 1},
        {"display close requested only",
         [](FakeShell& s) { s.notify_window_event("presenter", shell::WindowEventKind::CloseRequested); }, true, true,
         0},
        {"display's monitor removed", [](FakeShell& s) { s.notify_monitors_changed({"presenter"}); }, false, true, 1},
        {"main's monitor removed", [](FakeShell& s) { s.notify_monitors_changed({"main"}); }, true, true, 0},
        {"other window minimised",
         [](FakeShell& s) {
             ASSERT_TRUE(s.create_window(plain_window("other")));
             s.minimize("other");
         },
         true, true, 0},
    };
    for (const auto& [name, event, display_stays, main_stays, closed_events] : cases) {
        SCOPED_TRACE(name);
        // Clearing windows and scripts resets the recorded page calls, so each case starts with
        // zero events.
        shell.windows.clear();
        shell.scripts.clear();
        ASSERT_TRUE(shell.create_window(app::main_window_options()));
        open();
        event(shell);
        EXPECT_EQ(shell.has_window("presenter"), display_stays);
        EXPECT_EQ(shell.has_window("main"), main_stays);
        std::size_t closed = 0;
        // Unlike display_closed_events, this counts the event sent to any window.
        for (const auto& page_call : shell.page_calls())
            closed += page_call.first == "kovalin:presenter-display-closed" ? 1 : 0;
        EXPECT_EQ(closed, closed_events);
    }
}

TEST_F(PresenterDisplay, MonitorChangesReachEveryWindowAfterTheDisplayCloses) {
    open();
    // Removing the projector from the list before notifying makes the later monitor list differ
    // from the opening one.
    shell.scripted_monitors.pop_back();
    shell.notify_monitors_changed({"presenter"});
    const auto page_calls = shell.page_calls();
    // Order matters: the display-closed event comes first, then monitors-changed to main with the
    // current list, equal to what get_display_monitors now returns.
    ASSERT_EQ(page_calls.size(), 2u);
    EXPECT_EQ(page_calls[0].first, "kovalin:presenter-display-closed");
    EXPECT_EQ(page_calls[1].first, "kovalin:monitors-changed");
    EXPECT_EQ(page_calls[1].label, "main");
    EXPECT_EQ(page_calls[1].second, *call("get_display_monitors"));
}

// The main window learns which monitor went, named as it was listed, so it can re-open there when
// that monitor returns; any other end of a display, before or after, is a plain close.
TEST_F(PresenterDisplay, LosingTheMonitorIsAnnouncedAsADisconnectOfThatMonitor) {
    // A disconnect names the monitor by name, width and height only, without scale or primary.
    const Json projector{{"name", "Projector"}, {"width", 2560}, {"height", 1440}};
    open(1);
    // Traced: a plain close gives "closed"; a monitor change while on Projector gives
    // "disconnected" Projector; another close gives "closed"; a monitor change after opening on
    // index 0 gives "disconnected" Operator.
    ASSERT_TRUE(call("close_presenter_window"));
    open(1);
    shell.notify_monitors_changed({"presenter"});
    open(1);
    ASSERT_TRUE(call("close_presenter_window"));
    open(0);
    shell.notify_monitors_changed({"presenter"});
    EXPECT_EQ(
        display_end_notices(),
        (std::vector<Json>{
            Json{{"type", "closed"}},
            Json{{"type", "disconnected"}, {"monitor", projector}},
            Json{{"type", "closed"}},
            Json{{"type", "disconnected"}, {"monitor", {{"name", "Operator"}, {"width", 1920}, {"height", 1080}}}},
        }));
    EXPECT_FALSE(shell.has_window("presenter"));
}

// The stage display is a second display window with the same rules under its own label and event, so
// it can stand on one monitor while the audience's display fills another.
class StageDisplay : public PresenterDisplay {
protected:
    // The stage command takes no url, so args may be an empty object when no index is given.
    void open_stage(std::optional<std::uint64_t> index) {
        Json args = Json::object();
        if (index) args["monitorIndex"] = *index;
        ASSERT_TRUE(call("open_stage_window", args));
    }

    // The events of that name the main window heard.
    [[nodiscard]] std::size_t events_named(std::string_view event) const {
        // Counts only events addressed to main, whatever their payload.
        std::size_t count = 0;
        for (const auto& page_call : shell.page_calls())
            count += page_call.first == event && page_call.label == "main" ? 1 : 0;
        return count;
    }

    [[nodiscard]] const FakeShell::Window& stage() const { return shell.windows.at("stage"); }
};

TEST_F(StageDisplay, OpensBesideTheAudienceDisplayOnItsOwnMonitorAndLeavesTheFocus) {
    open(1);
    open_stage(0);
    // Opening the stage on monitor 0 leaves the audience display on the projector.
    EXPECT_EQ(display().position.x, 1920);
    const auto& window = stage();
    EXPECT_EQ(window.options.url, "/#/stage-display");
    EXPECT_EQ(window.options.title, "Kovalin Stage");
    EXPECT_EQ(window.position.x, 0);
    EXPECT_EQ(window.size.width, 1920u);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_TRUE(window.always_on_top);
    EXPECT_FALSE(window.focused);
    EXPECT_EQ(events_named("kovalin:presenter-display-closed"), 0u);
    EXPECT_EQ(events_named("kovalin:stage-display-closed"), 0u);
}

TEST_F(StageDisplay, ReplacingOrClosingTheStageLeavesTheAudienceDisplayAlone) {
    open(1);
    open_stage(0);
    // Replacing the stage sends one stage-closed event.
    open_stage(std::nullopt);
    EXPECT_EQ(events_named("kovalin:stage-display-closed"), 1u);
    EXPECT_TRUE(call("close_stage_window")->is_null());
    // The second close finds no stage, answers null and sends nothing, so the total stays at two:
    // one from the replacement and one from the first close.
    EXPECT_TRUE(call("close_stage_window")->is_null());
    EXPECT_FALSE(shell.has_window("stage"));
    EXPECT_TRUE(shell.has_window("presenter"));
    EXPECT_EQ(events_named("kovalin:stage-display-closed"), 2u);
    EXPECT_EQ(events_named("kovalin:presenter-display-closed"), 0u);
    // A string where an unsigned index is expected is refused by the decoder.
    const auto refused = call("open_stage_window", {{"monitorIndex", "first"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("invalid args `monitorIndex` for command `open_stage_window`"))
        << refused.error();
}

// Each rule from a fresh main window with both displays open.
TEST_F(StageDisplay, WindowEventRules) {
    struct Case {
        const char* name;
        std::function<void(FakeShell&)> event;
        bool stage_stays;
        bool display_stays;
    };
    // The stage follows the display's rules for itself. Minimising the audience display leaves the
    // stage open. Minimising main or requesting its close ends both displays.
    const Case cases[] = {
        {"stage minimised", [](FakeShell& s) { s.minimize("stage"); }, false, true},
        {"stage closed by the user", [](FakeShell& s) { s.close_by_user("stage"); }, false, true},
        {"stage's monitor removed", [](FakeShell& s) { s.notify_monitors_changed({"stage"}); }, false, true},
        {"display minimised", [](FakeShell& s) { s.minimize("presenter"); }, true, false},
        {"main minimised", [](FakeShell& s) { s.minimize("main"); }, false, false},
        {"main close requested",
         [](FakeShell& s) { s.notify_window_event("main", shell::WindowEventKind::CloseRequested); }, false, false},
    };
    for (const auto& [name, event, stage_stays, display_stays] : cases) {
        SCOPED_TRACE(name);
        shell.windows.clear();
        shell.scripts.clear();
        ASSERT_TRUE(shell.create_window(app::main_window_options()));
        open(1);
        open_stage(0);
        event(shell);
        EXPECT_EQ(shell.has_window("stage"), stage_stays);
        EXPECT_EQ(shell.has_window("presenter"), display_stays);
        // Every display that ends sends exactly one event under its own name, so each count
        // follows from its stays flag.
        EXPECT_EQ(events_named("kovalin:stage-display-closed"), stage_stays ? 0u : 1u);
        EXPECT_EQ(events_named("kovalin:presenter-display-closed"), display_stays ? 0u : 1u);
    }
}

TEST_F(StageDisplay, LosingItsMonitorIsAnnouncedUnderTheStageEventOnly) {
    open(1);
    open_stage(0);
    shell.notify_monitors_changed({"stage"});
    std::vector<Json> stage_ends;
    for (const auto& page_call : shell.page_calls())
        if (page_call.first == "kovalin:stage-display-closed" && page_call.label == "main")
            stage_ends.push_back(page_call.second);
    // The stage stood on monitor 0, so the disconnect names Operator, and the audience display
    // hears nothing.
    const Json operator_monitor{{"name", "Operator"}, {"width", 1920}, {"height", 1080}};
    EXPECT_EQ(stage_ends, (std::vector<Json>{Json{{"type", "disconnected"}, {"monitor", operator_monitor}}}));
    EXPECT_TRUE(display_end_notices().empty());
}

// The commands and rules know the main window only by the label they are given.
TEST(PresenterDisplayMainWindow, FollowsTheLabelItIsGiven) {
    // No fixture here: a bare shell and table are wired to the label "operator", and calls arrive
    // as if from that window.
    FakeShell shell;
    commands::CommandTable table;
    commands::register_presenter_commands(table, "operator");
    shell.set_window_event_handler(commands::presenter_window_rules(shell, "operator"));
    const auto call = [&](std::string_view name, const Json& args) {
        return table.invoke(name, args, commands::CommandContext{shell, "operator"});
    };
    ASSERT_TRUE(shell.create_window(plain_window("operator")));
    // A window literally labelled "main" exists too, to show that the name itself carries no
    // meaning to the commands or rules.
    ASSERT_TRUE(shell.create_window(plain_window("main")));

    ASSERT_TRUE(call("set_fullscreen", {{"fullscreen", true}}));
    EXPECT_TRUE(shell.windows.at("operator").fullscreen);
    EXPECT_FALSE(shell.windows.at("main").fullscreen);

    ASSERT_TRUE(call("open_presenter_window", open_args(0)));
    // Minimising the window called "main" leaves the display open; only minimising "operator" ends
    // it.
    shell.minimize("main");
    EXPECT_TRUE(shell.has_window("presenter"));
    shell.minimize("operator");
    EXPECT_FALSE(shell.has_window("presenter"));
}

}  // namespace
}  // namespace kovalin::testing
