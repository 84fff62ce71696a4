/*
 * Registers the remote-control commands, each built from one of two remote_command overloads that
 * end in with_remote. A command with arguments first decodes its JSON into a small Args struct,
 * then with_remote checks the calling window and that the context holds a remote control, and only
 * then runs the RemoteControl member or lambda against it. Commands without arguments skip
 * decoding and ignore their payload. Every command works on the RemoteControl reached through
 * context.remote and keeps no state of its own.
 */
#include "commands/remote_commands.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/arguments.hpp"
#include "remote/remote_control.hpp"

namespace kovalin::commands {

namespace {

// Arguments of set_remote_control; the port is decoded into a 16-bit unsigned value.
struct SettingArgs {
    bool enabled = false;
    std::uint16_t port = 0;
};
struct IdArgs {
    std::string id;
};
struct NameArgs {
    std::string name;
};
struct StatusArgs {
    JsonObject status;
};
// Arguments of answer_remote_command, decoded from the JSON keys requestId, ok and error.
struct AnswerArgs {
    std::string request_id;
    bool ok = false;
    std::optional<std::string> error;
};

using RemoteWork = std::function<CommandResult(remote::RemoteControl&)>;

// Only the operator's main window runs the settings and speaks for the live presentation.
CommandResult with_remote(std::string_view main_window_label, const CommandContext& context, const RemoteWork& work) {
    // The check compares labels, so a call from any other window is refused before the remote
    // control is consulted.
    if (context.window_label != main_window_label)
        return std::unexpected("Only the main window may use remote control.");
    // context.remote can be null, and the call then fails with a message instead of being
    // dereferenced.
    if (context.remote == nullptr) return std::unexpected("Remote control is not ready yet.");
    return work(*context.remote);
}

// A command without arguments.
Command remote_command(std::string_view main_window_label, CommandResult (remote::RemoteControl::*action)()) {
    // The label is captured as a string_view, so the text it views must outlive the registered
    // command; the JSON arguments are never read, so any payload is accepted.
    return [main_window_label, action](const Json&, const CommandContext& context) {
        return with_remote(main_window_label, context,
                           [action](remote::RemoteControl& remote) { return (remote.*action)(); });
    };
}

// A command whose arguments decode into `Args` before `body` runs.
template <typename Args, typename Body, typename... Fields>
Command remote_command(std::string_view main_window_label, std::string_view name, Body body, const Fields&... fields) {
    return
        [main_window_label, name, body, fields...](const Json& json, const CommandContext& context) -> CommandResult {
            // Decoding runs before the window check, so a malformed call is refused for its
            // arguments even when it comes from another window.
            auto args = decode_arguments<Args>(name, json, fields...);
            if (!args) return std::unexpected(args.error());
            // The inner lambda captures args by reference, which holds only because with_remote
            // calls work before it returns.
            return with_remote(main_window_label, context,
                               [&](remote::RemoteControl& remote) { return body(remote, *args); });
        };
}

}  // namespace

void register_remote_commands(CommandTable& table, std::string_view main_window_label) {
    using remote::RemoteControl;
    const auto main = main_window_label;
    table.add("get_remote_control", remote_command(main, &RemoteControl::state));
    // Both settings are always decoded and passed to configure together; whatever configure
    // returns is the command's answer.
    table.add("set_remote_control", remote_command<SettingArgs>(
                                        main, "set_remote_control",
                                        [](RemoteControl& remote, const SettingArgs& args) {
                                            return remote.configure(args.enabled, args.port);
                                        },
                                        field("enabled", &SettingArgs::enabled), field("port", &SettingArgs::port)));
    table.add("list_remote_devices", remote_command(main, &RemoteControl::list_devices));
    table.add("forget_remote_device",
              remote_command<IdArgs>(
                  main, "forget_remote_device",
                  [](RemoteControl& remote, const IdArgs& args) { return remote.forget_device(args.id); },
                  field("id", &IdArgs::id)));
    table.add("forget_all_remote_devices", remote_command(main, &RemoteControl::forget_all_devices));
    table.add("create_remote_api_key",
              remote_command<NameArgs>(
                  main, "create_remote_api_key",
                  [](RemoteControl& remote, const NameArgs& args) { return remote.create_api_key(args.name); },
                  field("name", &NameArgs::name)));
    table.add("list_remote_api_keys", remote_command(main, &RemoteControl::list_api_keys));
    table.add("revoke_remote_api_key",
              remote_command<IdArgs>(
                  main, "revoke_remote_api_key",
                  [](RemoteControl& remote, const IdArgs& args) { return remote.revoke_api_key(args.id); },
                  field("id", &IdArgs::id)));
    table.add("publish_remote_status", remote_command<StatusArgs>(
                                           main, "publish_remote_status",
                                           [](RemoteControl& remote, const StatusArgs& args) -> CommandResult {
                                               // publish_status gives nothing back here, so the
                                               // command answers JSON null once it has run.
                                               remote.publish_status(args.status.value);
                                               return Json();
                                           },
                                           field("status", &StatusArgs::status)));
    table.add("answer_remote_command", remote_command<AnswerArgs>(
                                           main, "answer_remote_command",
                                           [](RemoteControl& remote, const AnswerArgs& args) -> CommandResult {
                                               // The optional error is passed through as decoded,
                                               // and the command answers null after answer_command
                                               // runs.
                                               remote.answer_command(args.request_id, args.ok, args.error);
                                               return Json();
                                           },
                                           field("requestId", &AnswerArgs::request_id), field("ok", &AnswerArgs::ok),
                                           field("error", &AnswerArgs::error)));
}

}  // namespace kovalin::commands
