/*
 * Tests find_book_by_osis_id, which maps an OSIS book id to an entry of the book catalogue.
 * Parameterised cases pin chosen ids to their expected catalogue code and name. Every catalogue
 * book must be found by its own id as a pointer into the catalogue itself, and ids outside the
 * catalogue must give nullptr.
 */
#include "bible_import/book_codes.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace kovalin::bible_import {
namespace {

struct Mapping {
    std::string_view osis_id;
    std::string_view code;
    std::string_view name;
};

// Names each parameterised case by its OSIS id in test output.
void PrintTo(const Mapping& mapping, std::ostream* out) { *out << mapping.osis_id; }

class CanonicalBookTest : public testing::TestWithParam<Mapping> {};

TEST_P(CanonicalBookTest, MapsTheOsisIdToTheCatalogueCodeAndName) {
    const db::CatalogBook* book = find_book_by_osis_id(GetParam().osis_id);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->code, GetParam().code);
    EXPECT_EQ(book->name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(BookCodes, CanonicalBookTest,
                         testing::Values(Mapping{"Gen", "GEN", "Genesis"}, Mapping{"1Sam", "1SA", "1 Samuel"},
                                         Mapping{"Ps", "PSA", "Psalms"}, Mapping{"Song", "SNG", "Song of Solomon"},
                                         Mapping{"Ezek", "EZK", "Ezekiel"}, Mapping{"Joel", "JOL", "Joel"},
                                         Mapping{"Nah", "NAH", "Nahum"}, Mapping{"Mal", "MAL", "Malachi"},
                                         Mapping{"Mark", "MRK", "Mark"}, Mapping{"John", "JHN", "John"},
                                         Mapping{"Phil", "PHP", "Philippians"}, Mapping{"1John", "1JN", "1 John"},
                                         Mapping{"Jude", "JUD", "Jude"}, Mapping{"Rev", "REV", "Revelation"}));

TEST(BookCodes, EveryCatalogueBookIsFoundByItsOwnOsisId) {
    // Comparing addresses checks that the lookup returns the catalogue entry itself, not a copy.
    for (const db::CatalogBook& book : db::book_catalog)
        EXPECT_EQ(find_book_by_osis_id(book.osis_id), &book) << book.code;
}

class OtherBookTest : public testing::TestWithParam<std::string_view> {};

// "gen" and "GEN" show that the lookup is case-sensitive and does not accept the catalogue code as
// an id; the empty string also gives nullptr.
TEST_P(OtherBookTest, IsNotImported) { EXPECT_EQ(find_book_by_osis_id(GetParam()), nullptr); }

// Deuterocanonical books of the WEB module, a lower-case id, and the catalogue's own code.
INSTANTIATE_TEST_SUITE_P(BookCodes, OtherBookTest, testing::Values("Tob", "Sir", "1Macc", "AddPs", "gen", "GEN", ""));

}  // namespace
}  // namespace kovalin::bible_import
