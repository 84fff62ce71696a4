#pragma once
// The embedded UI: a table of Brotli-compressed files, answered per request with the app's
// content-security policy. Request paths never reach outside the table.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovalin::shell {

struct EmbeddedAsset {
    std::string_view path;                      // relative, e.g. "index.html", "assets/index-3f2a.js"
    std::span<const unsigned char> compressed;  // Brotli stream
    std::size_t size;                           // decompressed length
};

struct AssetResponse {
    int status = 200;
    std::string reason = "OK";
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Maps a request's URI path to a table key, or nothing when it could reach outside the table
// ("..", encoded slashes, NUL bytes, absolute paths, malformed escapes).
[[nodiscard]] std::optional<std::string> normalize_asset_path(std::string_view uri_path);

[[nodiscard]] std::string_view content_type_for(std::string_view path) noexcept;

class AssetTable {
public:
    AssetTable(std::span<const EmbeddedAsset> assets, std::string content_security_policy);

    // Thread-safe: the table is immutable.
    [[nodiscard]] AssetResponse respond(std::string_view uri_path) const;
    [[nodiscard]] AssetResponse not_found() const;
    // A 200 answer with the table's headers, for content that lives outside the table.
    [[nodiscard]] AssetResponse found(std::string_view content_type, std::string body) const;
    [[nodiscard]] std::size_t size() const noexcept { return assets_.size(); }

private:
    [[nodiscard]] const EmbeddedAsset* find(std::string_view path) const noexcept;
    [[nodiscard]] AssetResponse response(int status, std::string reason, std::string_view content_type,
                                         std::string body) const;

    std::span<const EmbeddedAsset> assets_;
    std::string content_security_policy_;
};

}  // namespace kovalin::shell
