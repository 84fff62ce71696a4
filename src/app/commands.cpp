/*
 * Builds the command table by letting each command group register its own commands, then wraps
 * that table in the shell's command handler. For every call, the handler builds a context from the
 * calling window and the current AppState pointers, then dispatches. The handler captures both the
 * table and the state by reference, so both must outlive it. The state's pointers are read on each
 * call, so a database or remote object set after the handler was made is still seen.
 */
#include "app/commands.hpp"

#include <cstdlib>

#include "app/build_settings.hpp"
#include "app/config.hpp"
#include "app/update_settings.hpp"
#include "commands/backup_commands.hpp"
#include "commands/bible_commands.hpp"
#include "commands/media_commands.hpp"
#include "commands/note_commands.hpp"
#include "commands/notification_commands.hpp"
#include "commands/presenter_commands.hpp"
#include "commands/remote_commands.hpp"
#include "commands/secret_commands.hpp"
#include "commands/service_commands.hpp"
#include "commands/song_commands.hpp"
#include "commands/update_commands.hpp"
#include "commands/window_commands.hpp"

namespace kovalin::app {

commands::CommandTable build_command_table() {
    commands::CommandTable table;
    commands::register_bible_commands(table);
    commands::register_note_commands(table);
    commands::register_media_commands(table);
    commands::register_backup_commands(table, std::string(version));
    commands::register_secret_commands(table);
    commands::register_window_commands(table);
    commands::register_notification_commands(table);
    commands::register_presenter_commands(table, main_window_label);
    commands::register_remote_commands(table, main_window_label);
    commands::register_service_commands(table);
    commands::register_song_commands(table);
    // The update settings are read from the process environment through getenv once, when the
    // table is built, not on each call.
    commands::register_update_commands(table, read_update_settings([](const char* name) { return std::getenv(name); }));
    return table;
}

shell::CommandHandler make_command_handler(const commands::CommandTable& table, AppState& state) {
    return [&table, &state](const shell::CommandCall& call, shell::CommandReply reply) {
        // The context is rebuilt for every call, so it carries whatever AppState holds at that
        // moment: a null database, secret store or remote until those are made.
        const commands::CommandContext context{call.shell, call.window_label, state.database.get(), state.secrets.get(),
                                               state.remote.get()};
        table.dispatch(call.name, call.args, context, std::move(reply));
    };
}

}  // namespace kovalin::app
