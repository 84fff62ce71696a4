#pragma once
// Free-text notes kept under caller-chosen ids in `local_notes`.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace kovalin::db {

// Inserts, or replaces the content of an existing id keeping its creation time.
[[nodiscard]] std::expected<void, std::string> save_note(Connection& connection, std::string_view id,
                                                         std::string_view content);
[[nodiscard]] std::expected<std::optional<std::string>, std::string> load_note(Connection& connection,
                                                                               std::string_view id);
// Most recently saved first.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> list_note_ids(Connection& connection);
// Deleting an unknown id is not an error.
[[nodiscard]] std::expected<void, std::string> delete_note(Connection& connection, std::string_view id);

}  // namespace kovalin::db
