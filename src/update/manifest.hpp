#pragma once
// The signed release manifest "latest.json" and the checks that bind a package to it:
//   {"format": 1, "version": "0.1.13",
//    "targets": {"linux-x86_64": {"url": "kovalin-0.1.13-linux-x86_64", "size": 123, "signature": "<.minisig text>"}}}
// The manifest itself is signed ("latest.json.minisig"), so nobody can offer an older signed
// release as newer or point the download elsewhere. Trusted comments are compared exactly: the
// manifest's names the version it offers, a package's the product, version and target the manifest's
// entry implies. Pure functions.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "update/minisign.hpp"

namespace kovalin::update {

inline constexpr int manifest_format = 1;
inline constexpr std::uint64_t max_manifest_bytes = 64 * 1024;
inline constexpr std::uint64_t max_signature_bytes = 4 * 1024;
inline constexpr std::uint64_t max_package_bytes = std::uint64_t{512} << 20;

struct Release {
    std::string version;
    std::string url;  // as written in the manifest: relative to the manifest's URL, or absolute
    std::uint64_t size = 0;
    Signature signature;
};

// The target this build installs, such as "linux-x86_64".
[[nodiscard]] std::string_view current_target();

// The trusted comment a package of `version` for `target` must carry: "kovalin 0.1.13 linux-x86_64".
[[nodiscard]] std::string package_trusted_comment(std::string_view version, std::string_view target);

// The trusted comment the manifest offering `version` must be signed with: "kovalin manifest 0.1.13".
[[nodiscard]] std::string manifest_trusted_comment(std::string_view version);

// Verifies the manifest against its signature and reads the entry for `target`. Nothing when its
// version is not newer than `current_version`.
[[nodiscard]] std::expected<std::optional<Release>, std::string> read_manifest(const PublicKey& key,
                                                                               std::string_view manifest_text,
                                                                               std::string_view manifest_signature,
                                                                               std::string_view current_version,
                                                                               std::string_view target);

// The downloaded package's `digest` against the release's signature and trusted comment.
[[nodiscard]] std::expected<void, std::string> verify_package(const PublicKey& key, const Release& release,
                                                              std::string_view target, const Digest& digest);

}  // namespace kovalin::update
