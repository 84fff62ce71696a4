#include "update/transport.hpp"

#include <gtest/gtest.h>

namespace kovalin::testing {
namespace {

TEST(UpdateTransport, ResolvesPackageAddressesAgainstTheManifestAndKeepsOnlyHttps) {
    const std::string manifest = "https://updates.example/kovalin/latest.json";
    for (const auto& [reference, resolved] : std::vector<std::pair<std::string, std::string>>{
             {"kovalin-0.1.13", "https://updates.example/kovalin/kovalin-0.1.13"},
             {"packages/kovalin%200.1.13", "https://updates.example/kovalin/packages/kovalin%200.1.13"},
             {"/mirror/kovalin", "https://updates.example/mirror/kovalin"},
             {"../kovalin", "https://updates.example/kovalin"},
             {"https://cdn.example/kovalin", "https://cdn.example/kovalin"},
         }) {
        const auto url = update::resolve_https_url(manifest, reference);
        ASSERT_TRUE(url) << reference << ": " << url.error();
        EXPECT_EQ(*url, resolved) << reference;
    }
    for (const auto& [reference, error] : std::vector<std::pair<std::string, std::string>>{
             {"http://updates.example/kovalin",
              "The update address \"http://updates.example/kovalin\" is not an https URL"},
             {"file:///usr/bin/kovalin", "The update address \"file:///usr/bin/kovalin\" is not an https URL"},
             {"https://[bad", "The update address \"https://[bad\" is not a valid URL"},
         }) {
        const auto url = update::resolve_https_url(manifest, reference);
        ASSERT_FALSE(url) << reference;
        EXPECT_EQ(url.error(), error);
    }
}

TEST(UpdateTransport, RefusesPlainHttpWithoutConnecting) {
    update::initialise_transport();
    // Nothing listens on port 9 (discard): a refusal that reached the network would read differently.
    const auto fetched = update::fetch_text("http://127.0.0.1:9/latest.json", 100, {});
    ASSERT_FALSE(fetched);
    EXPECT_EQ(
        fetched.error(),
        "Could not download http://127.0.0.1:9/latest.json: Protocol \"http\" not supported or disabled in libcurl");
}

}  // namespace
}  // namespace kovalin::testing
