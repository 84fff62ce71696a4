/*
 * Runs a callable on a new POSIX thread with a chosen stack size and blocks until it ends.
 */
#include "app/stack_thread.hpp"

#include <pthread.h>

namespace kovalin::app {

bool run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool sized = pthread_attr_setstacksize(&attributes, stack_size) == 0;
    pthread_t thread{};
    // Captureless, so it converts to pthread_create's function pointer; the callable comes in
    // through the void* argument.
    const auto body = [](void* data) -> void* {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
    };
    const bool started =
        sized && pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    // Joining before returning keeps `work`, passed by address, alive for the thread's whole run.
    return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace kovalin::app
