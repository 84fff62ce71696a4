/*
 * Checks that the asset table serves brotli-packed embedded files by request path. Each file is
 * inflated back to its original bytes and sent with a content type and a Content-Security-Policy
 * header. Any path that does not name an entry exactly gets a 404. The fixture packs three small
 * files and builds the table with the policy from the build's remote hosts, and each test calls
 * respond with a raw request path. A separate test pins the exact policy string built from a list
 * of host entries.
 */
#include "shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/config.hpp"

namespace kovalin::testing {
namespace {

// Compresses at quality 5 with the default window into a buffer sized for the encoder's worst case
// plus slack, then shrinks it to the written size.
std::vector<unsigned char> brotli(std::string_view text) {
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

class AssetScheme : public ::testing::Test {
protected:
    const std::string index_html = "<!doctype html><title>Kovalin</title>";
    const std::string script = "console.log('ready')";
    // The font bytes contain a NUL, so the explicit length 6 keeps all of them; built from the
    // bare literal the string would stop after four bytes.
    const std::string font = std::string("wOF2\0\x01", 6);
    std::vector<unsigned char> index_packed = brotli(index_html);
    std::vector<unsigned char> script_packed = brotli(script);
    std::vector<unsigned char> font_packed = brotli(font);
    // The packed vectors are declared above entries, so they are initialised before entries is
    // built from them; each entry also records the unpacked size.
    std::vector<shell::EmbeddedAsset> entries{
        {"index.html", index_packed, index_html.size()},
        {"assets/index-abc.js", script_packed, script.size()},
        {"assets/inter latin.woff2", font_packed, font.size()},
    };
    shell::AssetTable table{entries, app::content_security_policy(app::build_remote_hosts())};
};

// Returns the first header with exactly this name, or an empty string when it is absent, so a
// missing header fails the starts_with and empty checks.
std::string header(const shell::AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return {};
}

TEST_F(AssetScheme, ServesDecompressedFilesWithTypeAndPolicy) {
    struct Case {
        const char* path;
        const std::string* body;
        const char* type;
    };
    // The root maps to index.html, the query and fragment are ignored, and %20 is decoded to the
    // space in the stored font name.
    for (const Case& c : {Case{"/", &index_html, "text/html; charset=utf-8"},
                          Case{"/index.html", &index_html, "text/html; charset=utf-8"},
                          Case{"/index.html?x=1#/bible", &index_html, "text/html; charset=utf-8"},
                          Case{"/assets/index-abc.js", &script, "text/javascript; charset=utf-8"},
                          Case{"/assets/inter%20latin.woff2", &font, "font/woff2"}}) {
        const auto response = table.respond(c.path);
        EXPECT_EQ(response.status, 200) << c.path;
        EXPECT_EQ(response.body, *c.body) << c.path;
        EXPECT_EQ(response.content_type, c.type) << c.path;
        EXPECT_EQ(header(response, "Content-Type"), c.type);
        EXPECT_TRUE(header(response, "Content-Security-Policy").starts_with("default-src 'self'")) << c.path;
    }
}

TEST_F(AssetScheme, PathsOutsideTheTableAnswer404WithPolicy) {
    // Covers dot segments, encoded slashes and backslashes, a doubled leading slash, an encoded
    // NUL, a lone dot segment and malformed escapes such as %zz and %4; none may be normalised
    // into an entry.
    for (const char* path :
         {"/missing.js", "/../index.html", "/assets/../index.html", "/assets/%2e%2e/index.html", "/..%2findex.html",
          "/assets%2Findex-abc.js", "/assets%5cindex-abc.js", "//etc/passwd", "/%2Fetc/passwd", "/index.html%00",
          "/index.html%00.js", "/assets/./index-abc.js", "/%zz", "/%4", "/assets\\index-abc.js"}) {
        const auto response = table.respond(path);
        EXPECT_EQ(response.status, 404) << path;
        EXPECT_EQ(response.body, "Not Found") << path;
        // Even the 404 carries the policy header.
        EXPECT_FALSE(header(response, "Content-Security-Policy").empty()) << path;
    }
}

TEST(ContentSecurityPolicy, ListsDirectivesInOrderWithLoopbackAndBuildHosts) {
    // The first entry holds two hosts separated by a space; the expected string splits them and
    // gives each both https and wss, while the later entries get https only.
    const auto policy = app::content_security_policy(
        {"api.example.org *.example.net", "bible.example.org", "api.code.example", "raw.code.example"});
    EXPECT_EQ(policy,
              "default-src 'self' kovalin: asset:; script-src 'self'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' asset: data: https:; font-src 'self' data:; connect-src 'self' "
              "http://127.0.0.1:* https://127.0.0.1:* ws://127.0.0.1:* wss://127.0.0.1:* "
              "http://localhost:* https://localhost:* ws://localhost:* wss://localhost:* "
              "https://api.example.org wss://api.example.org https://*.example.net wss://*.example.net "
              "https://bible.example.org https://api.code.example https://raw.code.example");
}

}  // namespace
}  // namespace kovalin::testing
