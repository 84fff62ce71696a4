#pragma once
// Minisign keys and signatures, verified with libsodium. Only the pre-hashed form ("ED": Ed25519
// over the BLAKE2b-512 digest of the file) is accepted, so a package is hashed while it streams
// instead of being held in memory. Pure functions; safe on any thread.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace kovalin::update {

using KeyId = std::array<unsigned char, 8>;
using Digest = std::array<unsigned char, crypto_generichash_BYTES_MAX>;

struct PublicKey {
    KeyId key_id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> bytes{};
};

struct Signature {
    KeyId key_id{};
    std::array<unsigned char, crypto_sign_BYTES> file_signature{};
    std::string trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global_signature{};  // over file_signature + trusted_comment
};

// The compiled key setting: the base64 text of a whole minisign public-key file.
[[nodiscard]] std::expected<PublicKey, std::string> parse_public_key(std::string_view setting);

// The text of a .minisig file.
[[nodiscard]] std::expected<Signature, std::string> parse_signature(std::string_view text);

// Checks the key id, the signature over `digest` and the signature over the trusted comment.
[[nodiscard]] std::expected<void, std::string> verify_signature(const PublicKey& key, const Signature& signature,
                                                                const Digest& digest);

// The key id as minisign prints it (upper-case hex, most significant byte first).
[[nodiscard]] std::string key_id_text(const KeyId& key_id);

// BLAKE2b-512 over data fed in pieces.
class Blake2b {
public:
    Blake2b();
    void update(std::span<const unsigned char> data);
    [[nodiscard]] Digest finish();

private:
    crypto_generichash_state state_{};
};

[[nodiscard]] Digest blake2b(std::span<const unsigned char> data);

}  // namespace kovalin::update
