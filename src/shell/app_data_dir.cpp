#include "shell/app_data_dir.hpp"

namespace kovalin::shell {

std::expected<std::filesystem::path, std::string> resolve_app_data_dir(std::string_view identifier,
                                                                       const EnvironmentLookup& environment) {
    // XDG says a relative value must be ignored.
    if (const char* data_home = environment("XDG_DATA_HOME");
        data_home != nullptr && std::filesystem::path(data_home).is_absolute())
        return std::filesystem::path(data_home) / identifier;
    if (const char* home = environment("HOME"); home != nullptr && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local" / "share" / identifier;
    return std::unexpected("unknown path: neither XDG_DATA_HOME nor HOME is an absolute directory");
}

}  // namespace kovalin::shell
