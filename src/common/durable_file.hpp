#pragma once
// Files that are either whole or absent after a crash: written under a temporary name in the same
// folder, flushed, renamed into place, and the folder flushed after the rename.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kovalin::common {

// Temporary files start with this, so a folder's owner can remove those an interrupted write left.
inline constexpr std::string_view temporary_file_prefix = ".tmp-";

// Flushes the folder's entries, so a rename inside it survives a crash.
[[nodiscard]] std::expected<void, std::string> sync_folder(const std::filesystem::path& folder);

// Writes `bytes` to `target` through a temporary file in the same folder, flushed to disk before
// the rename and the folder flushed after it.
[[nodiscard]] std::expected<void, std::string> write_file_durably(const std::filesystem::path& target,
                                                                  std::string_view bytes);

}  // namespace kovalin::common
