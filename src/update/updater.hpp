#pragma once
// The update component: finds a newer signed release from the manifest endpoint, downloads it
// into a staged file beside the executable while hashing it, verifies it and renames it into
// place. Blocking; run it on a worker thread. Every failure is a text for the user.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "update/manifest.hpp"
#include "update/transport.hpp"

namespace kovalin::update {

struct UpdaterConfig {
    std::string public_key;  // the base64 text of a minisign public-key file
    std::string endpoint;    // https URL of latest.json; its signature is the same URL + ".minisig"
    std::string current_version;
    TransportOptions transport;
};

struct InstallProgress {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::uint64_t chunk_length)> progress;
    std::function<void()> installing;  // the download has ended; verification and install follow
};

class Updater {
public:
    // Fails when the key is not a minisign public key or the endpoint is not an https URL.
    [[nodiscard]] static std::expected<Updater, std::string> create(UpdaterConfig config);

    // The newer release the signed manifest offers, or nothing.
    [[nodiscard]] std::expected<std::optional<Release>, std::string> check() const;

    // Fails before downloading when nothing can be written beside `executable`.
    [[nodiscard]] std::expected<void, std::string> install(const Release& release,
                                                           const std::filesystem::path& executable,
                                                           const InstallProgress& progress) const;

private:
    Updater(UpdaterConfig config, PublicKey key) : config_(std::move(config)), key_(key) {}

    UpdaterConfig config_;
    PublicKey key_;
};

}  // namespace kovalin::update
