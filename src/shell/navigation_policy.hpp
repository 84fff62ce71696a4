#pragma once
// Which pages a Kovalin window may show, and which pages may use the command bridge. Only the app's
// own origin (and the dev server in dev builds) is Kovalin; web links belong in the user's browser;
// anything else (files, data:, javascript:, other schemes, dropped links) is refused.

#include <optional>
#include <string>
#include <string_view>

namespace kovalin::shell {

inline constexpr std::string_view app_scheme = "kovalin";
inline constexpr std::string_view app_origin_url = "kovalin://app/";
inline constexpr std::string_view foreign_page_refusal = "command refused: the page is not Kovalin's own";

struct AppOrigins {
    std::optional<std::string> dev_server_url;  // dev builds only, e.g. "http://localhost:1420/"
};

enum class NavigationCause {
    Page,       // the page navigates (link, script, form, reload)
    NewWindow,  // the page asks for a new window (target=_blank, window.open)
    Drop,       // something dropped on the window would be loaded
};

enum class NavigationDecision { Allow, OpenExternally, Refuse };

[[nodiscard]] bool is_app_page(std::string_view uri, const AppOrigins& origins);
[[nodiscard]] NavigationDecision decide_navigation(std::string_view uri, NavigationCause cause,
                                                   const AppOrigins& origins);

}  // namespace kovalin::shell
