#pragma once

#include <filesystem>
#include <functional>

#include "commands/command_table.hpp"

namespace kovalin::commands {

// What a command does with the file the user chose; its answer is the command's answer.
using ChosenFileUse = std::function<CommandResult(const std::filesystem::path& path)>;

// Asks the user for a file through the shell's chooser for the calling window. The command answers
// null when the user cancels, the chooser's failure when it cannot be shown, else what `use` makes
// of the path. Only the user's choice names a path: the page never does.
void ask_for_file(const CommandContext& context, const shell::FileChoice& choice, shell::CommandReply reply,
                  ChosenFileUse use);

}  // namespace kovalin::commands
