/*
 * Connects one "open-notification" action, taking a string parameter, to the GApplication. A click
 * then reaches the stored clicked_ callback with the notification's id, which show set as the
 * action's target. The action's signal holds a pointer to clicked_, so the object cannot be
 * copied. The destructor disconnects that signal and removes the action before clicked_ is
 * destroyed.
 */
#include "shell/gtk/desktop_notifications.hpp"

#include <gio/gio.h>

namespace kovalin::shell::gtk {

namespace {

constexpr const char* open_action_name = "open-notification";

void on_open_activated(GSimpleAction*, GVariant* parameter, gpointer data) {
    // Activations whose parameter is missing or not a string are dropped without calling clicked.
    if (parameter == nullptr || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
    const auto& clicked = *static_cast<const std::function<void(const std::string&)>*>(data);
    clicked(g_variant_get_string(parameter, nullptr));
}

}  // namespace

DesktopNotifications::DesktopNotifications(GApplication* application,
                                           std::function<void(const std::string& id)> clicked)
    : application_(application),
      action_(g_simple_action_new(open_action_name, G_VARIANT_TYPE_STRING)),
      clicked_(std::move(clicked)) {
    g_signal_connect(action_.get(), "activate", G_CALLBACK(on_open_activated), &clicked_);
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action_.get()));
}

DesktopNotifications::~DesktopNotifications() {
    // Disconnecting by &clicked_ and removing the action stops any later activation from reaching
    // the freed callback.
    g_signal_handlers_disconnect_by_data(action_.get(), &clicked_);
    g_action_map_remove_action(G_ACTION_MAP(application_), open_action_name);
}

std::expected<void, std::string> DesktopNotifications::show(const Notification& notification) const {
    // Sending is refused unless this process is the registered primary instance, since only that
    // instance's actions receive the click.
    if (!g_application_get_is_registered(application_) || g_application_get_is_remote(application_))
        return std::unexpected(
            "Desktop notifications are not available: another Kovalin with the same data is running, or there "
            "is no session bus");
    const GObjectPtr<GNotification> sent(g_notification_new(notification.title.c_str()));
    g_notification_set_body(sent.get(), notification.body.c_str());
    g_notification_set_default_action_and_target(sent.get(), (std::string("app.") + open_action_name).c_str(), "s",
                                                 notification.id.c_str());
    // The notification's id serves both as GLib's notification id and as the action target.
    // Showing again with the same id replaces the earlier notification instead of adding a second.
    g_application_send_notification(application_, notification.id.c_str(), sent.get());
    return {};
}

}  // namespace kovalin::shell::gtk
