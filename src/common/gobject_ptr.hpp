#pragma once
// RAII owners for GLib handles: the shell's windows and web views, the update downloads, the
// keyring calls. One rule for all of them: a handle is released by the function that belongs to it.

#include <glib-object.h>

#include <memory>
#include <string>

namespace kovalin {

// Releases a handle with `Release` (g_object_unref, g_bytes_unref, a boxed type's unref...); null
// is left alone.
template <auto Release>
struct GReleaser {
    template <typename T>
    void operator()(T* handle) const noexcept {
        if (handle != nullptr) Release(handle);
    }
};
template <typename T, auto Release>
using GHandle = std::unique_ptr<T, GReleaser<Release>>;

template <typename T>
using GObjectPtr = GHandle<T, g_object_unref>;
using GCharPtr = GHandle<gchar, g_free>;
using GVariantPtr = GHandle<GVariant, g_variant_unref>;

// A new reference to `object` (null stays null), for keeping what GLib only lends.
template <typename T>
[[nodiscard]] GObjectPtr<T> add_reference(T* object) {
    return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Receives the error of a GLib call and frees it: `call(..., error.out())`, then `error.message()`.
class GErrorOwner {
public:
    GErrorOwner() = default;
    GErrorOwner(const GErrorOwner&) = delete;
    GErrorOwner& operator=(const GErrorOwner&) = delete;
    ~GErrorOwner() { g_clear_error(&error_); }

    // For the next call's GError** argument; an error an earlier call left is dropped first, as
    // GLib wants an empty slot.
    [[nodiscard]] GError** out() noexcept {
        g_clear_error(&error_);
        return &error_;
    }
    [[nodiscard]] explicit operator bool() const noexcept { return error_ != nullptr; }
    // GLib's text, or "unknown error" when the call failed without saying why.
    [[nodiscard]] std::string message() const { return error_ != nullptr ? error_->message : "unknown error"; }

private:
    GError* error_ = nullptr;
};

}  // namespace kovalin
