#pragma once
// Pictures of the media store at the app's address `kovalin://app/media/<hash>`, answered with the
// sniffed picture type and the same headers as every other asset. Thread-safe.

#include <optional>
#include <string_view>

#include "media/media_store.hpp"
#include "shell/assets.hpp"

namespace kovalin::media {

inline constexpr std::string_view media_path_prefix = "/media/";

[[nodiscard]] bool is_media_path(std::string_view uri_path) noexcept;

// Not found unless the path is exactly "/media/" and a well-formed hash of a stored picture.
[[nodiscard]] shell::AssetResponse respond_media(const shell::AssetTable& table, const MediaStore& store,
                                                 std::string_view uri_path);

}  // namespace kovalin::media
