#pragma once
// Numbered schema changes of our own on top of the base tables. The file's `PRAGMA user_version`
// records the last one applied, so an older file is brought forward and a current one is left alone.

#include <expected>
#include <span>
#include <string>

#include "db/connection.hpp"

namespace kovalin::db {

struct Migration {
    int version;  // 1, 2, 3 ... in order
    const char* sql;
};

// Every migration the app knows, oldest first.
[[nodiscard]] std::span<const Migration> local_migrations();

[[nodiscard]] std::expected<int, std::string> schema_version(Connection& connection);

// Runs each migration newer than the file's version in its own transaction, which also records its
// version: a failure leaves the file at the last complete step. A file newer than every migration
// (written by a later release) is left as it is.
[[nodiscard]] std::expected<void, std::string> apply_migrations(Connection& connection,
                                                                std::span<const Migration> migrations);

}  // namespace kovalin::db
