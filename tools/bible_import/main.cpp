// kovalin-bible-import: fills the local database with offline Bible texts from SWORD modules.

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iomanip>
#include <iostream>
#include <string_view>
#include <vector>

#include "bible_import/command_line.hpp"
#include "bible_import/importer.hpp"

namespace {
using namespace kovalin::bible_import;

constexpr int exit_usage = 2;

std::string environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int fail(std::string_view message) {
    std::cerr << "kovalin-bible-import: " << message << "\n";
    return EXIT_FAILURE;
}

void print_book(const BookProgress& progress) {
    std::cerr << progress.translation << "  " << std::left << std::setw(16) << progress.book.name << std::right
              << std::setw(6) << progress.verses << " verses\n";
}

void print_summary(const std::vector<TranslationSummary>& summaries, std::chrono::steady_clock::duration elapsed) {
    for (const TranslationSummary& summary : summaries)
        std::cout << summary.translation << ": " << summary.verses_after << " verses stored, "
                  << summary.verses_after - summary.verses_before << " new, " << summary.verses_changed
                  << " with new text\n";
    std::cout << "Finished in " << std::fixed << std::setprecision(1) << std::chrono::duration<double>(elapsed).count()
              << " s\n";
}

int import(const Options& options) {
    if (options.only_if_missing) {
        auto current = holds_current_import(options.database, options.modules);
        if (!current) return fail(current.error());
        if (*current) {
            auto indexed = index_bibles(options.database);
            if (!indexed) return fail(indexed.error());
            if (*indexed) std::cerr << "Built the search index of " << options.database.string() << "\n";
            std::cout << "Offline Bibles in " << options.database.string() << " are up to date; nothing to import\n";
            return EXIT_SUCCESS;
        }
    }
    std::cerr << "Importing into " << options.database.string() << "\n";
    const auto started = std::chrono::steady_clock::now();
    auto summaries = import_bibles(options.database, options.modules, print_book);
    if (!summaries) return fail(summaries.error());
    print_summary(*summaries, std::chrono::steady_clock::now() - started);
    return EXIT_SUCCESS;
}

int run(std::span<const std::string_view> arguments) {
    const UserDirectories directories{environment_variable("XDG_DATA_HOME"), environment_variable("HOME")};
    auto options = parse_command_line(arguments, directories);
    if (!options) {
        std::cerr << "kovalin-bible-import: " << options.error() << "\n\n" << usage_text;
        return exit_usage;
    }
    if (options->show_help) {
        std::cout << usage_text;
        return EXIT_SUCCESS;
    }
    return import(*options);
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        return run(arguments);
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
}
