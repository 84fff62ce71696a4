#pragma once
// The user's song library in `songs`. A song's content is the UI's JSON record, kept as given; the
// title beside it orders the list.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace kovalin::db {

struct StoredSong {
    std::string id;
    std::string title;
    std::string content;  // JSON object text
};

// Every song, by title (case ignored), then id.
[[nodiscard]] std::expected<std::vector<StoredSong>, std::string> list_songs(Connection& connection);
// Inserts each song or replaces the one with its id, all in one transaction: on failure none is kept.
[[nodiscard]] std::expected<void, std::string> save_songs(Connection& connection, const std::vector<StoredSong>& songs);
// Deleting an unknown id is not an error.
[[nodiscard]] std::expected<void, std::string> delete_song(Connection& connection, std::string_view id);

}  // namespace kovalin::db
