// The UI's command map is typed from ui/shell/commandNames.json; the host must register exactly
// those names, so neither side can call or offer a command the other lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/commands.hpp"

namespace kovalin::testing {
namespace {

std::vector<std::string> listed_names() {
    std::ifstream file(KOVALIN_COMMAND_NAMES_FILE);
    if (!file) throw std::runtime_error("cannot read " KOVALIN_COMMAND_NAMES_FILE);
    return Json::parse(file).get<std::vector<std::string>>();
}

TEST(CommandNames, HostRegistersExactlyTheSharedList) {
    const auto listed = listed_names();
    EXPECT_TRUE(std::ranges::is_sorted(listed)) << "keep " KOVALIN_COMMAND_NAMES_FILE " sorted";
    EXPECT_EQ(std::ranges::adjacent_find(listed), listed.end()) << "a name is listed twice";
    EXPECT_EQ(app::build_command_table().names(), listed);
}

}  // namespace
}  // namespace kovalin::testing
