#include "app/runtime_settings.hpp"

#include <ostream>

#include "common/url.hpp"
#include "shell/json.hpp"

namespace kovalin::app {

namespace {

std::optional<UrlParts> web_url(const std::string& text) {
    auto url = parse_absolute_url(text);
    if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.empty()) return std::nullopt;
    return url;
}

std::optional<std::string> read_url(const EnvironmentLookup& lookup, const char* variable, std::ostream& warnings) {
    const char* value = lookup(variable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    if (web_url(value)) return std::string(value);
    warnings << "Warning: ignoring " << variable << "="
             << Json(value).dump(-1, ' ', false, Json::error_handler_t::replace)
             << ": it must be an absolute http or https URL\n";
    return std::nullopt;
}

// The URL's origin, and the WebSocket origin on the same host when `with_websocket`.
std::string connect_sources(const std::optional<std::string>& setting, bool with_websocket) {
    if (!setting) return "";
    auto url = *web_url(*setting);
    std::string sources = " " + origin_text(url);
    if (with_websocket) {
        url.scheme = url.scheme == "https" ? "wss" : "ws";
        sources += " " + origin_text(url);
    }
    return sources;
}

}  // namespace

RuntimeSettings read_runtime_settings(const EnvironmentLookup& lookup, std::ostream& warnings) {
    return {read_url(lookup, api_base_url_variable, warnings), read_url(lookup, bible_api_base_url_variable, warnings)};
}

std::string settings_script(const RuntimeSettings& settings) {
    Json values = Json::object();
    if (settings.api_base_url) values["apiBaseUrl"] = *settings.api_base_url;
    if (settings.bible_api_base_url) values["bibleApiBaseUrl"] = *settings.bible_api_base_url;
    return "window.__KOVALIN_SETTINGS__ = " + values.dump() + ";";
}

std::string runtime_connect_sources(const RuntimeSettings& settings) {
    return connect_sources(settings.api_base_url, true) + connect_sources(settings.bible_api_base_url, false);
}

}  // namespace kovalin::app
