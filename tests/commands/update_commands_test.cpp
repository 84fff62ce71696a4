#include "commands/update_commands.hpp"

#include <gtest/gtest.h>

#include "support/fake_shell.hpp"

namespace kovalin::testing {
namespace {

const Json channel_argument{{"onEvent", {{"__kovalinChannel", 3u}}}};

shell::CommandResult call(std::string_view public_key, std::string_view command, const Json& args) {
    commands::CommandTable table;
    commands::register_update_commands(table, {std::string(public_key), "0.1.12"});
    FakeShell shell;
    return table.invoke(command, args, commands::CommandContext{shell, "main"});
}

TEST(UpdateCommands, WithoutAKeyBothAnswerNotConfiguredInTheirKeyOrder) {
    for (const auto* blank_key : {"", " \n\t "}) {
        auto check = call(blank_key, "check_app_update", Json::object());
        ASSERT_TRUE(check) << check.error();
        EXPECT_EQ(check->dump(), R"({"hasUpdate":false,"currentVersion":"0.1.12","availableVersion":null})");
        auto install = call(blank_key, "install_app_update", channel_argument);
        ASSERT_TRUE(install) << install.error();
        EXPECT_EQ(install->dump(), R"({"status":"notConfigured","currentVersion":"0.1.12","version":null})");
    }
}

TEST(UpdateCommands, WithAKeyBothFailBecauseThisBuildHasNoUpdateComponent) {
    const std::string key = "  RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3  ";
    for (const auto& [command, args] :
         {std::pair{"check_app_update", Json::object()}, std::pair{"install_app_update", channel_argument}}) {
        auto answer = call(key, command, args);
        ASSERT_FALSE(answer) << command << " answered " << answer->dump();
        EXPECT_EQ(answer.error(), "The update component is not available in this build") << command;
    }
}

TEST(UpdateCommands, InstallReadsItsEventChannelFirst) {
    for (const auto* key : {"", "RWQf6LRCGA9i53ml"}) {
        EXPECT_EQ(call(key, "install_app_update", Json::object()).error(),
                  "command install_app_update missing required key onEvent");
        EXPECT_EQ(call(key, "install_app_update", {{"onEvent", 5}}).error(),
                  "invalid args `onEvent` for command `install_app_update`: invalid type: integer `5`, expected an "
                  "event channel");
    }
}

}  // namespace
}  // namespace kovalin::testing
