/*
 * Builds minisign public-key and signature texts from a libsodium Ed25519 key pair and a random
 * 8-byte key id, both made once in the constructor. key_setting lays out the public-key file and
 * base64-encodes the whole text again. sign hashes the data with BLAKE2b and signs the digest. It
 * then signs the signature bytes followed by the trusted comment as the global signature.
 */
#include "update/test_signer.hpp"

#include <stdexcept>
#include <vector>

#include "update/minisign.hpp"

namespace kovalin::testing {

namespace {

// Builds the string from an explicit length, so zero bytes inside keys and signatures are kept.
std::string as_text(const unsigned char* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace

std::string base64(std::string_view bytes) {
    // The encoded length counts a terminating zero, which the resize below removes.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

TestSigner::TestSigner() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not initialise");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
}

std::string TestSigner::key_setting() const {
    // The "Ed" tag, the key id and the raw public key form the key line that minisign
    // base64-encodes.
    const std::string key =
        "Ed" + as_text(key_id_.data(), key_id_.size()) + as_text(public_key_.data(), public_key_.size());
    // The outer base64 wraps the entire file text, comment line included.
    return base64("untrusted comment: minisign public key " + update::key_id_text(key_id_) + "\n" + base64(key) + "\n");
}

std::string TestSigner::sign(std::string_view data, std::string_view trusted_comment) const {
    const auto digest = update::blake2b({reinterpret_cast<const unsigned char*>(data.data()), data.size()});
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), secret_key_.data());
    std::vector<unsigned char> global_message(signature.begin(), signature.end());
    global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
    std::array<unsigned char, crypto_sign_BYTES> global{};
    // The global signature covers the file signature followed by the trusted comment, so altering
    // the comment breaks verification.
    crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(), secret_key_.data());
    const std::string signature_line =
        "ED" + as_text(key_id_.data(), key_id_.size()) + as_text(signature.data(), signature.size());
    return "untrusted comment: signature from a test key\n" + base64(signature_line) +
           "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64(as_text(global.data(), global.size())) +
           "\n";
}

}  // namespace kovalin::testing
