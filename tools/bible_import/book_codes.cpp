/*
 * Searches db::book_catalog for the entry whose osis_id matches and returns a pointer into that
 * catalogue, or nullptr when none does.
 */
#include "bible_import/book_codes.hpp"

#include <algorithm>

namespace kovalin::bible_import {

const db::CatalogBook* find_book_by_osis_id(std::string_view osis_id) {
    const auto found = std::ranges::find(db::book_catalog, osis_id, &db::CatalogBook::osis_id);
    return found != db::book_catalog.end() ? &*found : nullptr;
}

}  // namespace kovalin::bible_import
