/*
 * Tests reading the signed update manifest, verifying the downloaded package against it, parsing
 * public keys and signatures, and semantic version ordering. Helpers build a format 1 manifest
 * with one `linux-x86_64` target whose signature covers a fixed package text, and `read` signs the
 * manifest text with the comment the release script would use before passing it to read_manifest
 * as running version 0.1.12. Tests pair a key owner with a possibly different signer, or alter
 * text, comment or fields, and check the exact error text each case gives.
 */
#include "update/manifest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "update/test_signer.hpp"
#include "update/version.hpp"

namespace kovalin::testing {
namespace {

using update::Release;
using Json = nlohmann::json;

// The only target these manifests offer and that read_manifest and verify_package are asked about.
constexpr std::string_view target = "linux-x86_64";
// Package content that the manifest's `size` and signature describe; digest_of hashes it for
// verify_package.
const std::string package = "the new kovalin executable";

// The key the updater would hold to trust `signer`.
update::PublicKey key_of(const TestSigner& signer) { return *update::parse_public_key(signer.key_setting()); }

// verify_package takes a BLAKE2b digest of the package rather than its bytes.
update::Digest digest_of(std::string_view data) {
    return update::blake2b({reinterpret_cast<const unsigned char*>(data.data()), data.size()});
}

// Signs the package entry with `signed_as` as its trusted comment; the package tests pass other
// comments to make verify_package reject them.
Json manifest_for(const TestSigner& signer, std::string_view version, std::string_view signed_as) {
    return {{"format", 1},
            {"version", version},
            {"targets",
             {{target,
               {{"url", "kovalin-linux"}, {"size", package.size()}, {"signature", signer.sign(package, signed_as)}}}}}};
}

// Signed with the comment update::package_trusted_comment gives for this version and target.
Json manifest_for(const TestSigner& signer, std::string_view version) {
    return manifest_for(signer, version, update::package_trusted_comment(version, target));
}

// The comment the release script signs the manifest with, for the version the text offers.
std::string release_script_comment(const std::string& manifest_text) {
    // Parsing without exceptions makes malformed text yield a discarded value instead of throwing,
    // so such text still gets signed below.
    const auto json = Json::parse(manifest_text, nullptr, false);
    // Text without a string version is signed with a fixed comment, so malformed manifests still
    // arrive signed and the tests see read_manifest's error about their content.
    if (!json.is_object() || !json.contains("version") || !json["version"].is_string()) return "kovalin manifest";
    return update::manifest_trusted_comment(json["version"].get<std::string>());
}

// Signs exactly the given text with `manifest_signer` and verifies it with `key_owner`'s key, as
// if running 0.1.12 on linux-x86_64.
std::expected<std::optional<Release>, std::string> read(const TestSigner& key_owner, const TestSigner& manifest_signer,
                                                        const std::string& manifest_text) {
    return update::read_manifest(key_of(key_owner), manifest_text,
                                 manifest_signer.sign(manifest_text, release_script_comment(manifest_text)), "0.1.12",
                                 target);
}

TEST(UpdateKey, ParsesTheBase64OfAMinisignPublicKeyFile) {
    const TestSigner signer;
    // Checks the exact length of the setting; the next parse shows that surrounding spaces and a
    // trailing newline are accepted.
    EXPECT_EQ(signer.key_setting().size(), 152u);
    ASSERT_TRUE(update::parse_public_key("  " + signer.key_setting() + "\n"));
    const std::string invalid = "The updater's public key is not a minisign public key";
    // Only input that is not base64 gets its own reason; every other malformed key file, whether
    // lacking the comment line, too short, or with an unknown tag, gives the same message.
    for (const auto& [setting, error] : std::vector<std::pair<std::string, std::string>>{
             {"not base64 at all!", invalid + " (not base64)"},
             {base64("RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3"), invalid},
             {base64("untrusted comment: x\n" + base64("Ed12345678") + "\n"), invalid},
             {base64("untrusted comment: x\n" + base64("XY" + std::string(40, 'k')) + "\n"), invalid},
         }) {
        const auto key = update::parse_public_key(setting);
        ASSERT_FALSE(key) << setting;
        EXPECT_EQ(key.error(), error) << setting;
    }
}

TEST(UpdateManifest, OffersOnlyAVersionNewerThanTheRunningOne) {
    const TestSigner signer;
    // The running version is 0.1.12: a build suffix ranks equal and a pre-release of 0.1.12 ranks
    // below it, so neither is offered, while a pre-release of a higher version is.
    for (const auto& [version, offered] : std::vector<std::pair<std::string, bool>>{
             {"0.1.13", true},
             {"0.2.0-beta.1", true},
             {"1.0.0", true},
             {"0.1.12", false},
             {"0.1.12+rebuild", false},
             {"0.1.12-rc.1", false},
             {"0.1.11", false},
             {"0.0.99", false},
         }) {
        const auto release = read(signer, signer, manifest_for(signer, version).dump());
        ASSERT_TRUE(release) << version << ": " << release.error();
        // Every case reads without error; an older or equal version gives an empty optional, not a
        // failure.
        ASSERT_EQ(release->has_value(), offered) << version;
        if (offered) {
            EXPECT_EQ((*release)->version, version);
            EXPECT_EQ((*release)->url, "kovalin-linux");
            EXPECT_EQ((*release)->size, package.size());
        }
    }
}

TEST(UpdateManifest, RefusesAManifestItsKeyDidNotSignAsItIs) {
    const TestSigner signer;
    const TestSigner stranger;
    const auto text = manifest_for(signer, "0.1.13").dump();
    auto flipped = text;
    // Index 4 of "0.1.13" is its second '1', so the copy reads "0.1.43" while the signature made
    // later covers the original text.
    flipped[flipped.find("0.1.13") + 4] = '4';
    const std::string prefix = "The update manifest's signature is not valid: ";
    // Swapping roles either way fails on the key id, and the message names the signing key first,
    // then the expected one.
    for (const auto& [key_owner, manifest_signer, manifest, error] :
         std::vector<std::tuple<const TestSigner*, const TestSigner*, std::string, std::string>>{
             {&signer, &stranger, text,
              prefix + "The update is signed with key " + update::key_id_text(key_of(stranger).key_id) +
                  ", not with the updater's key " + update::key_id_text(key_of(signer).key_id)},
             {&stranger, &signer, text,
              prefix + "The update is signed with key " + update::key_id_text(key_of(signer).key_id) +
                  ", not with the updater's key " + update::key_id_text(key_of(stranger).key_id)},
         }) {
        const auto release = read(*key_owner, *manifest_signer, manifest);
        ASSERT_FALSE(release);
        EXPECT_EQ(release.error(), error);
    }
    // The signature covers `text` but `flipped` is read, which is reported as a content mismatch.
    const auto tampered = update::read_manifest(key_of(signer), flipped,
                                                signer.sign(text, release_script_comment(text)), "0.1.12", target);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error(), prefix + "The update's signature does not match its content");
    // An empty signature string is not accepted as a minisign signature at all.
    const auto unsigned_manifest = update::read_manifest(key_of(signer), text, "", "0.1.12", target);
    ASSERT_FALSE(unsigned_manifest);
    EXPECT_EQ(unsigned_manifest.error(), prefix + "The update signature is not a minisign signature");
}

TEST(UpdateManifest, MustBeSignedExactlyAsTheReleaseScriptSignsItsVersion) {
    const TestSigner signer;
    const auto text = manifest_for(signer, "0.1.13").dump();
    EXPECT_EQ(update::manifest_trusted_comment("0.1.13"), "kovalin manifest 0.1.13");
    ASSERT_TRUE(
        update::read_manifest(key_of(signer), text, signer.sign(text, "kovalin manifest 0.1.13"), "0.1.12", target));
    // Each comment differs from "kovalin manifest 0.1.13" in one way: missing words, another
    // version, a double space, a capital letter, or an added target; none is accepted, so the
    // match is exact.
    for (const auto* comment : {"manifest", "kovalin manifest 0.1.14", "kovalin manifest  0.1.13", "kovalin 0.1.13",
                                "Kovalin manifest 0.1.13", "kovalin manifest 0.1.13 linux-x86_64"}) {
        const auto release = update::read_manifest(key_of(signer), text, signer.sign(text, comment), "0.1.12", target);
        ASSERT_FALSE(release) << comment;
        EXPECT_EQ(release.error(), "The update manifest is signed as \"" + std::string(comment) +
                                       "\", not as \"kovalin manifest 0.1.13\"");
    }
}

TEST(UpdateManifest, NamesWhatIsWrongWithAMalformedManifest) {
    const TestSigner signer;
    const auto good = manifest_for(signer, "0.1.13");
    // Both lambdas return copies of the good manifest with one field replaced or one entry key
    // removed, dumped to text; `read` then signs that text, so each case fails on its content, not
    // its signature.
    const auto with = [&good](const Json::json_pointer& pointer, const Json& value) {
        auto changed = good;
        changed[pointer] = value;
        return changed.dump();
    };
    const auto without = [&good](const std::string& key) {
        auto changed = good;
        changed["targets"][target].erase(key);
        return changed.dump();
    };
    const std::string malformed = "The update manifest is malformed: ";
    const std::string entry_fields = malformed + "the `linux-x86_64` entry needs `url`, `size` and `signature`";
    // The first text is cut-off JSON and the second is valid JSON that is not an object; both give
    // the same message.
    for (const auto& [manifest, error] : std::vector<std::pair<std::string, std::string>>{
             {"{\"format\": 1,", malformed + "not a JSON object"},
             {"[1]", malformed + "not a JSON object"},
             {with("/format"_json_pointer, 2), "The update manifest has format 2; this Kovalin reads format 1"},
             {with("/format"_json_pointer, "1"), malformed + "`format` is not a number"},
             {with("/version"_json_pointer, "0.1"), malformed + "`version` is not a semantic version"},
             {with("/version"_json_pointer, "v0.1.13"), malformed + "`version` is not a semantic version"},
             {with("/version"_json_pointer, "0.01.13"), malformed + "`version` is not a semantic version"},
             {with("/targets"_json_pointer, Json::array()), malformed + "`targets` is not an object"},
             {with("/targets"_json_pointer, {{"windows-x86_64", good["targets"][target]}}),
              "The update manifest offers no package for linux-x86_64"},
             {without("url"), entry_fields},
             {without("size"), entry_fields},
             {without("signature"), entry_fields},
             {with("/targets/linux-x86_64/size"_json_pointer, -5), entry_fields},
             {with("/targets/linux-x86_64/size"_json_pointer, 0),
              malformed + "the package size is outside 1 byte to 512 MiB"},
             {with("/targets/linux-x86_64/size"_json_pointer, update::max_package_bytes + 1),
              malformed + "the package size is outside 1 byte to 512 MiB"},
             {with("/targets/linux-x86_64/signature"_json_pointer, "RWQ..."),
              "The update signature is not a minisign signature"},
             {with("/notes"_json_pointer, std::string(update::max_manifest_bytes, 'x')),
              "The update manifest is too large"},
         }) {
        const auto release = read(signer, signer, manifest);
        ASSERT_FALSE(release) << manifest.substr(0, 200);
        EXPECT_EQ(release.error(), error) << manifest.substr(0, 200);
    }
}

TEST(UpdatePackage, MustMatchItsSignatureAndTheManifestsVersionAndTarget) {
    const TestSigner signer;
    const TestSigner stranger;
    // Reads a manifest whose package `by` signed with `comment` and unwraps the result twice, so
    // that manifest must read and offer a release.
    const auto release_signed_as = [&](const TestSigner& by, std::string_view comment) {
        return **read(signer, signer, manifest_for(by, "0.1.13", comment).dump());
    };
    // verify_package accepts the package signed with version and target after the product name,
    // given the package's digest.
    const auto good = release_signed_as(signer, "kovalin 0.1.13 linux-x86_64");
    ASSERT_TRUE(update::verify_package(key_of(signer), good, target, digest_of(package)));

    auto forged_comment = good;
    // Changes the comment after signing; minisign's global signature covers the trusted comment,
    // so this fails on the comment, not the content.
    forged_comment.signature.trusted_comment = "kovalin 0.1.13 linux-x86_64 (forged)";
    // Replaces the fourth byte of the package so its digest no longer matches the signature.
    const auto flipped_package = std::string(package).replace(3, 1, "N");
    for (const auto& [release, data, error] : std::vector<std::tuple<Release, std::string, std::string>>{
             {good, flipped_package, "The update's signature does not match its content"},
             {release_signed_as(signer, "kovalin 0.1.14 linux-x86_64"), package,
              "The update package is signed as \"kovalin 0.1.14 linux-x86_64\", not as \"kovalin 0.1.13 "
              "linux-x86_64\""},
             {release_signed_as(signer, "kovalin 0.1.13 linux-aarch64"), package,
              "The update package is signed as \"kovalin 0.1.13 linux-aarch64\", not as \"kovalin 0.1.13 "
              "linux-x86_64\""},
             {forged_comment, package, "The update's trusted comment is not signed by the updater's key"},
             {release_signed_as(stranger, "kovalin 0.1.13 linux-x86_64"), package,
              "The update is signed with key " + update::key_id_text(key_of(stranger).key_id) +
                  ", not with the updater's key " + update::key_id_text(key_of(signer).key_id)},
         }) {
        const auto verified = update::verify_package(key_of(signer), release, target, digest_of(data));
        ASSERT_FALSE(verified) << error;
        EXPECT_EQ(verified.error(), error);
    }
}

TEST(UpdateSignature, AcceptsOnlyThePreHashedForm) {
    const TestSigner signer;
    auto text = signer.sign(package, "kovalin 0.1.13 linux-x86_64");
    // The second line of a minisign signature file is the base64 signature; it is decoded so its
    // second byte, part of the algorithm tag, can be changed and re-encoded.
    const auto second_line = text.find('\n') + 1;
    auto line = text.substr(second_line, text.find('\n', second_line) - second_line);
    std::string decoded(74, '\0');
    std::size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), line.data(), line.size(),
                      nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    decoded[1] = 'd';  // "Ed": the legacy form that signs the whole file
    text.replace(second_line, line.size(), base64(decoded));
    const auto parsed = update::parse_signature(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "The update signature is not pre-hashed (sign it with a current minisign)");
}

TEST(UpdateVersion, FollowsSemanticVersionPrecedence) {
    // Pairs cover numeric rather than textual comparison of parts (0.9 before 0.10, beta.2 before
    // beta.11), a pre-release ranking below its release, a longer pre-release ranking above its
    // prefix, and numeric identifiers ranking below alphanumeric ones.
    for (const auto& [lower, higher] : std::vector<std::pair<std::string, std::string>>{
             {"0.1.12", "0.1.13"},
             {"0.1.99", "0.2.0"},
             {"0.9.0", "0.10.0"},
             {"1.0.0-alpha", "1.0.0"},
             {"1.0.0-alpha", "1.0.0-alpha.1"},
             {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
             {"1.0.0-beta.2", "1.0.0-beta.11"},
             {"1.0.0-rc.1", "1.0.0"},
         }) {
        const auto low = update::parse_version(lower);
        const auto high = update::parse_version(higher);
        ASSERT_TRUE(low && high) << lower << " " << higher;
        // Both orders are checked, so each pair must compare with opposite signs.
        EXPECT_TRUE(update::compare_versions(*low, *high) < 0) << lower << " < " << higher;
        EXPECT_TRUE(update::compare_versions(*high, *low) > 0) << higher << " > " << lower;
    }
    // Build metadata after '+' does not affect precedence.
    EXPECT_TRUE(update::compare_versions(*update::parse_version("1.2.3+a"), *update::parse_version("1.2.3+b")) == 0);
    // Rejected forms: too few or too many parts, a leading zero in a numeric part or pre-release
    // identifier, an empty pre-release or build after its sign, a non-numeric part, and a leading
    // minus.
    for (const auto* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1.2.x", "-1.2.3"})
        EXPECT_FALSE(update::parse_version(text)) << text;
}

}  // namespace
}  // namespace kovalin::testing
