// Kovalin desktop entry point: context on a large-stack thread, then the shell and its loop.

#include <unistd.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/build_settings.hpp"
#include "app/commands.hpp"
#include "app/config.hpp"
#include "app/context.hpp"
#include "app/invite_link.hpp"
#include "app/notification_clicks.hpp"
#include "app/remote_startup.hpp"
#include "app/runtime_settings.hpp"
#include "app/stack_thread.hpp"
#include "app/startup.hpp"
#include "app/update_settings.hpp"
#include "commands/presenter_commands.hpp"
#include "secrets/secret_store.hpp"
#include "shell/app_data_dir.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/single_instance.hpp"
#include "update/installer.hpp"
#include "update/rollback.hpp"

namespace {

// Exit status for both ways the application context can fail: the stack thread could not start, or
// building the context threw.
constexpr int context_failure_status = 101;
constexpr const char* icon_resource = "/app/kovalin/desktop/icon.png";  // src/app/icon.gresource.xml

// Each argument after the program name is compared whole, so a flag only counts when it is given
// exactly.
bool has_flag(int argc, char** argv, std::string_view flag) {
    for (int index = 1; index < argc; ++index)
        if (argv[index] == flag) return true;
    return false;
}

// When both flags are given, the first-screen exit wins because it is checked first.
kovalin::shell::gtk::BenchmarkExit benchmark_exit(int argc, char** argv) {
    using kovalin::shell::gtk::BenchmarkExit;
    if (has_flag(argc, argv, "--exit-after-first-screen")) return BenchmarkExit::FirstScreen;
    if (has_flag(argc, argv, "--exit-after-first-load")) return BenchmarkExit::FirstLoad;
    return BenchmarkExit::None;
}

// Runs create_app_context on a thread with a stack of context_stack_size. Any exception leaves the
// optional empty, and main then reports it. A thread that cannot start ends the process here
// instead.
std::optional<kovalin::app::AppContext> build_context(const kovalin::app::RuntimeSettings& settings) {
    std::optional<kovalin::app::AppContext> context;
    const bool ran = kovalin::app::run_on_thread_with_stack(kovalin::app::context_stack_size, [&context, &settings] {
        try {
            context.emplace(kovalin::app::create_app_context(kovalin::shell::embedded_assets(), settings));
        } catch (...) {
            context.reset();
        }
    });
    if (!ran) {
        std::cerr << "unable to create thread with 8MiB stack\n";
        std::exit(context_failure_status);
    }
    return context;
}

// Passed as a function to instance_identity, write_test_start_marker, read_runtime_settings and
// start_remote_control, which read environment variables through it.
const char* environment(const char* name) { return std::getenv(name); }

using kovalin::shell::gtk::SingleInstance;

// This launch, registered under its data directory's identity; null (after a warning) when that
// fails, and the launch then simply runs on its own.
std::unique_ptr<SingleInstance> register_instance() {
    auto instance =
        SingleInstance::register_identity(kovalin::shell::instance_identity(kovalin::app::identifier, environment));
    if (instance) return std::move(*instance);
    std::cerr << "Warning: invite links opened elsewhere will not reach this window: " << instance.error() << '\n';
    return nullptr;
}

// True when the running instance took the link; otherwise this launch opens it itself.
bool handed_over(const SingleInstance* instance, const std::optional<kovalin::app::InviteLink>& link) {
    namespace app = kovalin::app;
    // Without a registration this launch cannot reach another instance, so it keeps the link; only
    // a HandOver route sends it.
    if (instance == nullptr || app::route_launch(link, instance->another_instance_runs()) != app::LaunchRoute::HandOver)
        return false;
    const auto sent = instance->hand_over(link->text());
    // A failed hand-over is only a warning: returning false lets main carry on and open the link
    // in this window.
    if (!sent)
        std::cerr << "Warning: the running Kovalin did not take the invite link, opening it here: " << sent.error()
                  << '\n';
    return sent.has_value();
}

// After an update was renamed over the executable: start it in place of this process, with the
// arguments this one had, watched until its first window has loaded. /proc/self/exe would name the
// old, deleted image.
[[noreturn]] void start_again(const kovalin::update::ProcessImage& image) {
    // The watcher is started first because a successful execv replaces this process, and nothing
    // after it runs.
    kovalin::update::start_trial_watcher(image.executable, image.arguments);
    std::vector<char*> arguments;
    // execv takes a null-terminated array of char*; the strings stay owned by image.arguments
    // until execv replaces the process or fails.
    for (const auto& argument : image.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execv(image.executable.c_str(), arguments.data());
    std::perror("Kovalin could not restart after the update");
    std::exit(EXIT_FAILURE);
}

// "--watch-update FD EXECUTABLE ARGUMENTS...": this process watches an update's first start.
std::optional<int> run_as_trial_watcher(int argc, char** argv) {
    // Needs the flag, a descriptor and an executable. For example, the flag followed by 5 and a
    // path gives fd 5, that path, and the rest of argv as its arguments.
    if (argc < 4 || argv[1] != kovalin::update::watch_flag) return std::nullopt;
    const std::string_view fd_text(argv[2]);
    int fd = -1;
    // from_chars must consume the whole text: with "5x" it stops at the x, so the watcher exits
    // with failure instead of using a partial number.
    if (std::from_chars(fd_text.data(), fd_text.data() + fd_text.size(), fd).ptr != fd_text.data() + fd_text.size())
        return EXIT_FAILURE;
    return kovalin::update::watch_trial(fd, argv[3], {argv + 4, argv + argc});
}

// An update whose first start never reported back (it crashed, or its watcher was stopped) is put
// back to the previous version by the next launch, unless that update is still starting elsewhere.
bool went_back_from_unfinished_update(const kovalin::update::ProcessImage& image,
                                      const kovalin::update::HealthReport& health, const SingleInstance* instance) {
    namespace update = kovalin::update;
    // There is no rollback when this launch is itself the update on trial, when no trial is
    // pending, or when another registered instance runs. The result is true only when roll_back
    // succeeds.
    if (health.on_trial() || !update::trial_pending(image.executable)) return false;
    if (instance != nullptr && instance->another_instance_runs()) return false;
    return update::roll_back(image.executable).has_value();
}

}  // namespace

int main(int argc, char** argv) {
    namespace app = kovalin::app;
    // Watcher mode is checked before anything else, so a watcher process never registers an
    // identity, builds a context or opens a window.
    if (const auto watched = run_as_trial_watcher(argc, argv)) return *watched;
    // Without a recorded image, the health report gets an empty path, and the checks on
    // process_image skip both rollback and restart.
    const auto process_image = kovalin::update::record_process_image();
    kovalin::update::HealthReport health(process_image ? process_image->executable : std::filesystem::path{});
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto link = app::invite_link_from_arguments(arguments, std::cerr);
    auto instance = register_instance();
    // The running instance opens the link, so this launch ends with success.
    if (handed_over(instance.get(), link)) return 0;
    // After a rollback, the restored executable is started in place of this process; start_again
    // never returns.
    if (process_image && went_back_from_unfinished_update(*process_image, health, instance.get())) {
        instance.reset();  // the previous version takes over the identity
        start_again(*process_image);
    }

    app::write_test_start_marker(environment);
    const auto settings = app::read_runtime_settings(environment, std::cerr);
    auto context = build_context(settings);
    if (!context) {
        std::cerr << "Kovalin could not create its application context\n";
        return context_failure_status;
    }

    // When there is a note, it becomes a script appended to the settings script as the
    // document-start script.
    const auto rollback_note =
        process_image ? kovalin::update::take_rollback_note(process_image->executable) : std::nullopt;
    // application is null when registration failed, and the dev server URL is set only in builds
    // that use one. on_first_load captures health by reference; health lives in main for the whole
    // run.
    kovalin::shell::gtk::GtkShellOptions options{
        .identifier = std::string(app::identifier),
        .assets = context->assets,
        .content_security_policy = context->content_security_policy,
        .dev_server_url =
            app::build::use_dev_server ? std::optional<std::string>(app::build::dev_server_url) : std::nullopt,
        .automation = has_flag(argc, argv, "--automation"),
        .benchmark_exit = benchmark_exit(argc, argv),
        .application_name = std::string(app::product_name),
        .document_start_script = context->settings_script + app::rollback_notice_script(rollback_note),
        .icon_resource = icon_resource,
        .on_first_load = [&health] { health.report_healthy(); },
        .application = instance ? instance->application() : nullptr,
    };
    auto shell = kovalin::shell::gtk::GtkShell::create(std::move(options));
    if (!shell) {
        std::cerr << "Error running Kovalin application: " << shell.error() << '\n';
        return 0;
    }

    app::AppState state;
    state.secrets = std::make_unique<kovalin::secrets::SystemSecretStore>();
    (*shell)->set_command_handler(app::make_command_handler(context->commands, state));
    (*shell)->set_window_event_handler(kovalin::commands::presenter_window_rules(**shell, app::main_window_label));
    (*shell)->set_window_permissions(app::window_permissions());
    (*shell)->set_notification_click_handler(
        [&desktop = **shell](const std::string& id) { app::open_clicked_notification(desktop, id, std::cerr); });

    auto& desktop = **shell;
    if (instance)
        instance->on_link(
            [&desktop](const std::string& text) { app::open_handed_over_link(desktop, text, std::cerr); });
    // Inside the loop the main window comes first, then the startup hook, then remote control. A
    // failure of the window or the hook ends the process with EXIT_FAILURE.
    desktop.run([&desktop, &state, &link, &context] {
        if (auto created = desktop.create_window(app::main_window_options(link)); !created) {
            std::cerr << app::setup_failure_message(created.error()) << '\n';
            std::exit(EXIT_FAILURE);
        }
        // The hook gets the data directory through a function that asks the desktop only when it
        // is called.
        const app::StartupServices services{[&desktop] { return desktop.app_data_dir(); }, std::cerr};
        if (auto hook = app::run_startup_hook(state, services); !hook) {
            std::cerr << app::setup_failure_message(hook.error()) << '\n';
            std::exit(EXIT_FAILURE);
        }
        app::start_remote_control(state, desktop, context->assets, environment, std::cerr);
    });
    // An ordinary close returns 0; a requested restart also needs the recorded image to exec.
    if (!desktop.restart_requested() || !process_image) return 0;
    // Windows are closed; the database and the web views go before the new image starts.
    state.remote.reset();
    state.database.reset();
    shell->reset();
    instance.reset();  // the new image takes over the identity
    // execv runs none of this process's destructors, which is why each of these is reset
    // explicitly above.
    start_again(*process_image);
}
