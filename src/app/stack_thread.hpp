#pragma once

#include <cstddef>
#include <functional>

namespace kovalin::app {

inline constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Runs `work` on a new thread with the given stack size and waits for it. False when the thread
// could not be started.
[[nodiscard]] bool run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& work);

}  // namespace kovalin::app
