#pragma once
// Pictures kept once each, by the SHA-256 of their bytes, as files in one folder of the data
// directory. Files rather than database rows: the asset scheme reads them without the database
// lock, a backup copies them as they are, and megabytes of blobs would swell the database and its
// write-ahead log. Each file is written to a temporary name, flushed, then renamed, so a file under
// its hash is always whole. Any thread; writes of the same picture from two threads both succeed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kovalin::media {

inline constexpr std::string_view folder_name = "media";
inline constexpr std::string_view address_prefix = "kovalin://app/media/";

// 64 lowercase hexadecimal digits: nothing else can name a file, so no path comes from an address.
[[nodiscard]] bool is_media_hash(std::string_view text) noexcept;
[[nodiscard]] std::string media_address(std::string_view hash);

// The picture type from the first bytes: PNG, JPEG, GIF or WebP. SVG is refused everywhere: it can
// carry script, and the app origin would run it.
[[nodiscard]] std::optional<std::string_view> sniff_picture_type(std::string_view bytes) noexcept;

// The bytes of a base64 data URL of a picture.
[[nodiscard]] std::expected<std::string, std::string> decode_data_url(std::string_view data_url);

[[nodiscard]] std::string sha256_hex(std::string_view bytes);

struct MediaUsage {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

class MediaStore {
public:
    explicit MediaStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    // Stores a PNG, JPEG, GIF or WebP picture; answers its hash. Storing it again changes nothing.
    [[nodiscard]] std::expected<std::string, std::string> put(std::string_view bytes) const;
    // The stored bytes, or nothing for an unknown or malformed hash.
    [[nodiscard]] std::optional<std::string> read(std::string_view hash) const;
    // Every stored hash, sorted; an absent folder holds none.
    [[nodiscard]] std::expected<std::vector<std::string>, std::string> hashes() const;
    // Removes every picture whose hash is not in `referenced`, and temporary files left by an
    // interrupted write; answers how many pictures went.
    [[nodiscard]] std::expected<std::size_t, std::string> remove_unreferenced(
        const std::set<std::string, std::less<>>& referenced) const;
    [[nodiscard]] MediaUsage usage() const;

private:
    std::filesystem::path folder_;
};

}  // namespace kovalin::media
