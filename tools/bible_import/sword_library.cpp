/*
 * Wraps a SWORD manager that renders plain text with every optional markup switched off, and walks
 * Bible modules verse by verse. read_bible finds the module through find_bible and steps a
 * VerseKey from the top of the module, skipping introductions. It maps each verse's OSIS book to
 * the catalog and gathers the non-empty plain verses into a BookText. That BookText goes to the
 * visitor whenever the book changes, and once more at the end.
 */
#include "bible_import/sword_library.hpp"

#include <markupfiltmgr.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include "bible_import/book_codes.hpp"
#include "bible_import/verse_text.hpp"

namespace kovalin::bible_import {

namespace {
// Everything SWORD can add around the words themselves; notes and titles are removed before rendering.
constexpr const char* markup_options[] = {
    "Strong's Numbers", "Morphological Tags",     "Lemmas", "Footnotes", "Cross-references",
    "Headings",         "Words of Christ in Red",
};

// Notes and titles leave the raw OSIS before SWORD renders it, and the rendered result is cleaned
// afterwards. The order matters: clean_plain_text turns the word_break marks left by the first
// step into spaces or nothing.
std::string plain_text_of_current_verse(sword::SWModule& module) {
    const std::string osis = strip_non_verse_text(module.getRawEntry());
    const sword::SWBuf plain = module.renderText(osis.c_str(), static_cast<int>(osis.size()));
    return clean_plain_text(std::string_view(plain.c_str(), plain.length()));
}
}  // namespace

// The options are set once on the manager, so every module read later renders without Strong's
// numbers, footnotes, headings and the rest.
SwordLibrary::SwordLibrary() : manager_(std::make_unique<sword::SWMgr>(new sword::MarkupFilterMgr(sword::FMT_PLAIN))) {
    for (const char* option : markup_options) manager_->setGlobalOption(option, "Off");
}

SwordLibrary::~SwordLibrary() = default;

// check_bible and read_bible share this lookup, so both fail with the same texts.
std::expected<sword::SWModule*, std::string> SwordLibrary::find_bible(std::string_view module_name) const {
    sword::SWModule* module = manager_->getModule(std::string(module_name).c_str());
    if (module == nullptr) return std::unexpected("SWORD module \"" + std::string(module_name) + "\" is not installed");
    if (std::string_view(module->getType()) != sword::SWMgr::MODTYPE_BIBLES)
        return std::unexpected("SWORD module \"" + std::string(module_name) + "\" is not a Bible text");
    return module;
}

std::expected<void, std::string> SwordLibrary::check_bible(std::string_view module_name) const {
    if (auto found = find_bible(module_name); !found) return std::unexpected(found.error());
    return {};
}

std::expected<void, std::string> SwordLibrary::read_bible(std::string_view module_name, const BookVisitor& visit) {
    auto found = find_bible(module_name);
    if (!found) return std::unexpected(found.error());
    sword::SWModule& module = **found;

    // The key made by createKey is held in a unique_ptr, so it is released on every return path.
    std::unique_ptr<sword::SWKey> key_holder(module.createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(key_holder.get());
    if (key == nullptr)
        return std::unexpected("SWORD module \"" + std::string(module_name) + "\" has no verse references");
    // Without this, book and chapter introduction entries would be visited alongside numbered
    // verses.
    key->setIntros(false);

    // A null book means no canonical book has started yet. finish_book then does nothing, both
    // before the first canonical verse and for a module that has none.
    BookText current{nullptr, {}};
    const auto finish_book = [&]() -> std::expected<void, std::string> {
        if (current.book == nullptr) return {};
        return visit(current);
    };
    // popError turns true once the key moves past the last entry, which ends the walk.
    for (key->setPosition(sword::TOP); !key->popError(); key->increment()) {
        const db::CatalogBook* book = find_book_by_osis_id(key->getOSISBookName());
        // Verses of books outside the catalog are skipped without finishing the book being
        // collected.
        if (book == nullptr) continue;
        if (book != current.book) {
            // A visitor failure stops the walk and is returned unchanged.
            if (auto finished = finish_book(); !finished) return finished;
            current = BookText{book, {}};
        }
        module.setKey(*key);
        std::string text = plain_text_of_current_verse(module);
        // Verses whose cleaned text is empty are left out, which keeps VerseText::text non-empty.
        if (!text.empty())
            current.verses.push_back({static_cast<std::uint32_t>(key->getChapter()),
                                      static_cast<std::uint32_t>(key->getVerse()), std::move(text)});
    }
    // Hands over the last book collected, or succeeds with nothing when no canonical verse was
    // seen.
    return finish_book();
}

}  // namespace kovalin::bible_import
