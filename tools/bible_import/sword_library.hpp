#pragma once
// Reads Bible text modules through libsword; the only unit that includes SWORD headers.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/book_catalog.hpp"

namespace sword {
class SWMgr;
class SWModule;
}  // namespace sword

namespace kovalin::bible_import {

struct VerseText {
    std::uint32_t chapter;
    std::uint32_t verse;
    std::string text;  // plain, never empty
};

struct BookText {
    const db::CatalogBook* book;  // points into db::book_catalog
    std::vector<VerseText> verses;
};

using BookVisitor = std::function<std::expected<void, std::string>(const BookText&)>;

// Owns a SWORD manager over the modules of the system's SWORD configuration (on Debian
// /usr/share/sword). Not thread-safe.
class SwordLibrary {
public:
    SwordLibrary();
    ~SwordLibrary();
    SwordLibrary(const SwordLibrary&) = delete;
    SwordLibrary& operator=(const SwordLibrary&) = delete;

    // Fails with a readable text when the module is absent or is not a Bible text.
    [[nodiscard]] std::expected<void, std::string> check_bible(std::string_view module_name) const;

    // Calls `visit` once per canonical book, in the module's order, with the book's non-empty
    // verses as plain text; books outside the 66 are skipped. Stops at the first failure.
    [[nodiscard]] std::expected<void, std::string> read_bible(std::string_view module_name, const BookVisitor& visit);

private:
    [[nodiscard]] std::expected<sword::SWModule*, std::string> find_bible(std::string_view module_name) const;

    std::unique_ptr<sword::SWMgr> manager_;
};

}  // namespace kovalin::bible_import
