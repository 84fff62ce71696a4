// The bridge on arbitrary message texts from an app page: every message gets exactly one answer,
// and that answer is a JSON reply record; nothing crashes or throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fake_shell.hpp"

namespace {
using kovalin::Json;

kovalin::testing::FakeShell& shell_with_echo_command() {
    static kovalin::testing::FakeShell shell;
    static const bool ready = [] {
        shell.set_command_handler([](const kovalin::shell::CommandCall& call, kovalin::shell::CommandReply reply) {
            if (call.name == "echo") reply(call.args);
            // Any other command leaves its reply unanswered, which the bridge must still settle.
        });
        return (void)shell.create_window(kovalin::testing::plain_window("main")), true;
    }();
    (void)ready;
    return shell;
}

bool is_reply_record(const std::string& text) {
    const Json reply = Json::parse(text, nullptr, false);
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean()) return false;
    return reply["ok"].get<bool>() ? reply.contains("value") : reply.contains("error") && reply["error"].is_string();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& shell = shell_with_echo_command();
    int answers = 0;
    bool well_formed = true;
    shell.handle_script_message("main", "kovalin://app/index.html",
                                std::string_view(reinterpret_cast<const char*>(data), size), [&](std::string reply) {
                                    ++answers;
                                    well_formed = well_formed && is_reply_record(reply);
                                });
    if (answers != 1 || !well_formed) __builtin_trap();
    // The fake keeps every script an emit ran; over millions of runs that heap would slow each run
    // and every leak check.
    shell.scripts.clear();
    return 0;
}
