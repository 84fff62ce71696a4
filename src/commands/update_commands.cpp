#include "commands/update_commands.hpp"

#include "commands/arguments.hpp"

namespace kovalin::commands {

namespace {

// This build carries no update component: a configured key cannot be used, and saying so beats
// pretending the app is up to date.
constexpr std::string_view component_missing = "The update component is not available in this build";

struct InstallArgs {
    ChannelId on_event;
};

bool is_configured(std::string_view public_key) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    return public_key.find_first_not_of(blanks) != std::string_view::npos;
}

// Answers `not_configured` when no key was compiled in, else the missing component's error.
CommandResult unless_configured(bool configured, Json not_configured) {
    if (configured) return std::unexpected(std::string(component_missing));
    return not_configured;
}

}  // namespace

void register_update_commands(CommandTable& table, const UpdateSettings& settings) {
    const bool configured = is_configured(settings.public_key);
    const std::string version = settings.current_version;
    table.add("check_app_update", [configured, version](const Json&, const CommandContext&) {
        return unless_configured(configured,
                                 {{"hasUpdate", false}, {"currentVersion", version}, {"availableVersion", nullptr}});
    });
    table.add("install_app_update", [configured, version](const Json& json, const CommandContext&) -> CommandResult {
        auto args = decode_arguments<InstallArgs>("install_app_update", json, field("onEvent", &InstallArgs::on_event));
        if (!args) return std::unexpected(args.error());
        return unless_configured(configured,
                                 {{"status", "notConfigured"}, {"currentVersion", version}, {"version", nullptr}});
    });
}

}  // namespace kovalin::commands
