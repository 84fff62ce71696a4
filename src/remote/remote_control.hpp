#pragma once
// Remote control: the local network server that phones, stage pages and show-control software
// use, its setting, pairing, the paired devices and API keys, and the round trip of an action to
// the operator's main window. Owned by the app's state; lives on the event-loop thread and does
// all its work there, without blocking (libsoup runs on the loop's main context).

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "db/database_handle.hpp"
#include "remote/credential_store.hpp"
#include "remote/http_server.hpp"
#include "remote/pairing.hpp"
#include "shell/assets.hpp"
#include "shell/shell.hpp"

namespace kovalin::remote {

// To the main window: an action from a phone or the control API; payload {requestId, action,
// state?, item?, slide?, text?}. The page answers with answer_command().
inline constexpr std::string_view remote_command_event = "kovalin:remote-command";
// To every window when a device pairs or is forgotten.
inline constexpr std::string_view remote_devices_changed_event = "kovalin:remote-devices-changed";
inline constexpr std::string_view device_cookie = "kovalin_remote";

struct RemoteControlOptions {
    std::string main_window_label;
    // Listen here instead of the stored port (0: any free port); for tests.
    std::optional<std::uint16_t> port_override;
    std::chrono::milliseconds answer_timeout{2000};
};

class RemoteControl {
public:
    // `shell` and `database` must outlive this object; `assets` is the embedded UI.
    RemoteControl(shell::Shell& shell, db::DatabaseHandle& database, std::span<const shell::EmbeddedAsset> assets,
                  RemoteControlOptions options);
    RemoteControl(const RemoteControl&) = delete;
    RemoteControl& operator=(const RemoteControl&) = delete;
    ~RemoteControl();

    // At launch: listens when the stored setting is on. A failure is reported by state().
    [[nodiscard]] std::expected<void, std::string> start_if_enabled();

    // {enabled, port, addresses, pairingCode, codeExpiresAt, listening, error}
    [[nodiscard]] shell::CommandResult state();
    // Stores the setting, then starts, moves or stops the server to match it.
    [[nodiscard]] shell::CommandResult configure(bool enabled, std::uint16_t port);

    [[nodiscard]] shell::CommandResult list_devices();
    [[nodiscard]] shell::CommandResult forget_device(const std::string& id);
    [[nodiscard]] shell::CommandResult forget_all_devices();
    // {id, name, key}: the key is never available again.
    [[nodiscard]] shell::CommandResult create_api_key(const std::string& name);
    [[nodiscard]] shell::CommandResult list_api_keys();
    [[nodiscard]] shell::CommandResult revoke_api_key(const std::string& id);

    // The main window's live status: kept for GET status and sent to every WebSocket client.
    void publish_status(Json status);
    // The main window's answer to an action; an answer that comes too late is dropped.
    void answer_command(const std::string& request_id, bool ok, const std::optional<std::string>& error);

private:
    struct Pending;
    struct EventClient;

    [[nodiscard]] std::expected<void, std::string> start(std::uint16_t port);
    void stop();
    [[nodiscard]] bool listening() const { return server_ != nullptr; }

    void route(const std::shared_ptr<Exchange>& exchange);
    [[nodiscard]] HttpAnswer serve_asset(const std::string& path, bool immutable) const;
    [[nodiscard]] HttpAnswer pair(const Request& request);
    void serve_api(const std::shared_ptr<Exchange>& exchange);
    void send_to_main_window(const std::shared_ptr<Exchange>& exchange, Json command);
    void finish_pending(const std::string& request_id, const HttpAnswer& answer);
    [[nodiscard]] std::optional<Credential> authenticate(const Request& request);

    void open_event_client(const Request& request, SoupWebsocketConnection* connection);
    void close_event_clients(const std::function<bool(const EventClient&)>& which);
    void broadcast_status();

    [[nodiscard]] shell::CommandResult remove_device_or_key(CredentialKind kind, const std::string& id);
    void announce_devices_changed();

    shell::Shell& shell_;
    db::DatabaseHandle& database_;
    shell::AssetTable page_assets_;
    RemoteControlOptions options_;
    RemoteSettings settings_;
    std::optional<std::string> error_;
    std::uint16_t bound_port_ = 0;
    PairingCode pairing_code_;
    WrongCodeLimit wrong_codes_;
    Json status_;
    std::uint64_t next_request_ = 1;
    std::map<std::string, std::unique_ptr<Pending>, std::less<>> pending_;
    std::list<std::unique_ptr<EventClient>> event_clients_;
    std::unique_ptr<HttpServer> server_;  // last: goes first, before what its handlers use
};

}  // namespace kovalin::remote
