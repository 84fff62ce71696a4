// The asset-path resolver on arbitrary request paths: whatever it accepts stays inside the table
// (relative, no "..", no NUL or backslash), and answering a request never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/assets.hpp"

namespace {
bool stays_inside(std::string_view path) {
    if (path.empty() || path.starts_with('/')) return false;
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const auto path = kovalin::shell::normalize_asset_path(request);
    if (path && !stays_inside(*path)) __builtin_trap();
    static const kovalin::shell::AssetTable empty_table({}, "default-src 'self'");
    const auto response = empty_table.respond(request);
    if (response.status == 200) __builtin_trap();
    return 0;
}
