/*
 * Builds the texts the argument decoder returns: which key is missing or invalid, and a short
 * description of the offending JSON value.
 */
#include "commands/arguments.hpp"

namespace kovalin::commands::detail {

std::string missing_key_message(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_message(std::string_view command, std::string_view key, std::string_view explanation) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(explanation);
}

// Strings keep their quotes through dump and sequences and maps are named only by kind. For
// example -3 gives "integer `-3`" and "hi" gives `string "hi"`.
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
        case Json::value_t::string: return "string " + value.dump();
        case Json::value_t::number_integer: return "integer `" + value.dump() + "`";
        case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

}  // namespace kovalin::commands::detail
