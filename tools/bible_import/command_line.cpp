/*
 * Turns the importer's arguments into Options. Each flag is matched exactly or in --name=value
 * form. Each --module value is split into a SWORD module name and a validated translation code,
 * and repeated codes are refused. Defaults are filled in after the loop: the two built-in modules
 * only when no --module was given, and the per-user database path only when --database was absent
 * and help was not asked for. A help request therefore succeeds without HOME.
 */
#include "bible_import/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "db/schema.hpp"

namespace kovalin::bible_import {

namespace {
constexpr std::string_view application_directory = "app.kovalin.desktop";
constexpr std::size_t longest_translation_code = 16;

bool is_translation_code(std::string_view code) {
    // The cast to unsigned char inside the lambda keeps std::isalnum defined for bytes above 127.
    return !code.empty() && code.size() <= longest_translation_code &&
           std::ranges::all_of(code, [](unsigned char c) { return std::isalnum(c) != 0 || c == '-'; });
}

// The split is at the first '=', so "engKJV2006eb=KJV" gives {engKJV2006eb, KJV}. "=KJV" is
// refused for its empty module name, and "M=" or "M=a=b" for a bad code.
std::expected<BibleModule, std::string> parse_module(std::string_view value) {
    const auto equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return std::unexpected("--module expects SWORD_MODULE=TRANSLATION, got \"" + std::string(value) + "\"");
    const auto translation = value.substr(equals + 1);
    if (!is_translation_code(translation))
        return std::unexpected("translation code \"" + std::string(translation) +
                               "\" must be 1 to 16 letters, digits or hyphens");
    return BibleModule{std::string(value.substr(0, equals)), std::string(translation)};
}

std::expected<void, std::string> add_module(std::vector<BibleModule>& modules, std::string_view value) {
    auto module = parse_module(value);
    if (!module) return std::unexpected(module.error());
    // Duplicates are judged by translation code only, so one module may be imported under two
    // codes.
    if (std::ranges::find(modules, module->translation, &BibleModule::translation) != modules.end())
        return std::unexpected("translation code \"" + module->translation + "\" is given twice");
    modules.push_back(std::move(*module));
    return {};
}

// Accepts "--name value" and "--name=value".
std::optional<std::string_view> inline_value(std::string_view argument, std::string_view name) {
    // Requiring '=' right after the name keeps "--databasex" from matching "--database".
    // "--database=" yields an empty value.
    if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    return std::nullopt;
}
}  // namespace

std::expected<std::filesystem::path, std::string> default_database_path(const UserDirectories& directories) {
    std::filesystem::path data_home;
    // A relative XDG_DATA_HOME is ignored. With it unset and HOME=/home/a, the result is
    // /home/a/.local/share/app.kovalin.desktop/ followed by the schema's file name.
    if (std::filesystem::path(directories.xdg_data_home).is_absolute())
        data_home = directories.xdg_data_home;
    else if (!directories.home.empty())
        data_home = std::filesystem::path(directories.home) / ".local" / "share";
    else
        return std::unexpected("cannot find the per-user data directory: HOME is not set (or use --database PATH)");
    return data_home / application_directory / db::database_file_name;
}

std::expected<Options, std::string> parse_command_line(std::span<const std::string_view> arguments,
                                                       const UserDirectories& directories) {
    Options options;
    std::optional<std::filesystem::path> database;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A separate value is taken from the next argument even if it begins with "--". Advancing
        // i keeps the loop from reading it again as a flag.
        const auto take_value = [&](std::string_view name) -> std::expected<std::string_view, std::string> {
            if (auto value = inline_value(argument, name)) return *value;
            if (i + 1 >= arguments.size()) return std::unexpected(std::string(name) + " needs a value");
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            options.show_help = true;
        } else if (argument == "--if-missing") {
            options.only_if_missing = true;
        } else if (argument == "--database" || inline_value(argument, "--database")) {
            auto value = take_value("--database");
            if (!value) return std::unexpected(value.error());
            if (value->empty()) return std::unexpected("--database needs a file path");
            database = std::filesystem::path(*value);
        } else if (argument == "--module" || inline_value(argument, "--module")) {
            auto value = take_value("--module");
            if (!value) return std::unexpected(value.error());
            if (auto added = add_module(options.modules, *value); !added) return std::unexpected(added.error());
        } else {
            return std::unexpected("unknown argument \"" + std::string(argument) + "\"");
        }
    }
    // Any --module replaces the defaults entirely rather than adding to them.
    if (options.modules.empty()) options.modules = default_bible_modules();
    if (database) {
        options.database = *database;
    } else if (!options.show_help) {
        auto path = default_database_path(directories);
        if (!path) return std::unexpected(path.error());
        options.database = *path;
    }
    return options;
}

}  // namespace kovalin::bible_import
