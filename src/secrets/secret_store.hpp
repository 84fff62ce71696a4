#pragma once
// Protected per-user storage for secrets (the refresh token). Calls block briefly on the session
// bus; they run on the event-loop thread like every other command.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kovalin::secrets {

inline constexpr std::string_view unavailable_prefix = "Secret storage is unavailable: ";

class SecretStore {
public:
    virtual ~SecretStore() = default;
    [[nodiscard]] virtual std::expected<std::optional<std::string>, std::string> read(std::string_view key) = 0;
    [[nodiscard]] virtual std::expected<void, std::string> write(std::string_view key, std::string_view value) = 0;
    [[nodiscard]] virtual std::expected<void, std::string> remove(std::string_view key) = 0;
};

// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret.
class SystemSecretStore final : public SecretStore {
public:
    [[nodiscard]] std::expected<std::optional<std::string>, std::string> read(std::string_view key) override;
    [[nodiscard]] std::expected<void, std::string> write(std::string_view key, std::string_view value) override;
    [[nodiscard]] std::expected<void, std::string> remove(std::string_view key) override;
};

}  // namespace kovalin::secrets
