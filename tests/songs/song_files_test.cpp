/*
 * Drives the song import and export commands through the real command table. FakeShell supplies
 * the user's file or folder choice, and temporary directories hold the files. call_and_run
 * dispatches a command as the main window and runs tasks posted back to the loop until the answer
 * arrives. Import tests check which files a chosen folder or file list yields, including hidden
 * entries, links leading out of the folder, and oversized or missing files. Export tests check
 * that a folder export writes nothing when a name is taken, that a zip holds every file, and that
 * bad names are refused before any dialog opens.
 */
#include <zip.h>

#include <fstream>
#include <memory>

#include "common/gobject_ptr.hpp"
#include "support/command_fixture.hpp"

namespace kovalin::testing {
namespace {

namespace fs = std::filesystem;

// Creates the parent directories first, so nested paths such as Hymns/Old/abide.cho can be written
// in one call.
void write_bytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length comes from the decoder rather than a terminator, so decoded bytes containing NUL
// survive intact.
std::string from_base64(const std::string& text) {
    gsize length = 0;
    const GCharPtr bytes(reinterpret_cast<gchar*>(g_base64_decode(text.c_str(), &length)));
    return {bytes.get(), length};
}

// "Hallelujah" in UTF-16 (little-endian) with its byte order mark: not valid UTF-8.
const std::string utf16_text("\xFF\xFEH\0a\0l\0l\0e\0l\0u\0j\0a\0h\0", 22);
// Exactly 1 MiB: a file of this length is still read, while one byte more, 1048577, is reported as
// too-large.
const std::string one_megabyte(1024 * 1024, 'a');

class SongFiles : public CommandFixture {
protected:
    SongFiles() {
        // Throws rather than using EXPECT, so no test body runs without a main window.
        if (!shell.create_window(app::main_window_options())) throw std::runtime_error("no main window");
    }

    // Runs the loop until the worker's answer arrives (or gives up after a generous wait).
    shell::CommandResult call_and_run(std::string_view name, const Json& args) {
        // Uses the same context a call from the main window's page would get.
        const commands::CommandContext context{shell, "main", state.database.get(), state.secrets.get()};
        std::optional<shell::CommandResult> answer;
        table.dispatch(name, args, context, [&answer](shell::CommandResult result) { answer = std::move(result); });
        // The worker's answer arrives as a task posted to the loop, so posted tasks are run until
        // the answer is set or the wait expires.
        shell.run_posted_until([&answer] { return answer.has_value(); }, std::chrono::seconds(30));
        // A timeout becomes an error result, so the test fails on the error instead of blocking.
        if (!answer) return std::unexpected("no answer");
        return std::move(*answer);
    }

    // The answer's files by path: the bytes decoded, or the error.
    static std::map<std::string, std::string> by_path(const Json& answer) {
        // Readable files map to their decoded bytes and failed ones to "error: " plus the reason,
        // so a single map comparison covers both.
        std::map<std::string, std::string> files;
        for (const auto& file : answer.at("files"))
            files[file.at("path")] = file.contains("bytes") ? from_base64(file.at("bytes"))
                                                            : "error: " + file.at("error").get<std::string>();
        return files;
    }

    // The folder name contains a space, so the commands must handle paths containing spaces.
    const fs::path songs = directory.path() / "Song folder";
    const fs::path outside = directory.path() / "outside";
};

TEST_F(SongFiles, AFolderIsReadWholeSkippingHiddenFilesAndLinksOutOfIt) {
    write_bytes(songs / "amazing.xml", "<song/>");
    write_bytes(songs / "Hymns" / "Old" / "abide.cho", "{title: Abide}");
    write_bytes(songs / "utf16.txt", utf16_text);
    write_bytes(songs / "huge.txt", one_megabyte + "b");
    write_bytes(songs / "exactly-one-megabyte.txt", one_megabyte);
    write_bytes(songs / ".hidden.xml", "<no/>");
    write_bytes(songs / ".git" / "inside-hidden.xml", "<no/>");
    write_bytes(outside / "secret.txt", "not a song");
    // Links to a file and to a folder outside the chosen folder must be skipped.
    fs::create_symlink(outside / "secret.txt", songs / "link-out.txt");
    fs::create_directory_symlink(outside, songs / "folder-link-out");
    // A link that stays inside the folder is followed and reported with its target's content.
    fs::create_symlink(songs / "amazing.xml", songs / "Hymns" / "link-in.xml");
    shell.next_file_choice = songs;

    auto answer = call_and_run("choose_song_files", {{"folder", true}});

    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->at("cancelled"), false);
    const std::map<std::string, std::string> expected{
        {"Hymns/Old/abide.cho", "{title: Abide}"},  {"Hymns/link-in.xml", "<song/>"}, {"amazing.xml", "<song/>"},
        {"exactly-one-megabyte.txt", one_megabyte}, {"huge.txt", "error: too-large"}, {"utf16.txt", utf16_text}};
    // Paths are relative to the chosen folder with "/" separators. The hidden file, everything
    // under .git and both outward links are absent, and the UTF-16 file is passed through as raw
    // bytes.
    EXPECT_EQ(by_path(*answer), expected);
    const auto huge =
        std::ranges::find(answer->at("files"), Json("huge.txt"), [](const Json& f) { return f.at("path"); });
    // The too-large entry still reports its real size.
    EXPECT_EQ(huge->at("size"), one_megabyte.size() + 1);
    ASSERT_EQ(shell.file_choices.size(), 1u);
    EXPECT_EQ(shell.file_choices[0].mode, shell::FileChoice::Mode::Folder);
}

// Chosen files are reported by file name alone, and a path that does not exist reads as
// "unreadable" rather than failing the whole answer.
TEST_F(SongFiles, ChosenFilesAreReadByNameAndAMissingOneIsUnreadable) {
    write_bytes(songs / "one.xml", "<one/>");
    write_bytes(songs / "two.cho", "{title: Two}");
    shell.next_file_choices = {songs / "one.xml", songs / "two.cho", songs / "gone.txt"};

    auto answer = call_and_run("choose_song_files", {{"folder", false}});

    ASSERT_TRUE(answer) << answer.error();
    const std::map<std::string, std::string> expected{
        {"one.xml", "<one/>"}, {"two.cho", "{title: Two}"}, {"gone.txt", "error: unreadable"}};
    EXPECT_EQ(by_path(*answer), expected);
    EXPECT_EQ(shell.file_choices.at(0).mode, shell::FileChoice::Mode::OpenMany);
}

// Nothing is queued as the next choice, and the command answers with an empty file list and
// cancelled true rather than an error.
TEST_F(SongFiles, ACancelledChoiceAnswersNoFiles) {
    auto answer = call_and_run("choose_song_files", {{"folder", true}});

    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, (Json{{"files", Json::array()}, {"cancelled", true}}));
}

// One text holds a non-ASCII character, so the written bytes must match the UTF-8 exactly.
Json export_args(bool as_zip) {
    return {{"asZip", as_zip},
            {"files", Json::array({{{"name", "Amazing grace.xml"}, {"text", "<song>Grâce</song>"}},
                                   {{"name", "Abide with me.xml"}, {"text", "<song>Abide</song>"}}})}};
}

TEST_F(SongFiles, ExportToAFolderWritesEachFileWhole) {
    fs::create_directories(songs);
    shell.next_file_choice = songs;

    auto exported = call_and_run("export_songs", export_args(false));

    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(*exported, (Json{{"path", songs.string()}}));
    EXPECT_EQ(read_bytes(songs / "Amazing grace.xml"), "<song>Grâce</song>");
    EXPECT_EQ(read_bytes(songs / "Abide with me.xml"), "<song>Abide</song>");
    // Exactly two entries means the export wrote nothing besides the two files.
    EXPECT_EQ(std::distance(fs::directory_iterator(songs), fs::directory_iterator()), 2);
    EXPECT_EQ(shell.file_choices.at(0).mode, shell::FileChoice::Mode::Folder);
}

// One name collides with an existing file, so the whole export is refused. The user's file is
// unchanged and the other file is not written either.
TEST_F(SongFiles, ExportIntoAFolderHoldingOneOfTheNamesWritesNothing) {
    write_bytes(songs / "Abide with me.xml", "the user's own file");
    shell.next_file_choice = songs;

    auto refused = call_and_run("export_songs", export_args(false));

    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "The songs could not be exported: The folder already has a file named \"Abide with me.xml\". Choose an "
              "empty folder, or export as one zip file.");
    EXPECT_EQ(read_bytes(songs / "Abide with me.xml"), "the user's own file");
    EXPECT_FALSE(fs::exists(songs / "Amazing grace.xml"));
}

// Discards the archive without writing it back, which suits an archive opened only for reading.
struct ZipCloser {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};

std::map<std::string, std::string> zip_entries(const fs::path& file) {
    int code = 0;
    // ZIP_CHECKCONS makes opening fail on an inconsistent archive, so a malformed zip throws here.
    const std::unique_ptr<zip_t, ZipCloser> archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) throw std::runtime_error("not a zip");
    std::map<std::string, std::string> entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive.get(), 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive.get(), index, 0, &stat);
        std::string text(stat.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive.get(), index, 0);
        zip_fread(entry, text.data(), text.size());
        zip_fclose(entry);
        entries[stat.name] = text;
    }
    return entries;
}

TEST_F(SongFiles, ExportToAZipHoldsEveryFile) {
    const auto target = directory.path() / "Library.zip";
    shell.next_file_choice = target;

    auto exported = call_and_run("export_songs", export_args(true));

    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(*exported, (Json{{"path", target.string()}}));
    const std::map<std::string, std::string> expected{{"Amazing grace.xml", "<song>Grâce</song>"},
                                                      {"Abide with me.xml", "<song>Abide</song>"}};
    EXPECT_EQ(zip_entries(target), expected);
    EXPECT_EQ(shell.file_choices.at(0).mode, shell::FileChoice::Mode::Save);
    EXPECT_EQ(shell.file_choices.at(0).suggested_name, "Kovalin songs.zip");
}

// Each bad name is appended as a third file and tried for both zip and folder export. The
// duplicate case collides with a name already in the list.
TEST_F(SongFiles, ExportNamesThatAreNotPlainFileNamesAreRefusedBeforeAsking) {
    shell.next_file_choice = songs;
    const std::vector<std::pair<std::string, std::string>> cases{
        {"../escape.xml", "\"../escape.xml\" is not a plain file name."},
        {"Hymns/abide.xml", "\"Hymns/abide.xml\" is not a plain file name."},
        {"..", "\"..\" is not a plain file name."},
        {"back\\slash.xml", "\"back\\slash.xml\" is not a plain file name."},
        {"", "A song file needs a name."},
        {"Abide with me.xml", "\"Abide with me.xml\" is named twice."}};
    for (const auto& [name, error] : cases) {
        Json args = export_args(true);
        args["files"].push_back({{"name", name}, {"text", "x"}});
        for (const bool as_zip : {true, false}) {
            args["asZip"] = as_zip;
            auto refused = call_and_run("export_songs", args);
            ASSERT_FALSE(refused) << name;
            EXPECT_EQ(refused.error(), error);
        }
    }
    // No dialog was ever opened and the songs folder was never created, so validation runs before
    // asking the user anything.
    EXPECT_TRUE(shell.file_choices.empty());
    EXPECT_FALSE(fs::exists(songs));
}

}  // namespace
}  // namespace kovalin::testing
