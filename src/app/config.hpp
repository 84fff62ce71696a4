#pragma once
// The application's identity and fixed configuration.

#include <string>
#include <string_view>

#include "app/build_settings.hpp"
#include "app/invite_link.hpp"
#include "app/runtime_settings.hpp"
#include "shell/window_operations.hpp"
#include "shell/window_types.hpp"

namespace kovalin::app {

inline constexpr std::string_view product_name = "Kovalin";
inline constexpr std::string_view version = build::version;
inline constexpr std::string_view identifier = "app.kovalin.desktop";
inline constexpr std::string_view publisher = "Kovalin Team";
inline constexpr std::string_view description = "Kovalin - Unified Christian Workspace";
inline constexpr std::string_view main_window_label = "main";

struct RemoteHosts {
    std::string remote_service;  // space-separated host patterns
    std::string bible_api;
    std::string songpack_api;
    std::string songpack_raw;
};

[[nodiscard]] RemoteHosts build_remote_hosts();
// connect-src also admits the services configured at start-up.
[[nodiscard]] std::string content_security_policy(const RemoteHosts& hosts, const RuntimeSettings& settings = {});
// Opens on the plan of `link` when Kovalin was started with an invite link.
[[nodiscard]] shell::WindowOptions main_window_options(const std::optional<InviteLink>& link = std::nullopt);
// What each window's page may ask of its own window: both may read their minimised state, follow
// their resizes and list monitors; only the main window may drag, close or go full screen itself
// (the host makes the display window full screen).
[[nodiscard]] shell::WindowPermissions window_permissions();

}  // namespace kovalin::app
