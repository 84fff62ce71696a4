#include "commands/file_choice.hpp"

#include <memory>

namespace kovalin::commands {

void ask_for_file(const CommandContext& context, const shell::FileChoice& choice, shell::CommandReply reply,
                  ChosenFileUse use) {
    // The reply is owed exactly once: either the chooser's answer or its refusal gives it.
    auto shared_reply = std::make_shared<shell::CommandReply>(std::move(reply));
    auto asked = context.shell.choose_file(
        context.window_label, choice, [shared_reply, use = std::move(use)](std::optional<std::filesystem::path> path) {
            (*shared_reply)(path ? use(*path) : CommandResult(Json()));
        });
    if (!asked) (*shared_reply)(std::unexpected(asked.error()));
}

}  // namespace kovalin::commands
