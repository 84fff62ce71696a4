#include "bible_import/book_codes.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kovalin::bible_import {

namespace {
using OsisToCode = std::pair<std::string_view, std::string_view>;

constexpr std::array<OsisToCode, 66> osis_to_code{{
    {"Gen", "GEN"},  {"Exod", "EXO"},  {"Lev", "LEV"},   {"Num", "NUM"},    {"Deut", "DEU"},   {"Josh", "JOS"},
    {"Judg", "JDG"}, {"Ruth", "RUT"},  {"1Sam", "1SA"},  {"2Sam", "2SA"},   {"1Kgs", "1KI"},   {"2Kgs", "2KI"},
    {"1Chr", "1CH"}, {"2Chr", "2CH"},  {"Ezra", "EZR"},  {"Neh", "NEH"},    {"Esth", "EST"},   {"Job", "JOB"},
    {"Ps", "PSA"},   {"Prov", "PRO"},  {"Eccl", "ECC"},  {"Song", "SNG"},   {"Isa", "ISA"},    {"Jer", "JER"},
    {"Lam", "LAM"},  {"Ezek", "EZK"},  {"Dan", "DAN"},   {"Hos", "HOS"},    {"Joel", "JOL"},   {"Amos", "AMO"},
    {"Obad", "OBA"}, {"Jonah", "JON"}, {"Mic", "MIC"},   {"Nah", "NAH"},    {"Hab", "HAB"},    {"Zeph", "ZEP"},
    {"Hag", "HAG"},  {"Zech", "ZEC"},  {"Mal", "MAL"},   {"Matt", "MAT"},   {"Mark", "MRK"},   {"Luke", "LUK"},
    {"John", "JHN"}, {"Acts", "ACT"},  {"Rom", "ROM"},   {"1Cor", "1CO"},   {"2Cor", "2CO"},   {"Gal", "GAL"},
    {"Eph", "EPH"},  {"Phil", "PHP"},  {"Col", "COL"},   {"1Thess", "1TH"}, {"2Thess", "2TH"}, {"1Tim", "1TI"},
    {"2Tim", "2TI"}, {"Titus", "TIT"}, {"Phlm", "PHM"},  {"Heb", "HEB"},    {"Jas", "JAS"},    {"1Pet", "1PE"},
    {"2Pet", "2PE"}, {"1John", "1JN"}, {"2John", "2JN"}, {"3John", "3JN"},  {"Jude", "JUD"},   {"Rev", "REV"},
}};

const db::CatalogBook* find_book_by_code(std::string_view code) {
    const auto found = std::ranges::find(db::book_catalog, code, &db::CatalogBook::code);
    return found != db::book_catalog.end() ? &*found : nullptr;
}
}  // namespace

const db::CatalogBook* find_book_by_osis_id(std::string_view osis_id) {
    const auto found = std::ranges::find(osis_to_code, osis_id, &OsisToCode::first);
    return found != osis_to_code.end() ? find_book_by_code(found->second) : nullptr;
}

}  // namespace kovalin::bible_import
