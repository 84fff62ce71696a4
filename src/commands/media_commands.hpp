#pragma once

#include <expected>
#include <string>

#include "commands/command_table.hpp"
#include "media/media_store.hpp"

namespace kovalin::commands {

// The media store in the shell's data directory.
[[nodiscard]] std::expected<media::MediaStore, std::string> media_store_of(const CommandContext& context);

// store_media: a picture's data URL in, its hash and app address out.
// remove_unreferenced_media: removes every picture whose hash is not listed; the page calls it at
// start-up, before any page can show a picture.
void register_media_commands(CommandTable& table);

}  // namespace kovalin::commands
