#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// search_verses, get_chapter, get_book_list, get_verse.
void register_bible_commands(CommandTable& table);

}  // namespace kovalin::commands
