/*
 * Tests two steps that clean imported verse text, using tables of cases. strip_non_verse_text
 * drops notes, titles, speaker labels, cut-off tags and anything after a book's closing div from
 * marked-up verse. It leaves one word_break character where removed content stood.
 * clean_plain_text then turns each break into a space or into nothing, depending on its
 * neighbours, removes paragraph marks and backslash markers, and collapses whitespace. Each
 * TextCase carries its own description, which PrintTo and describe turn into the failure label and
 * the generated test name.
 */
#include "bible_import/verse_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kovalin::bible_import {
namespace {

// description also becomes the gtest parameter name through describe, so within a suite it must be
// unique and use only letters, digits and underscores.
struct TextCase {
    std::string description;
    std::string input;
    std::string expected;
};

// Found by argument-dependent lookup, so gtest prints the case's description instead of a byte
// dump when a parameterised test fails.
void PrintTo(const TextCase& text_case, std::ostream* out) { *out << text_case.description; }

std::string describe(const testing::TestParamInfo<TextCase>& info) { return info.param.description; }

// Built with the count-and-char string constructor so that expected values can be joined with + as
// std::string, for example "a" + brk + "b".
const std::string brk(1, word_break);

class StripNonVerseTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(StripNonVerseTextTest, KeepsOnlyTheRunningText) {
    // The whole output is compared exactly, so the place of every break and every surrounding
    // space kept in the input is part of the contract.
    EXPECT_EQ(strip_non_verse_text(GetParam().input), GetParam().expected);
}

// Each removed element becomes exactly one break, even when it is empty or holds nested markup:
// "a<note n=\"x\"/>b" gives "a" + brk + "b". A quotation keeps its tags but gains a break before
// its opening tag and one before its closing tag. A div with a book end ID discards the rest of
// the input, while other divs pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    VerseText, StripNonVerseTextTest,
    testing::Values(
        TextCase{
            "FootnoteBecomesABreak",
            R"(<w lemma="strong:H0430">God</w><note placement="foot"><reference type="annotateRef">1:1 </reference>The Hebrew word</note><w>created</w>)",
            "<w lemma=\"strong:H0430\">God</w>" + brk + "<w>created</w>"},
        TextCase{"CrossReferenceBecomesABreak", R"(light.<note type="crossReference">Gen 1:3</note> And)",
                 "light." + brk + " And"},
        TextCase{"EmptyNoteBecomesABreak", R"(a<note n="x"/>b)", "a" + brk + "b"},
        TextCase{"NestedMarkupInsideANoteGoes",
                 R"(LORD:<note><reference>6.2 </reference>or, <seg><divineName>JEHOVAH</divineName></seg></note>)",
                 "LORD:" + brk},
        TextCase{"PsalmTitleGoes",
                 R"(<title canonical="true" type="psalm">A <w>Psalm</w> of David.</title> <l/>LORD, how)",
                 brk + " <l/>LORD, how"},
        // WEB's Song of Songs 1:4.
        TextCase{
            "SpeakerLabelGoes",
            R"(<w>rooms</w>.<l eID="gen15625" level="2"/> <lg eID="gen15617"/> <speaker>Friends</speaker> <lg sID="gen15626"/> <l level="1" sID="gen15627"/>We)",
            R"(<w>rooms</w>.<l eID="gen15625" level="2"/> <lg eID="gen15617"/> )" + brk +
                R"( <lg sID="gen15626"/> <l level="1" sID="gen15627"/>We)"},
        // WEB's Matthew 3:15 has no space after the quotation.
        TextCase{"QuotationEdgesBecomeBreaks",
                 R"(him, <q marker="" who="Jesus">“<w>Allow</w> it.”</q><w lemma="strong:G5119">Then</w>)",
                 "him, " + brk + R"(<q marker="" who="Jesus">“<w>Allow</w> it.”)" + brk +
                     R"(</q><w lemma="strong:G5119">Then</w>)"},
        TextCase{"QuotationInsideANoteGoesWithIt", R"(a<note>b <q>c</q> d</note>e)", "a" + brk + "e"},
        TextCase{"AcrosticHeadingGoes", R"(<title><foreign>ב BETH.</foreign></title> Wherewithal)",
                 brk + " Wherewithal"},
        TextCase{
            "TextAfterTheBookEndGoes",
            R"(saints. Amen. <chapter eID="Rev.22"/> <div canonical="true" eID="gen1" osisID="Rev" type="book"/> <div type="glossary"/>Abaddon)",
            R"(saints. Amen. <chapter eID="Rev.22"/> )"},
        TextCase{"OtherDivsStay", R"(<div sID="gen3" type="x-p"/>In <div eID="gen3" type="x-p"/>)",
                 R"(<div sID="gen3" type="x-p"/>In <div eID="gen3" type="x-p"/>)"},
        TextCase{"CutOffTagIsDropped", "word <w lemma=", "word "}),
    describe);

// Feeds clean_plain_text with text that already holds breaks, as strip_non_verse_text leaves it.
class CleanPlainTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(CleanPlainTextTest, GivesTheStoredText) { EXPECT_EQ(clean_plain_text(GetParam().input), GetParam().expected); }

// A break between words becomes a space. Next to punctuation, a closing quote, an apostrophe, a
// dash or an existing space it vanishes, and after an opening quote it vanishes too. For example,
// "Son," + brk + " lest " + brk loses both breaks, and trimming then gives "Son, lest". The
// lookalike row shows that a marker must match the exact pattern, so "\ND" and a trailing "\nd"
// with nothing after it are kept.
INSTANTIATE_TEST_SUITE_P(
    VerseText, CleanPlainTextTest,
    testing::Values(TextCase{"BreakBetweenWordsIsASpace", "God" + brk + "created", "God created"},
                    TextCase{"BreakAfterACommaIsASpace", "Christ," + brk + "the son", "Christ, the son"},
                    TextCase{"BreakBeforePunctuationVanishes", "perfect" + brk + ". And" + brk + "” he" + brk + "—",
                             "perfect. And” he—"},
                    TextCase{"BreakAfterAnOpeningQuoteVanishes", "said, “" + brk + "Come", "said, “Come"},
                    TextCase{"BreakAfterAClosingQuoteIsASpace", "righteousness.”" + brk + "Then",
                             "righteousness.” Then"},
                    TextCase{"BreakBeforeAnApostropheVanishes", "Jesus" + brk + "’ words", "Jesus’ words"},
                    TextCase{"BreakNextToSpaceVanishes", "Son," + brk + " lest " + brk, "Son, lest"},
                    TextCase{"BreakAloneIsEmpty", brk + " \n ", ""},
                    TextCase{"ParagraphMarkGoes", "¶ For God so loved ¶the world", "For God so loved the world"},
                    TextCase{"UsfmMarkersGo", R"(the \nd LORD\+nd*, and \+nd JAH\+nd* hath)", "the LORD, and JAH hath"},
                    // Only a backslash, an optional "+", lowercase letters, digits and "*" or a space
                    // make a marker.
                    TextCase{"UsfmLookalikesStay", R"(a\nd9a b \ND c \\nd d\w1 e\w1* f\+ g \nd)",
                             R"(a\nd9a b \ND c \de f\+ g \nd)"},
                    TextCase{"WhitespaceCollapses", "  Many are\nthose\t\twho rise.  \n", "Many are those who rise."},
                    TextCase{"NonAsciiTextStays", "Yahweh’s law — “אֱלֹהִים”", "Yahweh’s law — “אֱלֹהִים”"}),
    describe);

}  // namespace
}  // namespace kovalin::bible_import
