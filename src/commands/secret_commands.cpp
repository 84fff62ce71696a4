#include "commands/secret_commands.hpp"

#include <algorithm>
#include <array>

#include "commands/arguments.hpp"
#include "common/expected.hpp"
#include "secrets/secret_store.hpp"

namespace kovalin::commands {

namespace {

constexpr std::array<std::string_view, 1> allowed_keys{"kovalin:rt"};

struct KeyArgs {
    std::string key;
};
struct WriteArgs {
    std::string key;
    std::string value;
};

// Decodes the arguments, checks the key and hands the store to `work(SecretStore&, const Args&)`.
template <typename Args, typename Work, typename... Fields>
Command secret_command(std::string name, Work work, Fields... fields) {
    return [name, work, fields...](const Json& json, const CommandContext& context) -> CommandResult {
        auto args = decode_arguments<Args>(name, json, fields...);
        if (!args) return std::unexpected(args.error());
        if (std::ranges::find(allowed_keys, args->key) == allowed_keys.end())
            return std::unexpected("Secret key is not allowed: \"" + args->key + "\"");
        if (context.secrets == nullptr) return std::unexpected(std::string(secrets::unavailable_prefix) + "no store");
        return work(*context.secrets, *args);
    };
}

}  // namespace

void register_secret_commands(CommandTable& table) {
    table.add("read_secret", secret_command<KeyArgs>(
                                 "read_secret",
                                 [](secrets::SecretStore& store, const KeyArgs& args) {
                                     return transform(store.read(args.key),
                                                      [](const std::optional<std::string>& value) {
                                                          return value ? Json(*value) : Json();
                                                      });
                                 },
                                 field("key", &KeyArgs::key)));
    table.add("write_secret", secret_command<WriteArgs>(
                                  "write_secret",
                                  [](secrets::SecretStore& store, const WriteArgs& args) {
                                      return transform(store.write(args.key, args.value), [] { return Json(); });
                                  },
                                  field("key", &WriteArgs::key), field("value", &WriteArgs::value)));
    table.add("delete_secret", secret_command<KeyArgs>(
                                   "delete_secret",
                                   [](secrets::SecretStore& store, const KeyArgs& args) {
                                       return transform(store.remove(args.key), [] { return Json(); });
                                   },
                                   field("key", &KeyArgs::key)));
}

}  // namespace kovalin::commands
