#include "commands/presenter_commands.hpp"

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

struct OpenArgs {
    std::string url;
    std::optional<std::uint64_t> monitor_index;
};
struct FullscreenArgs {
    bool fullscreen = false;
};

using Step = std::expected<void, std::string>;

CommandResult answer_null(Step done) {
    return transform(std::move(done), [] { return Json(); });
}

Step close_display(shell::Shell& shell) {
    if (!shell.has_window(presenter_window_label)) return {};
    return shell.close_window(presenter_window_label);
}

CommandResult open_presenter_window(shell::Shell& shell, const OpenArgs& args) {
    if (args.url != presenter_display_url) return std::unexpected("Presenter window URL is not allowed.");
    const auto target = shell::target_monitor(shell.monitors(), args.monitor_index);
    // The shell frees the label at once, so the new window never meets the old one.
    if (auto closed = close_display(shell); !closed) return std::unexpected(closed.error());
    if (auto created = shell.create_window(presenter_window_options()); !created)
        return std::unexpected(created.error());
    if (target) {
        if (auto placed = shell.place_on_monitor(presenter_window_label, *target); !placed)
            return std::unexpected(placed.error());
    }
    if (auto fullscreen = shell.set_fullscreen(presenter_window_label, true); !fullscreen)
        return std::unexpected(fullscreen.error());
    (void)shell.set_always_on_top(presenter_window_label, true);
    // Not focused: the operator keeps typing and stepping in the main window; a click on the display
    // still gives it the keys.
    if (auto shown = shell.show_window(presenter_window_label); !shown) return std::unexpected(shown.error());
    return Json();
}

CommandResult set_main_fullscreen(shell::Shell& shell, std::string_view main_window_label, const FullscreenArgs& args) {
    if (!shell.has_window(main_window_label)) return std::unexpected("Main window not found");
    return answer_null(shell.set_fullscreen(main_window_label, args.fullscreen));
}

template <typename Args, typename Body, typename... Fields>
Command window_command(std::string_view name, Body body, const Fields&... fields) {
    return [name, body, fields...](const Json& json, const CommandContext& context) -> CommandResult {
        auto args = decode_arguments<Args>(name, json, fields...);
        if (!args) return std::unexpected(args.error());
        return body(context.shell, *args);
    };
}

void close_display_ignoring_failure(shell::Shell& shell) { (void)close_display(shell); }

// How the display ended, for the main window: a monitor pulled out is told apart from a close, so the
// operator's presentation can come back when that monitor does.
Json display_end_notice(const std::optional<Json>& lost_monitor) {
    if (!lost_monitor) return Json{{"type", "closed"}};
    return Json{{"type", "disconnected"}, {"monitor", *lost_monitor}};
}

}  // namespace

shell::WindowOptions presenter_window_options() {
    shell::WindowOptions options;
    options.label = std::string(presenter_window_label);
    options.url = std::string(presenter_display_url);
    options.title = "Kovalin Presenter";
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

void register_presenter_commands(CommandTable& table, std::string_view main_window_label) {
    table.add("get_display_monitors", [](const Json&, const CommandContext& context) -> CommandResult {
        return shell::monitor_records(context.shell.monitors(), context.shell.primary_monitor());
    });
    table.add("open_presenter_window",
              window_command<OpenArgs>("open_presenter_window", open_presenter_window, field("url", &OpenArgs::url),
                                       field("monitorIndex", &OpenArgs::monitor_index)));
    table.add("close_presenter_window", [](const Json&, const CommandContext& context) -> CommandResult {
        return answer_null(close_display(context.shell));
    });
    const auto set_fullscreen = [main = std::string(main_window_label)](shell::Shell& shell,
                                                                        const FullscreenArgs& args) {
        return set_main_fullscreen(shell, main, args);
    };
    table.add("set_fullscreen", window_command<FullscreenArgs>("set_fullscreen", set_fullscreen,
                                                               field("fullscreen", &FullscreenArgs::fullscreen)));
}

shell::WindowEventHandler presenter_window_rules(shell::Shell& shell, std::string_view main_window_label) {
    // The monitor the display was on, from its removal until the display's end is announced.
    auto lost_monitor = std::make_shared<std::optional<Json>>();
    return [&shell, main = std::string(main_window_label), lost_monitor](std::string_view label,
                                                                         shell::WindowEventKind kind) {
        const bool is_display = label == presenter_window_label;
        const bool is_main = label == main;
        if (!is_display && !is_main) return;
        switch (kind) {
            case shell::WindowEventKind::Resized:
                if (shell.is_minimized(label).value_or(false)) close_display_ignoring_failure(shell);
                break;
            case shell::WindowEventKind::CloseRequested:
                if (is_main) close_display_ignoring_failure(shell);
                break;
            case shell::WindowEventKind::Destroyed:
                if (is_display)
                    (void)shell.emit(display_closed_event, display_end_notice(std::exchange(*lost_monitor, {})));
                else
                    close_display_ignoring_failure(shell);
                break;
            case shell::WindowEventKind::MonitorRemoved:
                if (!is_display) break;
                *lost_monitor = shell.placed_monitor(label);
                close_display_ignoring_failure(shell);
                break;
        }
    };
}

}  // namespace kovalin::commands
