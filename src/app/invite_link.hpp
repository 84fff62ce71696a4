#pragma once
// Plan invite links ("kovalin://app/#/plans/<id>"), as the desktop's scheme handler passes them on
// the command line and as later launches hand them to the running instance. The text comes from
// outside Kovalin: only that exact form with a plain id is accepted, and the route the page is sent
// to is rebuilt from the checked id, never copied from the text.

#include <cstddef>
#include <expected>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace kovalin::app {

inline constexpr std::string_view invite_link_prefix = "kovalin://app/#/plans/";
inline constexpr std::size_t max_plan_id_length = 64;

struct InviteLink {
    std::string plan_id;  // letters, digits, '-' and '_' only

    [[nodiscard]] std::string route() const { return "/plans/" + plan_id; }
    [[nodiscard]] std::string text() const { return std::string(invite_link_prefix) + plan_id; }
    bool operator==(const InviteLink&) const = default;
};

[[nodiscard]] std::optional<InviteLink> parse_invite_link(std::string_view text);

// The link among the command-line arguments (those that are not "--" flags). Each argument that is
// not an invite link, and each link after the first, is ignored with a warning line on `warnings`.
[[nodiscard]] std::optional<InviteLink> invite_link_from_arguments(std::span<const std::string_view> arguments,
                                                                   std::ostream& warnings);

// What a launch does: a launch with a link while another instance of the same data runs hands the
// link over and ends; every other launch opens its own main window.
enum class LaunchRoute { OpenHere, HandOver };
[[nodiscard]] LaunchRoute route_launch(const std::optional<InviteLink>& link, bool another_instance_runs);

// A link handed over by a later launch: the main window shows the plan and comes to the front.
// Text that is not an invite link is ignored with a warning line on `warnings`, as is a failure of
// the shell (no main window).
void open_handed_over_link(shell::Shell& shell, std::string_view text, std::ostream& warnings);

}  // namespace kovalin::app
