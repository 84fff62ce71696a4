#pragma once
// The built-in 66-book catalogue in canonical order; the UI keeps the same list.

#include <array>
#include <cstdint>
#include <string_view>

namespace kovalin::db {

enum class Testament { Old, New };

struct CatalogBook {
    std::string_view code;  // three-character book code, e.g. "GEN", "1SA", "JHN"
    std::string_view name;  // e.g. "Genesis"
    std::uint32_t chapters;
    Testament testament;
    std::string_view osis_id;  // the book's OSIS id, e.g. "Gen", "1Sam": how SWORD modules name it
};

extern const std::array<CatalogBook, 66> book_catalog;

[[nodiscard]] std::string_view testament_label(Testament testament);

}  // namespace kovalin::db
