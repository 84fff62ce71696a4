#pragma once
// Downloads over https with libsoup, which the web view already loads (TLS comes with the first
// download, not with every start): https only (redirects too, at most five), HTTP errors fail, 30
// seconds without data fail, a download slower than its deadline allows fails, no resumed partial
// downloads. Blocking; call from a worker thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kovalin::update {

// How long a whole download may take: `grace` plus its allowed size at `slowest_rate`, so a server
// that trickles a byte just inside the inactivity time-out cannot hold an install for ever.
struct DownloadDeadline {
    std::chrono::seconds grace{120};
    std::uint64_t slowest_rate = 16 * 1024;  // bytes per second

    [[nodiscard]] std::chrono::seconds for_size(std::uint64_t bytes) const {
        return grace + std::chrono::seconds(bytes / slowest_rate);
    }
};

struct TransportOptions {
    // Trust only this CA file instead of the system's store. Set only by builds made for the
    // end-to-end tests, which serve updates from loopback with a throw-away CA.
    std::optional<std::string> ca_bundle;
    DownloadDeadline deadline{};
};

struct DownloadHandlers {
    // Once, with the first chunk: the announced length, or nothing when the server sent none.
    std::function<void(std::optional<std::uint64_t> content_length)> on_start;
    // Every chunk in order; an error stops the download with that text.
    std::function<std::expected<void, std::string>(std::span<const unsigned char> chunk)> on_chunk;
};

// Streams `url`; fails when it announces or sends more than `limit` bytes, or takes longer than the
// deadline allows for `limit` bytes.
[[nodiscard]] std::expected<void, std::string> download(const std::string& url, std::uint64_t limit,
                                                        const TransportOptions& options,
                                                        const DownloadHandlers& handlers);

// A small file whole, such as the manifest or a signature.
[[nodiscard]] std::expected<std::string, std::string> fetch_text(const std::string& url, std::uint64_t limit,
                                                                 const TransportOptions& options);

// `reference` (absolute, or relative like an HTML link) resolved against `base`; only https results.
[[nodiscard]] std::expected<std::string, std::string> resolve_https_url(const std::string& base,
                                                                        const std::string& reference);

}  // namespace kovalin::update
