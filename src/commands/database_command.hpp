#pragma once
// Builds a database command: decode the arguments, then run the query under the database lock.

#include <string>

#include "commands/arguments.hpp"
#include "commands/command_table.hpp"
#include "db/database_handle.hpp"

namespace kovalin::commands {

struct NoArgs {};

// `query(db::Connection&, const Args&)` returns std::expected<Json, std::string>.
template <typename Args, typename Query, typename... Fields>
Command database_command(std::string name, Query query, Fields... fields) {
    return [name, query, fields...](const Json& json, const CommandContext& context) -> CommandResult {
        auto args = decode_arguments<Args>(name, json, fields...);
        if (!args) return std::unexpected(args.error());
        return with_database(name, context, [&](db::DatabaseHandle& database) {
            return database.with_connection([&](db::Connection& connection) { return query(connection, *args); });
        });
    };
}

}  // namespace kovalin::commands
