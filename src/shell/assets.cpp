/*
 * Serves the embedded UI. A request path is cut at "?" or "#", percent-decoded, and checked for
 * escapes that could leave the table. The resulting key is looked up in the asset table, and the
 * matching entry is Brotli-decompressed into a response. Every answer from AssetTable, including
 * 404 and 500, carries the same three headers: the content-security policy, the content type and
 * nosniff. Content types come from the file extension, with application/octet-stream as the
 * fallback.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace kovalin::shell {

namespace {

std::optional<int> hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Percent-decodes; refuses encoded path separators and malformed escapes.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape needs two more characters. For "%4" at i = 0 with size 2, i + 2 = 2 >= 2, so
        // it is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto high = hex_value(text[i + 1]);
        const auto low = hex_value(text[i + 2]);
        if (!high || !low) return std::nullopt;
        const char c = static_cast<char>(*high * 16 + *low);
        if (c == '/' || c == '\\') return std::nullopt;
        decoded += c;
        i += 2;
    }
    return decoded;
}

// The path is split at each "/", including an empty final segment. Empty segments such as the one
// in "a//b" pass; only "." and ".." are refused. After the last segment, start moves past size and
// the loop ends.
bool has_unsafe_segment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const auto segment = path.substr(start, end - start);
        if (segment == ".." || segment == ".") return true;
        start = end + 1;
    }
    return false;
}

// The buffer is sized to the recorded length. decoded_size goes in as the capacity and comes back
// as the count actually written. A stream that fails or decodes to any other length counts as
// damaged.
std::optional<std::string> decompress(const EmbeddedAsset& asset) {
    std::string body(asset.size, '\0');
    std::size_t decoded_size = body.size();
    const auto status = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(body.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
    return body;
}

struct ContentType {
    std::string_view extension;
    std::string_view type;
};
// Matching is by suffix, in table order, and the first hit wins. ".js" does not match "x.mjs"
// because the dot is part of the suffix.
constexpr std::array content_types{
    ContentType{".html", "text/html; charset=utf-8"},
    ContentType{".js", "text/javascript; charset=utf-8"},
    ContentType{".mjs", "text/javascript; charset=utf-8"},
    ContentType{".css", "text/css; charset=utf-8"},
    ContentType{".json", "application/json"},
    ContentType{".webmanifest", "application/manifest+json"},
    ContentType{".svg", "image/svg+xml"},
    ContentType{".png", "image/png"},
    ContentType{".jpg", "image/jpeg"},
    ContentType{".jpeg", "image/jpeg"},
    ContentType{".gif", "image/gif"},
    ContentType{".webp", "image/webp"},
    ContentType{".ico", "image/x-icon"},
    ContentType{".woff2", "font/woff2"},
    ContentType{".woff", "font/woff"},
    ContentType{".ttf", "font/ttf"},
    ContentType{".txt", "text/plain; charset=utf-8"},
    ContentType{".map", "application/json"},
    ContentType{".wasm", "application/wasm"},
};

}  // namespace

std::optional<std::string> normalize_asset_path(std::string_view uri_path) {
    // Query and fragment are dropped before decoding, so "/assets/app.js?v=2" becomes
    // "assets/app.js".
    uri_path = uri_path.substr(0, std::min(uri_path.find_first_of("?#"), uri_path.size()));
    auto decoded = percent_decode(uri_path);
    if (!decoded) return std::nullopt;
    std::string_view path = *decoded;
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.starts_with('/')) return std::nullopt;  // "//host/..." or an absolute path smuggled in
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return std::nullopt;
    if (has_unsafe_segment(path)) return std::nullopt;
    // "/" and "" both map to the entry page.
    if (path.empty()) return std::string("index.html");
    return std::string(path);
}

std::string_view content_type_for(std::string_view path) noexcept {
    for (const auto& entry : content_types)
        if (path.ends_with(entry.extension)) return entry.type;
    return "application/octet-stream";
}

AssetTable::AssetTable(std::span<const EmbeddedAsset> assets, std::string content_security_policy)
    : assets_(assets), content_security_policy_(std::move(content_security_policy)) {}

const EmbeddedAsset* AssetTable::find(std::string_view path) const noexcept {
    // A linear search for an exact path match. No case folding or trimming is done here.
    const auto found = std::ranges::find(assets_, path, &EmbeddedAsset::path);
    return found == assets_.end() ? nullptr : &*found;
}

// Every answer is built here, so 404 and 500 bodies carry the same security headers as real
// assets.
AssetResponse AssetTable::response(int status, std::string reason, std::string_view content_type,
                                   std::string body) const {
    return AssetResponse{status,
                         std::move(reason),
                         std::string(content_type),
                         std::move(body),
                         {{"Content-Security-Policy", content_security_policy_},
                          {"Content-Type", std::string(content_type)},
                          {"X-Content-Type-Options", "nosniff"}}};
}

AssetResponse AssetTable::not_found() const {
    return response(404, "Not Found", "text/plain; charset=utf-8", "Not Found");
}

AssetResponse AssetTable::found(std::string_view content_type, std::string body) const {
    return response(200, "OK", content_type, std::move(body));
}

AssetResponse AssetTable::respond(std::string_view uri_path) const {
    const auto path = normalize_asset_path(uri_path);
    const EmbeddedAsset* asset = path ? find(*path) : nullptr;
    if (asset == nullptr) return not_found();
    auto body = decompress(*asset);
    // The path matched an entry but its data would not decompress to the recorded size, so the
    // answer is a 500 rather than a 404.
    if (!body) return response(500, "Internal Server Error", "text/plain; charset=utf-8", "Damaged asset");
    return found(content_type_for(asset->path), std::move(*body));
}

}  // namespace kovalin::shell
