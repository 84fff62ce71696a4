#include <libsecret/secret.h>

#include <memory>

#include "secrets/secret_store.hpp"

namespace kovalin::secrets {

namespace {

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

struct ErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct PasswordFree {
    void operator()(gchar* password) const noexcept { secret_password_free(password); }
};

std::unexpected<std::string> unavailable(const ErrorPtr& error) {
    return std::unexpected(std::string(unavailable_prefix) + (error ? error->message : "unknown error"));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> SystemSecretStore::read(std::string_view key) {
    GError* raw_error = nullptr;
    const std::string attribute(key);
    std::unique_ptr<gchar, PasswordFree> password(
        secret_password_lookup_sync(kovalin_schema(), nullptr, &raw_error, "key", attribute.c_str(), nullptr));
    ErrorPtr error(raw_error);
    if (error) return unavailable(error);
    if (!password) return std::optional<std::string>{};
    return std::optional<std::string>{std::string(password.get())};
}

std::expected<void, std::string> SystemSecretStore::write(std::string_view key, std::string_view value) {
    GError* raw_error = nullptr;
    const std::string attribute(key);
    const std::string secret(value);
    const std::string label = "Kovalin " + attribute;
    secret_password_store_sync(kovalin_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                               &raw_error, "key", attribute.c_str(), nullptr);
    ErrorPtr error(raw_error);
    if (error) return unavailable(error);
    return {};
}

std::expected<void, std::string> SystemSecretStore::remove(std::string_view key) {
    GError* raw_error = nullptr;
    const std::string attribute(key);
    secret_password_clear_sync(kovalin_schema(), nullptr, &raw_error, "key", attribute.c_str(), nullptr);
    ErrorPtr error(raw_error);
    if (error) return unavailable(error);
    return {};
}

}  // namespace kovalin::secrets
