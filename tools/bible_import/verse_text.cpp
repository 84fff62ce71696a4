/*
 * Two pure string passes turn one verse's OSIS into the stored plain text, one before SWORD's
 * rendering and one after it. strip_non_verse_text walks the tags, drops note, title and speaker
 * elements with their contents, and marks each removal and each quotation tag with word_break. It
 * stops at a book's end milestone. clean_plain_text removes USFM character markers, collapses
 * paragraph marks and whitespace, and resolves each word_break into a space only where two words
 * meet.
 */
#include "bible_import/verse_text.hpp"

#include <utilxml.h>

#include <algorithm>
#include <array>
#include <span>

namespace kovalin::bible_import {

namespace {
enum class TagKind { DroppedStart, DroppedEnd, DroppedEmpty, QuotationEdge, BookEnd, Other };

// Notes, headings, Psalm titles and the speaker labels of the Song of Songs are not part of the
// verse's running text.
bool is_dropped_element(std::string_view name) { return name == "note" || name == "title" || name == "speaker"; }

// Leading "<" and "/" are skipped, so "</note>" and "<note n='a'>" both yield "note". The name
// ends at whitespace, a slash or ">".
std::string_view tag_name(std::string_view tag) {
    const auto start = tag.find_first_not_of("</");
    const auto end = tag.find_first_of(" \t\n/>", start);
    return tag.substr(start, end - start);
}

// Only a div that carries an eID and is typed "book" counts, so the opening milestone of a book is
// kept as Other.
bool ends_book(const sword::XMLTag& div) {
    const char* type = div.getAttribute("type");
    return div.getAttribute("eID") != nullptr && type != nullptr && std::string_view(type) == "book";
}

TagKind classify(std::string_view tag) {
    const auto name = tag_name(tag);
    // WEB closes some quotations right before the next word ("righteousness.”</q><w>Then").
    if (name == "q") return TagKind::QuotationEdge;
    // Only q, div and dropped names reach SWORD's XMLTag parser; every other tag returns before
    // that cost.
    if (!is_dropped_element(name) && name != "div") return TagKind::Other;
    const sword::XMLTag parsed(std::string(tag).c_str());
    if (name == "div") return ends_book(parsed) ? TagKind::BookEnd : TagKind::Other;
    if (parsed.isEndTag()) return TagKind::DroppedEnd;
    return parsed.isEmpty() ? TagKind::DroppedEmpty : TagKind::DroppedStart;
}

constexpr std::string_view paragraph_mark = "¶";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// No space goes between these and a word next to a removed element.
constexpr std::array<std::string_view, 13> closing_marks{".", ",", ";", ":", "!", "?", ")",
                                                         "]", "”", "’", "»", "—", "…"};
// The em dash sits in both lists, so a word_break next to it yields no space on either side.
constexpr std::array<std::string_view, 6> opening_marks{"(", "[", "“", "‘", "«", "—"};

bool starts_with_any(std::string_view text, std::span<const std::string_view> marks) {
    return std::ranges::any_of(marks, [text](std::string_view mark) { return text.starts_with(mark); });
}

bool ends_with_any(std::string_view text, std::span<const std::string_view> marks) {
    return std::ranges::any_of(marks, [text](std::string_view mark) { return text.ends_with(mark); });
}

bool is_lower_ascii(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_while(std::string_view text, std::size_t from, bool (*matches)(char)) {
    while (from < text.size() && matches(text[from])) ++from;
    return from;
}

// The length of the USFM character marker that starts `text`, or 0 when none does: a backslash, an
// optional "+", letters, digits, then "*" for a closing marker or the one space an opening marker
// owns ("\nd LORD\+nd*"). A linear scan: this runs on every verse of a module.
std::size_t usfm_marker_length(std::string_view text) {
    // For "\nd LORD", letters start at 1, lowercase letters run to 3, and the space there gives
    // length 4. For "\+nd*", letters start at 2, run to 4, and the "*" gives 5.
    const std::size_t letters = text.starts_with("\\+") ? 2 : 1;
    const std::size_t digits = skip_while(text, letters, is_lower_ascii);
    if (digits == letters) return 0;
    const std::size_t end = skip_while(text, digits, is_ascii_digit);
    // A marker that reaches the end of the text, or is followed by anything but "*" or a space,
    // counts as none, and its backslash is kept as text.
    return end < text.size() && (text[end] == '*' || text[end] == ' ') ? end + 1 : 0;
}

std::string without_usfm_markers(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // With no marker, one byte is copied and i moves by one; otherwise the whole marker is
        // skipped.
        const std::size_t marker = text[i] == '\\' ? usfm_marker_length(text.substr(i)) : 0;
        if (marker == 0) kept += text[i++];
        i += marker;
    }
    return kept;
}

}  // namespace

std::string strip_non_verse_text(std::string_view osis) {
    std::string kept;
    kept.reserve(osis.size());
    // The number of dropped elements currently open; text and tags are kept only at depth zero, so
    // a title nested in a note goes with it.
    int dropped_depth = 0;
    std::size_t position = 0;
    while (position < osis.size()) {
        const auto tag_start = osis.find('<', position);
        // When no "<" remains, tag_start is npos, and substr then copies the rest of the input.
        if (dropped_depth == 0) kept.append(osis.substr(position, tag_start - position));
        if (tag_start == std::string_view::npos) break;
        const auto tag_end = osis.find('>', tag_start);
        if (tag_end == std::string_view::npos) break;  // a cut-off tag carries no text
        const auto tag = osis.substr(tag_start, tag_end - tag_start + 1);
        position = tag_end + 1;
        switch (classify(tag)) {
            case TagKind::BookEnd: return kept;
            case TagKind::DroppedStart:
                // Only the outermost dropped start adds a word_break; nested ones add none.
                if (dropped_depth++ == 0) kept += word_break;
                break;
            // Clamped at zero, so a stray end tag cannot leave the depth negative and hide the
            // text after it.
            case TagKind::DroppedEnd: dropped_depth = std::max(dropped_depth - 1, 0); break;
            case TagKind::DroppedEmpty:
                if (dropped_depth == 0) kept += word_break;
                break;
            case TagKind::QuotationEdge:
                // The quotation tag itself is kept for SWORD to render, with a word_break placed
                // before it.
                if (dropped_depth == 0) (kept += word_break).append(tag);
                break;
            case TagKind::Other:
                if (dropped_depth == 0) kept.append(tag);
                break;
        }
    }
    return kept;
}

std::string clean_plain_text(std::string_view plain) {
    const std::string text = without_usfm_markers(plain);
    std::string cleaned;
    cleaned.reserve(text.size());
    // Separators seen since the last kept character are held in these flags and become a space
    // only when a later visible character arrives. Leading and trailing ones therefore vanish.
    bool pending_space = false;
    bool pending_break = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The paragraph mark is several bytes in UTF-8, so i moves past all of them.
        if (std::string_view(text).substr(i).starts_with(paragraph_mark)) {
            pending_space = true;
            i += paragraph_mark.size() - 1;
        } else if (is_space(c)) {
            pending_space = true;
        } else if (c == word_break) {
            pending_break = true;
        } else {
            // "righteousness.”\x1fThen" gives "righteousness.” Then", because "T" is no closing
            // mark and the text does not end in an opening mark. "word\x1f." gives "word.".
            const bool words_meet = pending_break &&
                                    !starts_with_any(std::string_view(text).substr(i), closing_marks) &&
                                    !ends_with_any(cleaned, opening_marks);
            // The empty check keeps the result from ever starting with a space.
            if (!cleaned.empty() && (pending_space || words_meet)) cleaned += ' ';
            pending_space = pending_break = false;
            cleaned += c;
        }
    }
    return cleaned;
}

}  // namespace kovalin::bible_import
