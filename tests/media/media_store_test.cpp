/*
 * Checks the picture store, which names each picture by its hash and keeps it on disk. Only names
 * of exactly 64 lowercase hex digits count as hashes. Only bytes that sniff as PNG, JPEG, GIF or
 * WebP are stored, and only base64 data URLs decode into picture bytes. MediaFolder gives each
 * test a fresh temporary directory with a store rooted at its "media" subfolder. MediaScheme adds
 * an asset table so respond_media can be checked for status, type and headers. MediaCommands
 * drives the same folder through the app's store_media and remove_unreferenced_media commands, and
 * the test then reads the result back through its own store.
 */
#include "media/media_store.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/config.hpp"
#include "media/media_scheme.hpp"
#include "support/command_fixture.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

// The tests rely on the leading bytes alone being enough for the sniffer to recognise the type;
// the text after them is filler, not a real image.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";
// A second, different picture, so two puts in one folder give two distinct hashes.
const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + "jfif body";

// Builds the "data:<type>;base64,<text>" form a page would send. g_base64_encode returns a newly
// allocated string, which the unique_ptr frees with g_free once it has been appended to the
// result.
std::string data_url(std::string_view type, std::string_view bytes) {
    const std::unique_ptr<gchar, decltype(&g_free)> text(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return "data:" + std::string(type) + ";base64," + text.get();
}

// Returns the first header whose name matches exactly, with case counting. A missing header gives
// an empty string, so a test expecting a real value fails by comparison instead of throwing.
std::string header(const shell::AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return {};
}

// Length must be exactly 64, letters must be lowercase, and names carrying slashes or dots are
// refused even when they have the right length. An empty text is refused too.
TEST(MediaHash, OnlySixtyFourLowercaseHexDigitsNameAPicture) {
    const std::string good(64, 'a');
    struct Case {
        std::string text;
        bool valid;
    };
    // The all-'0' case shows digits count as hex. The all-'A' case shows the same length in
    // uppercase is refused.
    for (const auto& [text, valid] : std::vector<Case>{{good, true},
                                                       {std::string(64, '0'), true},
                                                       {std::string(63, 'a'), false},
                                                       {std::string(65, 'a'), false},
                                                       {std::string(64, 'A'), false},
                                                       {std::string(62, 'a') + "/.", false},
                                                       {"../" + std::string(61, 'a'), false},
                                                       {"", false}})
        EXPECT_EQ(media::is_media_hash(text), valid) << text;
}

// The WAVE case starts with the same RIFF container bytes as WebP, so the sniffer cannot decide
// from the first four bytes alone. SVG text, here one holding a script element, is refused like
// HTML and empty input.
TEST(MediaSniff, KnowsRasterPicturesAndRefusesEverythingElse) {
    struct Case {
        std::string bytes;
        // An empty optional means the sniffer refuses the bytes.
        std::optional<std::string_view> type;
    };
    for (const auto& [bytes, type] : std::vector<Case>{
             {png, "image/png"},
             {jpeg, "image/jpeg"},
             {"GIF89a....", "image/gif"},
             {"GIF87a....", "image/gif"},
             {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
             {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
             {"<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>", std::nullopt},
             {"<html>", std::nullopt},
             {"", std::nullopt},
         })
        EXPECT_EQ(media::sniff_picture_type(bytes), type) << bytes;
}

// Only the base64 form with a picture type decodes. A text type, a data URL without ";base64" and
// a body with characters outside base64 all give the same error text.
TEST(MediaDataUrl, DecodesBase64PicturesOnly) {
    EXPECT_EQ(media::decode_data_url(data_url("image/png", png)), png);
    EXPECT_EQ(media::decode_data_url("data:text/plain;base64,QUJD").error(), "The picture is not a base64 data URL.");
    EXPECT_EQ(media::decode_data_url("data:image/png,raw").error(), "The picture is not a base64 data URL.");
    EXPECT_EQ(media::decode_data_url("data:image/png;base64,<>").error(), "The picture is not a base64 data URL.");
}

// The directory is declared before the store, so it already exists when the store's path is built
// from it. Members are destroyed in reverse order, so the store goes away before the directory is
// removed.
class MediaFolder : public ::testing::Test {
protected:
    TempDirectory directory;
    media::MediaStore store{directory.path() / "media"};
};

// Putting the same bytes twice answers the same hash and leaves a single file. Usage therefore
// counts one file of exactly png.size() bytes, and the hash equals the SHA-256 hex of the raw
// bytes.
TEST_F(MediaFolder, StoresAPictureOnceUnderItsHash) {
    const auto hash = store.put(png);
    ASSERT_TRUE(hash) << hash.error();
    EXPECT_EQ(*hash, media::sha256_hex(png));
    EXPECT_EQ(store.put(png), hash);
    EXPECT_EQ(store.read(*hash), png);
    EXPECT_EQ(store.hashes(), std::vector<std::string>{*hash});
    const auto usage = store.usage();
    EXPECT_EQ(usage.files, 1U);
    EXPECT_EQ(usage.bytes, png.size());
}

// A refused put must leave nothing behind that hashes() would list.
TEST_F(MediaFolder, RefusesWhatIsNotARasterPicture) {
    EXPECT_EQ(store.put("<svg/>").error(), "Only PNG, JPEG, GIF and WebP pictures can be stored.");
    EXPECT_EQ(store.hashes(), std::vector<std::string>{});
}

// Two pictures are stored, and a leftover ".tmp-" file is written by hand. With only kept listed
// as referenced, the answer is 1. The temporary file is deleted too, but it is not counted among
// the removed pictures.
TEST_F(MediaFolder, RemovesUnreferencedPicturesAndLeftoverTemporaryFiles) {
    const auto kept = *store.put(png);
    const auto dropped = *store.put(jpeg);
    // The folder exists here because of the earlier puts. The unnamed ofstream is closed at the
    // end of the statement, so the text is on disk before the cleanup runs.
    std::ofstream(store.folder() / ".tmp-AbC123") << "half a picture";
    EXPECT_EQ(store.remove_unreferenced({kept}), 1U);
    EXPECT_EQ(store.hashes(), std::vector<std::string>{kept});
    EXPECT_FALSE(std::filesystem::exists(store.folder() / ".tmp-AbC123"));
    EXPECT_FALSE(store.read(dropped));
}

// No put has run, so the media folder does not exist. Listing, cleaning and measuring must all
// treat that as an empty store rather than an error.
TEST_F(MediaFolder, AnAbsentFolderHoldsNothing) {
    EXPECT_EQ(store.hashes(), std::vector<std::string>{});
    EXPECT_EQ(store.remove_unreferenced({}), 0U);
    EXPECT_EQ(store.usage().bytes, 0U);
}

// The table has no embedded assets. Its content security policy is built from the same remote host
// list as the expectation below, so the media response's headers can be compared with the app's.
class MediaScheme : public MediaFolder {
protected:
    std::vector<shell::EmbeddedAsset> no_assets;
    shell::AssetTable table{no_assets, app::content_security_policy(app::build_remote_hosts())};
};

// The content type comes from sniffing the stored bytes, here the JPEG sample, and the app's
// security headers are added to the picture response.
TEST_F(MediaScheme, ServesAStoredPictureWithItsTypeAndTheAppHeaders) {
    const auto hash = *store.put(jpeg);
    const auto answer = media::respond_media(table, store, "/media/" + hash);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, "image/jpeg");
    EXPECT_EQ(answer.body, jpeg);
    EXPECT_EQ(header(answer, "Content-Security-Policy"), app::content_security_policy(app::build_remote_hosts()));
    EXPECT_EQ(header(answer, "X-Content-Type-Options"), "nosniff");
}

// Every path must give 404. The cases cover an unstored but well-formed hash and a file planted
// under a valid name without put. They also cover the uppercase form of a stored hash, plain and
// percent-encoded dot-dot paths, a trailing slash, an empty name and a different prefix.
TEST_F(MediaScheme, AnythingButAStoredHashIsNotFound) {
    const auto hash = *store.put(png);
    std::ofstream(store.folder() / std::string(64, 'b')) << "<svg/>";  // planted, never stored
    std::string upper = hash;
    // g_ascii_toupper changes only ASCII letters, so the digits stay and a–f become A–F. The
    // result is a name that is_media_hash refuses.
    for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
    for (const std::string& path :
         std::vector<std::string>{"/media/" + std::string(64, 'c'), "/media/" + std::string(64, 'b'), "/media/" + upper,
                                  "/media/../media/" + hash, "/media/" + hash + "/", "/media/%2e%2e/" + hash,
                                  std::string("/media/"), "/other/" + hash})
        EXPECT_EQ(media::respond_media(table, store, path).status, 404) << path;
}

// Points the fake shell's data directory at the temporary directory, so the commands use the same
// "media" folder that the store member reads.
class MediaCommands : public CommandFixture {
protected:
    MediaCommands() { shell.data_dir = directory.path(); }
    media::MediaStore store{directory.path() / "media"};
};

TEST_F(MediaCommands, StoreMediaAnswersTheAddressOfThePicture) {
    // The answer carries the hash and an app-scheme address ending in that hash, and the bytes can
    // be read back under that hash.
    const auto answer = call("store_media", {{"dataUrl", data_url("image/png", png)}});
    ASSERT_TRUE(answer) << answer.error();
    const auto hash = media::sha256_hex(png);
    EXPECT_EQ(*answer, (Json{{"hash", hash}, {"address", "kovalin://app/media/" + hash}}));
    EXPECT_EQ(store.read(hash), png);
}

// The two failures come from different layers. A data URL that decodes but fails sniffing gets the
// store's message behind a prefix. A wrong argument type is stopped by the shared decoder, whose
// message names the key and the command.
TEST_F(MediaCommands, StoreMediaRefusesWhatIsNotAPicture) {
    EXPECT_EQ(call("store_media", {{"dataUrl", data_url("image/svg+xml", "<svg/>")}}).error(),
              "The picture could not be stored: Only PNG, JPEG, GIF and WebP pictures can be stored.");
    EXPECT_EQ(call("store_media", {{"dataUrl", 3}}).error(),
              "invalid args `dataUrl` for command `store_media`: invalid type: integer `3`, expected a string");
}

TEST_F(MediaCommands, RemoveUnreferencedKeepsTheListedPictures) {
    const auto kept = *store.put(png);
    (void)*store.put(jpeg);
    // The "removed" count is the number of pictures deleted; only the jpeg is unlisted, so it is
    // 1.
    EXPECT_EQ(call("remove_unreferenced_media", {{"referenced", {kept}}}), (Json{{"removed", 1}}));
    EXPECT_EQ(store.hashes(), std::vector<std::string>{kept});
    // A list holding a number instead of hash strings is refused by the argument decoder before
    // any file is touched.
    EXPECT_EQ(call("remove_unreferenced_media", {{"referenced", {1}}}).error(),
              "invalid args `referenced` for command `remove_unreferenced_media`: invalid type: sequence, expected a "
              "sequence of strings");
}

}  // namespace
}  // namespace kovalin::testing
