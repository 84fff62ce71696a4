#include "app/runtime_settings.hpp"

#include <algorithm>
#include <ostream>
#include <regex>
#include <vector>

#include "common/url.hpp"
#include "shell/json.hpp"

namespace kovalin::app {

namespace {

// Plain http only where nobody else can listen in; the host must be what GLib will parse, since
// the origin goes into the content-security policy.
std::optional<UrlParts> web_url(const std::string& text) {
    auto url = parse_absolute_url(text);
    if (!url || url->host.empty() || !has_plain_host(text)) return std::nullopt;
    if (url->scheme == "https" || (url->scheme == "http" && is_loopback_host(*url))) return url;
    return std::nullopt;
}

// The same form the UI accepts for a repository: "owner/name" of word characters, dots and dashes.
bool is_repository_name(const std::string& text) {
    static const std::regex form(R"([\w.-]+/[\w.-]+)");
    return std::regex_match(text, form);
}

bool accepts(SettingForm form, const std::string& value) {
    return form == SettingForm::web_address ? web_url(value).has_value() : is_repository_name(value);
}

const char* expected_form(SettingForm form) {
    return form == SettingForm::web_address
               ? "an https URL with a plain host name or IP address (http only on loopback)"
               : "an owner/name repository";
}

std::optional<std::string> read_setting(const EnvironmentLookup& lookup, const RuntimeSetting& setting,
                                        std::ostream& warnings) {
    const char* value = lookup(setting.variable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    if (accepts(setting.form, value)) return std::string(value);
    warnings << "Warning: ignoring " << setting.variable << "="
             << Json(value).dump(-1, ' ', false, Json::error_handler_t::replace) << ": it must be "
             << expected_form(setting.form) << "\n";
    return std::nullopt;
}

// The URL's origin, and the WebSocket origin on the same host when asked for.
std::vector<std::string> connect_sources(const std::optional<std::string>& value, ConnectSources connect) {
    auto url = value ? web_url(*value) : std::nullopt;
    if (!url || connect == ConnectSources::none) return {};
    std::vector<std::string> sources{origin_text(*url)};
    if (connect == ConnectSources::origin_and_websocket) {
        url->scheme = url->scheme == "https" ? "wss" : "ws";
        sources.push_back(origin_text(*url));
    }
    return sources;
}

}  // namespace

RuntimeSettings read_runtime_settings(const EnvironmentLookup& lookup, std::ostream& warnings) {
    RuntimeSettings settings;
    for (const auto& setting : runtime_setting_table) settings.*setting.value = read_setting(lookup, setting, warnings);
    return settings;
}

std::string settings_script(const RuntimeSettings& settings) {
    Json values = Json::object();
    for (const auto& setting : runtime_setting_table)
        if (const auto& value = settings.*setting.value) values[setting.page_key] = *value;
    return "window.__KOVALIN_SETTINGS__ = " + values.dump() + ";";
}

std::string runtime_connect_sources(const RuntimeSettings& settings) {
    // Several services usually share one host (the song-pack stand-in lives in the account service).
    std::vector<std::string> listed;
    std::string sources;
    for (const auto& setting : runtime_setting_table)
        for (auto& source : connect_sources(settings.*setting.value, setting.connect)) {
            if (std::ranges::find(listed, source) != listed.end()) continue;
            sources += " " + source;
            listed.push_back(std::move(source));
        }
    return sources;
}

}  // namespace kovalin::app
