/*
 * Maps window operations to and from their bridge names through one fixed table, and checks a
 * window label against a permission map before an operation is used. Both name lookups scan the
 * same seven entries, so an entry added there can at once be both parsed and printed.
 * refusal_message builds its text from those same names.
 */
#include "shell/window_operations.hpp"

#include <array>
#include <utility>

namespace kovalin::shell {

namespace {

constexpr std::array<std::pair<WindowOperation, std::string_view>, 7> operation_names{{
    {WindowOperation::IsMinimized, "isMinimized"},
    {WindowOperation::WatchResize, "watchResize"},
    {WindowOperation::UnwatchResize, "unwatchResize"},
    {WindowOperation::Monitors, "monitors"},
    {WindowOperation::StartDragging, "startDragging"},
    {WindowOperation::Close, "close"},
    {WindowOperation::SetFullscreen, "setFullscreen"},
}};

}  // namespace

std::string_view operation_name(WindowOperation operation) {
    for (const auto& [known, name] : operation_names)
        if (known == operation) return name;
    // Reached only for an operation value that is not in the table.
    return "unknown";
}

std::optional<WindowOperation> parse_window_operation(std::string_view name) {
    for (const auto& [operation, known] : operation_names)
        if (known == name) return operation;
    return std::nullopt;
}

bool is_allowed(const WindowPermissions& permissions, std::string_view label, WindowOperation operation) {
    const auto granted = permissions.find(label);
    // A label absent from the map is refused every operation, exactly as a listed label whose set
    // is empty.
    return granted != permissions.end() && granted->second.contains(operation);
}

std::string refusal_message(std::string_view label, WindowOperation operation) {
    return "window operation \"" + std::string(operation_name(operation)) + "\" is not allowed for window \"" +
           std::string(label) + "\"";
}

}  // namespace kovalin::shell
