#pragma once
// A throw-away minisign key pair made with libsodium for one test: the key setting as the app
// compiles it in, and signature files as `minisign -S` writes them.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace kovalin::testing {

class TestSigner {
public:
    TestSigner();
    // Base64 of the public-key file text, as the build setting holds it.
    [[nodiscard]] std::string key_setting() const;
    // The .minisig text for `data` (pre-hashed), carrying `trusted_comment`.
    [[nodiscard]] std::string sign(std::string_view data, std::string_view trusted_comment) const;

private:
    std::array<unsigned char, 8> key_id_{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
};

[[nodiscard]] std::string base64(std::string_view bytes);

}  // namespace kovalin::testing
