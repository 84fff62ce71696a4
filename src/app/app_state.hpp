#pragma once
// State shared by commands: owned by main() for the life of the process, read on the event-loop
// thread only.

#include <memory>

#include "db/database_handle.hpp"
#include "remote/remote_control.hpp"
#include "secrets/secret_store.hpp"

namespace kovalin::app {

struct AppState {
    std::unique_ptr<db::DatabaseHandle> database;  // registered by the start-up hook
    std::unique_ptr<secrets::SecretStore> secrets;
    std::unique_ptr<remote::RemoteControl> remote;  // made once the database is open; uses it
};

}  // namespace kovalin::app
