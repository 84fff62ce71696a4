#pragma once

#include <span>

#include "shell/assets.hpp"

namespace kovalin::shell {

// The UI built into this binary (generated at build time from ui/dist).
[[nodiscard]] std::span<const EmbeddedAsset> embedded_assets();

}  // namespace kovalin::shell
