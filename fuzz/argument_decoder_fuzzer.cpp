// The generic argument decoder on arbitrary JSON: it fills every field or answers a text that names
// the command, and never crashes or throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/arguments.hpp"

namespace {
using namespace kovalin;
using namespace kovalin::commands;

struct EveryKind {
    std::string text;
    std::uint32_t number = 0;
    std::optional<std::uint8_t> small;
    bool flag = false;
    std::optional<std::string> maybe_text;
    ChannelId channel;
    std::uint64_t wide = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json args = Json::parse(data, data + size, nullptr, false);
    if (args.is_discarded()) return 0;
    auto decoded = decode_arguments<EveryKind>(
        "fuzz_command", args, field("text", &EveryKind::text), field("number", &EveryKind::number),
        field("small", &EveryKind::small), field("flag", &EveryKind::flag), field("maybeText", &EveryKind::maybe_text),
        field("channel", &EveryKind::channel), field("wide", &EveryKind::wide));
    if (!decoded) {
        if (decoded.error().find("fuzz_command") == std::string::npos) __builtin_trap();
        return 0;
    }
    // A decoded record holds exactly what the page sent.
    if (args.at("text") != decoded->text || args.at("number") != decoded->number || args.at("wide") != decoded->wide)
        __builtin_trap();
    return 0;
}
