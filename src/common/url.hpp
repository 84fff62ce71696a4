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

// "scheme://host" with ":port" when the URL gives one.
[[nodiscard]] std::string origin_text(const UrlParts& url);

}  // namespace kovalin
