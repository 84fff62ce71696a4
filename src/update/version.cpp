/*
 * Parses semantic-version text into a `Version` and orders two versions by precedence.
 * `parse_version` drops a "+build" part after checking that its dot-separated parts are non-empty.
 * It then demands exactly three core numbers without leading zeros and keeps each identifier after
 * the first '-'. `compare_versions` compares the core numerically, puts a pre-release before its
 * release, and otherwise compares identifiers in turn.
 */
#include "update/version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace kovalin::update {

namespace {

// Always returns at least one part, and adjacent or trailing separators give empty parts: "1..2"
// gives "1", "", "2", and "" gives one empty part. Callers can therefore refuse empties.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool is_numeric(std::string_view part) {
    return !part.empty() && std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> parse_number(std::string_view part) {
    // "0" passes but "01" is refused; a number above the `uint64_t` range makes `from_chars`
    // report an error, so it is refused rather than wrapped.
    if (!is_numeric(part) || (part.size() > 1 && part[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    if (std::from_chars(part.data(), part.data() + part.size(), value).ec != std::errc{}) return std::nullopt;
    return value;
}

bool is_identifier(std::string_view part) {
    const auto allowed = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    };
    // A numeric identifier may not have a leading zero, but "0a" is allowed because it is not
    // numeric.
    return !part.empty() && std::ranges::all_of(part, allowed) &&
           !(is_numeric(part) && part.size() > 1 && part[0] == '0');
}

std::strong_ordering compare_identifiers(const std::string& left, const std::string& right) {
    const bool left_numeric = is_numeric(left);
    const bool right_numeric = is_numeric(right);
    // Valid numeric identifiers have no leading zeros, so the longer one is larger; at equal
    // length, text order is number order. "10" beats "9" without parsing digits of any length.
    if (left_numeric && right_numeric) {
        if (left.size() != right.size()) return left.size() <=> right.size();
        return left <=> right;
    }
    // A numeric identifier sorts before an alphanumeric one; two alphanumerics compare bytewise,
    // so "Z" sorts before "a".
    if (left_numeric != right_numeric) return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return left <=> right;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    // The first '+' starts the build metadata; "1.0.0+" yields one empty build part and is
    // refused.
    const auto core_and_pre = text.substr(0, text.find('+'));
    if (text.find('+') != std::string_view::npos) {
        const auto build = split(text.substr(text.find('+') + 1), '.');
        if (!std::ranges::all_of(build, [](std::string_view part) { return !part.empty(); })) return std::nullopt;
    }
    // Only the first '-' splits core from pre-release, so "1.0.0-rc-1.2" gives identifiers "rc-1"
    // and "2"; "1.0.0-" gives an empty identifier and is refused.
    const auto dash = core_and_pre.find('-');
    const auto numbers = split(core_and_pre.substr(0, dash), '.');
    if (numbers.size() != 3) return std::nullopt;
    Version version;
    const auto major = parse_number(numbers[0]);
    const auto minor = parse_number(numbers[1]);
    const auto patch = parse_number(numbers[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    if (dash == std::string_view::npos) return version;
    for (const auto part : split(core_and_pre.substr(dash + 1), '.')) {
        if (!is_identifier(part)) return std::nullopt;
        version.pre_release.emplace_back(part);
    }
    return version;
}

std::strong_ordering compare_versions(const Version& left, const Version& right) {
    if (const auto core =
            std::tie(left.major, left.minor, left.patch) <=> std::tie(right.major, right.minor, right.patch);
        core != 0)
        return core;
    // Two empty lists are equal; otherwise the side without a pre-release is greater, so 1.0.0 is
    // greater than 1.0.0-rc.1.
    if (left.pre_release.empty() || right.pre_release.empty())
        return right.pre_release.size() == left.pre_release.size() ? std::strong_ordering::equal
               : left.pre_release.empty()                          ? std::strong_ordering::greater
                                                                   : std::strong_ordering::less;
    // A list that is a prefix of the other sorts first, so "alpha" is less than "alpha.1", and
    // "alpha.1" is less than "alpha.beta" because a numeric identifier sorts before an
    // alphanumeric one.
    return std::lexicographical_compare_three_way(left.pre_release.begin(), left.pre_release.end(),
                                                  right.pre_release.begin(), right.pre_release.end(),
                                                  compare_identifiers);
}

}  // namespace kovalin::update
