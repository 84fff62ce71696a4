#pragma once
// Monadic helpers for std::expected, which this compiler's library does not provide yet.

#include <expected>
#include <type_traits>
#include <utility>

namespace kovalin {

// Applies `work` to the value (or to nothing for expected<void>), keeping the error.
template <typename T, typename E, typename Work>
auto transform(std::expected<T, E> result, Work&& work) {
    if constexpr (std::is_void_v<T>) {
        using U = std::invoke_result_t<Work>;
        if (!result) return std::expected<U, E>(std::unexpect, std::move(result.error()));
        if constexpr (std::is_void_v<U>) {
            work();
            return std::expected<U, E>();
        } else {
            return std::expected<U, E>(work());
        }
    } else {
        using U = std::invoke_result_t<Work, T&&>;
        if (!result) return std::expected<U, E>(std::unexpect, std::move(result.error()));
        if constexpr (std::is_void_v<U>) {
            work(std::move(*result));
            return std::expected<U, E>();
        } else {
            return std::expected<U, E>(work(std::move(*result)));
        }
    }
}

// Runs `work` (which returns an expected) only on success.
template <typename E, typename Work>
auto and_then(std::expected<void, E> result, Work&& work) -> std::invoke_result_t<Work> {
    if (!result) return std::invoke_result_t<Work>(std::unexpect, std::move(result.error()));
    return work();
}

}  // namespace kovalin
