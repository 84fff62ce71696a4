/*
 * Decides what a window may load, and whether a page URI counts as the app's own, from the parsed
 * URL alone. App pages are the kovalin scheme on host "app" with no port, or the configured dev
 * server's origin, and never carry user info.
 */
#include "shell/navigation_policy.hpp"

#include "common/url.hpp"

namespace kovalin::shell {

namespace {

constexpr std::string_view app_host = "app";

bool is_web_url(const UrlParts& url) { return (url.scheme == "http" || url.scheme == "https") && !url.host.empty(); }

bool is_dev_server_page(const UrlParts& url, const AppOrigins& origins) {
    if (!origins.dev_server_url) return false;
    const auto dev_server = parse_absolute_url(*origins.dev_server_url);
    return dev_server && !url.has_user_info && origin_text(url) == origin_text(*dev_server);
}

}  // namespace

bool is_app_page(std::string_view uri, const AppOrigins& origins) {
    const auto url = parse_absolute_url(uri);
    if (!url) return false;
    if (url->scheme == app_scheme) return url->host == app_host && !url->port && !url->has_user_info;
    return is_dev_server_page(*url, origins);
}

NavigationDecision decide_navigation(std::string_view uri, NavigationCause cause, const AppOrigins& origins) {
    // Drops are refused before the URL is even parsed.
    if (cause == NavigationCause::Drop) return NavigationDecision::Refuse;
    if (is_app_page(uri, origins))
        // Kovalin opens its own windows natively; a page cannot spawn more of them.
        return cause == NavigationCause::Page ? NavigationDecision::Allow : NavigationDecision::Refuse;
    const auto url = parse_absolute_url(uri);
    // Only http or https with a host goes to the browser: an https URL asked for as a new window
    // opens externally, while a file URL or a kovalin page asked for as a new window is refused.
    return url && is_web_url(*url) ? NavigationDecision::OpenExternally : NavigationDecision::Refuse;
}

}  // namespace kovalin::shell
