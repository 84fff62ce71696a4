#pragma once
// Secrets for remote devices and API keys, and the pairing code, from libsodium's CSPRNG. Only a
// secret's hash is ever stored, so a copied database file lets no one in.

#include <string>
#include <string_view>

namespace kovalin::remote {

// 32 random bytes, base64url without padding (43 characters).
[[nodiscard]] std::string new_secret();
// Lower-case hex SHA-256 of `secret`: the form the database keeps and looks secrets up by.
[[nodiscard]] std::string secret_hash(std::string_view secret);
// Six decimal digits, each code equally likely.
[[nodiscard]] std::string new_pairing_code();
// A short random id for a stored device or key (not a secret: it is shown in the settings).
[[nodiscard]] std::string new_record_id();
// Compares in time that does not depend on where the texts differ.
[[nodiscard]] bool equal_in_constant_time(std::string_view left, std::string_view right) noexcept;

}  // namespace kovalin::remote
