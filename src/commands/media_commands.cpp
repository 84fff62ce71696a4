/*
 * Exposes the picture store to the page through two commands built by media_command. Each one
 * decodes its arguments first and only then locates the store under the shell's app data
 * directory. store_media turns a data URL into bytes, stores them and answers with the hash and
 * its app address. remove_unreferenced_media passes the listed hashes to the store and answers
 * with what it reports as removed.
 */
#include "commands/media_commands.hpp"

#include <set>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/text_arguments.hpp"

namespace kovalin::commands {

namespace {

struct StoreArgs {
    std::string data_url;
};

CommandResult store_media(const StoreArgs& args, const media::MediaStore& store) {
    // A malformed data URL fails here with decode_data_url's own text, before the store is
    // touched.
    auto bytes = media::decode_data_url(args.data_url);
    if (!bytes) return std::unexpected(bytes.error());
    auto hash = store.put(*bytes);
    // Store failures get a prefix the user can read; decode failures above are passed on without
    // one.
    if (!hash) return std::unexpected("The picture could not be stored: " + hash.error());
    return Json{{"hash", *hash}, {"address", media::media_address(*hash)}};
}

CommandResult remove_unreferenced(const std::vector<std::string>& hashes, const media::MediaStore& store) {
    // The set drops duplicate hashes, and its transparent comparator allows lookups by types other
    // than std::string without building one.
    const std::set<std::string, std::less<>> referenced(hashes.begin(), hashes.end());
    auto removed = store.remove_unreferenced(referenced);
    if (!removed) return std::unexpected(removed.error());
    return Json{{"removed", *removed}};
}

// Reads the arguments with `decode(json)`, finds the media store, then runs `work(args, store)`.
template <typename Decode, typename Work>
Command media_command(Decode decode, Work work) {
    return [decode, work](const Json& json, const CommandContext& context) -> CommandResult {
        // Arguments are checked before the data directory is requested, so a bad call fails
        // without asking the shell for paths.
        auto args = decode(json);
        if (!args) return std::unexpected(args.error());
        auto store = media_store_of(context);
        if (!store) return std::unexpected(store.error());
        return work(*args, *store);
    };
}

}  // namespace

// Each call builds the store again from the current app data directory; nothing is kept between
// commands.
std::expected<media::MediaStore, std::string> media_store_of(const CommandContext& context) {
    auto directory = context.shell.app_data_dir();
    if (!directory) return std::unexpected("Failed to get app data directory: " + directory.error());
    return media::MediaStore(*directory / media::folder_name);
}

void register_media_commands(CommandTable& table) {
    table.add("store_media", media_command(
                                 [](const Json& json) {
                                     return decode_arguments<StoreArgs>("store_media", json,
                                                                        field("dataUrl", &StoreArgs::data_url));
                                 },
                                 store_media));
    table.add("remove_unreferenced_media",
              media_command(
                  [](const Json& json) { return text_list_argument("remove_unreferenced_media", json, "referenced"); },
                  remove_unreferenced));
}

}  // namespace kovalin::commands
