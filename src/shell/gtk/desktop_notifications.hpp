#pragma once
// Desktop notifications sent as GNotification through the registered GApplication: GLib hands them
// to whichever notification service the session has (portal, GTK's, or org.freedesktop.Notifications).
// A click activates the application's "open-notification" action with the notification's id.
// Event-loop thread only.

#include <expected>
#include <functional>
#include <string>

#include "common/gobject_ptr.hpp"
#include "shell/shell.hpp"

using GApplication = struct _GApplication;
using GSimpleAction = struct _GSimpleAction;

namespace kovalin::shell::gtk {

class DesktopNotifications {
public:
    // `application` must stay alive as long as this object. `clicked` runs on the loop thread with
    // the id of the notification the user clicked.
    DesktopNotifications(GApplication* application, std::function<void(const std::string& id)> clicked);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Fails when this launch does not own its application id on the session bus (another launch
    // runs with the same data, or there is no bus).
    [[nodiscard]] std::expected<void, std::string> show(const Notification& notification) const;

private:
    GApplication* application_;
    GObjectPtr<GSimpleAction> action_;
    std::function<void(const std::string& id)> clicked_;
};

}  // namespace kovalin::shell::gtk
