#pragma once
// One running Kovalin per data directory, found by later launches on the session bus (GApplication's
// single-instance open): the first launch owns the identity and receives the links later launches
// hand over. Without a session bus every launch counts as the first. Event-loop thread only.

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "common/gobject_ptr.hpp"

using GApplication = struct _GApplication;

namespace kovalin::shell::gtk {

class SingleInstance {
public:
    // Receives each link a later launch hands over, on the loop thread. The text is as sent: the
    // receiver checks it.
    using LinkHandler = std::function<void(const std::string& link)>;

    // Registers `identity` (a valid D-Bus application id). Fails with GLib's reason when the bus
    // answers but the registration does not succeed.
    [[nodiscard]] static std::expected<std::unique_ptr<SingleInstance>, std::string> register_identity(
        const std::string& identity);

    // Another launch of the same identity runs and owns it.
    [[nodiscard]] bool another_instance_runs() const;
    // Sends `link` to the running instance and waits until it has taken it.
    [[nodiscard]] std::expected<void, std::string> hand_over(const std::string& link) const;
    // The first instance: where handed-over links go from now on.
    void on_link(LinkHandler handler) { handler_ = std::move(handler); }
    // The registered application, for what else belongs to it (desktop notifications); owned here.
    [[nodiscard]] GApplication* application() const { return application_.get(); }

private:
    explicit SingleInstance(GApplication* application) : application_(application) {}

    GObjectPtr<GApplication> application_;
    LinkHandler handler_;
};

}  // namespace kovalin::shell::gtk
