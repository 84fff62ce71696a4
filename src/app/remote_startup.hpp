#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>

#include "app/app_state.hpp"
#include "app/runtime_settings.hpp"
#include "shell/assets.hpp"
#include "shell/shell.hpp"

namespace kovalin::app {

// KOVALIN_REMOTE_PORT: a port (0 lets the system choose) the remote-control server listens on
// instead of the operator's, so tests never depend on a fixed port. Anything else is ignored with a
// warning.
[[nodiscard]] std::optional<std::uint16_t> remote_port_override(const EnvironmentLookup& lookup,
                                                                std::ostream& warnings);

// Makes the remote control once the database is open (on the loop thread) and starts its server when
// the operator left it on. A server that cannot start is only a warning: the settings say why.
void start_remote_control(AppState& state, shell::Shell& shell, std::span<const shell::EmbeddedAsset> assets,
                          const EnvironmentLookup& lookup, std::ostream& warnings);

}  // namespace kovalin::app
