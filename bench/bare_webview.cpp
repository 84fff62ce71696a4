// Baselines for the desktop benchmarks: a bare WebKitGTK window of the app's size.
// - No flag (cold start): started the same way as the app, it quits when its first page has loaded.
// - --first-screen (cold start): quits when its page marks its first frame, as the app's UI marks
//   its first screen; --idle (memory) shows the same page and stays open until killed. With
//   --document-browser the window uses the app's cache model instead of WebKit's default.
// - --bridge-echo (bridge round trip): launched by WebKitWebDriver like the app; its "kovalin"
//   script-message handler answers every message with the message itself.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace {

constexpr const char* bare_page = "<!doctype html><title>bare</title><p>bare</p>";

GtkWidget* show_in_window(GtkWidget* view, const char* page = bare_page) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
    gtk_widget_show_all(window);
    return window;
}

int run_cold_start() {
    GtkWidget* view = webkit_web_view_new();
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED) gtk_main_quit();
                     }),
                     nullptr);
    show_in_window(view);
    gtk_main();
    return 0;
}

// Like the app's UI: once the document has run, the next animation frame posts the mark.
constexpr const char* first_screen_page =
    "<!doctype html><title>bare</title><p>bare</p><script>requestAnimationFrame(() => "
    "window.webkit.messageHandlers.kovalinFirstScreen?.postMessage(null))</script>";

int run_first_screen(bool stay_open) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    if (!stay_open) {
        g_signal_connect(manager, "script-message-received::kovalinFirstScreen", G_CALLBACK(gtk_main_quit), nullptr);
        if (!webkit_user_content_manager_register_script_message_handler(manager, "kovalinFirstScreen")) return 1;
    }
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    GtkWidget* window = show_in_window(view, first_screen_page);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return 0;
}

// The least a reply can cost: the message goes back as it came, with no parsing or dispatch.
gboolean echo_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, message);
    return TRUE;
}

WebKitWebView* hand_view_to_driver(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_view_to_driver), view);
}

int run_bridge_echo() {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-with-reply-received::kovalin", G_CALLBACK(echo_message), nullptr);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, "kovalin", nullptr)) return 1;
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_automation_allowed(context, TRUE);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              manager, "is-controlled-by-automation", TRUE, nullptr));
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    GtkWidget* window = show_in_window(view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return 0;
}

bool has_flag(int argc, char** argv, std::string_view flag) {
    for (int index = 1; index < argc; ++index)
        if (argv[index] == flag) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    if (has_flag(argc, argv, "--document-browser"))
        webkit_web_context_set_cache_model(webkit_web_context_get_default(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--bridge-echo") return run_bridge_echo();
    if (mode == "--first-screen" || mode == "--idle") return run_first_screen(mode == "--idle");
    return run_cold_start();
}
