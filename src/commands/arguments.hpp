/*
 * decode_arguments folds read_field over a list of key and pointer-to-member pairs. Each
 * read_field chooses a read_value overload from the member's type: unsigned integers with a range
 * check, strings, booleans, nested maps and sequences kept as JSON, and callback channel ids.
 * std::optional members take an absent key or null as nullopt, while every other member needs its
 * key. The decoder stops at the first failure and returns one message built by the detail helpers.
 */
#pragma once
// One decoder for every command's arguments: a plain struct is filled field by field, in the order
// given, from the JSON object the page sent. The first problem names the key and the command.
//
//   struct ChapterArgs { std::string book; std::uint32_t chapter; std::string translation; };
//   auto args = decode_arguments<ChapterArgs>("get_chapter", json, field("book", &ChapterArgs::book), ...);

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "shell/json.hpp"

namespace kovalin::commands {

// A nested record or list, kept as JSON for the command to read further (often with another
// decode_arguments over the record).
struct JsonObject {
    // Holds its own copy of the JSON object that was matched.
    Json value;
};
struct JsonArray {
    Json value;
};

// The id of a JS callback passed as `{ "__kovalinChannel": id }`.
struct ChannelId {
    // Filled only from an unsigned integer under the channel key.
    std::uint64_t value = 0;
};

// The key is a string_view, so its text must outlive the decode call; literals do.
template <typename Struct, typename Member>
struct Field {
    std::string_view key;
    Member Struct::*member;
};

template <typename Struct, typename Member>
constexpr Field<Struct, Member> field(std::string_view key, Member Struct::*member) {
    return {key, member};
}

namespace detail {

// Picks the optional branch of read_field at compile time.
template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

[[nodiscard]] std::string missing_key_message(std::string_view command, std::string_view key);
[[nodiscard]] std::string invalid_args_message(std::string_view command, std::string_view key,
                                               std::string_view explanation);
[[nodiscard]] std::string describe(const Json& value);

// bool counts as an unsigned integral type, but JSON keeps it apart from numbers.
template <std::unsigned_integral T>
requires(!std::same_as<T, bool>) std::expected<T, std::string> read_value(const Json& value) {
    // For an unsigned type, digits is its bit width, for example 32 for std::uint32_t. A negative
    // value stored as signed is rejected before the range check. For std::uint8_t, 300 gives
    // "invalid value: integer `300`, expected an unsigned 8-bit integer". A float such as 2.0 is
    // not an integer, so it fails as "invalid type".
    constexpr auto width = std::numeric_limits<T>::digits;
    const std::string expected_text = "an unsigned " + std::to_string(width) + "-bit integer";
    if (value.is_number_integer()) {
        if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)
            return std::unexpected("invalid value: " + describe(value) + ", expected " + expected_text);
        const auto number = value.get<std::uint64_t>();
        if (number > std::numeric_limits<T>::max())
            return std::unexpected("invalid value: " + describe(value) + ", expected " + expected_text);
        return static_cast<T>(number);
    }
    return std::unexpected("invalid type: " + describe(value) + ", expected " + expected_text);
}

template <typename T>
requires std::same_as<T, std::string> std::expected<T, std::string> read_value(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::unexpected("invalid type: " + describe(value) + ", expected a string");
}

template <typename T>
requires std::same_as<T, bool> std::expected<T, std::string> read_value(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return std::unexpected("invalid type: " + describe(value) + ", expected a boolean");
}

template <typename T>
requires std::same_as<T, JsonObject> std::expected<T, std::string> read_value(const Json& value) {
    if (value.is_object()) return JsonObject{value};
    return std::unexpected("invalid type: " + describe(value) + ", expected a map");
}

template <typename T>
requires std::same_as<T, JsonArray> std::expected<T, std::string> read_value(const Json& value) {
    if (value.is_array()) return JsonArray{value};
    return std::unexpected("invalid type: " + describe(value) + ", expected a sequence");
}

template <typename T>
requires std::same_as<T, ChannelId> std::expected<T, std::string> read_value(const Json& value) {
    // find is called only on objects; any other value goes straight to the failure branch. A
    // negative or floating id is refused as well.
    const auto id = value.is_object() ? value.find("__kovalinChannel") : value.end();
    if (id != value.end() && id->is_number_unsigned()) return ChannelId{id->template get<std::uint64_t>()};
    return std::unexpected("invalid type: " + describe(value) + ", expected an event channel");
}

// Returns false with `error` set, which lets the fold in decode_arguments stop.
template <typename Struct, typename Member>
bool read_field(std::string_view command, const Json& args, const Field<Struct, Member>& field, Struct& target,
                std::string& error) {
    const auto found = args.find(field.key);
    const bool absent = found == args.end();
    if constexpr (is_optional<Member>::value) {
        // Null counts as absent only for optional members. A required key that holds null is
        // present, so it fails in read_value as "invalid type: null".
        if (absent || found->is_null()) {
            target.*field.member = std::nullopt;
            return true;
        }
        auto value = read_value<typename Member::value_type>(*found);
        if (!value) return error = invalid_args_message(command, field.key, value.error()), false;
        target.*field.member = std::move(*value);
        return true;
    } else {
        if (absent) return error = missing_key_message(command, field.key), false;
        auto value = read_value<Member>(*found);
        if (!value) return error = invalid_args_message(command, field.key, value.error()), false;
        target.*field.member = std::move(*value);
        return true;
    }
}

}  // namespace detail

// Keys not listed are ignored.
template <typename Struct, typename... Fields>
[[nodiscard]] std::expected<Struct, std::string> decode_arguments([[maybe_unused]] std::string_view command,
                                                                  [[maybe_unused]] const Json& args,
                                                                  const Fields&... fields) {
    // Value-initialised, so a member without a Field keeps its default.
    Struct decoded{};
    std::string error;
    // The && fold short-circuits, so no field after the first failure is read and `error` holds a
    // single message. With no fields the fold is true.
    const bool complete = (detail::read_field(command, args, fields, decoded, error) && ...);
    if (!complete) return std::unexpected(error);
    return decoded;
}

}  // namespace kovalin::commands
