#pragma once

#include <string_view>

namespace kovalin::shell {

// Event names may hold only ASCII letters, digits, "-", "/", ":" and "_".
[[nodiscard]] bool is_valid_event_name(std::string_view name) noexcept;

}  // namespace kovalin::shell
