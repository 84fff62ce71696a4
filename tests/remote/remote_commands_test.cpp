// The remote-control commands as the page calls them: only from the main window, with the
// arguments decoded by the shared decoder, against a real database and server.

#include <gtest/gtest.h>

#include "app/commands.hpp"
#include "db/schema.hpp"
#include "remote/remote_control.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

// Builds a real database in a temporary directory, a fake shell and a RemoteControl whose main
// window label is "main". Commands run through the app's full command table, the same one the page
// uses.
class RemoteCommands : public ::testing::Test {
protected:
    RemoteCommands() {
        auto connection = db::open_local_database(directory.path() / db::database_file_name);
        if (!connection) throw std::runtime_error(connection.error());
        database = std::make_unique<db::DatabaseHandle>(std::move(*connection));
        // The remote control is made in the constructor body, after every member above exists. It
        // is declared after database and shell, so it is also destroyed before them.
        remote = std::make_unique<remote::RemoteControl>(shell, *database, std::span<const shell::EmbeddedAsset>{},
                                                         remote::RemoteControlOptions{"main", std::uint16_t{0}});
    }

    // Runs a named command as if the window with this label sent it. Passing ready as false hands
    // the context a null remote control, which stands for a window asking before remote control is
    // set up.
    shell::CommandResult call(std::string_view label, std::string_view name, const Json& args = Json::object(),
                              bool ready = true) {
        const commands::CommandContext context{shell, label, database.get(), nullptr, ready ? remote.get() : nullptr};
        return table.invoke(name, args, context);
    }

    TempDirectory directory;
    std::unique_ptr<db::DatabaseHandle> database;
    FakeShell shell;
    std::unique_ptr<remote::RemoteControl> remote;
    commands::CommandTable table = app::build_command_table();
};

// The default state is off on the default port. It still carries a six-digit pairing code, an
// expiry in UTC ending in "Z", and a null error.
TEST_F(RemoteCommands, SettingsTurnTheServerOnAndOffAndReportIt) {
    const auto off = call("main", "get_remote_control");
    ASSERT_TRUE(off) << off.error();
    EXPECT_EQ(off->at("enabled"), false);
    EXPECT_EQ(off->at("listening"), false);
    EXPECT_EQ(off->at("port"), remote::default_port);
    EXPECT_EQ(off->at("pairingCode").get<std::string>().size(), 6u);
    EXPECT_TRUE(off->at("codeExpiresAt").get<std::string>().ends_with("Z"));
    EXPECT_TRUE(off->at("error").is_null());

    // Turning it on reports listening and a nonzero port, and the last listed address is the
    // loopback one. Turning it off again reports not listening.
    const auto on = call("main", "set_remote_control", {{"enabled", true}, {"port", 52000}});
    ASSERT_TRUE(on) << on.error();
    EXPECT_EQ(on->at("listening"), true);
    EXPECT_NE(on->at("port"), 0);
    EXPECT_TRUE(on->at("addresses").back().get<std::string>().starts_with("http://127.0.0.1:"));
    EXPECT_EQ(call("main", "set_remote_control", {{"enabled", false}, {"port", 52000}})->at("listening"), false);
}

// Each case fails at a different gate. The window label is checked, then readiness, then the
// command's own port range check. The decoder's 16-bit range stops 70000 before the command runs.
// A name of only spaces counts as no name. A status that is not an object is refused.
TEST_F(RemoteCommands, OnlyTheMainWindowMayUseThemAndBadArgumentsNameTheKey) {
    struct Case {
        std::string label;
        std::string name;
        Json args;
        bool ready;
        std::string error;
    };
    for (const auto& [label, name, args, ready, error] : std::vector<Case>{
             {"presenter", "get_remote_control", Json::object(), true, "Only the main window may use remote control."},
             {"stage",
              "answer_remote_command",
              {{"requestId", "remote-1"}, {"ok", true}},
              true,
              "Only the main window may use remote control."},
             {"main", "list_remote_devices", Json::object(), false, "Remote control is not ready yet."},
             {"main",
              "set_remote_control",
              {{"enabled", true}, {"port", 80}},
              true,
              "Choose a port from 1024 to 65535."},
             {"main",
              "set_remote_control",
              {{"enabled", true}, {"port", 70000}},
              true,
              "invalid args `port` for command `set_remote_control`: invalid value: integer `70000`, expected an "
              "unsigned 16-bit integer"},
             {"main", "create_remote_api_key", {{"name", "  "}}, true, "Give the key a name."},
             {"main",
              "publish_remote_status",
              {{"status", "live"}},
              true,
              "invalid args `status` for command `publish_remote_status`: invalid type: string \"live\", expected a "
              "map"},
         }) {
        // ASSERT_FALSE stops at the first case that unexpectedly succeeds, so answer.error() is
        // never read from a success.
        const auto answer = call(label, name, args, ready);
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error(), error) << name;
    }
}

// The 43-character key is returned only by create. The listing shows the same id and a null
// lastUsedAt, and no part of its JSON contains the key text.
TEST_F(RemoteCommands, KeysAreShownOnceAndListedWithoutTheirSecret) {
    const auto created = call("main", "create_remote_api_key", {{"name", "Button box"}});
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(created->at("key").get<std::string>().size(), 43u);
    const auto listed = call("main", "list_remote_api_keys");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->at(0).at("id"), created->at("id"));
    EXPECT_TRUE(listed->at(0).at("lastUsedAt").is_null());
    EXPECT_EQ(listed->at(0).dump().find(created->at("key").get<std::string>()), std::string::npos);
    // After revocation, the list of keys is empty.
    ASSERT_TRUE(call("main", "revoke_remote_api_key", {{"id", created->at("id")}}));
    EXPECT_TRUE(call("main", "list_remote_api_keys")->empty());
    // Publishing a status needs an object, and the status here is one.
    EXPECT_TRUE(call("main", "publish_remote_status", {{"status", {{"live", false}}}}));
    EXPECT_TRUE(call("main", "answer_remote_command", {{"requestId", "remote-9"}, {"ok", true}}))
        << "a late answer is dropped quietly";
}

}  // namespace
}  // namespace kovalin::testing
