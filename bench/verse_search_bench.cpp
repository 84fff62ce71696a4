// search_verses on the real KJV and WEB texts, per query class: the plain scan ("before") against
// the trigram-index path ("after"), in the same process on the same database.
// Usage: verse_search_bench [DATABASE]; without one, imports both Bibles into a temporary file.
#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "bible_import/importer.hpp"
#include "db/bible_queries.hpp"
#include "db/schema.hpp"
#include "db/verse_search_index.hpp"
#include "median_timing.hpp"
#include "support/temp_database.hpp"

namespace {

using namespace kovalin;

// Queries timed together into a single median for the class.
struct QueryClass {
    std::string_view name;
    std::vector<std::string_view> queries;
};

const std::vector<QueryClass> query_classes{
    {"common word", {"the", "God", "LORD", "said", "and", "shall", "people", "heaven"}},
    {"no match", {"zzz-no-match", "xylophone", "Qwerty", "computer", "internet", "Kovalin", "jazz", "pizza"}},
    {"rare phrase",
     {"Melchizedek", "love the world", "In the beginning", "begotten Son", "the way, the truth", "Jesus wept",
      "still small voice", "faith, hope"}},
    {"short or wildcard (scan)", {"ab", "o", "%sh_ll%", "a_b", "", "G_d", "x%y", "Lo"}},
};

// 8 queries × 2 translations × 40 runs = 640 calls per class and per search function.
constexpr int runs_per_query = 40;

int fail(std::string_view message) {
    // Inside class_median the returned 1 is ignored, so a failing search is printed but timing
    // goes on.
    std::fprintf(stderr, "verse_search_bench: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

using Search = std::expected<std::vector<db::VerseRecord>, std::string> (*)(db::Connection&, std::string_view,
                                                                            std::string_view);

// A run picks query run % 8 and translation (run / 8) % 2: runs 0–7 use KJV, 8–15 WEB, and 16
// starts over with KJV.
double class_median(db::Connection& connection, const QueryClass& queries, Search search) {
    const auto translations = std::to_array<std::string_view>({"KJV", "WEB"});
    const int calls = static_cast<int>(queries.queries.size() * translations.size()) * runs_per_query;
    return bench::median_microseconds(calls, [&](int run) {
        const auto query = queries.queries[static_cast<std::size_t>(run) % queries.queries.size()];
        const auto translation =
            translations[static_cast<std::size_t>(run) / queries.queries.size() % translations.size()];
        if (auto found = search(connection, query, translation); !found) fail(found.error());
    });
}

int run(const std::filesystem::path& database) {
    auto connection = db::open_local_database(database);
    if (!connection) return fail(connection.error());
    // Both an error and a false result print "no".
    auto current = db::verse_search_index_is_current(*connection);
    std::printf("search index current: %s\n", current && *current ? "yes" : "no");
    for (const QueryClass& queries : query_classes) {
        // Both functions get the same connection, the same queries and the same call order, so the
        // two medians compare like for like.
        const double before = class_median(*connection, queries, db::search_verses_without_index);
        const double after = class_median(*connection, queries, db::search_verses);
        // The ratio before/after is above 1 when the index path is faster.
        std::printf("search_verses %-26s median before %8.1f us, after %7.1f us (%.1fx faster)\n",
                    std::string(queries.name).append(":").c_str(), before, after, before / after);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A given database is measured as it is, with no import.
    if (argc > 1) return run(argv[1]);
    testing::TempDirectory directory;
    const auto database = directory.path() / "kovalin_local.db";
    // Progress reports are ignored; only the final result is checked.
    auto imported = bible_import::import_bibles(database, bible_import::default_bible_modules(),
                                                [](const bible_import::BookProgress&) {});
    if (!imported) return fail(imported.error());
    return run(database);
}
