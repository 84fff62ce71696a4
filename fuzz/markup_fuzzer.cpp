// The import tool's markup stripping and plain-text cleaning on arbitrary module text: never a
// crash, and the cleaned text is trimmed, single-spaced and free of word-break marks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bible_import/verse_text.hpp"

namespace {
bool is_clean(std::string_view text) {
    if (text.starts_with(' ') || text.ends_with(' ') || text.find("  ") != std::string_view::npos) return false;
    return text.find_first_of("\t\n\r\f\v") == std::string_view::npos &&
           text.find(kovalin::bible_import::word_break) == std::string_view::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view osis(reinterpret_cast<const char*>(data), size);
    const std::string stripped = kovalin::bible_import::strip_non_verse_text(osis);
    if (stripped.size() > osis.size() * 2) __builtin_trap();
    if (!is_clean(kovalin::bible_import::clean_plain_text(stripped))) __builtin_trap();
    if (!is_clean(kovalin::bible_import::clean_plain_text(osis))) __builtin_trap();
    return 0;
}
