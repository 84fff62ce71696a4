// Medians of get_chapter and search_verses through the real command table on a database of
// 62,000 verses (two translations of 31,000), against a temporary SQLite file.
#include <cstdio>
#include <random>
#include <vector>

#include "app/app_state.hpp"
#include "app/commands.hpp"
#include "db/book_catalog.hpp"
#include "db/schema.hpp"
#include "median_timing.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_database.hpp"

namespace {

using namespace kovalin;
using bench::median_microseconds;

// Each translation stops at 31,000 verses, and two translations give the 62,000 reported.
constexpr int verses_per_translation = 31000;

// Walks book_catalog in order for each translation, taking up to 26 verses per chapter until that
// translation's 31,000 rows are stored.
void fill(db::Connection& connection) {
    static const char* words[] = {"God",    "light", "earth", "water", "beginning", "word", "love",  "spirit",
                                  "heaven", "grace", "faith", "life",  "world",     "son",  "peace", "truth"};
    // The fixed seed makes the same verse texts on every run.
    std::mt19937 random(42);
    // All 62,000 inserts share one transaction, so SQLite commits once rather than once per row.
    auto transaction = db::Transaction::begin(connection);
    auto insert = connection.prepare(
        "INSERT INTO verses (book, book_short, chapter, verse, text, translation) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const char* translation : {"KJV", "WEB"}) {
        int stored = 0;
        for (const auto& book : db::book_catalog) {
            for (std::uint32_t chapter = 1; chapter <= book.chapters && stored < verses_per_translation; ++chapter) {
                for (int verse = 1; verse <= 26 && stored < verses_per_translation; ++verse, ++stored) {
                    std::string text;
                    // Each text is 18 words drawn from the 16-word list, each word followed by a
                    // space, so the common words match many verses.
                    for (int word = 0; word < 18; ++word) text += std::string(words[random() % 16]) + " ";
                    // Resetting lets the single prepared statement be rebound for every row; each
                    // run's result is discarded.
                    insert->reset()
                        .bind(1, book.name)
                        .bind(2, book.code)
                        .bind(3, std::int64_t{chapter})
                        .bind(4, std::int64_t{verse})
                        .bind(5, text)
                        .bind(6, translation);
                    (void)insert->run();
                }
            }
        }
    }
    (void)transaction->commit();
}

}  // namespace

int main() {
    testing::TempDirectory directory;
    auto connection = db::open_local_database(directory.path() / db::database_file_name);
    fill(*connection);
    app::AppState state;
    // The filled connection moves into the state so commands reach it through the context.
    state.database = std::make_unique<db::DatabaseHandle>(std::move(*connection));
    testing::FakeShell shell;
    const auto table = app::build_command_table();
    const commands::CommandContext context{shell, "main", state.database.get(), nullptr};

    // run % 40 cycles chapter 1 of the first 40 catalog books: run 40 asks for the first book
    // again.
    const auto chapter = median_microseconds(500, [&](int run) {
        const auto& book = db::book_catalog[static_cast<std::size_t>(run) % 40];
        (void)table.invoke("get_chapter", {{"book", book.code}, {"chapter", 1}, {"translation", "KJV"}}, context);
    });
    std::printf("get_chapter median: %.1f us (500 calls, 62000 verses)\n", chapter);
    // The queries range from no match to the very common "God"; each gets only 50 calls.
    for (const char* query : {"grace", "love the world", "zzz-no-match", "God"}) {
        const auto search = median_microseconds(50, [&](int) {
            (void)table.invoke("search_verses", {{"query", query}, {"translation", "KJV"}}, context);
        });
        std::printf("search_verses \"%s\" median: %.1f us (50 calls)\n", query, search);
    }
    return 0;
}
