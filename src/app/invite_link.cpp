/*
 * Recognises plan invite links among command-line arguments and in texts handed over from another
 * launch. A link is the fixed prefix followed by a plan id that matches a character-class pattern.
 * Anything ignored produces one warning line, with the offending text quoted and cut to length.
 * route_launch chooses between handing a link over and opening here. open_handed_over_link shows
 * the link's route in the main window and then focuses that window.
 */
#include "app/invite_link.hpp"

#include <ostream>
#include <regex>

#include "app/config.hpp"
#include "common/expected.hpp"

namespace kovalin::app {

namespace {

// Enough of an oversized argument to recognise it in the warning.
constexpr std::size_t quoted_length_limit = 100;

// The pattern is compiled once; it accepts 1 to max_plan_id_length letters, digits, underscores or
// hyphens, so an empty id or one with a slash fails.
bool is_plan_id(std::string_view text) {
    static const std::regex form("[A-Za-z0-9_-]{1," + std::to_string(max_plan_id_length) + "}");
    return std::regex_match(text.begin(), text.end(), form);
}

// Keeps the first 100 characters and marks a cut with "..."; the JSON dump adds quotes and
// escapes, and the replace handler swaps invalid UTF-8 for a replacement character instead of
// throwing.
std::string quoted(std::string_view text) {
    const bool cut = text.size() > quoted_length_limit;
    const Json shown(std::string(text.substr(0, quoted_length_limit)) + (cut ? "..." : ""));
    return shown.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void warn_ignored(std::ostream& warnings, std::string_view text, std::string_view reason) {
    warnings << "Warning: ignoring " << quoted(text) << ": " << reason << '\n';
}

constexpr std::string_view not_a_link = "it is not a Kovalin plan invite link";

}  // namespace

std::optional<InviteLink> parse_invite_link(std::string_view text) {
    // The prefix must match exactly and case-sensitively at the very start; nothing before it is
    // allowed.
    if (!text.starts_with(invite_link_prefix)) return std::nullopt;
    const auto id = text.substr(invite_link_prefix.size());
    if (!is_plan_id(id)) return std::nullopt;
    return InviteLink{std::string(id)};
}

std::optional<InviteLink> invite_link_from_arguments(std::span<const std::string_view> arguments,
                                                     std::ostream& warnings) {
    std::optional<InviteLink> chosen;
    for (const auto argument : arguments) {
        // Arguments starting with "--" are treated as options and skipped without a warning.
        if (argument.starts_with("--")) continue;
        auto link = parse_invite_link(argument);
        // The first valid link wins; each later valid link is warned about as a second link, and
        // each invalid argument as not a link.
        if (!link)
            warn_ignored(warnings, argument, not_a_link);
        else if (chosen)
            warn_ignored(warnings, argument, "Kovalin opens one invite link at a time");
        else
            chosen = std::move(link);
    }
    return chosen;
}

LaunchRoute route_launch(const std::optional<InviteLink>& link, bool another_instance_runs) {
    // Hands over only when there is a link and another instance is running; without a link this
    // instance always opens here.
    return link && another_instance_runs ? LaunchRoute::HandOver : LaunchRoute::OpenHere;
}

void open_handed_over_link(shell::Shell& shell, std::string_view text, std::ostream& warnings) {
    const auto link = parse_invite_link(text);
    if (!link) return warn_ignored(warnings, text, not_a_link);
    // The window is focused only if showing the route succeeded; the first error from either step
    // is reported.
    const auto shown = and_then(shell.show_route(main_window_label, link->route()),
                                [&shell] { return shell.focus_window(main_window_label); });
    if (!shown) warnings << "Warning: the invite link could not be opened: " << shown.error() << '\n';
}

}  // namespace kovalin::app
