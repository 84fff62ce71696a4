/*
 * Builds the WebKit side of the windows: one shared web context with its data and cache
 * directories and the app scheme, and for each page a content manager, a view and the handlers
 * that route bridge messages, navigation choices, drops and window.close() back to the page's
 * shell. App-scheme requests are answered at once from the asset table or the media store.
 * Handlers are keyed on the WebPage record, so it stays at one address until disconnect_page
 * removes them. run_script evaluates JavaScript and optionally calls back once the evaluation
 * ends.
 */
#include "shell/gtk/web_context.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "media/media_scheme.hpp"

namespace kovalin::shell::gtk {

namespace {

// The signal detail "::kovalin" in open_page must match this name, so the two change together.
constexpr const char* message_handler_name = "kovalin";

using BytesPtr = GHandle<GBytes, g_bytes_unref>;
using UserScriptPtr = GHandle<WebKitUserScript, webkit_user_script_unref>;
using ScriptReplyPtr = GHandle<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using ApplicationInfoPtr = GHandle<WebKitApplicationInfo, webkit_application_info_unref>;

// Order matters: a URI outside the app origin is refused before its path is looked at. Media paths
// go to the media store only when a data directory provided one, and are otherwise not found.
// Every other path is served from the embedded table.
AssetResponse scheme_answer(const WebContext::SchemeSources& sources, std::string_view uri, std::string_view path) {
    if (!uri.starts_with(app_origin_url)) return sources.assets->not_found();
    if (!media::is_media_path(path)) return sources.assets->respond(path);
    if (!sources.media) return sources.assets->not_found();
    return media::respond_media(*sources.assets, *sources.media, path);
}

// Asset requests: answered from the embedded table or the media store; any other host is unknown.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    // Points at WebContext::sources_, which the constructor registered with the scheme.
    const auto* sources = static_cast<const WebContext::SchemeSources*>(data);
    const auto answer = scheme_answer(*sources, webkit_uri_scheme_request_get_uri(request),
                                      webkit_uri_scheme_request_get_path(request));
    // g_bytes_new copies the body, so the answer may be freed when this handler returns.
    const BytesPtr bytes(g_bytes_new(answer.body.data(), answer.body.size()));
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), answer.reason.c_str());
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    // Extra headers from the answer, on top of the status and content type set above.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* page = static_cast<WebPage*>(data);
    // When the value gives no JSON text, the string "null" is sent instead.
    const GCharPtr text(jsc_value_to_json(value, 0));
    // The answer may come after this handler returns: it keeps the reply and the page's JS context.
    const std::shared_ptr<WebKitScriptMessageReply> kept_reply = ScriptReplyPtr(webkit_script_message_reply_ref(reply));
    const std::shared_ptr<JSCContext> js_context = add_reference(jsc_value_get_context(value));
    // WebKitGTK does not say which frame sent the message; the page policy keeps every frame on the
    // origin of the main frame, so the view's URI stands for the sender.
    const char* page_uri = webkit_web_view_get_uri(page->view);
    // The shell gets the label, the page URI and the JSON text; its answer comes back as a string,
    // which becomes a JS string in the page's context and is returned as the reply.
    page->shell->handle_script_message(
        page->label, page_uri != nullptr ? page_uri : "", text ? text.get() : "null",
        [kept_reply, js_context](const std::string& answer) {
            const GObjectPtr<JSCValue> result(jsc_value_new_string(js_context.get(), answer.c_str()));
            webkit_script_message_reply_return_value(kept_reply.get(), result.get());
        });
    // TRUE tells WebKit this handler took the reply, even if it is answered later.
    return TRUE;
}

void open_in_browser(GtkWidget* view, const char* uri) {
    GErrorOwner error;
    // The view's top-level is the window that the browser launch is tied to; a failure only prints
    // a warning.
    if (gtk_show_uri_on_window(GTK_WINDOW(gtk_widget_get_toplevel(view)), uri, GDK_CURRENT_TIME, error.out())) return;
    std::cerr << "Warning: could not open " << uri << " in the browser: " << error.message() << '\n';
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    // Only navigation and new-window decisions are taken here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
    auto* page = static_cast<WebPage*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // For example, a link that asks for a new window counts as NewWindow; a navigation right after
    // an unhandled drop counts as Drop; anything else counts as Page.
    const auto cause = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationCause::NewWindow
                       : page->drop_pending                                  ? NavigationCause::Drop
                                                                             : NavigationCause::Page;
    // Cleared at once, so at most one navigation is blamed on a drop.
    page->drop_pending = false;
    // A request without a URI is judged as the empty string.
    switch (decide_navigation(uri != nullptr ? uri : "", cause, page->shell->app_origins())) {
        case NavigationDecision::Allow: webkit_policy_decision_use(decision); break;
        case NavigationDecision::OpenExternally:
            // The page stays where it is; only the browser opens the link.
            open_in_browser(GTK_WIDGET(view), uri);
            webkit_policy_decision_ignore(decision);
            break;
        case NavigationDecision::Refuse: webkit_policy_decision_ignore(decision); break;
    }
    // Every navigation and new-window decision is settled by this handler, so WebKit's default is
    // never used for them.
    return TRUE;
}

// A drop the page does not handle makes WebKit load the dropped file or link in place of the app.
gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data) {
    // FALSE lets WebKit go on with the drop; the flag only marks the next navigation.
    static_cast<WebPage*>(data)->drop_pending = true;
    return FALSE;
}

// The user acted again, so a drop the page handled no longer explains the next navigation.
gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<WebPage*>(data)->drop_pending = false;
    return FALSE;
}

// window.close() in the page.
void on_view_close(WebKitWebView*, gpointer data) {
    // The result of closing is ignored; a label that is already gone changes nothing.
    auto* page = static_cast<WebPage*>(data);
    (void)page->shell->close_window(page->label);
}

std::string label_script(std::string_view label) {
    // The label is written as a JSON string, so quotes in it are escaped; the label main gives
    // window.__KOVALIN_WINDOW_LABEL__ = "main";
    return "window.__KOVALIN_WINDOW_LABEL__ = " + Json(label).dump() + ";";
}

void add_document_start_script(WebKitUserContentManager* manager, const std::string& source) {
    // Top frame only, at document start, with no allow or block lists.
    const UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

GObjectPtr<WebKitWebsiteDataManager> website_data_manager(const std::optional<std::filesystem::path>& data_dir) {
    // Without a data directory no base directories are given, and WebKit's defaults apply.
    if (!data_dir) return GObjectPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new(nullptr));
    // With one, web storage goes to webview and the cache to webview-cache, both inside it.
    return GObjectPtr<WebKitWebsiteDataManager>(
        webkit_website_data_manager_new("base-data-directory", (*data_dir / "webview").c_str(), "base-cache-directory",
                                        (*data_dir / "webview-cache").c_str(), nullptr));
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    // data is the address of automation_view_, so each session gets whatever view is stored there
    // when it asks.
    return *static_cast<WebKitWebView**>(data);
}

}  // namespace

// The media store exists only with a data directory, in its media::folder_name subfolder.
WebContext::WebContext(const std::optional<std::filesystem::path>& data_dir, const AssetTable& assets)
    : sources_{&assets, data_dir ? std::optional(media::MediaStore(*data_dir / media::folder_name)) : std::nullopt},
      context_(webkit_web_context_new_with_website_data_manager(website_data_manager(data_dir).get())) {
    // One local document per window: caches sized for web browsing (back/forward pages, a large
    // resource cache) would only hold memory. Not the document-viewer model, which turns the memory
    // cache off: each script and style the page preloads would then be read from the app twice.
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // The address of sources_ goes to the scheme with no destroy notify, so sources_ must stay
    // valid for as long as the context can call the handler.
    webkit_web_context_register_uri_scheme(context_.get(), std::string(app_scheme).c_str(), on_scheme_request,
                                           &sources_, nullptr);
}

// Removes the automation-started handler, whose data is this object.
WebContext::~WebContext() { g_signal_handlers_disconnect_by_data(context_.get(), this); }

// open_page reads automation_, so only views opened after this call are marked as controlled by
// automation.
void WebContext::allow_automation(std::string application_name) {
    automation_ = true;
    application_name_ = std::move(application_name);
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    // Each session is given the application name and a create-web-view handler.
    g_signal_connect(context_.get(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         auto* self = static_cast<WebContext*>(data);
                         const ApplicationInfoPtr application(webkit_application_info_new());
                         webkit_application_info_set_name(application.get(), self->application_name_.c_str());
                         webkit_automation_session_set_application_info(session, application.get());
                         g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view),
                                          &self->automation_view_);
                     }),
                     this);
}

std::expected<void, std::string> WebContext::open_page(WebPage& page, const std::string& document_start_script) {
    // Each page gets its own content manager, and the handler is connected before the message name
    // is registered.
    page.content_manager.reset(webkit_user_content_manager_new());
    WebKitUserContentManager* manager = page.content_manager.get();
    // The data is &page, so the WebPage must not move while this handler is connected.
    g_signal_connect(manager, "script-message-with-reply-received::kovalin", G_CALLBACK(on_script_message), &page);
    // On failure the manager stays in the page and no view is made.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, message_handler_name, nullptr))
        return std::unexpected("could not register the command bridge for window \"" + page.label + "\"");
    // Added first, so the label is set before the runtime-settings script runs.
    add_document_start_script(manager, label_script(page.label));
    if (!document_start_script.empty()) add_document_start_script(manager, document_start_script);

    page.view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                     manager, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(page.view);
    // Developer tools are on whenever KOVALIN_DEVTOOLS is set, whatever its value.
    webkit_settings_set_enable_developer_extras(settings, std::getenv("KOVALIN_DEVTOOLS") != nullptr);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // Only the first view opened under automation is stored, and that is the view WebDriver
    // sessions get.
    if (automation_ && automation_view_ == nullptr) automation_view_ = page.view;

    g_signal_connect(page.view, "decide-policy", G_CALLBACK(on_decide_policy), &page);
    g_signal_connect(page.view, "drag-drop", G_CALLBACK(on_drag_drop), &page);
    // Button and key presses clear a pending drop through on_user_input.
    g_signal_connect(page.view, "button-press-event", G_CALLBACK(on_user_input), &page);
    g_signal_connect(page.view, "key-press-event", G_CALLBACK(on_user_input), &page);
    g_signal_connect(page.view, "close", G_CALLBACK(on_view_close), &page);
    return {};
}

void disconnect_page(WebPage& page) {
    // Only handlers keyed on this page are removed from its view and manager; the context's
    // handlers stay.
    g_signal_handlers_disconnect_by_data(page.view, &page);
    g_signal_handlers_disconnect_by_data(page.content_manager.get(), &page);
}

void run_script(WebKitWebView* view, const std::string& script, std::function<void()> on_done) {
    // Without a callback the script runs with no result handler at all.
    if (!on_done)
        return webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the heap-allocated callback and deletes it after the single call, whether
            // the script succeeded or failed.
            const std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
            // Whether the page ran it or went away, the message will not be run any more.
            GErrorOwner error;
            // The result is finished and released; the error is not looked at.
            const GObjectPtr<JSCValue> value(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
            (*done)();
        },
        new std::function<void()>(std::move(on_done)));
}

}  // namespace kovalin::shell::gtk
