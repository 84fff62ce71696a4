#pragma once
// Arguments that are a list or a map of texts, read with the same error texts as the decoder.

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"

namespace kovalin::commands {

[[nodiscard]] std::expected<std::vector<std::string>, std::string> text_list_argument(std::string_view command,
                                                                                      const Json& args,
                                                                                      std::string_view key);

[[nodiscard]] std::expected<std::map<std::string, std::string>, std::string> text_map_argument(std::string_view command,
                                                                                               const Json& args,
                                                                                               std::string_view key);

}  // namespace kovalin::commands
