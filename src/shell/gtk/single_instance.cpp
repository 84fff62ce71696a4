/*
 * Wraps a GApplication registered under the identity with the open flag, so that later launches
 * find the first one over the session bus. register_identity builds the application, connects its
 * open signal to the stored link handler and only then registers it. After that,
 * another_instance_runs reads whether this process ended up as the remote side, and hand_over
 * sends one link to the primary with a blocking D-Bus call.
 */
#include "shell/gtk/single_instance.hpp"

#include <gio/gio.h>

namespace kovalin::shell::gtk {

std::expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::register_identity(
    const std::string& identity) {
    if (!g_application_id_is_valid(identity.c_str()))
        return std::unexpected("\"" + identity + "\" is not a valid application id");
    // The record is allocated on the heap, so moving the unique_ptr out does not change the
    // address that the open handler receives as its data.
    std::unique_ptr<SingleInstance> instance(
        new SingleInstance(g_application_new(identity.c_str(), G_APPLICATION_HANDLES_OPEN)));
    GApplication* application = instance->application_.get();
    g_signal_connect(application, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer data) {
                         const auto* self = static_cast<SingleInstance*>(data);
                         // Open fires in the primary instance, and each file becomes a URI for
                         // handler_; the loop stops at once while on_link has set no handler, so
                         // such links are dropped.
                         for (gint index = 0; index < count && self->handler_; ++index) {
                             const GCharPtr uri(g_file_get_uri(files[index]));
                             self->handler_(uri.get());
                         }
                     }),
                     instance.get());
    GErrorOwner error;
    // Registration decides whether this process is primary or remote, and that outcome is what
    // another_instance_runs reports.
    if (!g_application_register(application, nullptr, error.out())) return std::unexpected(error.message());
    return instance;
}

bool SingleInstance::another_instance_runs() const { return g_application_get_is_remote(application_.get()); }

std::expected<void, std::string> SingleInstance::hand_over(const std::string& link) const {
    GApplication* application = application_.get();
    // A null-terminated array, the form that ^as in the variant format string takes; the hint is
    // empty and no platform data is sent.
    const char* uris[] = {link.c_str(), nullptr};
    GErrorOwner error;
    // org.gtk.Application.Open, called directly rather than through g_application_open(), which
    // does not wait for an answer: exiting before the running instance took the link could lose it.
    const GVariantPtr answer(g_dbus_connection_call_sync(
        g_application_get_dbus_connection(application), g_application_get_application_id(application),
        g_application_get_dbus_object_path(application), "org.gtk.Application", "Open",
        g_variant_new("(^ass@a{sv})", uris, "", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
    // A timeout of -1 means the bus's default timeout, and a call that fails or times out returns
    // GLib's error text.
    if (!answer) return std::unexpected(error.message());
    return {};
}

}  // namespace kovalin::shell::gtk
