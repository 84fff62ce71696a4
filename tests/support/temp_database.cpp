/*
 * Creates and removes temporary directories for database fixtures and fills the `verses` table
 * directly. The destructor deletes the whole tree and ignores any error, so cleanup never throws;
 * insert_verses prepares one statement per row and turns any prepare or run failure into a
 * runtime_error.
 */
#include "support/temp_database.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kovalin::testing {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovalin-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place inside the string's buffer, so `pattern`
    // holds the created path once it succeeds.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void insert_verses(db::Connection& connection, std::initializer_list<VerseRow> rows) {
    for (const auto& row : rows) {
        auto statement = connection.prepare(
            "INSERT INTO verses (book, book_short, chapter, verse, text, translation) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        if (!statement) throw std::runtime_error(statement.error());
        statement->bind(1, row.book)
            .bind(2, row.code)
            .bind(3, std::int64_t{row.chapter})
            .bind(4, std::int64_t{row.verse})
            .bind(5, row.text)
            .bind(6, row.translation);
        if (auto ran = statement->run(); !ran) throw std::runtime_error(ran.error());
    }
}

}  // namespace kovalin::testing
