/*
 * Parses minisign public keys and .minisig signatures into fixed-size arrays and verifies them
 * with libsodium's Ed25519. Both parsers split text into trimmed non-blank lines, strictly
 * base64-decode the payload lines, check exact lengths and the two-byte algorithm tag, then copy
 * the key id and key or signature bytes out. verify_signature checks the key id, the signature
 * over a BLAKE2b-512 digest the caller supplies, and the global signature over the file signature
 * followed by the trusted comment. Blake2b builds that digest incrementally.
 */
#include "update/minisign.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kovalin::update {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::string_view blanks = " \t\r\n\f\v";

// Strips ASCII whitespace at both ends: "  ab\r" becomes "ab", and an all-blank string becomes
// empty.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The output buffer is as long as the input, which always covers the shorter decoded form. With no
// characters to ignore, decoding stops at the first non-base64 character, and the end check turns
// that stop, trailing whitespace included, into a failure.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The lines of a minisign file, without line ends and blank lines.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Trimming makes CRLF endings work and drops blank lines; the views point into `text`,
        // which must outlive them.
        if (auto line = trim(text.substr(0, end)); !line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Copies exactly Size bytes, so callers must first check that `source` holds at least that many.
template <std::size_t Size>
void copy_into(std::array<unsigned char, Size>& target, std::span<const unsigned char> source) {
    std::copy_n(source.begin(), Size, target.begin());
}

// Case-sensitive two-byte tag: keys carry "Ed", pre-hashed signatures "ED".
bool starts_with_algorithm(const std::vector<unsigned char>& bytes, std::string_view algorithm) {
    return bytes.size() >= 2 && bytes[0] == algorithm[0] && bytes[1] == algorithm[1];
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view setting) {
    constexpr std::string_view invalid = "The updater's public key is not a minisign public key";
    // A negative result from sodium_init means libsodium can't be used at all.
    if (sodium_init() < 0) return std::unexpected("The signature library could not be initialised");
    const auto file = decode_base64(trim(setting));
    if (!file) return std::unexpected(std::string(invalid) + " (not base64)");
    // The decoded setting must be a key file of exactly two non-blank lines: an untrusted comment,
    // then one base64 line.
    const auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) return std::unexpected(std::string(invalid));
    const auto key = decode_base64(lines[1]);
    // The key line decodes to 2 tag bytes, 8 key id bytes and 32 public key bytes, 42 in all.
    if (!key || key->size() != 2 + sizeof(KeyId) + crypto_sign_PUBLICKEYBYTES || !starts_with_algorithm(*key, "Ed"))
        return std::unexpected(std::string(invalid));
    PublicKey parsed;
    copy_into(parsed.key_id, std::span(*key).subspan(2));
    copy_into(parsed.bytes, std::span(*key).subspan(2 + sizeof(KeyId)));
    return parsed;
}

std::expected<Signature, std::string> parse_signature(std::string_view text) {
    constexpr std::string_view invalid = "The update signature is not a minisign signature";
    const auto lines = lines_of(text);
    // Line order is fixed: untrusted comment, signature, trusted comment, global signature. The
    // trusted comment keeps everything after its prefix, inner spaces included.
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return std::unexpected(std::string(invalid));
    const auto signature = decode_base64(lines[1]);
    const auto global = decode_base64(lines[3]);
    // The signature line must decode to 2 + 8 + 64 = 74 bytes, the global line to 64.
    if (!signature || signature->size() != 2 + sizeof(KeyId) + crypto_sign_BYTES || !global ||
        global->size() != crypto_sign_BYTES)
        return std::unexpected(std::string(invalid));
    if (!starts_with_algorithm(*signature, "ED"))
        return std::unexpected("The update signature is not pre-hashed (sign it with a current minisign)");
    Signature parsed;
    copy_into(parsed.key_id, std::span(*signature).subspan(2));
    copy_into(parsed.file_signature, std::span(*signature).subspan(2 + sizeof(KeyId)));
    parsed.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    copy_into(parsed.global_signature, std::span(*global));
    return parsed;
}

std::expected<void, std::string> verify_signature(const PublicKey& key, const Signature& signature,
                                                  const Digest& digest) {
    // Comparing ids first gives a message naming both keys instead of a bare mismatch.
    if (signature.key_id != key.key_id)
        return std::unexpected("The update is signed with key " + key_id_text(signature.key_id) +
                               ", not with the updater's key " + key_id_text(key.key_id));
    if (crypto_sign_verify_detached(signature.file_signature.data(), digest.data(), digest.size(), key.bytes.data()) !=
        0)
        return std::unexpected("The update's signature does not match its content");
    // The global message is the 64 signature bytes followed directly by the comment's bytes, with
    // no separator; an altered comment fails here even when the file signature matched.
    std::vector<unsigned char> global_message(signature.file_signature.begin(), signature.file_signature.end());
    global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                    key.bytes.data()) != 0)
        return std::unexpected("The update's trusted comment is not signed by the updater's key");
    return {};
}

std::string key_id_text(const KeyId& key_id) {
    std::string text;
    // Walks from the last byte: bytes 01 02 … 08 print as "0807060504030201".
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02X", *byte);
        text += hex.data();
    }
    return text;
}

// Unkeyed hashing with the full 64-byte output, matching the Digest size.
Blake2b::Blake2b() {
    if (sodium_init() < 0) throw std::runtime_error("The signature library could not be initialised");
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void Blake2b::update(std::span<const unsigned char> data) {
    crypto_generichash_update(&state_, data.data(), data.size());
}

// Call once after all updates; the state is not reset here for another use.
Digest Blake2b::finish() {
    Digest digest{};
    crypto_generichash_final(&state_, digest.data(), digest.size());
    return digest;
}

Digest blake2b(std::span<const unsigned char> data) {
    Blake2b hasher;
    hasher.update(data);
    return hasher.finish();
}

}  // namespace kovalin::update
