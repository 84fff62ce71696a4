/*
 * Answers a media path with the stored picture whose hash follows the prefix, typed by sniffing
 * its bytes. Any other path, an unknown hash or unrecognized content gets the table's not-found
 * answer.
 */
#include "media/media_scheme.hpp"

namespace kovalin::media {

bool is_media_path(std::string_view uri_path) noexcept { return uri_path.starts_with(media_path_prefix); }

shell::AssetResponse respond_media(const shell::AssetTable& table, const MediaStore& store, std::string_view uri_path) {
    if (!is_media_path(uri_path)) return table.not_found();
    const auto hash = uri_path.substr(media_path_prefix.size());
    auto bytes = store.read(hash);
    // Stored bytes that do not sniff as a picture are not served.
    const auto type = bytes ? sniff_picture_type(*bytes) : std::nullopt;
    if (!type) return table.not_found();
    auto answer = table.found(*type, std::move(*bytes));
    // The address names the content, so it never changes.
    answer.headers.emplace_back("Cache-Control", "max-age=31536000, immutable");
    return answer;
}

}  // namespace kovalin::media
