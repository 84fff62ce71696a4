#pragma once
// Service addresses chosen when Kovalin starts (a church's own server, a test's free port), read
// from the environment once and handed to every page before the UI boots. Unset values leave the
// UI's build-time defaults in place.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace kovalin::app {

inline constexpr const char* api_base_url_variable = "KOVALIN_API_BASE_URL";
inline constexpr const char* bible_api_base_url_variable = "KOVALIN_BIBLE_API_BASE_URL";

struct RuntimeSettings {
    std::optional<std::string> api_base_url;        // the account service (REST and the hub under it)
    std::optional<std::string> bible_api_base_url;  // the public Bible text web service
};

// Returns the value of an environment variable, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// A value that is not an absolute http or https URL is ignored with a warning line on `warnings`;
// an empty value counts as unset.
[[nodiscard]] RuntimeSettings read_runtime_settings(const EnvironmentLookup& lookup, std::ostream& warnings);

// The document-start script that hands the settings to the page: only set values get a key.
[[nodiscard]] std::string settings_script(const RuntimeSettings& settings);

// connect-src sources for the configured services: each origin, and the API's WebSocket twin.
[[nodiscard]] std::string runtime_connect_sources(const RuntimeSettings& settings);

}  // namespace kovalin::app
