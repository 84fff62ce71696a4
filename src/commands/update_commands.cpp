/*
 * Registers the two update commands and runs their network and install work on a detached worker
 * thread, handing each outcome back to the loop thread through the shell's loop poster. A check
 * builds an updater from the settings and reports whether a newer release exists. An install
 * checks again, installs while sending progress events to the page, and waits until the Finished
 * send has called back. It then asks the shell to restart instead of answering. A blank public key
 * or a package-managed install is answered at once, without starting a thread.
 */
#include "commands/update_commands.hpp"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <thread>
#include <variant>

#include "commands/arguments.hpp"
#include "update/updater.hpp"

namespace kovalin::commands {

namespace {

// Between the page running Finished and the windows closing, as the UI expects.
constexpr auto restart_delay = std::chrono::milliseconds(150);

// The decoded arguments of install_app_update: the channel id the page listens on for progress
// events.
struct InstallArgs {
    ChannelId on_event;
};

// An empty key or one made only of whitespace counts as unconfigured, because find_first_not_of
// then returns npos.
bool is_configured(std::string_view public_key) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    return public_key.find_first_not_of(blanks) != std::string_view::npos;
}

update::UpdaterConfig updater_config(const UpdateSettings& settings) {
    return {settings.public_key, settings.endpoint, settings.current_version, settings.transport};
}

// What an update task ends with: an answer for the page, or a restart into the installed update.
struct Restart {};
using TaskOutcome = std::variant<CommandResult, Restart>;
using UpdateTask = std::function<TaskOutcome(const shell::LoopPoster& post)>;

// Runs `task` on a worker thread and hands its outcome to the loop thread. The reply only ever
// moves between threads, so it is called and destroyed on the loop thread; `shell` is touched only
// there too.
void run_on_worker(shell::Shell& shell, shell::CommandReply reply, UpdateTask task) {
    // The shell is captured by reference, so it must outlive the worker; the poster, reply and
    // task are moved into the thread.
    std::thread([&shell, post = shell.loop_poster(), reply = std::move(reply), task = std::move(task)]() mutable {
        TaskOutcome outcome;
        try {
            outcome = task(post);
        } catch (const std::exception& failure) {
            // A throw becomes an error answer carrying the exception's text, so the page still
            // gets a reply.
            outcome = CommandResult(std::unexpected(std::string(failure.what())));
        }
        // Any CommandResult is answered on the loop thread; only a Restart falls through to the
        // restart request.
        if (auto* result = std::get_if<CommandResult>(&outcome))
            return post([reply = std::move(reply), result = std::move(*result)] { reply(result); });
        // The restart replaces this process image: the page never gets an answer.
        post([&shell, reply = std::move(reply)] { shell.request_restart(); });
    }).detach();
}

// availableVersion is JSON null when there is no newer release.
Json check_record(std::string_view version, const std::optional<update::Release>& release) {
    return {{"hasUpdate", release.has_value()},
            {"currentVersion", version},
            {"availableVersion", release ? Json(release->version) : Json()}};
}

Json install_record(std::string_view status, std::string_view version) {
    // version is null in every record built here; they answer only cases where nothing was
    // installed: upToDate, packageManager and notConfigured.
    return {{"status", status}, {"currentVersion", version}, {"version", nullptr}};
}

CommandResult check_for_update(const UpdateSettings& settings) {
    auto updater = update::Updater::create(updater_config(settings));
    if (!updater) return std::unexpected(updater.error());
    auto release = updater->check();
    if (!release) return std::unexpected(release.error());
    return check_record(settings.current_version, *release);
}

// The progress events of one install, each sent to the page from the loop thread.
update::InstallProgress progress_events(const shell::LoopPoster& post, const shell::EventChannel& channel) {
    // Each message is copied into a posted closure, so events are sent on the loop thread even
    // though the callbacks run on the worker.
    const auto send = [post, channel](Json message) { post([channel, message] { channel.send(message); }); };
    // contentLength is JSON null when the download's length is unknown.
    return {[send](std::optional<std::uint64_t> length) {
                send({{"event", "Started"}, {"data", {{"contentLength", length ? Json(*length) : Json()}}}});
            },
            [send](std::uint64_t chunk) {
                send({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
            },
            [send] {
                send({{"event", "Installing"}});
            }};
}

TaskOutcome install_update(const UpdateSettings& settings, const shell::LoopPoster& post,
                           const shell::EventChannel& channel) {
    auto updater = update::Updater::create(updater_config(settings));
    if (!updater) return CommandResult(std::unexpected(updater.error()));
    auto release = updater->check();
    if (!release) return CommandResult(std::unexpected(release.error()));
    // An empty optional means no newer release, which is answered as upToDate without installing.
    if (!*release) return CommandResult(install_record("upToDate", settings.current_version));
    if (auto installed = updater->install(**release, settings.executable, progress_events(post, channel)); !installed)
        return CommandResult(std::unexpected(installed.error()));
    // The page must have run Finished before the windows close.
    auto delivered = std::make_shared<std::promise<void>>();
    auto seen = delivered->get_future();
    post([channel, delivered] { channel.send({{"event", "Finished"}}, [delivered] { delivered->set_value(); }); });
    // Only the worker blocks here, so the loop thread stays free to run the posted send that
    // releases it.
    seen.wait();
    // After Finished has gone out, the worker pauses restart_delay (150 ms) before the restart is
    // requested.
    std::this_thread::sleep_for(restart_delay);
    return Restart{};
}

}  // namespace

void register_update_commands(CommandTable& table, const UpdateSettings& settings) {
    // Computed once at registration, then copied into both closures together with the settings.
    const bool configured = is_configured(settings.public_key);
    table.add_async("check_app_update", [configured, settings](const Json&, const CommandContext& context,
                                                               shell::CommandReply reply) {
        if (!configured || settings.package_managed) return reply(check_record(settings.current_version, std::nullopt));
        run_on_worker(context.shell, std::move(reply),
                      [settings](const shell::LoopPoster&) -> TaskOutcome { return check_for_update(settings); });
    });
    table.add_async("install_app_update", [configured, settings](const Json& json, const CommandContext& context,
                                                                 shell::CommandReply reply) {
        // Arguments are decoded before the other checks, so a bad or missing onEvent is an error
        // even when updates are off.
        auto args = decode_arguments<InstallArgs>("install_app_update", json, field("onEvent", &InstallArgs::on_event));
        if (!args) return reply(std::unexpected(args.error()));
        if (settings.package_managed) return reply(install_record("packageManager", settings.current_version));
        if (!configured) return reply(install_record("notConfigured", settings.current_version));
        // The channel targets the calling window by its label and the channel id the page passed.
        const shell::EventChannel channel(context.shell, std::string(context.window_label), args->on_event.value);
        run_on_worker(context.shell, std::move(reply), [settings, channel](const shell::LoopPoster& post) {
            return install_update(settings, post, channel);
        });
    });
}

}  // namespace kovalin::commands
