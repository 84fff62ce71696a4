#pragma once

#include <functional>

#include "commands/command_table.hpp"

namespace kovalin::commands {

// Runs `task` on a worker thread, then answers its result through `reply` on the loop thread; a
// throw in the task answers its text. The task must not touch the shell or GTK.
void answer_from_worker(shell::Shell& shell, shell::CommandReply reply, std::function<CommandResult()> task);

}  // namespace kovalin::commands
