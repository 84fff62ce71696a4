#pragma once
// The web side of the GTK backend: one WebKit context shared by every window (so their pages share
// local storage and BroadcastChannel), the app's URL scheme answered from the embedded assets on
// it, and each page's command bridge and navigation policy. Event-loop thread only.

#include <webkit2/webkit2.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/gobject_ptr.hpp"
#include "media/media_store.hpp"
#include "shell/assets.hpp"
#include "shell/shell.hpp"

namespace kovalin::shell::gtk {

// One window's page as the host sees it. Its signals point at this record, so it stays at one
// address while they are connected; GTK owns the view through the window that holds it.
struct WebPage {
    Shell* shell = nullptr;
    std::string label;
    WebKitWebView* view = nullptr;
    // One per page: WebKit does not say which view sent a bridge message.
    GObjectPtr<WebKitUserContentManager> content_manager;
    bool drop_pending = false;  // something was dropped on the view; a load it starts is refused
};

class WebContext {
public:
    // Web storage and the media store under `data_dir`; in memory and without pictures without one.
    // `assets` answers the app's scheme and must outlive the context.
    WebContext(const std::optional<std::filesystem::path>& data_dir, const AssetTable& assets);
    ~WebContext();
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

    // Lets WebDriver drive the windows: the first page opened afterwards is the one it is handed.
    void allow_automation(std::string application_name);

    // Makes `page.view` on this context with the command bridge and the navigation policy, and
    // `document_start_script` (when not empty) run before the page's own scripts.
    [[nodiscard]] std::expected<void, std::string> open_page(WebPage& page, const std::string& document_start_script);

    // What the app's scheme answers from; read on the loop thread by the request handler.
    struct SchemeSources {
        const AssetTable* assets;
        std::optional<media::MediaStore> media;
    };

private:
    SchemeSources sources_;
    GObjectPtr<WebKitWebContext> context_;
    bool automation_ = false;
    std::string application_name_;
    WebKitWebView* automation_view_ = nullptr;
};

// No more bridge messages or page signals for `page`, which is going away.
void disconnect_page(WebPage& page);

// Runs `script` in the page, then `on_done` (when set) once the page has run it or gone away.
void run_script(WebKitWebView* view, const std::string& script, std::function<void()> on_done);

}  // namespace kovalin::shell::gtk
