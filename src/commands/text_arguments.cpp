/*
 * Reads a command argument that must be a JSON array of strings or a JSON object whose values are
 * all strings, and returns either the converted container or an error text built by the shared
 * decoder helpers. Both public functions go through one template. It takes the kind check as a
 * member-function pointer, along with the wording used in the error.
 */
#include "commands/text_arguments.hpp"

#include <algorithm>

#include "commands/arguments.hpp"

namespace kovalin::commands {

namespace {

using KindCheck = bool (Json::*)() const noexcept;

// The value at `key` when it is of the kind `is_kind` checks and holds only texts.
template <typename Result>
std::expected<Result, std::string> texts_argument(std::string_view command, const Json& args, std::string_view key,
                                                  KindCheck is_kind, std::string_view expected_text) {
    const auto found = args.find(key);
    if (found == args.end()) return std::unexpected(detail::missing_key_message(command, key));
    // The kind is checked first, and then every element the value iterates over must be a string.
    // An empty array or object therefore passes and yields an empty container, while {"a": 1}
    // fails as a map because 1 is not a string.
    const bool texts = ((*found).*is_kind)() && std::ranges::all_of(*found, &Json::is_string);
    if (!texts)
        return std::unexpected(detail::invalid_args_message(
            command, key, "invalid type: " + detail::describe(*found) + ", expected " + std::string(expected_text)));
    // This is reached only once the shape is known, so the conversion meets nothing but strings.
    return found->get<Result>();
}

}  // namespace

std::expected<std::vector<std::string>, std::string> text_list_argument(std::string_view command, const Json& args,
                                                                        std::string_view key) {
    return texts_argument<std::vector<std::string>>(command, args, key, &Json::is_array, "a sequence of strings");
}

std::expected<std::map<std::string, std::string>, std::string> text_map_argument(std::string_view command,
                                                                                 const Json& args,
                                                                                 std::string_view key) {
    return texts_argument<std::map<std::string, std::string>>(command, args, key, &Json::is_object, "a map of strings");
}

}  // namespace kovalin::commands
