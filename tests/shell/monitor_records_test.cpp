/*
 * Tests the helpers that turn monitors into the JSON the page sees: display names, the isPrimary
 * flag, the target chosen by index, and the identity used to find a placed monitor again. A helper
 * builds every monitor with height 1080 and y 0, so most cases differ only in name, x, width and
 * scale. Names go through monitor_display_name with a zero-based position. Generic or empty names
 * become "Display N", where N is one more than that position.
 */
#include "shell/monitor_records.hpp"

#include <gtest/gtest.h>

namespace kovalin::testing {
namespace {

using shell::Monitor;

// The trailing boolean is false for every monitor built here.
Monitor monitor(std::optional<std::string> name, std::int32_t x, std::uint32_t width = 1920, double scale = 1.0) {
    return Monitor{std::move(name), {width, 1080}, {x, 0}, scale, false};
}

TEST(MonitorNames, GenericNamesBecomeTheirPositionAndOthersAreTrimmed) {
    struct Case {
        std::optional<std::string> name;
        std::string shown;
    };
    // With position 2 every generic name shows as "Display 3". Words such as "monitor 12" or
    // "Monitor #2" count as generic, while "Monitor 2A", "Monitors" and vendor strings are kept
    // after trimming, including Unicode spaces.
    const Case cases[] = {
        {"  DELL U2720Q \t", "DELL U2720Q"},
        {"\u00a0\u3000LG HDR 4K\u2028\u0085", "LG HDR 4K"},
        {"Generic PnP Monitor", "Generic PnP Monitor"},
        {"Monitor 2A", "Monitor 2A"},
        {"Monitors", "Monitors"},
        {"displayport", "displayport"},
        {"MONITOR", "Display 3"},
        {"Display", "Display 3"},
        {"unknown", "Display 3"},
        {" Unknown ", "Display 3"},
        {"Monitor #2", "Display 3"},
        {"monitor #abc", "Display 3"},
        {"monitor 12", "Display 3"},
        {"monitor 1#2", "Display 3"},
        {"monitor ", "Display 3"},
        {"monitor", "Display 3"},
        {"   ", "Display 3"},
        {"", "Display 3"},
        {std::nullopt, "Display 3"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(shell::monitor_display_name(name, 2), shown) << name.value_or("<none>");
}

TEST(MonitorRecords, CarryTheDocumentedKeysInOrderAndMatchThePrimaryExactly) {
    // The unnamed second monitor matches the primary's x, width and scale, though not its name.
    const std::vector<Monitor> monitors{monitor("Left", 0), monitor(std::nullopt, 1920, 2560, 2.0),
                                        monitor("Same size", 4480)};
    const auto records = shell::monitor_records(monitors, monitor("P", 1920, 2560, 2.0));
    ASSERT_EQ(records.size(), 3u);
    // Keys come in the order name, width, height, scaleFactor, isPrimary; the unnamed monitor at
    // position 1 becomes "Display 2", and the scale serialises as 2.0.
    EXPECT_EQ(records[1].dump(),
              R"({"name":"Display 2","width":2560,"height":1080,"scaleFactor":2.0,"isPrimary":true})");
    EXPECT_FALSE(records[0]["isPrimary"]);
    EXPECT_FALSE(records[2]["isPrimary"]);
}

TEST(MonitorRecords, PrimaryNeedsPositionSizeAndScaleToMatch) {
    const Monitor primary = monitor("P", 0);
    struct Case {
        Monitor candidate;
        bool is_primary;
    };
    // The names "A" and "P" differ yet the first case is primary, so the name is not compared;
    // changing x, width, scale or y alone clears the flag.
    const Case cases[] = {
        {monitor("A", 0), true},
        {monitor("A", 1), false},
        {monitor("A", 0, 1921), false},
        {monitor("A", 0, 1920, 1.25), false},
        {Monitor{"A", {1920, 1080}, {0, 5}, 1.0, false}, false},
    };
    for (const auto& [candidate, is_primary] : cases)
        EXPECT_EQ(shell::monitor_records({candidate}, primary)[0]["isPrimary"], is_primary);
}

TEST(MonitorRecords, WithoutAKnownPrimaryTheFirstCounts) {
    // With no primary given, only index 0 is marked.
    const auto records = shell::monitor_records({monitor("A", 0), monitor("B", 1920)}, std::nullopt);
    EXPECT_TRUE(records[0]["isPrimary"]);
    EXPECT_FALSE(records[1]["isPrimary"]);
    // An empty list yields an empty JSON array, not null.
    EXPECT_EQ(shell::monitor_records({}, std::nullopt), Json::array());
}

TEST(TargetMonitor, IndexInRangeElseTheFirstAndNoneWithoutMonitors) {
    const std::vector<Monitor> two{monitor("A", 0), monitor("B", 1920)};
    const std::vector<Monitor> one{monitor("A", 0)};
    struct Case {
        const std::vector<Monitor>* monitors;
        std::optional<std::uint64_t> index;
        std::int32_t chosen_x;
    };
    // Out-of-range indexes, including the uint64 maximum, and a missing index fall back to the
    // first monitor; chosen_x tells which one was picked.
    const Case cases[] = {
        {&two, 1, 1920},
        {&two, 0, 0},
        {&two, std::nullopt, 0},
        {&two, 2, 0},
        {&two, std::numeric_limits<std::uint64_t>::max(), 0},
        {&one, 1, 0},
        {&one, std::nullopt, 0},
    };
    for (const auto& [monitors, index, chosen_x] : cases) {
        const auto target = shell::target_monitor(*monitors, index);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->position.x, chosen_x) << index.value_or(999);
    }
    // Only an empty list yields no target, whatever the index.
    EXPECT_FALSE(shell::target_monitor({}, 0).has_value());
    EXPECT_FALSE(shell::target_monitor({}, std::nullopt).has_value());
}

// A placed monitor is named as the list named it, so the page can find it again after a re-plug.
TEST(MonitorIdentity, NamedByItsListedPosition) {
    const std::vector<Monitor> listed{monitor("Desk", 0), monitor(std::nullopt, 1920, 2560), monitor("  TV ", 4480)};
    struct Case {
        Monitor placed;
        std::size_t position;
        const char* identity;
    };
    // The fourth case has the TV's place and width but scale 2.0, so listed_position finds no
    // match and returns 0, while the identity still uses the placed monitor's own name. The
    // unnamed, unlisted one becomes "Display 1" from position 0. Identities carry name, width and
    // height only.
    const Case cases[] = {
        {listed[0], 0, R"({"name":"Desk","width":1920,"height":1080})"},
        {listed[1], 1, R"({"name":"Display 2","width":2560,"height":1080})"},
        {listed[2], 2, R"({"name":"TV","width":1920,"height":1080})"},
        // Same place and size but another scale is another monitor; an unlisted one counts as first.
        {monitor("TV", 4480, 1920, 2.0), 0, R"({"name":"TV","width":1920,"height":1080})"},
        {monitor(std::nullopt, 9000), 0, R"({"name":"Display 1","width":1920,"height":1080})"},
    };
    for (const auto& [placed, position, identity] : cases) {
        const std::size_t found = shell::listed_position(listed, placed);
        EXPECT_EQ(found, position) << identity;
        EXPECT_EQ(shell::monitor_identity(placed, found).dump(), identity);
    }
}

}  // namespace
}  // namespace kovalin::testing
