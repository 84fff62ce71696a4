#pragma once
// Differential check of search_verses (index when it can serve) against the plain scan, over
// generated queries, on whatever database the caller built.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/bible_queries.hpp"
#include "db/verse_search_index.hpp"

namespace kovalin::testing {

// What users type or paste, drawn from stored `texts`: substrings cut anywhere (even inside a UTF-8
// character), mixed or upper case, "%" and "_" wildcards, quotes, non-ASCII letters, and empty.
inline std::vector<std::string> generate_search_queries(const std::vector<std::string>& texts, std::size_t count,
                                                        std::uint32_t seed) {
    constexpr auto non_ascii = std::to_array<std::string_view>({"é", "Ä", "ß", "ő", "Ж", "’", "“"});
    constexpr auto inserts = std::to_array<std::string_view>({"%", "_", "\"", "'", "%%", "_ ", "\"\""});
    std::mt19937 random(seed);
    const auto below = [&](std::size_t limit) { return limit == 0 ? 0 : static_cast<std::size_t>(random() % limit); };
    std::vector<std::string> queries;
    while (queries.size() < count) {
        const std::string& text = texts[below(texts.size())];
        const std::size_t start = below(text.size() + 1);
        std::string query = text.substr(start, below(18));
        switch (random() % 6) {
            case 0: break;
            case 1:
                for (char& byte : query)
                    if (random() % 2 == 0 && byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
                break;
            case 2:
                for (char& byte : query)
                    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
                break;
            case 3: query.insert(below(query.size() + 1), inserts[below(inserts.size())]); break;
            case 4: query.insert(below(query.size() + 1), non_ascii[below(non_ascii.size())]); break;
            case 5:
                if (!query.empty()) query[below(query.size())] = random() % 2 == 0 ? '_' : '%';
                break;
        }
        queries.push_back(std::move(query));
    }
    return queries;
}

struct SearchComparison {
    std::size_t searches = 0;
    std::size_t by_index = 0;          // answered from index candidates
    std::size_t full_by_index = 0;     // of those, with all 200 rows
    std::size_t matches_by_index = 0;  // of those, with at least one row
};

inline std::vector<std::string> rendered(const std::vector<db::VerseRecord>& verses) {
    std::vector<std::string> lines;
    for (const db::VerseRecord& verse : verses)
        lines.push_back(verse.translation + " " + verse.book + " (" + verse.book_short + ") " +
                        std::to_string(verse.chapter) + ":" + std::to_string(verse.verse) + " " + verse.text);
    return lines;
}

// Every query in every translation both ways; each difference fails the test, naming the query.
inline SearchComparison compare_with_plain_scan(db::Connection& connection, const std::vector<std::string>& queries,
                                                std::span<const std::string_view> translations) {
    SearchComparison comparison;
    for (const std::string& query : queries) {
        auto candidates = db::verse_candidates_query(connection, query);
        EXPECT_TRUE(candidates) << candidates.error();
        const bool by_index = candidates && candidates->has_value();
        for (std::string_view translation : translations) {
            auto searched = db::search_verses(connection, query, translation);
            auto scanned = db::search_verses_without_index(connection, query, translation);
            EXPECT_TRUE(searched && scanned) << "query \"" << query << "\"";
            if (!searched || !scanned) continue;
            EXPECT_EQ(rendered(*searched), rendered(*scanned))
                << "query \"" << query << "\" in " << translation << (by_index ? " (index)" : " (scan)");
            ++comparison.searches;
            if (!by_index) continue;
            ++comparison.by_index;
            if (searched->size() == 200) ++comparison.full_by_index;
            if (!searched->empty()) ++comparison.matches_by_index;
        }
    }
    return comparison;
}

}  // namespace kovalin::testing
