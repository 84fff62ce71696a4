/*
 * Manages the audience and stage display windows: it opens one on a chosen monitor, closes it,
 * switches the main window's fullscreen and lists the monitors. open_display first closes any
 * existing window with the display's label. It then creates a new one from display_window_options
 * and places it, makes it fullscreen, keeps it on top and shows it without focus.
 * presenter_window_rules returns a window-event handler that closes displays when the main window
 * is minimized, asks to close or is destroyed. It also closes a display that is minimized or whose
 * monitor is removed, and emits each display's closed_event when it is destroyed. The handler
 * keeps the lost monitor of each display, indexed like display_kinds, until that event goes out.
 */
#include "commands/presenter_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "commands/arguments.hpp"
#include "common/expected.hpp"
#include "shell/monitor_records.hpp"

namespace kovalin::commands {

namespace {

// An absent monitorIndex is passed on to target_monitor as an empty optional.
struct OpenArgs {
    std::string url;
    std::optional<std::uint64_t> monitor_index;
};
// The stage display takes only a monitor; its URL always comes from stage_display.
struct StageOpenArgs {
    std::optional<std::uint64_t> monitor_index;
};
struct FullscreenArgs {
    bool fullscreen = false;
};

using Step = std::expected<void, std::string>;

// Turns a step that yields no value into a command answer: null on success, otherwise the step's
// error.
CommandResult answer_null(Step done) {
    return transform(std::move(done), [] { return Json(); });
}

// Closing a display that is not open succeeds, so close commands and event rules can run again
// without failing.
Step close_display(shell::Shell& shell, const DisplayKind& kind) {
    if (!shell.has_window(kind.label)) return {};
    return shell.close_window(kind.label);
}

CommandResult open_display(shell::Shell& shell, const DisplayKind& kind, std::optional<std::uint64_t> monitor_index) {
    // The target is resolved before the old window closes; when none is found the new window is
    // not placed and stays where the shell creates it.
    const auto target = shell::target_monitor(shell.monitors(), monitor_index);
    // The shell frees the label at once, so the new window never meets the old one.
    if (auto closed = close_display(shell, kind); !closed) return std::unexpected(closed.error());
    // If creation fails no display remains open, because the old one has already been closed.
    if (auto created = shell.create_window(display_window_options(kind)); !created)
        return std::unexpected(created.error());
    if (target) {
        if (auto placed = shell.place_on_monitor(kind.label, *target); !placed) return std::unexpected(placed.error());
    }
    // A fullscreen failure returns before the window is shown, so the window stays hidden as
    // visible=false left it; the always-on-top result below is ignored.
    if (auto fullscreen = shell.set_fullscreen(kind.label, true); !fullscreen)
        return std::unexpected(fullscreen.error());
    (void)shell.set_always_on_top(kind.label, true);
    // Not focused: the operator keeps typing and stepping in the main window; a click on the display
    // still gives it the keys.
    if (auto shown = shell.show_window(kind.label); !shown) return std::unexpected(shown.error());
    return Json();
}

CommandResult open_presenter_window(shell::Shell& shell, const OpenArgs& args) {
    // Only the exact presenter_display_url is accepted, and the window then opens
    // audience_display's own URL, not the argument.
    if (args.url != presenter_display_url) return std::unexpected("Presenter window URL is not allowed.");
    return open_display(shell, audience_display, args.monitor_index);
}

CommandResult open_stage_window(shell::Shell& shell, const StageOpenArgs& args) {
    return open_display(shell, stage_display, args.monitor_index);
}

// Fails with a text when the main window is gone instead of acting on a missing label.
CommandResult set_main_fullscreen(shell::Shell& shell, std::string_view main_window_label, const FullscreenArgs& args) {
    if (!shell.has_window(main_window_label)) return std::unexpected("Main window not found");
    return answer_null(shell.set_fullscreen(main_window_label, args.fullscreen));
}

// Works like database_command, but hands the body the shell instead of a database connection.
template <typename Args, typename Body, typename... Fields>
Command window_command(std::string_view name, Body body, const Fields&... fields) {
    return [name, body, fields...](const Json& json, const CommandContext& context) -> CommandResult {
        auto args = decode_arguments<Args>(name, json, fields...);
        if (!args) return std::unexpected(args.error());
        return body(context.shell, *args);
    };
}

Command close_command(const DisplayKind& kind) {
    // kind is held by reference, so only long-lived kinds such as audience_display and
    // stage_display may be passed here.
    return [&kind](const Json&, const CommandContext& context) -> CommandResult {
        return answer_null(close_display(context.shell, kind));
    };
}

// Used where one failed close must not stop the others; for example, close_every_display still
// tries the next kind after a failure.
void close_display_ignoring_failure(shell::Shell& shell, const DisplayKind& kind) { (void)close_display(shell, kind); }

void close_every_display(shell::Shell& shell) {
    for (const auto& kind : display_kinds) close_display_ignoring_failure(shell, kind);
}

// How the display ended, for the main window: a monitor pulled out is told apart from a close, so the
// operator's presentation can come back when that monitor does.
Json display_end_notice(const std::optional<Json>& lost_monitor) {
    // With no recorded monitor the notice is {type: "closed"}; with one it is {type:
    // "disconnected", monitor: the recorded value}.
    if (!lost_monitor) return Json{{"type", "closed"}};
    return Json{{"type", "disconnected"}, {"monitor", *lost_monitor}};
}

}  // namespace

// Each display starts at 1280x720 with a minimum of 640x360, borderless, fixed in size, on top and
// hidden, so open_display decides when and where it first appears.
shell::WindowOptions display_window_options(const DisplayKind& kind) {
    shell::WindowOptions options;
    options.label = std::string(kind.label);
    options.url = std::string(kind.url);
    options.title = std::string(kind.title);
    options.inner_size = {1280, 720};
    options.min_inner_size = shell::LogicalSize{640, 360};
    options.resizable = false;
    options.decorated = false;
    // Opaque black from the first paint: no theme colour flashes on the audience's screen, and
    // without a compositor a transparent window would show garbage.
    options.transparent = false;
    options.background = shell::RgbColor{0, 0, 0};
    options.always_on_top = true;
    options.visible = false;
    options.focused = false;
    options.skip_taskbar = false;
    return options;
}

// The presenter window uses exactly the audience display's options.
shell::WindowOptions presenter_window_options() { return display_window_options(audience_display); }

void register_presenter_commands(CommandTable& table, std::string_view main_window_label) {
    table.add("get_display_monitors", [](const Json&, const CommandContext& context) -> CommandResult {
        // Passes the primary monitor along with the full list so the records can be built from
        // both.
        return shell::monitor_records(context.shell.monitors(), context.shell.primary_monitor());
    });
    table.add("open_presenter_window",
              window_command<OpenArgs>("open_presenter_window", open_presenter_window, field("url", &OpenArgs::url),
                                       field("monitorIndex", &OpenArgs::monitor_index)));
    table.add("close_presenter_window", close_command(audience_display));
    table.add("open_stage_window", window_command<StageOpenArgs>("open_stage_window", open_stage_window,
                                                                 field("monitorIndex", &StageOpenArgs::monitor_index)));
    table.add("close_stage_window", close_command(stage_display));
    // The main label is copied into a string because the string_view parameter may not outlive
    // registration.
    const auto set_fullscreen = [main = std::string(main_window_label)](shell::Shell& shell,
                                                                        const FullscreenArgs& args) {
        return set_main_fullscreen(shell, main, args);
    };
    table.add("set_fullscreen", window_command<FullscreenArgs>("set_fullscreen", set_fullscreen,
                                                               field("fullscreen", &FullscreenArgs::fullscreen)));
}

shell::WindowEventHandler presenter_window_rules(shell::Shell& shell, std::string_view main_window_label) {
    // For each kind, the monitor its display was on, from its removal until the display's end is
    // announced.
    auto lost_monitors = std::make_shared<std::array<std::optional<Json>, display_kinds.size()>>();
    return [&shell, main = std::string(main_window_label), lost_monitors](std::string_view label,
                                                                          shell::WindowEventKind kind) {
        // Finds the display kind by label; any other window's label yields end().
        const auto display = std::ranges::find(display_kinds, label, &DisplayKind::label);
        const bool is_display = display != display_kinds.end();
        // Events from windows that are neither a display nor the main window are ignored.
        if (!is_display && label != main) return;
        // Points at the slot for this display's kind, at the same index as in display_kinds; for
        // the main window it is null and only display branches use it.
        auto* lost_monitor =
            is_display ? &(*lost_monitors)[static_cast<std::size_t>(display - display_kinds.begin())] : nullptr;
        // What an event that ends this window's displays closes: a display itself, or every display
        // of the main window.
        const auto close_displays = [&] {
            if (is_display)
                close_display_ignoring_failure(shell, *display);
            else
                close_every_display(shell);
        };
        switch (kind) {
            case shell::WindowEventKind::Resized:
                // A minimize arrives as a resize; value_or(false) treats an unknown state as not
                // minimized, so nothing closes then.
                if (shell.is_minimized(label).value_or(false)) close_displays();
                break;
            case shell::WindowEventKind::CloseRequested:
                // Only the main window's close request closes the displays; a display's own close
                // request needs nothing here.
                if (!is_display) close_every_display(shell);
                break;
            case shell::WindowEventKind::Destroyed:
                // std::exchange reads the lost monitor and clears it, so a later end of a reopened
                // display reports "closed" instead of the old disconnect.
                if (is_display)
                    (void)shell.emit(display->closed_event, display_end_notice(std::exchange(*lost_monitor, {})));
                else
                    close_every_display(shell);
                break;
            case shell::WindowEventKind::MonitorRemoved:
                // The monitor is recorded before closing, so when this display's Destroyed event
                // arrives it is reported as disconnected from that monitor.
                if (!is_display) break;
                *lost_monitor = shell.placed_monitor(label);
                close_displays();
                break;
        }
    };
}

}  // namespace kovalin::commands
