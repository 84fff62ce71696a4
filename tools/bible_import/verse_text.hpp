#pragma once
// Turns one verse of a SWORD OSIS module into the plain text stored for reading and search.
// Pure string functions; the OSIS-to-plain rendering itself is SWORD's (sword_library.cpp).

#include <cstdint>
#include <string>
#include <string_view>

namespace kovalin::bible_import {

// Raise whenever a change to the rules below changes the text of any verse: first-setup then
// imports again into databases filled under older rules.
inline constexpr std::int64_t text_rules_revision = 1;

// Stands in for a removed element until the plain text shows whether it sat between two words.
inline constexpr char word_break = '\x1f';

// Replaces every <note>, <title> and <speaker> element (footnotes, cross-references, headings,
// Psalm titles, the speaker labels of the Song of Songs) by `word_break`, puts a `word_break`
// before each start and end tag of a quotation <q>, and drops whatever follows the end of a book
// (WEB appends its glossary to Revelation 22:21).
[[nodiscard]] std::string strip_non_verse_text(std::string_view osis);

// Finishes SWORD's plain rendering: a `word_break` between two words becomes a space, stray
// USFM character markers (the KJV has some "\nd ... \+nd*") and paragraph marks "¶" go,
// whitespace runs become one space, and the ends are trimmed.
[[nodiscard]] std::string clean_plain_text(std::string_view plain);

}  // namespace kovalin::bible_import
