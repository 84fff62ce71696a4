#pragma once
// A real SQLite file in a fresh temporary directory, removed with the fixture.

#include <filesystem>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace kovalin::testing {

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct VerseRow {
    std::string book;
    std::string code;
    int chapter;
    int verse;
    std::string text;
    std::string translation;
};

// Inserts rows straight into `verses`, as an import would.
void insert_verses(db::Connection& connection, std::initializer_list<VerseRow> rows);

}  // namespace kovalin::testing
