/*
 * Runs the signed update flow in three steps. `create` checks the public key and endpoint once and
 * keeps the resolved endpoint. `check` fetches the manifest and its ".minisig" signature from that
 * endpoint, and `read_manifest` decides whether a newer release applies. `install` streams the
 * release into a staged file beside the executable while hashing and counting the bytes. Only
 * after the download ends, the size matches and the package verifies does it begin a trial and
 * rename the staged file into place; every step stops on the first failure text.
 */
#include "update/updater.hpp"

#include "update/installer.hpp"
#include "update/rollback.hpp"

namespace kovalin::update {

std::expected<Updater, std::string> Updater::create(UpdaterConfig config) {
    auto key = parse_public_key(config.public_key);
    if (!key) return std::unexpected(key.error());
    // Resolving the endpoint against itself accepts only an absolute https URL and stores the
    // resolved form, which `check` and `install` later build on.
    auto endpoint = resolve_https_url(config.endpoint, config.endpoint);
    if (!endpoint) return std::unexpected("The update endpoint is refused: " + endpoint.error());
    config.endpoint = *endpoint;
    return Updater(std::move(config), *key);
}

std::expected<std::optional<Release>, std::string> Updater::check() const {
    auto manifest = fetch_text(config_.endpoint, max_manifest_bytes, config_.transport);
    if (!manifest) return std::unexpected(manifest.error());
    // The signature comes from a second request to the same URL with ".minisig" appended, capped
    // by its own byte limit.
    auto signature = fetch_text(config_.endpoint + ".minisig", max_signature_bytes, config_.transport);
    if (!signature) return std::unexpected(signature.error());
    return read_manifest(key_, *manifest, *signature, config_.current_version, current_target());
}

std::expected<void, std::string> Updater::install(const Release& release, const std::filesystem::path& executable,
                                                  const InstallProgress& progress) const {
    // A release URL may be relative to the endpoint; the result must also be https.
    auto url = resolve_https_url(config_.endpoint, release.url);
    if (!url) return std::unexpected(url.error());
    // Staging comes first, so a directory that cannot be written fails before any byte is fetched.
    auto staged = StagedFile::create(executable);
    if (!staged) return std::unexpected(staged.error());
    Blake2b hasher;
    std::uint64_t received = 0;
    // For each chunk in order, the hash, count and progress are updated before the write, and a
    // write error stops the download with its text.
    const DownloadHandlers handlers{progress.started,
                                    [&](std::span<const unsigned char> chunk) -> std::expected<void, std::string> {
                                        hasher.update(chunk);
                                        received += chunk.size();
                                        progress.progress(chunk.size());
                                        return staged->write(chunk);
                                    }};
    // `release.size` is the transport's limit, so a server that announces or sends more is refused
    // there; the check below catches fewer bytes.
    if (auto downloaded = download(*url, release.size, config_.transport, handlers); !downloaded) return downloaded;
    progress.installing();
    // Example: the manifest names 1000 bytes and the server closes after 900, giving "The update
    // package has 900 bytes, not the 1000 bytes its manifest names".
    if (received != release.size)
        return std::unexpected("The update package has " + std::to_string(received) + " bytes, not the " +
                               std::to_string(release.size) + " bytes its manifest names");
    // The digest covers exactly the received bytes and is verified before anything touches the
    // executable.
    if (auto verified = verify_package(key_, release, current_target(), hasher.finish()); !verified) return verified;
    // The trial begins before the rename; if the rename fails, `end_trial` is called for the same
    // executable and the rename's error is returned.
    if (auto kept = begin_trial(executable, config_.current_version); !kept) return kept;
    auto installed = staged->install();
    if (!installed) end_trial(executable);
    return installed;
}

}  // namespace kovalin::update
