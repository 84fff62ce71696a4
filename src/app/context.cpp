/*
 * Assembles the start-up AppContext from a policy built from the build's host lists and the
 * runtime settings, the settings script, the given asset span and a freshly built command table.
 * The span is stored as given, so the asset storage must outlive the context.
 */
#include "app/context.hpp"

#include "app/commands.hpp"
#include "app/config.hpp"

namespace kovalin::app {

AppContext create_app_context(std::span<const shell::EmbeddedAsset> assets, const RuntimeSettings& settings) {
    return AppContext{content_security_policy(build_remote_hosts(), settings), settings_script(settings), assets,
                      build_command_table()};
}

}  // namespace kovalin::app
