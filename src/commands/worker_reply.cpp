#include "commands/worker_reply.hpp"

#include <exception>
#include <thread>

namespace kovalin::commands {

void answer_from_worker(shell::Shell& shell, shell::CommandReply reply, std::function<CommandResult()> task) {
    // The reply only moves between threads: it is called and destroyed on the loop thread.
    std::thread([post = shell.loop_poster(), reply = std::move(reply), task = std::move(task)]() mutable {
        CommandResult result;
        try {
            result = task();
        } catch (const std::exception& failure) {
            result = std::unexpected(std::string(failure.what()));
        }
        post([reply = std::move(reply), result = std::move(result)] { reply(result); });
    }).detach();
}

}  // namespace kovalin::commands
