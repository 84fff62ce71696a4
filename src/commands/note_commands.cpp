/*
 * Registers four commands that save, load, list and delete local notes by id. All of them go
 * through database_command, so each decodes its fields, runs one db/local_notes call on the locked
 * connection and converts the result. Save and delete answer null on success. Load answers the
 * note text, or null when none is stored, and list answers the ids as a JSON array. Any failure
 * from the db layer passes through as the command's error text.
 */
#include "commands/note_commands.hpp"

#include "commands/database_command.hpp"
#include "common/expected.hpp"
#include "db/local_notes.hpp"

namespace kovalin::commands {

namespace {
// Arguments of save_local_note; content is handed to save_note as the given string.
struct SaveArgs {
    std::string id;
    std::string content;
};
// Shared by load_local_note and delete_local_note, which need only the note id.
struct IdArgs {
    std::string id;
};
}  // namespace

void register_note_commands(CommandTable& table) {
    table.add("save_local_note", database_command<SaveArgs>(
                                     "save_local_note",
                                     [](db::Connection& connection, const SaveArgs& args) {
                                         // save_note yields no value on success, so transform
                                         // takes a function with no parameters and the page
                                         // receives null.
                                         return transform(db::save_note(connection, args.id, args.content),
                                                          [] { return Json(); });
                                     },
                                     field("id", &SaveArgs::id), field("content", &SaveArgs::content)));

    table.add("load_local_note", database_command<IdArgs>(
                                     "load_local_note",
                                     [](db::Connection& connection, const IdArgs& args) {
                                         return transform(db::load_note(connection, args.id),
                                                          [](const std::optional<std::string>& content) {
                                                              // A note with no stored content comes back as null,
                                                              // not as an empty string, so an empty note and a
                                                              // missing note stay distinct.
                                                              return content ? Json(*content) : Json();
                                                          });
                                     },
                                     field("id", &IdArgs::id)));

    table.add("list_local_notes",
              database_command<NoArgs>("list_local_notes", [](db::Connection& connection, const NoArgs&) {
                  // Json(ids) builds an array of strings in the order list_note_ids returns them.
                  return transform(db::list_note_ids(connection),
                                   [](const std::vector<std::string>& ids) { return Json(ids); });
              }));

    table.add("delete_local_note", database_command<IdArgs>(
                                       "delete_local_note",
                                       [](db::Connection& connection, const IdArgs& args) {
                                           // Answers null like save does; whether an unknown id
                                           // counts as a failure is decided by delete_note.
                                           return transform(db::delete_note(connection, args.id),
                                                            [] { return Json(); });
                                       },
                                       field("id", &IdArgs::id)));
}

}  // namespace kovalin::commands
