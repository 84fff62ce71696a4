// The UI's command map is typed from ui/shell/commandNames.json; the host must register exactly
// those names, so neither side can call or offer a command the other lacks. Likewise the display
// windows' routes and closed events come to the UI from ui/shell/displayWindow.json.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/commands.hpp"
#include "commands/presenter_commands.hpp"

namespace kovalin::testing {
namespace {

Json read_shared(const char* path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    return Json::parse(file);
}

std::vector<std::string> listed_names() {
    return read_shared(KOVALIN_COMMAND_NAMES_FILE).get<std::vector<std::string>>();
}

TEST(CommandNames, HostRegistersExactlyTheSharedList) {
    const auto listed = listed_names();
    EXPECT_TRUE(std::ranges::is_sorted(listed)) << "keep " KOVALIN_COMMAND_NAMES_FILE " sorted";
    EXPECT_EQ(std::ranges::adjacent_find(listed), listed.end()) << "a name is listed twice";
    EXPECT_EQ(app::build_command_table().names(), listed);
}

TEST(DisplayWindowNames, HostUsesTheSharedRouteAndClosedEvent) {
    const auto shared = read_shared(KOVALIN_DISPLAY_WINDOW_FILE);
    EXPECT_EQ("/#" + shared.at("route").get<std::string>(), commands::presenter_display_url);
    EXPECT_EQ(shared.at("closedEvent").get<std::string>(), commands::display_closed_event);
    const auto& stage = shared.at("stage");
    EXPECT_EQ("/#" + stage.at("route").get<std::string>(), commands::stage_display.url);
    EXPECT_EQ(stage.at("closedEvent").get<std::string>(), commands::stage_display.closed_event);
}

}  // namespace
}  // namespace kovalin::testing
