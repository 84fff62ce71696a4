/*
 * Keeps services and their ordered items in `services` and `service_items`. Readers step one query
 * and turn each row into a record through read_texts, which copies leading TEXT columns in order
 * into given fields. save_service and duplicate_service open a Transaction first and return early
 * on any failure, so its destructor rolls back the whole change. An item's position is its index
 * in the caller's vector, and reads return items sorted by it.
 */
#include "db/services.hpp"

namespace kovalin::db {

namespace {
// Reads the first columns of `row`, in order, into `targets`.
std::expected<void, std::string> read_texts(const Statement& row, std::initializer_list<std::string*> targets) {
    // The first pointer gets column 0, and so on; on a failed column the earlier targets stay
    // filled and the rest are untouched.
    int index = 0;
    for (auto* target : targets) {
        auto text = row.text_column(index++);
        if (!text) return std::unexpected(text.error());
        *target = std::move(*text);
    }
    return {};
}

std::expected<ServiceItem, std::string> read_item(const Statement& row) {
    ServiceItem item;
    // The pointer order must match the column order of load_items' SELECT.
    if (auto read = read_texts(row, {&item.id, &item.kind, &item.title, &item.content}); !read)
        return std::unexpected(read.error());
    return item;
}

std::expected<std::vector<ServiceItem>, std::string> load_items(Connection& connection, std::string_view id) {
    auto statement = connection.prepare(
        "SELECT id, kind, title, content FROM service_items WHERE service_id = ?1 ORDER BY position");
    if (!statement) return std::unexpected(statement.error());
    // A bind failure is not lost: the first step inside collect_rows reports it.
    statement->bind(1, id);
    return collect_rows(*statement, read_item);
}

std::expected<void, std::string> insert_items(Connection& connection, std::string_view service_id,
                                              const std::vector<ServiceItem>& items) {
    // Position is the vector index, 0 to size-1, which satisfies PRIMARY KEY(service_id, position)
    // and the position check; an item id repeated in `items` fails UNIQUE(service_id, id) with
    // that error.
    for (std::size_t position = 0; position < items.size(); ++position) {
        const auto& item = items[position];
        // Prepared per item, but the previous iteration's Statement went back to the cache at the
        // end of its body, so this takes it again without parsing.
        auto statement = connection.prepare(
            "INSERT INTO service_items (service_id, position, id, kind, title, content) VALUES (?1, ?2, ?3, ?4, ?5, "
            "?6)");
        if (!statement) return std::unexpected(statement.error());
        auto ran = statement->bind(1, service_id)
                       .bind(2, static_cast<std::int64_t>(position))
                       .bind(3, item.id)
                       .bind(4, item.kind)
                       .bind(5, item.title)
                       .bind(6, item.content)
                       .run();
        if (!ran) return ran;
    }
    return {};
}

std::expected<bool, std::string> service_exists(Connection& connection, std::string_view id) {
    auto statement = connection.prepare("SELECT 1 FROM services WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->bind(1, id).step();
    if (!stepped) return std::unexpected(stepped.error());
    return *stepped == Statement::Step::Row;
}
}  // namespace

std::expected<std::vector<ServiceSummary>, std::string> list_services(Connection& connection) {
    // rowid breaks ties between equal updated_at values, latest insert first; the subquery counts
    // 0 for a service without items.
    auto statement = connection.prepare(
        "SELECT s.id, s.name, s.created_at, s.updated_at, "
        "(SELECT COUNT(*) FROM service_items i WHERE i.service_id = s.id) "
        "FROM services s ORDER BY s.updated_at DESC, s.rowid DESC");
    if (!statement) return std::unexpected(statement.error());
    return collect_rows(*statement, [](const Statement& row) -> std::expected<ServiceSummary, std::string> {
        ServiceSummary summary;
        if (auto read = read_texts(row, {&summary.id, &summary.name, &summary.created_at, &summary.updated_at}); !read)
            return std::unexpected(read.error());
        auto count = row.integer_column(4);
        if (!count) return std::unexpected(count.error());
        summary.item_count = *count;
        return summary;
    });
}

std::expected<std::optional<Service>, std::string> load_service(Connection& connection, std::string_view id) {
    auto statement = connection.prepare("SELECT id, name, created_at, updated_at FROM services WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    auto stepped = statement->bind(1, id).step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == Statement::Step::Done) return std::optional<Service>{};
    Service service;
    if (auto read = read_texts(*statement, {&service.id, &service.name, &service.created_at, &service.updated_at});
        !read)
        return std::unexpected(read.error());
    // Runs while the service query still sits on its row; the two SQL texts differ, so they use
    // separate statements.
    auto items = load_items(connection, id);
    if (!items) return std::unexpected(items.error());
    service.items = std::move(*items);
    return std::optional<Service>{std::move(service)};
}

std::expected<std::string, std::string> save_service(Connection& connection, std::string_view id, std::string_view name,
                                                     const std::vector<ServiceItem>& items) {
    auto transaction = Transaction::begin(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // Both times come from the columns' defaults: one instant for a new service.
    auto upsert = connection.prepare(
        "INSERT INTO services (id, name) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
        "updated_at = excluded.updated_at RETURNING updated_at");
    if (!upsert) return std::unexpected(upsert.error());
    // For an existing id, excluded.updated_at is the fresh default of the rejected row, so
    // updated_at moves forward while created_at stays.
    auto stepped = upsert->bind(1, id).bind(2, name).step();
    if (!stepped) return std::unexpected(stepped.error());
    auto updated_at = upsert->text_column(0);
    if (!updated_at) return std::unexpected(updated_at.error());
    // Steps the upsert on to Done so it has finished before the item statements run.
    if (auto finished = upsert->step(); !finished) return std::unexpected(finished.error());

    auto clear = connection.prepare("DELETE FROM service_items WHERE service_id = ?1");
    if (!clear) return std::unexpected(clear.error());
    // Items are replaced wholesale: all old rows go, then the new list goes in at positions 0
    // onward; an empty `items` leaves the service with none.
    if (auto cleared = clear->bind(1, id).run(); !cleared) return std::unexpected(cleared.error());
    if (auto inserted = insert_items(connection, id, items); !inserted) return std::unexpected(inserted.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return updated_at;
}

std::expected<void, std::string> delete_service(Connection& connection, std::string_view id) {
    auto statement = connection.prepare("DELETE FROM services WHERE id = ?1");
    if (!statement) return std::unexpected(statement.error());
    // The items go by ON DELETE CASCADE; an unknown id deletes nothing and succeeds.
    return statement->bind(1, id).run();
}

std::expected<std::optional<Service>, std::string> duplicate_service(Connection& connection, std::string_view id,
                                                                     std::string_view new_id, std::string_view name) {
    auto transaction = Transaction::begin(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // Checked inside the IMMEDIATE transaction, so no other writer can take new_id between this
    // check and the insert.
    auto taken = service_exists(connection, new_id);
    if (!taken) return std::unexpected(taken.error());
    if (*taken) return std::unexpected("A service with id \"" + std::string(new_id) + "\" already exists.");

    // If `id` does not exist the SELECT yields nothing, so no row is inserted and no error raised;
    // the final load then returns an empty optional. The copy's times come from the column
    // defaults.
    auto copy = connection.prepare("INSERT INTO services (id, name) SELECT ?2, ?3 FROM services WHERE id = ?1");
    if (!copy) return std::unexpected(copy.error());
    if (auto copied = copy->bind(1, id).bind(2, new_id).bind(3, name).run(); !copied)
        return std::unexpected(copied.error());
    // Positions and item ids are copied as they are; UNIQUE(service_id, id) applies per service,
    // so the copies do not clash with the originals.
    auto copy_items = connection.prepare(
        "INSERT INTO service_items (service_id, position, id, kind, title, content) "
        "SELECT ?2, position, id, kind, title, content FROM service_items WHERE service_id = ?1");
    if (!copy_items) return std::unexpected(copy_items.error());
    if (auto copied = copy_items->bind(1, id).bind(2, new_id).run(); !copied) return std::unexpected(copied.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return load_service(connection, new_id);
}

}  // namespace kovalin::db
