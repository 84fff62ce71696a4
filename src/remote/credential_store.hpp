#pragma once
// What remote control keeps in the local database: its setting (on/off and port) and the paired
// devices and API keys. A device or key is stored by the SHA-256 of its secret only, and found by
// that hash. Callers hold the database lock (DatabaseHandle).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace kovalin::remote {

// In the dynamic range (49152-65535), where no registered service sits, so another program on the
// church's computer rarely holds it; when one does, the settings say so and take another port.
inline constexpr std::uint16_t default_port = 51730;

struct RemoteSettings {
    bool enabled = false;
    std::uint16_t port = default_port;
};

enum class CredentialKind { Device, ApiKey };

struct Credential {
    std::string id;
    CredentialKind kind = CredentialKind::Device;
    std::string name;
    std::string created_at;                   // UTC, ISO 8601 with milliseconds
    std::optional<std::string> last_used_at;  // none until first used
};

[[nodiscard]] std::expected<RemoteSettings, std::string> read_remote_settings(db::Connection& connection);
[[nodiscard]] std::expected<void, std::string> save_remote_settings(db::Connection& connection,
                                                                    const RemoteSettings& settings);

[[nodiscard]] std::expected<Credential, std::string> add_credential(db::Connection& connection, CredentialKind kind,
                                                                    std::string_view name,
                                                                    std::string_view secret_hash);
// The credential whose secret hashes to `secret_hash`, now marked used; none when there is none.
[[nodiscard]] std::expected<std::optional<Credential>, std::string> use_credential(db::Connection& connection,
                                                                                   std::string_view secret_hash);
// Newest first.
[[nodiscard]] std::expected<std::vector<Credential>, std::string> list_credentials(db::Connection& connection,
                                                                                   CredentialKind kind);
// True when there was one to remove.
[[nodiscard]] std::expected<bool, std::string> remove_credential(db::Connection& connection, CredentialKind kind,
                                                                 std::string_view id);
[[nodiscard]] std::expected<void, std::string> remove_credentials(db::Connection& connection, CredentialKind kind);

}  // namespace kovalin::remote
