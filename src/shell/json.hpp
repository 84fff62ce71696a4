#pragma once
// Records crossing the bridge keep their keys in declaration order.

#include <nlohmann/json.hpp>

namespace kovalin {
using Json = nlohmann::ordered_json;
}
