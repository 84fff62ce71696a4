/*
 * Imports SWORD Bible modules into the local database. Every module is first checked to exist in
 * the library, so a missing one fails before any file is created. import_bibles then works inside
 * one transaction: it stores each module book by book, records the text-rules revision per
 * translation and rebuilds the verse search index. Commit is the last step, and any error returns
 * before it. holds_current_import reports whether each chosen translation already has verses under
 * the current revision. index_bibles rebuilds only the index, in a transaction of its own.
 */
#include "bible_import/importer.hpp"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "bible_import/sword_library.hpp"
#include "bible_import/verse_store.hpp"
#include "bible_import/verse_text.hpp"
#include "db/connection.hpp"
#include "db/verse_search_index.hpp"

namespace kovalin::bible_import {

namespace {
// Each entry pairs a default SWORD module with its translation code and the Debian package that
// provides it.
struct KnownModule {
    std::string_view module_name;
    std::string_view translation;
    std::string_view debian_package;
};

constexpr std::array<KnownModule, 2> known_modules{{
    {"engKJV2006eb", "KJV", "sword-text-kjv"},
    {"engWEB2015eb", "WEB", "sword-text-web"},
}};

// Only the known module names get a package hint, and other messages pass through unchanged.
std::string with_install_hint(std::string message, std::string_view module_name) {
    const auto known = std::ranges::find(known_modules, module_name, &KnownModule::module_name);
    if (known == known_modules.end()) return message;
    return message + " (install the Debian package " + std::string(known->debian_package) + ")";
}

// Checking stops at the first module the library rejects.
std::expected<void, std::string> check_modules(const SwordLibrary& library, const std::vector<BibleModule>& modules) {
    for (const BibleModule& module : modules)
        if (auto checked = library.check_bible(module.module_name); !checked)
            return std::unexpected(with_install_hint(checked.error(), module.module_name));
    return {};
}

std::expected<void, std::string> create_parent_directory(const std::filesystem::path& database) {
    const auto directory = database.parent_path();
    // A bare file name has no parent, so nothing is created.
    if (directory.empty()) return {};
    std::error_code failure;
    std::filesystem::create_directories(directory, failure);
    if (failure) return std::unexpected("cannot create the directory " + directory.string() + ": " + failure.message());
    return {};
}

std::expected<TranslationSummary, std::string> import_module(SwordLibrary& library, db::Connection& connection,
                                                             const BibleModule& module,
                                                             const ProgressReporter& progress) {
    // Counting before and after gives the summary its old and new totals, while changed sums what
    // store_book reports per book.
    auto before = count_verses(connection, module.translation);
    if (!before) return std::unexpected(before.error());
    std::int64_t changed = 0;
    auto read = library.read_bible(module.module_name, [&](const BookText& book) -> std::expected<void, std::string> {
        auto stored = store_book(connection, module.translation, book);
        if (!stored) return std::unexpected(stored.error());
        changed += *stored;
        // Progress is reported only after a book has been stored.
        progress(BookProgress{module.translation, *book.book, book.verses.size()});
        return {};
    });
    if (!read) return std::unexpected(read.error());
    // The revision is recorded only once every book was read and stored, so a failed read leaves
    // the translation looking stale.
    if (auto recorded = record_text_rules(connection, module.translation, text_rules_revision); !recorded)
        return std::unexpected(recorded.error());
    auto after = count_verses(connection, module.translation);
    if (!after) return std::unexpected(after.error());
    return TranslationSummary{module.translation, *before, *after, changed};
}
}  // namespace

std::vector<BibleModule> default_bible_modules() {
    std::vector<BibleModule> modules;
    for (const KnownModule& known : known_modules)
        modules.push_back({std::string(known.module_name), std::string(known.translation)});
    return modules;
}

std::expected<bool, std::string> holds_current_import(const std::filesystem::path& database,
                                                      const std::vector<BibleModule>& modules) {
    std::error_code failure;
    // A missing file, or one whose existence cannot be checked, counts as not imported, and
    // opening it is skipped.
    if (!std::filesystem::exists(database, failure)) return false;
    auto connection = open_import_database(database);
    if (!connection) return std::unexpected(connection.error());
    for (const BibleModule& module : modules) {
        auto stored = count_verses(*connection, module.translation);
        if (!stored) return std::unexpected(stored.error());
        auto revision = stored_text_rules(*connection, module.translation);
        if (!revision) return std::unexpected(revision.error());
        // A translation with no verses, or one stored under an older revision, makes the whole
        // answer false.
        if (*stored == 0 || *revision < text_rules_revision) return false;
    }
    return true;
}

std::expected<bool, std::string> index_bibles(const std::filesystem::path& database) {
    auto connection = open_import_database(database);
    if (!connection) return std::unexpected(connection.error());
    auto transaction = db::Transaction::begin(*connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto built = db::refresh_verse_search_index(*connection);
    if (!built) return std::unexpected("cannot build the search index: " + built.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return built;
}

std::expected<std::vector<TranslationSummary>, std::string> import_bibles(const std::filesystem::path& database,
                                                                          const std::vector<BibleModule>& modules,
                                                                          const ProgressReporter& progress) {
    SwordLibrary library;
    if (auto checked = check_modules(library, modules); !checked) return std::unexpected(checked.error());
    if (auto created = create_parent_directory(database); !created) return std::unexpected(created.error());

    auto connection = open_import_database(database);
    if (!connection) return std::unexpected(connection.error());
    auto transaction = db::Transaction::begin(*connection);
    if (!transaction) return std::unexpected(transaction.error());

    std::vector<TranslationSummary> summaries;
    for (const BibleModule& module : modules) {
        auto summary = import_module(library, *connection, module, progress);
        if (!summary) return std::unexpected(summary.error());
        summaries.push_back(std::move(*summary));
    }
    // The index is rebuilt in the same transaction as the verses, so both are committed together.
    if (auto built = db::refresh_verse_search_index(*connection); !built)
        return std::unexpected("cannot build the search index: " + built.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return summaries;
}

}  // namespace kovalin::bible_import
