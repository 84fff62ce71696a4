/*
 * Registers four Bible lookup commands. Each one decodes named JSON fields into a small argument
 * struct, runs one query from db/bible_queries on the locked connection through database_command,
 * and turns the returned records into JSON. to_json sets the key names the page reads for verses
 * and books. to_json_array maps a record list to a JSON array in the same order. A query failure
 * passes through transform unchanged and becomes the command's error text.
 */
#include "commands/bible_commands.hpp"

#include <cstdint>

#include "commands/database_command.hpp"
#include "common/expected.hpp"
#include "db/bible_queries.hpp"

namespace kovalin::commands {

namespace {

// Arguments of search_verses, read from the keys query and translation and handed to the query
// unchanged.
struct SearchArgs {
    std::string query;
    std::string translation;
};
// Arguments of get_chapter, read from the keys book, chapter and translation; chapter is an
// unsigned 32-bit number.
struct ChapterArgs {
    std::string book;
    std::uint32_t chapter = 0;
    std::string translation;
};
// Arguments of get_verse: the same fields as get_chapter plus the verse number within that
// chapter.
struct VerseArgs {
    std::string book;
    std::uint32_t chapter = 0;
    std::uint32_t verse = 0;
    std::string translation;
};

// Keys are camelCase for the page, so book_short becomes bookShort; the other five fields keep
// their names.
Json to_json(const db::VerseRecord& verse) {
    return Json{{"book", verse.book},       {"bookShort", verse.book_short},
                {"chapter", verse.chapter}, {"verse", verse.verse},
                {"text", verse.text},       {"translation", verse.translation}};
}

// Renames long_name and short_name to longName and shortName; chapters and testament are copied as
// they are.
Json to_json(const db::BookRecord& book) {
    return Json{{"longName", book.long_name},
                {"shortName", book.short_name},
                {"chapters", book.chapters},
                {"testament", book.testament}};
}

// Overload resolution on Record picks the matching to_json, so one template serves both verse and
// book lists; an empty vector gives an empty JSON array, not null.
template <typename Record>
Json to_json_array(const std::vector<Record>& records) {
    Json array = Json::array();
    for (const auto& record : records) array.push_back(to_json(record));
    return array;
}

}  // namespace

void register_bible_commands(CommandTable& table) {
    table.add("search_verses", database_command<SearchArgs>(
                                   "search_verses",
                                   [](db::Connection& connection, const SearchArgs& args) {
                                       // transform applies to_json_array only when the query
                                       // succeeds; a query error reaches the page as the command's
                                       // error.
                                       return transform(db::search_verses(connection, args.query, args.translation),
                                                        to_json_array<db::VerseRecord>);
                                   },
                                   field("query", &SearchArgs::query), field("translation", &SearchArgs::translation)));

    table.add("get_chapter", database_command<ChapterArgs>(
                                 "get_chapter",
                                 [](db::Connection& connection, const ChapterArgs& args) {
                                     return transform(
                                         db::chapter_verses(connection, args.book, args.chapter, args.translation),
                                         to_json_array<db::VerseRecord>);
                                 },
                                 field("book", &ChapterArgs::book), field("chapter", &ChapterArgs::chapter),
                                 field("translation", &ChapterArgs::translation)));

    // Takes no arguments and lists every book that book_list returns.
    table.add("get_book_list", database_command<NoArgs>("get_book_list", [](db::Connection& connection, const NoArgs&) {
                  return transform(db::book_list(connection), to_json_array<db::BookRecord>);
              }));

    table.add("get_verse",
              database_command<VerseArgs>(
                  "get_verse",
                  [](db::Connection& connection, const VerseArgs& args) {
                      // A missing verse is not an error here: the empty optional becomes a null
                      // Json, so the page can tell "not found" apart from a failed query.
                      return transform(
                          db::find_verse(connection, args.book, args.chapter, args.verse, args.translation),
                          [](const std::optional<db::VerseRecord>& verse) { return verse ? to_json(*verse) : Json(); });
                  },
                  field("book", &VerseArgs::book), field("chapter", &VerseArgs::chapter),
                  field("verse", &VerseArgs::verse), field("translation", &VerseArgs::translation)));
}

}  // namespace kovalin::commands
