/*
 * Turns the backend's monitor list into the JSON records the page reads, and picks the monitor a
 * window should cover. Names are trimmed of Unicode white space, and placeholder names become
 * "Display N" by list position. Monitors are matched by position, size and scale rather than by
 * name, both for the primary flag and for finding where a monitor stands in a list.
 */
#include "shell/monitor_records.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovalin::shell {

namespace {

// Unicode White_Space (wider than g_unichar_isspace, which misses NEXT LINE).
bool is_white_space(gunichar c) { return c == 0x85 || g_unichar_isspace(c); }

// Text that is not valid UTF-8 comes back unchanged, since stepping by characters needs valid
// input; otherwise leading and then trailing white space goes, so "  Studio Panel\n" becomes
// "Studio Panel".
std::string_view trim_white_space(std::string_view text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && is_white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
    while (end > begin) {
        const char* last = g_utf8_find_prev_char(begin, end);
        if (last == nullptr || !is_white_space(g_utf8_get_char(last))) break;
        end = last;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    return lower;
}

// Placeholders systems use when a monitor reports no model: "Monitor", "Display", "Unknown",
// "Monitor #…", "Monitor 12", "Monitor #3".
bool is_generic(std::string_view trimmed) {
    // Matching ignores ASCII case, so "MONITOR" and "display" are placeholders too; an empty or
    // absent name also counts as one.
    const std::string lower = ascii_lower(trimmed);
    if (lower.empty() || lower == "monitor" || lower == "display" || lower == "unknown") return true;
    constexpr std::string_view prefix = "monitor ";
    if (!lower.starts_with(prefix)) return false;
    // After "monitor ", a rest that starts with '#' or holds only digits and '#' marks a
    // placeholder: "Monitor 12" and "Monitor #3" are placeholders, "Monitor 12b" is not.
    const std::string_view rest = std::string_view(lower).substr(prefix.size());
    return rest.starts_with('#') ||
           std::ranges::all_of(rest, [](char c) { return c == '#' || (c >= '0' && c <= '9'); });
}

bool same_monitor(const Monitor& monitor, const Monitor& other) {
    return monitor.position.x == other.position.x && monitor.position.y == other.position.y &&
           monitor.size.width == other.size.width && monitor.size.height == other.size.height &&
           std::abs(monitor.scale_factor - other.scale_factor) < std::numeric_limits<double>::epsilon();
}

}  // namespace

// Example: the name "  Monitor #2 " at position 0 trims to "Monitor #2", which is a placeholder,
// so the result is "Display 1"; no name at position 2 gives "Display 3".
std::string monitor_display_name(const std::optional<std::string>& name, std::size_t position) {
    const std::string_view trimmed = name ? trim_white_space(*name) : std::string_view();
    if (is_generic(trimmed)) return "Display " + std::to_string(position + 1);
    return std::string(trimmed);
}

Json monitor_records(const std::vector<Monitor>& monitors, const std::optional<Monitor>& primary) {
    Json records = Json::array();
    for (std::size_t position = 0; position < monitors.size(); ++position) {
        const Monitor& monitor = monitors[position];
        // With a known primary, each monitor that matches it by place, size and scale is flagged;
        // without one, only the first listed is flagged.
        const bool is_primary = primary ? same_monitor(monitor, *primary) : position == 0;
        // Keys are inserted in the order the page documents them.
        Json record = Json::object();
        record["name"] = monitor_display_name(monitor.name, position);
        record["width"] = monitor.size.width;
        record["height"] = monitor.size.height;
        record["scaleFactor"] = monitor.scale_factor;
        record["isPrimary"] = is_primary;
        records.push_back(std::move(record));
    }
    return records;
}

std::size_t listed_position(const std::vector<Monitor>& monitors, const Monitor& monitor) {
    const auto found =
        std::ranges::find_if(monitors, [&](const Monitor& listed) { return same_monitor(listed, monitor); });
    return found == monitors.end() ? 0 : static_cast<std::size_t>(found - monitors.begin());
}

Json monitor_identity(const Monitor& monitor, std::size_t position) {
    Json identity = Json::object();
    identity["name"] = monitor_display_name(monitor.name, position);
    identity["width"] = monitor.size.width;
    identity["height"] = monitor.size.height;
    return identity;
}

// An index past the end falls back to the first monitor instead of failing: with three monitors,
// index 5 and no index both give monitors[0].
std::optional<Monitor> target_monitor(const std::vector<Monitor>& monitors, std::optional<std::uint64_t> index) {
    if (monitors.empty()) return std::nullopt;
    if (index && *index < monitors.size()) return monitors[*index];
    return monitors.front();
}

}  // namespace kovalin::shell
