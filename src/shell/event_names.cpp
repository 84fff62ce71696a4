/*
 * Accepts a name only if it is non-empty and every character passes the allowed test. A single
 * other character rejects the whole name.
 */
#include "shell/event_names.hpp"

#include <algorithm>

namespace kovalin::shell {

bool is_valid_event_name(std::string_view name) noexcept {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
               c == ':' || c == '_';
    };
    return !name.empty() && std::ranges::all_of(name, allowed);
}

}  // namespace kovalin::shell
