#pragma once
// Service addresses chosen when Kovalin starts (a church's own server, a test's free port), read
// from the environment once and handed to every page before the UI boots. Unset values leave the
// UI's build-time defaults in place.

#include <array>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace kovalin::app {

struct RuntimeSettings {
    std::optional<std::string> api_base_url{};            // the account service (REST and the hub under it)
    std::optional<std::string> bible_api_base_url{};      // the public Bible text web service
    std::optional<std::string> song_pack_api_base_url{};  // the song-pack repository's REST API
    std::optional<std::string> song_pack_raw_base_url{};  // the song-pack repository's raw-file host
    std::optional<std::string> song_pack_repository{};    // "owner/name"
};

// What a value must look like to be accepted.
enum class SettingForm { web_address, repository };

// Which connect-src sources a setting adds to the content-security policy.
enum class ConnectSources { none, origin, origin_and_websocket };

// One setting: the environment variable it comes from and the key the page reads it under.
struct RuntimeSetting {
    const char* variable;
    const char* page_key;
    std::optional<std::string> RuntimeSettings::*value;
    SettingForm form;
    ConnectSources connect;
};

inline constexpr std::array<RuntimeSetting, 5> runtime_setting_table{{
    {"KOVALIN_API_BASE_URL", "apiBaseUrl", &RuntimeSettings::api_base_url, SettingForm::web_address,
     ConnectSources::origin_and_websocket},
    {"KOVALIN_BIBLE_API_BASE_URL", "bibleApiBaseUrl", &RuntimeSettings::bible_api_base_url, SettingForm::web_address,
     ConnectSources::origin},
    {"KOVALIN_SONG_PACK_API_BASE_URL", "songPackApiBaseUrl", &RuntimeSettings::song_pack_api_base_url,
     SettingForm::web_address, ConnectSources::origin},
    {"KOVALIN_SONG_PACK_RAW_BASE_URL", "songPackRawBaseUrl", &RuntimeSettings::song_pack_raw_base_url,
     SettingForm::web_address, ConnectSources::origin},
    {"KOVALIN_SONG_PACK_REPOSITORY", "songPackRepository", &RuntimeSettings::song_pack_repository,
     SettingForm::repository, ConnectSources::none},
}};

// Returns the value of an environment variable, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// An address that is not an https URL (http on loopback) whose host is a plain name or IP literal,
// or a repository that is not "owner/name", is ignored with a warning line on `warnings`; an empty
// value counts as unset.
[[nodiscard]] RuntimeSettings read_runtime_settings(const EnvironmentLookup& lookup, std::ostream& warnings);

// The document-start script that hands the settings to the page: only set values get a key.
[[nodiscard]] std::string settings_script(const RuntimeSettings& settings);

// connect-src sources for the configured services: each origin, and the API's WebSocket twin.
[[nodiscard]] std::string runtime_connect_sources(const RuntimeSettings& settings);

}  // namespace kovalin::app
