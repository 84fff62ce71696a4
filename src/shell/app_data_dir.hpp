#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kovalin::shell {

using EnvironmentLookup = std::function<const char*(const char* name)>;

// $XDG_DATA_HOME/<identifier>, else $HOME/.local/share/<identifier>. Resolves only; creates nothing.
[[nodiscard]] std::expected<std::filesystem::path, std::string> resolve_app_data_dir(
    std::string_view identifier, const EnvironmentLookup& environment);

// The name a running Kovalin is found under by later launches (a D-Bus application id): launches
// meet only when they share a data directory. The default directory keeps the plain `identifier`;
// any other adds a segment derived from its path, so test runs and other data homes stay apart.
[[nodiscard]] std::string instance_identity(std::string_view identifier, const EnvironmentLookup& environment);

}  // namespace kovalin::shell
