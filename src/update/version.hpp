#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, optional -pre-release and +build) and their order.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovalin::update {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // empty for a release; build metadata is dropped
};

[[nodiscard]] std::optional<Version> parse_version(std::string_view text);

// Semantic-version precedence: a pre-release sorts before its release; build metadata is ignored.
[[nodiscard]] std::strong_ordering compare_versions(const Version& left, const Version& right);

}  // namespace kovalin::update
