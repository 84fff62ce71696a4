#include "bible_import/verse_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kovalin::bible_import {
namespace {

struct TextCase {
    std::string description;
    std::string input;
    std::string expected;
};

void PrintTo(const TextCase& text_case, std::ostream* out) { *out << text_case.description; }

std::string describe(const testing::TestParamInfo<TextCase>& info) { return info.param.description; }

const std::string brk(1, word_break);

class StripNotesAndTitlesTest : public testing::TestWithParam<TextCase> {};

TEST_P(StripNotesAndTitlesTest, KeepsOnlyTheRunningText) {
    EXPECT_EQ(strip_notes_and_titles(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    VerseText, StripNotesAndTitlesTest,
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

class CleanPlainTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(CleanPlainTextTest, GivesTheStoredText) { EXPECT_EQ(clean_plain_text(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    VerseText, CleanPlainTextTest,
    testing::Values(TextCase{"BreakBetweenWordsIsASpace", "God" + brk + "created", "God created"},
                    TextCase{"BreakAfterACommaIsASpace", "Christ," + brk + "the son", "Christ, the son"},
                    TextCase{"BreakBeforePunctuationVanishes", "perfect" + brk + ". And" + brk + "” he" + brk + "—",
                             "perfect. And” he—"},
                    TextCase{"BreakAfterAnOpeningQuoteVanishes", "said, “" + brk + "Come", "said, “Come"},
                    TextCase{"BreakNextToSpaceVanishes", "Son," + brk + " lest " + brk, "Son, lest"},
                    TextCase{"BreakAloneIsEmpty", brk + " \n ", ""},
                    TextCase{"ParagraphMarkGoes", "¶ For God so loved ¶the world", "For God so loved the world"},
                    TextCase{"UsfmMarkersGo", R"(the \nd LORD\+nd*, and \+nd JAH\+nd* hath)", "the LORD, and JAH hath"},
                    TextCase{"WhitespaceCollapses", "  Many are\nthose\t\twho rise.  \n", "Many are those who rise."},
                    TextCase{"NonAsciiTextStays", "Yahweh’s law — “אֱלֹהִים”", "Yahweh’s law — “אֱלֹהִים”"}),
    describe);

}  // namespace
}  // namespace kovalin::bible_import
