#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <string>

#include "secrets/secret_store.hpp"

namespace kovalin::testing {
namespace {

TEST(SecretStoreWithoutService, FailsWithTheUnavailableText) {
    // Runs in a process that never reached a Secret Service (libsecret keeps its first connection).
    // A session bus address that points nowhere stands for a desktop without a keyring.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kovalin-bus", 1);
    secrets::SystemSecretStore store;
    std::optional<std::expected<std::optional<std::string>, std::string>> read;
    store.read("kovalin:rt", [&read](auto value) { read = std::move(value); });
    while (!read) g_main_context_iteration(nullptr, TRUE);
    if (saved != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    ASSERT_FALSE(*read);
    EXPECT_TRUE(read->error().starts_with("Secret storage is unavailable: ")) << read->error();
}

}  // namespace
}  // namespace kovalin::testing
