/*
 * Gives each test its own temporary directory holding a file named `kovalin` with the given text,
 * plus helpers to write, read and list files there. SetUp builds the directory name, creates it
 * and writes the executable; TearDown removes the whole tree, so each test sees only what it and
 * the code under test put there.
 */
#pragma once
// A temporary directory holding a stand-in `kovalin` executable, for tests of what updating does
// to the files beside it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kovalin::testing {

class ExecutableDirectoryTest : public ::testing::Test {
protected:
    // `name` keeps the directories of different suites apart; `executable_text` is the stand-in's content.
    ExecutableDirectoryTest(std::string_view name, std::string_view executable_text)
        : name_(name), executable_text_(executable_text) {}

    void SetUp() override {
        // The process id and the running test's name keep parallel runs and separate tests from
        // sharing, or removing, one another's directory.
        directory_ =
            std::filesystem::temp_directory_path() / ("kovalin-" + name_ + "-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
        executable_ = directory_ / "kovalin";
        write_file(executable_, executable_text_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    static void write_file(const std::filesystem::path& path, std::string_view text) { std::ofstream(path) << text; }
    static std::string read_file(const std::filesystem::path& path) {
        std::ifstream file(path);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    [[nodiscard]] std::vector<std::string> directory_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory_))
            names.push_back(entry.path().filename());
        // Sorted so tests can compare the listing with a fixed vector, whatever order the
        // directory iterator yields.
        std::ranges::sort(names);
        return names;
    }

    std::filesystem::path directory_;
    std::filesystem::path executable_;

private:
    std::string name_;
    std::string executable_text_;
};

}  // namespace kovalin::testing
