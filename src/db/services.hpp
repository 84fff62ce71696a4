#pragma once
// Services (running orders) in `services` and `service_items`. An item's content is JSON text
// owned by the UI; this layer stores it as given and leaves checking it to the commands.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace kovalin::db {

struct ServiceItem {
    std::string id;  // unique within its service
    std::string kind;
    std::string title;
    std::string content;
};

struct ServiceSummary {
    std::string id;
    std::string name;
    std::string created_at;  // UTC, ISO 8601 with milliseconds
    std::string updated_at;
    std::int64_t item_count = 0;
};

struct Service {
    std::string id;
    std::string name;
    std::string created_at;
    std::string updated_at;
    std::vector<ServiceItem> items;  // in running order
};

// Most recently saved first.
[[nodiscard]] std::expected<std::vector<ServiceSummary>, std::string> list_services(Connection& connection);
[[nodiscard]] std::expected<std::optional<Service>, std::string> load_service(Connection& connection,
                                                                              std::string_view id);
// Creates the service or replaces its name and every item, in one transaction; keeps the creation
// time of an existing one. Returns the new update time.
[[nodiscard]] std::expected<std::string, std::string> save_service(Connection& connection, std::string_view id,
                                                                   std::string_view name,
                                                                   const std::vector<ServiceItem>& items);
// Deleting an unknown id is not an error; the items go with their service.
[[nodiscard]] std::expected<void, std::string> delete_service(Connection& connection, std::string_view id);
// Copies a service and its items (same item ids: they are unique per service) under a new id and
// name. Null when there is no service `id`.
[[nodiscard]] std::expected<std::optional<Service>, std::string> duplicate_service(Connection& connection,
                                                                                   std::string_view id,
                                                                                   std::string_view new_id,
                                                                                   std::string_view name);

}  // namespace kovalin::db
