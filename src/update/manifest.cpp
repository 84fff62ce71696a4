/*
 * Turns a fetched manifest text and its detached signature into the release to install, and later
 * checks a downloaded package against that release. read_manifest first verifies the signature
 * over the BLAKE2b digest of the raw text. Only then does it parse JSON, check the format number,
 * read this target's entry and require the manifest's trusted comment to name that entry's
 * version. The returned release carries the package's parsed signature, which verify_package
 * checks against the downloaded bytes' digest and a trusted comment built from the same version
 * and target.
 */
#include "update/manifest.hpp"

#include <nlohmann/json.hpp>

#include "update/version.hpp"

namespace kovalin::update {

namespace {

using Json = nlohmann::json;

// Every structural complaint gets the same leading sentence, so callers show one kind of message
// whether a field is missing or has the wrong type.
std::unexpected<std::string> malformed(std::string_view what) {
    return std::unexpected("The update manifest is malformed: " + std::string(what));
}

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The parsed JSON together with the trusted comment of the signature it was verified with, kept so
// the caller can bind that comment to the version read from the JSON.
struct VerifiedManifest {
    Json json;
    std::string trusted_comment;
};

std::expected<VerifiedManifest, std::string> verified_manifest(const PublicKey& key, std::string_view text,
                                                               std::string_view signature_text) {
    // The size limit comes before any hashing or parsing.
    if (text.size() > max_manifest_bytes) return std::unexpected(std::string("The update manifest is too large"));
    auto signature = parse_signature(signature_text);
    if (!signature) return std::unexpected("The update manifest's signature is not valid: " + signature.error());
    if (auto verified = verify_signature(key, *signature, blake2b(bytes_of(text))); !verified)
        return std::unexpected("The update manifest's signature is not valid: " + verified.error());
    // Parsing runs only after the signature matched the exact bytes received. Without exceptions,
    // bad JSON gives a discarded value, reported like a non-object top level such as an array.
    auto json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return malformed("not a JSON object");
    return VerifiedManifest{std::move(json), std::move(signature->trusted_comment)};
}

std::expected<void, std::string> signed_as(std::string_view what, std::string_view trusted_comment,
                                           const std::string& expected_comment) {
    // Exact comparison with no trimming or case folding, so a comment with one extra space fails.
    if (trusted_comment == expected_comment) return {};
    return std::unexpected("The update " + std::string(what) + " is signed as \"" + std::string(trusted_comment) +
                           "\", not as \"" + expected_comment + "\"");
}

// The entry's signature is only parsed here; it can't be verified until the package has been
// downloaded and hashed.
std::expected<Release, std::string> read_entry(const Json& manifest, std::string_view target) {
    const auto version = manifest.find("version");
    if (version == manifest.end() || !version->is_string() || !parse_version(version->get<std::string>()))
        return malformed("`version` is not a semantic version");
    const auto targets = manifest.find("targets");
    if (targets == manifest.end() || !targets->is_object()) return malformed("`targets` is not an object");
    const auto entry = targets->find(target);
    if (entry == targets->end())
        return std::unexpected("The update manifest offers no package for " + std::string(target));
    const auto url = entry->find("url");
    const auto size = entry->find("size");
    const auto signature_text = entry->find("signature");
    // `size` must be a JSON unsigned integer, so negative numbers, fractions and strings fail
    // here; an empty URL counts as missing.
    if (!entry->is_object() || url == entry->end() || !url->is_string() || url->get<std::string>().empty() ||
        size == entry->end() || !size->is_number_unsigned() || signature_text == entry->end() ||
        !signature_text->is_string())
        return malformed("the `" + std::string(target) + "` entry needs `url`, `size` and `signature`");
    if (size->get<std::uint64_t>() == 0 || size->get<std::uint64_t>() > max_package_bytes)
        return malformed("the package size is outside 1 byte to 512 MiB");
    auto signature = parse_signature(signature_text->get<std::string>());
    if (!signature) return std::unexpected(signature.error());
    return Release{version->get<std::string>(), url->get<std::string>(), size->get<std::uint64_t>(), *signature};
}

}  // namespace

// Chosen at compile time; a build for any other processor stops with an error instead of guessing
// a name.
std::string_view current_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
#error "Kovalin's updater does not know this processor's target name"
#endif
}

std::string package_trusted_comment(std::string_view version, std::string_view target) {
    return "kovalin " + std::string(version) + " " + std::string(target);
}

std::string manifest_trusted_comment(std::string_view version) { return "kovalin manifest " + std::string(version); }

std::expected<std::optional<Release>, std::string> read_manifest(const PublicKey& key, std::string_view manifest_text,
                                                                 std::string_view manifest_signature,
                                                                 std::string_view current_version,
                                                                 std::string_view target) {
    auto manifest = verified_manifest(key, manifest_text, manifest_signature);
    if (!manifest) return std::unexpected(manifest.error());
    const auto format = manifest->json.find("format");
    if (format == manifest->json.end() || !format->is_number_integer()) return malformed("`format` is not a number");
    // A different format stops here, before any field of the entry is used, and the message quotes
    // the number found.
    if (format->get<int>() != manifest_format)
        return std::unexpected("The update manifest has format " + format->dump() + "; this Kovalin reads format " +
                               std::to_string(manifest_format));
    auto release = read_entry(manifest->json, target);
    if (!release) return std::unexpected(release.error());
    // Otherwise a signature made for another manifest text could be served with this one.
    if (auto bound = signed_as("manifest", manifest->trusted_comment, manifest_trusted_comment(release->version));
        !bound)
        return std::unexpected(bound.error());
    const auto running = parse_version(current_version);
    if (!running)
        return std::unexpected("The running version \"" + std::string(current_version) +
                               "\" is not a semantic version");
    // Equal or older gives no release rather than an error: offered 0.1.13 against running 0.1.13
    // gives nothing, against running 0.1.12 gives the release.
    if (compare_versions(*parse_version(release->version), *running) <= 0) return std::nullopt;
    return *release;
}

std::expected<void, std::string> verify_package(const PublicKey& key, const Release& release, std::string_view target,
                                                const Digest& digest) {
    // Only after key id, digest and global signature pass is the trusted comment compared, so a
    // genuine package for another target or version is refused.
    if (auto verified = verify_signature(key, release.signature, digest); !verified) return verified;
    return signed_as("package", release.signature.trusted_comment, package_trusted_comment(release.version, target));
}

}  // namespace kovalin::update
