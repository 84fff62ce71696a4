/*
 * Makes the random secrets, record ids and pairing codes, and hashes secrets, all with libsodium.
 * A secret is hex-hashed with SHA-256 so that only the hash needs storing, and
 * equal_in_constant_time compares codes.
 */
#include "remote/secret_tokens.hpp"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <span>
#include <stdexcept>

namespace kovalin::remote {

namespace {

constexpr std::size_t secret_bytes = 32;
constexpr std::size_t record_id_bytes = 12;
constexpr std::uint32_t pairing_code_range = 1'000'000;

void require_sodium() {
    // Safe to call from several places and threads; fails only when the system has no entropy source.
    if (sodium_init() < 0) throw std::runtime_error("The random number source is not available.");
}

template <std::size_t Size>
std::array<unsigned char, Size> random_bytes() {
    require_sodium();
    std::array<unsigned char, Size> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

// The buffer needs room for the NUL terminator that sodium_bin2hex writes; pop_back removes it,
// leaving 2 characters per byte.
std::string hex(std::span<const unsigned char> bytes) {
    std::string text(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
    text.pop_back();
    return text;
}

}  // namespace

// 32 random bytes become 43 URL-safe base64 characters with no padding. The encoded length
// includes a NUL, and cutting at it removes that NUL.
std::string new_secret() {
    const auto bytes = random_bytes<secret_bytes>();
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string text(sodium_base64_ENCODED_LEN(secret_bytes, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
    text.resize(text.find('\0'));
    return text;
}

std::string secret_hash(std::string_view secret) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    return hex(digest);
}

// Uniform over 0 to 999999, zero-padded to six digits: 4821 gives "004821".
std::string new_pairing_code() {
    require_sodium();
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%06u", randombytes_uniform(pairing_code_range));
    return text.data();
}

// 12 random bytes give 24 hex characters.
std::string new_record_id() { return hex(random_bytes<record_id_bytes>()); }

bool equal_in_constant_time(std::string_view left, std::string_view right) noexcept {
    // Lengths are compared openly; only the contents are compared in constant time.
    if (left.size() != right.size()) return false;
    return sodium_memcmp(left.data(), right.data(), left.size()) == 0;
}

}  // namespace kovalin::remote
