#pragma once
// Finds the built-in catalogue book that SWORD names by an OSIS book id.

#include <string_view>

#include "db/book_catalog.hpp"

namespace kovalin::bible_import {

// The catalogue book for an OSIS book id ("Gen", "Song", "1Sam"), or nullptr for books outside
// the 66 (deuterocanonical books, appendices).
[[nodiscard]] const db::CatalogBook* find_book_by_osis_id(std::string_view osis_id);

}  // namespace kovalin::bible_import
