#pragma once
// The monitor list as the page sees it, and the choice of the monitor a display window covers.
// Pure functions, so the naming and matching rules are testable without a window system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"
#include "shell/window_types.hpp"

namespace kovalin::shell {

// The name shown for the monitor at 0-based `position`: the system's name trimmed, or
// "Display <position + 1>" when the system gives none or only a placeholder such as "Monitor #2".
[[nodiscard]] std::string monitor_display_name(const std::optional<std::string>& name, std::size_t position);

// One {name, width, height, scaleFactor, isPrimary} record per monitor, in the given order. Without
// a known primary, the monitor at position 0 counts as primary.
[[nodiscard]] Json monitor_records(const std::vector<Monitor>& monitors, const std::optional<Monitor>& primary);

// Where `monitor` (same place, size and scale) stands in `monitors`; 0 when it is not there.
[[nodiscard]] std::size_t listed_position(const std::vector<Monitor>& monitors, const Monitor& monitor);

// What identifies a monitor to the page across hot-plugs: {name, width, height}, named as
// monitor_records names the monitor at `position`.
[[nodiscard]] Json monitor_identity(const Monitor& monitor, std::size_t position);

// The monitor at `index` when it exists, else the first; none when there are no monitors.
[[nodiscard]] std::optional<Monitor> target_monitor(const std::vector<Monitor>& monitors,
                                                    std::optional<std::uint64_t> index);

}  // namespace kovalin::shell
