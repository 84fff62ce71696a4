// Runs against a real Secret Service (see support/with-keyring.sh).
#include <gtest/gtest.h>

#include "secrets/secret_store.hpp"
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

// Each test gets a fixture whose command state holds the system store, so the commands under test
// reach the real keyring.
class SecretCommands : public CommandFixture {
protected:
    SecretCommands() { state.secrets = std::make_unique<secrets::SystemSecretStore>(); }
};

TEST_F(SecretCommands, RefreshTokenRoundTripsThroughTheSystemKeyring) {
    // Deleting first clears any token left by an earlier run; the next line shows that a missing
    // key reads back as null, not as an error.
    ASSERT_TRUE(call_and_wait("delete_secret", {{"key", "kovalin:rt"}}));
    EXPECT_TRUE(call_and_wait("read_secret", {{"key", "kovalin:rt"}})->is_null());
    auto written = call_and_wait("write_secret", {{"key", "kovalin:rt"}, {"value", "opaque-token-1"}});
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(written->is_null());
    // The second write replaces the first under the same key, so the read must return
    // opaque-token-2.
    ASSERT_TRUE(call_and_wait("write_secret", {{"key", "kovalin:rt"}, {"value", "opaque-token-2"}}));
    EXPECT_EQ(call_and_wait("read_secret", {{"key", "kovalin:rt"}}).value(), "opaque-token-2");
    ASSERT_TRUE(call_and_wait("delete_secret", {{"key", "kovalin:rt"}}));
    EXPECT_TRUE(call_and_wait("read_secret", {{"key", "kovalin:rt"}})->is_null());
}

TEST_F(SecretCommands, OnlyTheRefreshTokenKeyIsAccepted) {
    // The empty key and a key sharing the prefix are rejected alike, and the error quotes the key
    // exactly as given.
    for (const char* key : {"kovalin:session", "", "other"}) {
        auto read = call_and_wait("read_secret", {{"key", key}});
        ASSERT_FALSE(read) << key;
        EXPECT_EQ(read.error(), "Secret key is not allowed: \"" + std::string(key) + "\"");
    }
    // The key is allowed here, so the failure comes from the missing value argument alone.
    EXPECT_EQ(call_and_wait("write_secret", {{"key", "kovalin:rt"}}).error(),
              "command write_secret missing required key value");
}

}  // namespace
}  // namespace kovalin::testing
