#pragma once
// The one shared connection behind one mutex. Every database command holds the lock for its
// whole run. A command that throws while holding it poisons the lock: later commands fail with
// the fixed poisoned-lock text instead of running on a connection in an unknown state.

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <type_traits>

#include "db/connection.hpp"

namespace kovalin::db {

inline constexpr const char* poisoned_lock_message = "poisoned lock: another task failed inside";

class DatabaseHandle {
public:
    explicit DatabaseHandle(Connection connection) : connection_(std::move(connection)) {}

    // Runs `work(Connection&)` under the lock. `work` returns std::expected<T, std::string>.
    template <typename Work>
    auto with_connection(Work&& work) -> std::invoke_result_t<Work, Connection&> {
        using Result = std::invoke_result_t<Work, Connection&>;
        std::lock_guard lock(mutex_);
        if (poisoned_) return Result(std::unexpected(poisoned_lock_message));
        try {
            return work(connection_);
        } catch (const std::exception& failure) {
            poisoned_ = true;
            return Result(std::unexpected(std::string(failure.what())));
        } catch (...) {
            poisoned_ = true;
            return Result(std::unexpected("unknown failure"));
        }
    }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    Connection connection_;
};

}  // namespace kovalin::db
