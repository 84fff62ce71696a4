#pragma once
// The parts of an absolute URL that origin checks need, parsed by GLib's RFC 3986 parser.

#include <optional>
#include <string>
#include <string_view>

namespace kovalin {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case; empty when the URL names no host (about:, data:, javascript:)
    std::optional<int> port;
    bool has_user_info = false;
};

// Nothing when `text` is not an absolute URL.
[[nodiscard]] std::optional<UrlParts> parse_absolute_url(std::string_view text);

// True when the host, as written in `text`, is a name of ASCII letters, digits, '.' and '-', or an
// IP literal. GLib decodes percent-escapes in hosts, so a host that passes this is the host parsed.
[[nodiscard]] bool has_plain_host(std::string_view text);

// localhost, 127.0.0.0/8 or ::1: addresses that never leave this computer.
[[nodiscard]] bool is_loopback_host(const UrlParts& url);

// "scheme://host" with ":port" when the URL gives one.
[[nodiscard]] std::string origin_text(const UrlParts& url);

}  // namespace kovalin
