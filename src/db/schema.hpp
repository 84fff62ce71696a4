#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "db/connection.hpp"

namespace kovalin::db {

inline constexpr const char* database_file_name = "kovalin_local.db";

// Creates the base tables where missing, then applies the migrations the file has not had yet:
// running it on an existing file keeps its rows.
[[nodiscard]] std::expected<void, std::string> apply_schema(Connection& connection);

// Opens (creating when absent) the database file and applies the schema.
[[nodiscard]] std::expected<Connection, std::string> open_local_database(const std::filesystem::path& file);

}  // namespace kovalin::db
