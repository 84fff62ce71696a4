/*
 * Implements SecretStore on libsecret's asynchronous password calls. Every secret sits under one
 * fixed schema and is found by a single string attribute, "key". Each call puts the caller's
 * callback in a heap-allocated Pending and passes it to libsecret as user data. The matching
 * completion takes that Pending back, frees it, runs a Finish functor that turns the result and
 * any GError into a std::expected, and hands the outcome to the callback. Every libsecret error
 * becomes a message that starts with unavailable_prefix.
 */
#include <libsecret/secret.h>

#include <memory>

#include "common/gobject_ptr.hpp"
#include "secrets/secret_store.hpp"

namespace kovalin::secrets {

namespace {

// The schema is built once, on first use. Because it is zero-initialised, every attribute slot
// after "key" stays empty, and the empty slot ends libsecret's attribute list.
const SecretSchema* kovalin_schema() {
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = "app.kovalin.desktop.Secret";
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return &schema;
}

std::unexpected<std::string> unavailable(const GErrorOwner& error) {
    return std::unexpected(std::string(unavailable_prefix) + error.message());
}

// Owns the completion until libsecret calls back.
template <typename T>
struct Pending {
    SecretCallback<T> done;
};

// The lambda captures nothing, so it converts to the plain function pointer that
// GAsyncReadyCallback needs. Finish serves only as a type and is rebuilt inside the lambda.
// Holding the Pending in a unique_ptr frees it once the callback returns.
template <typename T, typename Finish>
GAsyncReadyCallback completion(Finish) {
    return [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending<T>> pending(static_cast<Pending<T>*>(data));
        pending->done(Finish{}(result));
    };
}

struct FinishLookup {
    std::expected<std::optional<std::string>, std::string> operator()(GAsyncResult* result) const {
        GErrorOwner error;
        const GHandle<gchar, secret_password_free> password(secret_password_lookup_finish(result, error.out()));
        if (error) return unavailable(error);
        // No error and no password means nothing is stored under this key. That is a success
        // carrying an empty optional, not a failure.
        if (!password) return std::optional<std::string>{};
        return std::optional<std::string>{std::string(password.get())};
    }
};

struct FinishStore {
    std::expected<void, std::string> operator()(GAsyncResult* result) const {
        GErrorOwner error;
        secret_password_store_finish(result, error.out());
        if (error) return unavailable(error);
        return {};
    }
};

struct FinishClear {
    std::expected<void, std::string> operator()(GAsyncResult* result) const {
        GErrorOwner error;
        secret_password_clear_finish(result, error.out());
        if (error) return unavailable(error);
        return {};
    }
};

}  // namespace

void SystemSecretStore::read(std::string_view key, SecretCallback<std::optional<std::string>> done) {
    // The key is copied because a string_view need not end in NUL, and libsecret reads the
    // attribute value as a C string that ends the vararg list at nullptr.
    const std::string attribute(key);
    secret_password_lookup(kovalin_schema(), nullptr, completion<std::optional<std::string>>(FinishLookup{}),
                           new Pending<std::optional<std::string>>{std::move(done)}, "key", attribute.c_str(), nullptr);
}

void SystemSecretStore::write(std::string_view key, std::string_view value, SecretCallback<void> done) {
    const std::string attribute(key);
    const std::string secret(value);
    // This label is the text the keyring shows for the item, for example "Kovalin refresh".
    const std::string label = "Kovalin " + attribute;
    secret_password_store(kovalin_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                          completion<void>(FinishStore{}), new Pending<void>{std::move(done)}, "key", attribute.c_str(),
                          nullptr);
}

void SystemSecretStore::remove(std::string_view key, SecretCallback<void> done) {
    const std::string attribute(key);
    secret_password_clear(kovalin_schema(), nullptr, completion<void>(FinishClear{}),
                          new Pending<void>{std::move(done)}, "key", attribute.c_str(), nullptr);
}

}  // namespace kovalin::secrets
