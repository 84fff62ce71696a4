/*
 * Keeps pictures as files in one folder, each named by the hex SHA-256 of its bytes. put accepts
 * only bytes that match a known picture kind, then writes them unless a same-size file already has
 * that name. read, hashes and usage act only on 64-hex-digit names. decode_data_url turns a base64
 * data URL into raw bytes.
 */
#include "media/media_store.hpp"

#include "common/durable_file.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

namespace kovalin::media {

namespace {

// The length of a SHA-256 digest in hex: 32 bytes at two digits each.
constexpr std::size_t hash_length = 64;

struct Signature {
    std::size_t offset;
    std::string_view bytes;
};
struct PictureKind {
    std::string_view type;
    std::array<Signature, 2> signatures;  // all must match; an empty one matches anything
};
// The first kind whose signatures all match wins. GIF has two rows so either header is accepted,
// and WebP also needs a signature at offset 8.
constexpr std::array picture_kinds{
    PictureKind{"image/png", {Signature{0, "\x89PNG\r\n\x1a\n"}, Signature{0, ""}}},
    PictureKind{"image/jpeg", {Signature{0, "\xff\xd8\xff"}, Signature{0, ""}}},
    PictureKind{"image/gif", {Signature{0, "GIF87a"}, Signature{0, ""}}},
    PictureKind{"image/gif", {Signature{0, "GIF89a"}, Signature{0, ""}}},
    PictureKind{"image/webp", {Signature{0, "RIFF"}, Signature{8, "WEBP"}}},
};

// Checks the length before comparing, so short input simply fails: a 10-byte input fails WebP's
// second signature, which needs 12. An empty signature always passes.
bool matches(std::string_view bytes, const Signature& signature) {
    return bytes.size() >= signature.offset + signature.bytes.size() &&
           bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes;
}

}  // namespace

// Uppercase digits are rejected, so a hash names a file only in lowercase.
bool is_media_hash(std::string_view text) noexcept {
    return text.size() == hash_length &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string media_address(std::string_view hash) { return std::string(address_prefix) + std::string(hash); }

std::optional<std::string_view> sniff_picture_type(std::string_view bytes) noexcept {
    for (const auto& kind : picture_kinds)
        if (std::ranges::all_of(kind.signatures, [bytes](const Signature& s) { return matches(bytes, s); }))
            return kind.type;
    return std::nullopt;
}

std::expected<std::string, std::string> decode_data_url(std::string_view data_url) {
    constexpr std::string_view marker = ";base64,";
    const auto comma = data_url.find(marker);
    // Only the text after the first ";base64," is decoded. The subtype after image/ is not checked
    // here; the bytes' real kind is left to sniffing.
    if (!data_url.starts_with("data:image/") || comma == std::string_view::npos)
        return std::unexpected("The picture is not a base64 data URL.");
    const std::string text(data_url.substr(comma + marker.size()));
    // Admits ASCII letters and digits, '+', '/', '=' and whitespace; any other byte is rejected
    // before decoding.
    const bool alphabet = std::ranges::all_of(text, [](unsigned char c) {
        return g_ascii_isalnum(static_cast<gchar>(c)) || c == '+' || c == '/' || c == '=' || g_ascii_isspace(c);
    });
    if (!alphabet) return std::unexpected("The picture is not a base64 data URL.");
    gsize length = 0;
    // The decoded buffer is freed with g_free once its bytes are copied into the returned string.
    const std::unique_ptr<guchar, decltype(&g_free)> bytes(g_base64_decode(text.c_str(), &length), &g_free);
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

std::string sha256_hex(std::string_view bytes) {
    const std::unique_ptr<gchar, decltype(&g_free)> digest(
        g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size()),
        &g_free);
    return digest.get();
}

std::expected<std::string, std::string> MediaStore::put(std::string_view bytes) const {
    if (!sniff_picture_type(bytes)) return std::unexpected("Only PNG, JPEG, GIF and WebP pictures can be stored.");
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return std::unexpected("could not create the media folder: " + error.message());
    auto hash = sha256_hex(bytes);
    const auto target = folder_ / hash;
    // The same name means the same hash, so a file of equal size counts as already stored. For a
    // missing file, file_size sets the error and returns the all-ones value, so the write goes
    // ahead.
    if (std::filesystem::file_size(target, error) == bytes.size()) return hash;
    if (auto written = common::write_file_durably(target, bytes); !written) return std::unexpected(written.error());
    return hash;
}

// An invalid hash returns nothing before any path is built. An unopenable file or a failed read
// also gives nothing, while an empty file gives an empty string.
std::optional<std::string> MediaStore::read(std::string_view hash) const {
    if (!is_media_hash(hash)) return std::nullopt;
    std::ifstream file(folder_ / hash, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return bytes;
}

std::expected<std::vector<std::string>, std::string> MediaStore::hashes() const {
    std::vector<std::string> found;
    std::error_code error;
    // A missing folder means nothing is stored yet: an empty list, not an error.
    if (!std::filesystem::exists(folder_, error)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        auto name = entry.path().filename().string();
        if (is_media_hash(name)) found.push_back(std::move(name));
    }
    if (error) return std::unexpected("could not list the media folder: " + error.message());
    std::ranges::sort(found);
    return found;
}

std::expected<std::size_t, std::string> MediaStore::remove_unreferenced(
    const std::set<std::string, std::less<>>& referenced) const {
    std::error_code error;
    if (!std::filesystem::exists(folder_, error)) return 0;
    std::size_t removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const auto name = entry.path().filename().string();
        const bool leftover = name.starts_with(common::temporary_file_prefix);
        // Removal is tried for leftovers, which are never counted. Other non-hash names and
        // referenced hashes are kept. Each unreferenced hash is removed and counted; with hashes a
        // and b stored and only a referenced, b goes and the count is 1.
        if (!leftover && (!is_media_hash(name) || referenced.contains(name))) continue;
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored) && !leftover) ++removed;
    }
    if (error) return std::unexpected("could not list the media folder: " + error.message());
    return removed;
}

MediaUsage MediaStore::usage() const {
    MediaUsage usage;
    std::error_code error;
    if (!std::filesystem::exists(folder_, error)) return usage;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        // Only hash-named files count; a file whose size cannot be read is left out of both
        // totals.
        if (!is_media_hash(entry.path().filename().string())) continue;
        std::error_code size_error;
        const auto size = entry.file_size(size_error);
        if (size_error) continue;
        usage.files += 1;
        usage.bytes += size;
    }
    return usage;
}

}  // namespace kovalin::media
