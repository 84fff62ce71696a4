#pragma once
// Protected per-user storage for secrets (the refresh token). Operations are asynchronous: the
// desktop keyring may show a prompt (e.g. to create a keyring) and the window must stay responsive
// meanwhile. Completions run on the thread that started the operation, from its GLib main context.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kovalin::secrets {

inline constexpr std::string_view unavailable_prefix = "Secret storage is unavailable: ";

template <typename T>
using SecretCallback = std::function<void(std::expected<T, std::string>)>;

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual void read(std::string_view key, SecretCallback<std::optional<std::string>> done) = 0;
    virtual void write(std::string_view key, std::string_view value, SecretCallback<void> done) = 0;
    virtual void remove(std::string_view key, SecretCallback<void> done) = 0;
};

// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret.
class SystemSecretStore final : public SecretStore {
public:
    void read(std::string_view key, SecretCallback<std::optional<std::string>> done) override;
    void write(std::string_view key, std::string_view value, SecretCallback<void> done) override;
    void remove(std::string_view key, SecretCallback<void> done) override;
};

}  // namespace kovalin::secrets
