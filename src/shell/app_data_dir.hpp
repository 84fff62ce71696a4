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

}  // namespace kovalin::shell
