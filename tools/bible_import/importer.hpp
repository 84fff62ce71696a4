#pragma once
// Fills the `verses` table of the local database from SWORD Bible modules, all in one transaction.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/book_catalog.hpp"

namespace kovalin::bible_import {

struct BibleModule {
    std::string module_name;  // SWORD module, e.g. "engKJV2006eb"
    std::string translation;  // code stored in `verses.translation`, e.g. "KJV"

    bool operator==(const BibleModule&) const = default;
};

// engKJV2006eb as "KJV" and engWEB2015eb as "WEB".
[[nodiscard]] std::vector<BibleModule> default_bible_modules();

struct BookProgress {
    std::string_view translation;
    const db::CatalogBook& book;
    std::size_t verses;
};
using ProgressReporter = std::function<void(const BookProgress&)>;

struct TranslationSummary {
    std::string translation;
    std::int64_t verses_before;
    std::int64_t verses_after;
    std::int64_t verses_changed;  // stored verses whose text was replaced
};

// True when the database file exists and holds verses of every module's translation, each
// imported under the current text rules (or newer ones); never creates the file.
[[nodiscard]] std::expected<bool, std::string> holds_current_import(const std::filesystem::path& database,
                                                                    const std::vector<BibleModule>& modules);

// Checks every module first, so a missing one leaves the database untouched; then opens
// (creating it and its directory when absent) the database and imports the modules in order,
// reporting each book as it is stored. Verses already stored keep their rows and get the text of
// the current rules. The search index is built again when the verses changed. Either every module
// is imported or nothing is.
[[nodiscard]] std::expected<std::vector<TranslationSummary>, std::string> import_bibles(
    const std::filesystem::path& database, const std::vector<BibleModule>& modules, const ProgressReporter& progress);

// Builds the search index of an existing database unless it is current (databases imported
// before the index existed, or verses changed by another program); true when it was built.
[[nodiscard]] std::expected<bool, std::string> index_bibles(const std::filesystem::path& database);

}  // namespace kovalin::bible_import
