/*
 * Finds where the application keeps its data, following the XDG rule with a fallback to HOME. From
 * that directory it derives the name a running instance is known by. The environment is passed in
 * as a lookup function, so callers decide where values come from. instance_identity resolves the
 * directory first. If resolving fails, or the directory is the default one under HOME, it uses the
 * bare identifier.
 */
#include "shell/app_data_dir.hpp"

#include <glib.h>

#include <memory>

namespace kovalin::shell {

std::expected<std::filesystem::path, std::string> resolve_app_data_dir(std::string_view identifier,
                                                                       const EnvironmentLookup& environment) {
    // XDG says a relative value must be ignored.
    if (const char* data_home = environment("XDG_DATA_HOME");
        data_home != nullptr && std::filesystem::path(data_home).is_absolute())
        return std::filesystem::path(data_home) / identifier;
    // HOME is used only when XDG_DATA_HOME is unset, relative, or not absolute. A relative HOME is
    // refused as well.
    if (const char* home = environment("HOME"); home != nullptr && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local" / "share" / identifier;
    return std::unexpected("unknown path: neither XDG_DATA_HOME nor HOME is an absolute directory");
}

namespace {

// Long enough that two data homes never share a name by chance.
constexpr std::size_t identity_digest_length = 16;

// g_compute_checksum_for_string returns 64 hex characters. Only the first identity_digest_length
// of them are kept.
std::string path_digest(const std::filesystem::path& path) {
    const std::unique_ptr<gchar, decltype(&g_free)> digest(
        g_compute_checksum_for_string(G_CHECKSUM_SHA256, path.c_str(), -1), &g_free);
    return std::string(digest.get(), identity_digest_length);
}

}  // namespace

std::string instance_identity(std::string_view identifier, const EnvironmentLookup& environment) {
    const auto directory = resolve_app_data_dir(identifier, environment);
    // With no resolvable directory, every launch shares the plain identifier.
    if (!directory) return std::string(identifier);
    const auto used = directory->lexically_normal();
    const char* home = environment("HOME");
    // Both sides are lexically normalised. For example, XDG_DATA_HOME="/home/u/.local/share/" with
    // HOME="/home/u" still counts as the default and keeps the plain identifier.
    // XDG_DATA_HOME="/tmp/t" gives identifier + ".d" + 16 hex characters.
    if (home != nullptr && used == (std::filesystem::path(home) / ".local" / "share" / identifier).lexically_normal())
        return std::string(identifier);
    // A D-Bus name segment must not begin with a digit.
    return std::string(identifier) + ".d" + path_digest(used);
}

}  // namespace kovalin::shell
