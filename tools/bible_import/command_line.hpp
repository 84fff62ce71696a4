/*
 * Declares the importer's command-line interface: its help text, the directory values a caller
 * reads from the environment, the parsed Options and the two parsing functions. Because the caller
 * passes XDG_DATA_HOME and HOME in as plain strings, parsing reads no environment of its own.
 */
#pragma once
// Options of kovalin-bible-import and the default per-user database location.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bible_import/importer.hpp"

namespace kovalin::bible_import {

// The defaults this text names are the ones that default_bible_modules and default_database_path
// produce.
inline constexpr std::string_view usage_text =
    "Usage: kovalin-bible-import [--database PATH] [--module SWORD_MODULE=TRANSLATION]...\n"
    "\n"
    "Imports SWORD Bible modules into the verses table of the Kovalin local database.\n"
    "Verses already stored keep their rows and only get a new text when the import's\n"
    "text rules changed it, so running it again changes nothing.\n"
    "\n"
    "  --database PATH    database file (default: $XDG_DATA_HOME or ~/.local/share,\n"
    "                     then app.kovalin.desktop/kovalin_local.db)\n"
    "  --module M=CODE    import SWORD module M as translation CODE; repeatable, replaces\n"
    "                     the default engKJV2006eb=KJV and engWEB2015eb=WEB\n"
    "  --if-missing       import nothing when the database already holds every chosen\n"
    "                     translation imported under the current text rules, only\n"
    "                     build its search index when that is missing or out of date\n"
    "                     (first-setup scripts)\n"
    "  --help             show this text\n";

// default_database_path uses xdg_data_home only when it is an absolute path, and falls back to
// home otherwise.
struct UserDirectories {
    std::string xdg_data_home;  // empty when unset
    std::string home;           // empty when unset
};

struct Options {
    // This is left empty when help was asked for without --database.
    std::filesystem::path database;
    // This always holds at least the two default modules after a successful parse.
    std::vector<BibleModule> modules;
    bool only_if_missing = false;
    bool show_help = false;
};

[[nodiscard]] std::expected<std::filesystem::path, std::string> default_database_path(
    const UserDirectories& directories);

// `arguments` excludes the program name.
[[nodiscard]] std::expected<Options, std::string> parse_command_line(std::span<const std::string_view> arguments,
                                                                     const UserDirectories& directories);

}  // namespace kovalin::bible_import
