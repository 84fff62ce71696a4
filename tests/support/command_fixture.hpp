#pragma once
// The real command table over a real database file in a temporary directory.

#include <glib.h>
#include <gtest/gtest.h>

#include "app/app_state.hpp"
#include "app/commands.hpp"
#include "app/config.hpp"
#include "db/schema.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {

class CommandFixture : public ::testing::Test {
protected:
    CommandFixture() {
        auto connection = db::open_local_database(directory.path() / db::database_file_name);
        if (!connection) throw std::runtime_error(connection.error());
        state.database = std::make_unique<db::DatabaseHandle>(std::move(*connection));
        shell.set_window_permissions(app::window_permissions());
    }

    shell::CommandResult call(std::string_view name, const Json& args = Json::object()) {
        return call_from("main", name, args);
    }

    // As the page in the window labelled `label` would call it.
    shell::CommandResult call_from(std::string_view label, std::string_view name, const Json& args = Json::object()) {
        const commands::CommandContext context{shell, label, state.database.get(), state.secrets.get()};
        return table.invoke(name, args, context);
    }

    // For commands that answer later (the keyring): runs the main loop until the reply comes.
    shell::CommandResult call_and_wait(std::string_view name, const Json& args = Json::object()) {
        const commands::CommandContext context{shell, "main", state.database.get(), state.secrets.get()};
        std::optional<shell::CommandResult> answer;
        table.dispatch(name, args, context, [&answer](shell::CommandResult result) { answer = std::move(result); });
        while (!answer) g_main_context_iteration(nullptr, TRUE);
        return std::move(*answer);
    }

    // Runs raw SQL on the command connection, e.g. to seed verses.
    db::Connection& connection() {
        db::Connection* raw = nullptr;
        (void)state.database->with_connection([&](db::Connection& c) -> std::expected<int, std::string> {
            raw = &c;
            return 0;
        });
        return *raw;
    }

    TempDirectory directory;
    app::AppState state;
    FakeShell shell;
    commands::CommandTable table = app::build_command_table();
};

}  // namespace kovalin::testing
