/*
 * Derives the application's fixed configuration from build-time host lists and runtime settings.
 * It produces the content security policy string, the main window's options and the set of window
 * operations each page may ask for. The policy joins fixed directives with connect-src sources
 * built from space-separated host lists, plus loopback addresses on any port.
 */
#include "app/config.hpp"

#include <set>
#include <sstream>
#include <vector>

#include "app/build_settings.hpp"
#include "commands/presenter_commands.hpp"

namespace kovalin::app {

namespace {

// Splits on whitespace, so an empty or all-space host list gives an empty vector and adds no
// sources.
std::vector<std::string> split_hosts(const std::string& hosts) {
    std::istringstream stream(hosts);
    std::vector<std::string> list;
    for (std::string host; stream >> host;) list.push_back(host);
    return list;
}

// "https://a https://b" for every host of `hosts` and every scheme of `schemes`.
std::string sources(const std::string& hosts, std::initializer_list<std::string_view> schemes) {
    std::string text;
    for (const auto& host : split_hosts(hosts))
        for (const auto scheme : schemes) text += " " + std::string(scheme) + "://" + host;
    return text;
}

// 2 hosts × 4 schemes give 8 sources, each with port ":*" so any local port is admitted.
std::string loopback_sources() {
    std::string text;
    for (const auto* host : {"127.0.0.1", "localhost"})
        for (const auto* scheme : {"http", "https", "ws", "wss"})
            text += std::string(" ") + scheme + "://" + host + ":*";
    return text;
}

}  // namespace

RemoteHosts build_remote_hosts() {
    return {build::remote_service_hosts, build::bible_api_hosts, build::songpack_api_hosts, build::songpack_raw_hosts};
}

std::string content_security_policy(const RemoteHosts& hosts, const RuntimeSettings& settings) {
    // connect-src is the last directive, so every appended source list lands in it;
    // runtime_connect_sources is concatenated directly and must supply its own leading space.
    return "default-src 'self' kovalin: asset:; "
           "script-src 'self'; "
           "style-src 'self' 'unsafe-inline'; "
           "img-src 'self' asset: data: https:; "
           "font-src 'self' data:; "
           "connect-src 'self'" +
           loopback_sources() + sources(hosts.remote_service, {"https", "wss"}) + sources(hosts.bible_api, {"https"}) +
           sources(hosts.songpack_api, {"https"}) + sources(hosts.songpack_raw, {"https"}) +
           runtime_connect_sources(settings);
}

shell::WindowOptions main_window_options(const std::optional<InviteLink>& link) {
    shell::WindowOptions options;
    options.label = std::string(main_window_label);
    // With a link, its route goes after '#', so the page starts on the plan instead of the default
    // view.
    options.url = link ? "index.html#" + link->route() : "index.html";
    options.title = std::string(product_name);
    options.inner_size = {1280, 800};
    options.min_inner_size = shell::LogicalSize{960, 640};
    options.resizable = true;
    options.decorated = true;
    options.transparent = false;  // the backdrop materials are not there on Linux
    options.always_on_top = false;
    options.visible = true;
    options.focused = true;
    options.centered = true;
    return options;
}

shell::WindowPermissions window_permissions() {
    using Operation = shell::WindowOperation;
    // The operations granted to all three windows; the main window gets these plus dragging,
    // closing and full screen.
    const std::set<Operation> every_window{Operation::IsMinimized, Operation::WatchResize, Operation::UnwatchResize,
                                           Operation::Monitors};
    std::set<Operation> main_window = every_window;
    main_window.insert({Operation::StartDragging, Operation::Close, Operation::SetFullscreen});
    // Only these three labels get entries; a window with any other label has none here.
    return {{std::string(main_window_label), main_window},
            {std::string(commands::audience_display.label), every_window},
            {std::string(commands::stage_display.label), every_window}};
}

}  // namespace kovalin::app
