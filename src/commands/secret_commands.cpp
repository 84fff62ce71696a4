/*
 * Registers asynchronous commands that read, write and delete entries in the secret store reached
 * through the command context. secret_command decodes the arguments, refuses any key outside
 * allowed_keys and refuses when the context has no store, answering each refusal through the reply
 * at once. Otherwise it hands the store, the decoded arguments and the reply to the command's
 * work, which moves the reply into the store's callback, so the answer comes when the store calls
 * back rather than when the command returns.
 */
#include "commands/secret_commands.hpp"

#include <algorithm>
#include <array>

#include "commands/arguments.hpp"
#include "secrets/secret_store.hpp"

namespace kovalin::commands {

namespace {

// Every key is checked against this list before the store is touched; any other key is refused
// with its text quoted in the error.
constexpr std::array<std::string_view, 1> allowed_keys{"kovalin:rt"};

struct KeyArgs {
    std::string key;
};
struct WriteArgs {
    std::string key;
    std::string value;
};

// Decodes the arguments, checks the key and hands the store to
// `work(SecretStore&, const Args&, CommandReply)`, which answers when the keyring does.
template <typename Args, typename Work, typename... Fields>
AsyncCommand secret_command(std::string name, Work work, Fields... fields) {
    // The name, the work and the field descriptors are copied into the command, so it can run any
    // number of times after registration.
    return [name, work, fields...](const Json& json, const CommandContext& context, shell::CommandReply reply) {
        auto args = decode_arguments<Args>(name, json, fields...);
        // Each path gives the reply once: one of these early refusals, or later the store's
        // callback.
        if (!args) return reply(std::unexpected(args.error()));
        if (std::ranges::find(allowed_keys, args->key) == allowed_keys.end())
            return reply(std::unexpected("Secret key is not allowed: \"" + args->key + "\""));
        // The store check comes after the key check, so a key that is not allowed is reported even
        // when there is no store.
        if (context.secrets == nullptr)
            return reply(std::unexpected(std::string(secrets::unavailable_prefix) + "no store"));
        work(*context.secrets, *args, std::move(reply));
    };
}

// Answers null once a write or removal is done.
secrets::SecretCallback<void> answer_null(shell::CommandReply reply) {
    // The reply is moved into the callback, which keeps it until the store reports the write or
    // removal as done or failed.
    return [reply = std::move(reply)](std::expected<void, std::string> done) {
        reply(done ? CommandResult(Json()) : CommandResult(std::unexpected(done.error())));
    };
}

}  // namespace

void register_secret_commands(CommandTable& table) {
    table.add_async("read_secret",
                    secret_command<KeyArgs>(
                        "read_secret",
                        [](secrets::SecretStore& store, const KeyArgs& args, shell::CommandReply reply) {
                            store.read(args.key, [reply = std::move(reply)](
                                                     std::expected<std::optional<std::string>, std::string> value) {
                                // A store error is answered unchanged; otherwise a missing entry
                                // (an empty optional) answers JSON null and a found one answers
                                // its text as a JSON string.
                                if (!value) return reply(std::unexpected(value.error()));
                                reply(*value ? Json(**value) : Json());
                            });
                        },
                        field("key", &KeyArgs::key)));
    table.add_async("write_secret",
                    secret_command<WriteArgs>(
                        "write_secret",
                        [](secrets::SecretStore& store, const WriteArgs& args, shell::CommandReply reply) {
                            store.write(args.key, args.value, answer_null(std::move(reply)));
                        },
                        field("key", &WriteArgs::key), field("value", &WriteArgs::value)));
    table.add_async("delete_secret",
                    secret_command<KeyArgs>(
                        "delete_secret",
                        [](secrets::SecretStore& store, const KeyArgs& args, shell::CommandReply reply) {
                            store.remove(args.key, answer_null(std::move(reply)));
                        },
                        field("key", &KeyArgs::key)));
}

}  // namespace kovalin::commands
