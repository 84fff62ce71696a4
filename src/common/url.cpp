/*
 * Parses absolute URLs with GLib's parser after rejecting characters that RFC 3986 never allows
 * unescaped. It keeps the lower-cased scheme and host, the port when one is written, and whether
 * user info is present. Separate checks read the host exactly as written in the text and require
 * it to be letters, digits, dots and hyphens or a bracketed IP literal. Other helpers recognise
 * loopback hosts and rebuild an origin string from the parsed parts.
 */
#include "common/url.hpp"

#include <glib.h>

#include <algorithm>

#include "common/gobject_ptr.hpp"

namespace kovalin {

namespace {

std::string lower_case(const char* text) {
    std::string lowered = text != nullptr ? text : "";
    // g_ascii_tolower changes only ASCII letters, so other bytes pass through unchanged.
    for (auto& letter : lowered) letter = g_ascii_tolower(letter);
    return lowered;
}

// GLib leaves these in place, but RFC 3986 allows none of them unescaped.
bool has_forbidden_character(std::string_view text) {
    constexpr std::string_view forbidden = " <>\"{}|\\^`";
    return std::ranges::any_of(text, [forbidden](char letter) {
        // Control characters such as tab, newline and DEL are rejected as well.
        return g_ascii_iscntrl(letter) || forbidden.find(letter) != std::string_view::npos;
    });
}

// The host between "//" and the path, after any user info and before any port; brackets kept.
std::string_view written_host(std::string_view text) {
    const auto slashes = text.find("//");
    if (slashes == std::string_view::npos) return {};
    auto authority = text.substr(slashes + 2);
    // The authority ends at the first '/', '?' or '#', or at the end of the text.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        const auto closing = authority.find(']');
        // An unclosed bracket yields an empty host, which has_plain_host rejects.
        return closing == std::string_view::npos ? std::string_view{} : authority.substr(0, closing + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool is_ip_address(std::string_view text) { return g_hostname_is_ip_address(std::string(text).c_str()); }

}  // namespace

bool has_plain_host(std::string_view text) {
    const auto host = written_host(text);
    // Any '%' marks an escape whose decoded form could differ from the written host.
    if (host.empty() || host.find('%') != std::string_view::npos) return false;
    // Only the part inside the brackets is tested, so "[::1]" is checked as "::1".
    if (host.starts_with('[')) return host.ends_with(']') && is_ip_address(host.substr(1, host.size() - 2));
    return std::ranges::all_of(host,
                               [](char letter) { return g_ascii_isalnum(letter) || letter == '.' || letter == '-'; });
}

bool is_loopback_host(const UrlParts& url) {
    // The parsed IPv6 host carries no brackets, which is why "::1" is compared bare.
    if (url.host == "localhost" || url.host == "::1") return true;
    // The "127." prefix alone would accept a name like "127.example", so the whole host must also
    // be an IP address.
    return url.host.starts_with("127.") && is_ip_address(url.host);
}

std::optional<UrlParts> parse_absolute_url(std::string_view text) {
    if (has_forbidden_character(text)) return std::nullopt;
    GErrorOwner error;
    const GHandle<GUri, g_uri_unref> uri(g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, error.out()));
    if (!uri) return std::nullopt;
    UrlParts parts{lower_case(g_uri_get_scheme(uri.get())), lower_case(g_uri_get_host(uri.get())), std::nullopt,
                   g_uri_get_userinfo(uri.get()) != nullptr};
    // GLib reports -1 when no port is written, which leaves port empty.
    if (g_uri_get_port(uri.get()) >= 0) parts.port = g_uri_get_port(uri.get());
    return parts;
}

std::string origin_text(const UrlParts& url) {
    // IPv6 literals keep their brackets, as in the URL.
    const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    return url.scheme + "://" + host + (url.port ? ":" + std::to_string(*url.port) : "");
}

}  // namespace kovalin
