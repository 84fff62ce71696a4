/*
 * Tests the two update commands, check_app_update and install_app_update, by registering them in a
 * fresh command table and dispatching them against a fake shell. Each test builds UpdateSettings
 * from a public key, the current version "0.1.12", an endpoint and two empty trailing fields. It
 * then compares either the exact JSON answer or the error string. The cases are blank keys,
 * package-managed installs, malformed keys, refused endpoints, an unreachable server and a
 * malformed onEvent argument, and most of them run both commands through the same settings.
 */
#include "commands/update_commands.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/fake_shell.hpp"
#include "update/test_signer.hpp"

namespace kovalin::testing {
namespace {

// install_app_update requires an onEvent value holding a channel marker object, here channel 3,
// while check_app_update takes an empty object.
const Json channel_argument{{"onEvent", {{"__kovalinChannel", 3u}}}};
// This is how long call() keeps running posted tasks before it gives up and reports that no answer
// came.
constexpr auto worker_time_limit = std::chrono::seconds(30);

// Dispatches like the bridge and runs what the worker posts back, as the event loop would.
shell::CommandResult call(const commands::UpdateSettings& settings, std::string_view command, const Json& args) {
    // A new table and shell for every call, so no registered state or window carries over from one
    // call to the next.
    commands::CommandTable table;
    commands::register_update_commands(table, settings);
    FakeShell shell;
    // The context below names the window "main", so a window with that label must exist first;
    // value() throws if it could not be created.
    shell.create_window(plain_window("main")).value();
    std::optional<shell::CommandResult> answer;
    table.dispatch(command, args, commands::CommandContext{shell, "main"},
                   [&answer](shell::CommandResult result) { answer = std::move(result); });
    // The answer may arrive from a worker only as a posted task, so it is read only after the loop
    // stops, either because the answer is set or because the time limit has passed.
    shell.run_posted_until([&answer] { return answer.has_value(); }, worker_time_limit);
    if (!answer) return std::unexpected("no answer from " + std::string(command));
    return *answer;
}

// Varies only the key: the version and endpoint match the other tests, and the endpoint is one the
// unreachable-server test expects to fail to download.
shell::CommandResult call(std::string_view public_key, std::string_view command, const Json& args) {
    return call({std::string(public_key), "0.1.12", "https://127.0.0.1:9/latest.json", {}, {}}, command, args);
}

// Each command is paired with arguments it accepts, so a failure can only come from the settings.
const std::vector<std::pair<std::string, Json>> both_commands{{"check_app_update", Json::object()},
                                                              {"install_app_update", channel_argument}};

TEST(UpdateCommands, WithoutAKeyBothAnswerNotConfiguredInTheirKeyOrder) {
    // A key of only whitespace counts as blank, just like the empty string.
    for (const auto* blank_key : {"", " \n\t "}) {
        auto check = call(blank_key, "check_app_update", Json::object());
        ASSERT_TRUE(check) << check.error();
        // dump() is compared as an exact string, so the key order hasUpdate, currentVersion,
        // availableVersion is part of what is tested.
        EXPECT_EQ(check->dump(), R"({"hasUpdate":false,"currentVersion":"0.1.12","availableVersion":null})");
        auto install = call(blank_key, "install_app_update", channel_argument);
        ASSERT_TRUE(install) << install.error();
        EXPECT_EQ(install->dump(), R"({"status":"notConfigured","currentVersion":"0.1.12","version":null})");
    }
}

TEST(UpdateCommands, APackageManagedInstallOffersNoUpdateAndLeavesInstallingToThePackageManager) {
    const TestSigner signer;
    commands::UpdateSettings settings{signer.key_setting(), "0.1.12", "https://127.0.0.1:9/latest.json", {}, {}};
    // The key is valid and well formed, yet package_managed alone decides both answers.
    settings.package_managed = true;
    auto check = call(settings, "check_app_update", Json::object());
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(check->dump(), R"({"hasUpdate":false,"currentVersion":"0.1.12","availableVersion":null})");
    auto install = call(settings, "install_app_update", channel_argument);
    ASSERT_TRUE(install) << install.error();
    EXPECT_EQ(install->dump(), R"({"status":"packageManager","currentVersion":"0.1.12","version":null})");
}

TEST(UpdateCommands, AKeyThatIsNotAMinisignPublicKeyFailsBothWithTheReason) {
    // The spaces around the text do not make it acceptable, and both commands fail with the same
    // reason before any download.
    const std::string key = "  RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3  ";
    for (const auto& [command, args] : both_commands) {
        auto answer = call(key, command, args);
        // The streamed dump is evaluated only when the assertion fails, that is, only when answer
        // does hold a value.
        ASSERT_FALSE(answer) << command << " answered " << answer->dump();
        EXPECT_EQ(answer.error(), "The updater's public key is not a minisign public key") << command;
    }
}

TEST(UpdateCommands, AnEndpointThatIsNotHttpsIsRefused) {
    const TestSigner signer;
    for (const auto& [endpoint, error] : std::vector<std::pair<std::string, std::string>>{
             {"http://updates.example/latest.json",
              "The update endpoint is refused: The update address \"http://updates.example/latest.json\" is not an "
              "https URL"},
             {"not a url", "The update endpoint is refused: The update address \"not a url\" is not a valid URL"},
         }) {
        for (const auto& [command, args] : both_commands) {
            // The endpoint is checked before any network use, and its reason is appended after the
            // prefix "The update endpoint is refused: ".
            auto answer = call({signer.key_setting(), "0.1.12", endpoint, {}, {}}, command, args);
            ASSERT_FALSE(answer) << command << " answered " << answer->dump();
            EXPECT_EQ(answer.error(), error) << command;
        }
    }
}

TEST(UpdateCommands, AnUnreachableServerFailsBothWithTheDownloadError) {
    const TestSigner signer;
    for (const auto& [command, args] : both_commands) {
        auto answer = call(signer.key_setting(), command, args);
        ASSERT_FALSE(answer) << command << " answered " << answer->dump();
        // Only the prefix is fixed, because the text after the URL comes from the download failure
        // itself.
        EXPECT_TRUE(answer.error().starts_with("Could not download https://127.0.0.1:9/latest.json: "))
            << answer.error();
    }
}

TEST(UpdateCommands, InstallReadsItsEventChannelFirst) {
    // A blank key and a non-blank one give the same argument errors, so onEvent is read before the
    // key is considered.
    for (const auto* key : {"", "RWQf6LRCGA9i53ml"}) {
        EXPECT_EQ(call(key, "install_app_update", Json::object()).error(),
                  "command install_app_update missing required key onEvent");
        // A plain integer is rejected with a type error that quotes the value it got.
        EXPECT_EQ(call(key, "install_app_update", {{"onEvent", 5}}).error(),
                  "invalid args `onEvent` for command `install_app_update`: invalid type: integer `5`, expected an "
                  "event channel");
    }
}

}  // namespace
}  // namespace kovalin::testing
