/*
 * Serves the remote-control web page, pairing and the /api/v1 control API over an HttpServer, and
 * relays each API action to the main window as an event, answering the HTTP request only when
 * answer_command() or a timeout settles it. route() sends requests to static assets, pair() or the
 * authenticated serve_api(). Deferred requests wait in pending_ keyed by request id. WebSocket
 * clients in event_clients_ get every status that publish_status() stores. Paired devices and API
 * keys live in the database as hashed secrets, and removing one closes its open sockets.
 */
#include "remote/remote_control.hpp"

#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "common/expected.hpp"
#include "remote/network_addresses.hpp"
#include "remote/secret_tokens.hpp"

namespace kovalin::remote {

namespace {

// Served for both "/" and "/stage", without the long-lived cache header that built assets get.
constexpr std::string_view page_asset = "remote.html";
// Counted in UTF-8 characters, not bytes, by device_name().
constexpr std::size_t max_name_length = 60;
constexpr std::size_t max_message_length = 500;
// configure() rejects anything below this; the upper end is the range of std::uint16_t.
constexpr std::uint16_t lowest_port = 1024;  // lower ports need administrator rights
// Browsers keep a cookie at most about this long (400 days).
constexpr std::string_view device_cookie_lifetime = "34560000";

// The phone page runs only its own code and talks only to this server.
constexpr const char* page_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self' data:; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Passed to the HttpServer at start() together with the request handlers.
std::vector<std::pair<std::string, std::string>> security_headers() {
    return {{"Content-Security-Policy", page_security_policy},
            {"X-Content-Type-Options", "nosniff"},
            {"X-Frame-Options", "DENY"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", "no-store"}};
}

// The status that GET status and new WebSocket clients see until the main window first calls
// publish_status().
Json not_live_status() {
    return Json{{"live", false},       {"serviceName", nullptr}, {"startedAt", nullptr}, {"items", Json::array()},
                {"item", nullptr},     {"slide", nullptr},       {"next", nullptr},      {"blanked", false},
                {"textHidden", false}, {"message", ""}};
}

HttpAnswer json_answer(int status, const Json& body) { return HttpAnswer{status, "application/json", body.dump(), {}}; }
HttpAnswer error_answer(int status, std::string text) { return json_answer(status, Json{{"error", std::move(text)}}); }

// Built once and shared, both by route() and by the WebSocket handshake check in start().
const HttpAnswer& unauthorized() {
    static const HttpAnswer answer = error_answer(401, "Pair this device or send an API key.");
    return answer;
}
HttpAnswer not_found() { return error_answer(404, "Not found."); }
HttpAnswer no_answer() { return error_answer(503, "Kovalin did not answer."); }

// Formats as UTC with milliseconds. Adding 1000 before cutting the first digit zero-pads them: 7
// ms gives "1007", then "007".
std::string iso_time(Clock::time_point time) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    const auto length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text.data(), length) + "." + std::to_string(1000 + milliseconds).substr(1) + "Z";
}

// Returns an empty string when the text is only whitespace, so callers can test empty() after
// trimming.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Cuts at a character boundary, so a name never ends in half a UTF-8 sequence.
std::string device_name(const Json& body) {
    // A missing or non-string "name", a blank one, or one that is not valid UTF-8 all fall back to
    // "Unnamed device".
    const auto found = body.find("name");
    std::string name = found != body.end() && found->is_string() ? trimmed(found->get<std::string>()) : "";
    if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        return "Unnamed device";
    if (g_utf8_strlen(name.c_str(), -1) <= static_cast<glong>(max_name_length)) return name;
    // g_utf8_offset_to_pointer finds the byte offset of the 61st character, so the cut keeps
    // exactly 60 characters.
    const char* end = g_utf8_offset_to_pointer(name.c_str(), max_name_length);
    return name.substr(0, static_cast<std::size_t>(end - name.c_str()));
}

// Only the media type before any ';' counts, compared without regard to case, so
// "Application/JSON; charset=utf-8" is accepted.
bool sends_json(const Request& request) {
    const auto type = request.header("Content-Type");
    if (!type) return false;
    const auto media_type = trimmed(std::string_view(*type).substr(0, type->find(';')));
    return g_ascii_strcasecmp(media_type.c_str(), "application/json") == 0;
}

// The JSON object a POST carries (an empty body counts as {}), or the answer refusing it.
std::expected<Json, HttpAnswer> json_body(const Request& request) {
    if (!sends_json(request))
        return std::unexpected(error_answer(415, "Send JSON with Content-Type: application/json."));
    if (request.body().empty()) return Json::object();
    // Parsing without exceptions yields a discarded value on bad JSON. Valid JSON that is not an
    // object, such as an array, is refused too.
    auto body = Json::parse(request.body(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::unexpected(error_answer(400, "Send a JSON object."));
    return body;
}

// The scheme is matched without regard to case, and a header that is no longer than "Bearer " is
// refused, so a value with no token gives nullopt.
std::optional<std::string> bearer_token(const Request& request) {
    const auto value = request.header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    if (!value || value->size() <= scheme.size() || g_ascii_strncasecmp(value->c_str(), scheme.data(), scheme.size()))
        return std::nullopt;
    return trimmed(std::string_view(*value).substr(scheme.size()));
}

std::optional<std::string> device_token(const Request& request) {
    const auto cookies = request.header("Cookie");
    if (!cookies) return std::nullopt;
    // The Cookie header is parsed as a semicolon-separated parameter list, and only the
    // device_cookie entry is read. The table is freed after its value has been copied into the
    // std::string.
    GHashTable* pairs = soup_header_parse_semi_param_list(cookies->c_str());
    const auto* value = static_cast<const char*>(g_hash_table_lookup(pairs, device_cookie.data()));
    std::optional<std::string> token = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    soup_header_free_param_list(pairs);
    return token;
}

// A device that has never been used since pairing reports its pairing time as lastSeenAt. An API
// key instead reports null for lastUsedAt.
Json device_record(const Credential& device) {
    return Json{{"id", device.id},
                {"name", device.name},
                {"pairedAt", device.created_at},
                {"lastSeenAt", device.last_used_at.value_or(device.created_at)}};
}

Json api_key_record(const Credential& key) {
    return Json{{"id", key.id},
                {"name", key.name},
                {"createdAt", key.created_at},
                {"lastUsedAt", key.last_used_at ? Json(*key.last_used_at) : Json(nullptr)}};
}

// The sign is checked before reading as unsigned, so -1 gives nullopt rather than a wrapped value.
// Floats and strings are refused as well.
std::optional<std::uint64_t> whole_number(const Json& body, const char* key) {
    const auto found = body.find(key);
    if (found == body.end() || !found->is_number_integer() || found->get<std::int64_t>() < 0) return std::nullopt;
    return found->get<std::uint64_t>();
}

// The action a POST /api/v1/<name> asks for, as the main window receives it, or the refusal.
constexpr std::array<std::string_view, 5> action_names{"next", "previous", "blank", "goto", "message"};

// Turns a validated request into the command payload. "blank" defaults to "toggle". For "goto", a
// missing slide means 0, but a slide that is present must still be a whole number: {"item": 2}
// gives item 2, slide 0.
std::expected<Json, HttpAnswer> remote_action(std::string_view name, const Json& body) {
    if (name == "next" || name == "previous") return Json{{"action", name}};
    if (name == "blank") {
        const auto state = body.value("state", Json("toggle"));
        if (state != "on" && state != "off" && state != "toggle")
            return std::unexpected(error_answer(400, "state must be \"on\", \"off\" or \"toggle\"."));
        return Json{{"action", "blank"}, {"state", state}};
    }
    if (name == "goto") {
        const auto item = whole_number(body, "item");
        const auto slide = body.contains("slide") ? whole_number(body, "slide") : std::optional<std::uint64_t>(0);
        if (!item || !slide) return std::unexpected(error_answer(400, "item and slide must be whole numbers from 0."));
        return Json{{"action", "goto"}, {"item", *item}, {"slide", *slide}};
    }
    if (name == "message") {
        const auto text = body.find("text");
        if (text == body.end() || !text->is_string())
            return std::unexpected(error_answer(400, "text must be a string (empty clears the message)."));
        // The length limit counts UTF-8 characters. An empty string is allowed.
        if (g_utf8_strlen(text->get_ref<const std::string&>().c_str(), -1) > static_cast<glong>(max_message_length))
            return std::unexpected(error_answer(400, "The message is too long: at most 500 characters."));
        return Json{{"action", "message"}, {"text", *text}};
    }
    return std::unexpected(not_found());
}

}  // namespace

// A request deferred until the main window answers. A timeout of 0 means no GLib source is
// attached.
struct RemoteControl::Pending {
    std::shared_ptr<Exchange> exchange;
    guint timeout = 0;
};

// The credential id and kind are kept so that removing a device or key, or all devices, can find
// and close that client's socket.
struct RemoteControl::EventClient {
    std::string credential_id;
    CredentialKind kind;
    std::unique_ptr<WebSocketClient> socket;
};

// The pairing code draws new codes from new_pairing_code(). The status starts as not live.
RemoteControl::RemoteControl(shell::Shell& shell, db::DatabaseHandle& database,
                             std::span<const shell::EmbeddedAsset> assets, RemoteControlOptions options)
    : shell_(shell),
      database_(database),
      page_assets_(assets, page_security_policy),
      options_(std::move(options)),
      pairing_code_(new_pairing_code),
      status_(not_live_status()) {}

// stop() answers every deferred request with 503 before the server and its clients go away.
RemoteControl::~RemoteControl() { stop(); }

// Remembers the stored setting even when it is off, so state() can report it. A disabled setting
// is a success with no server.
std::expected<void, std::string> RemoteControl::start_if_enabled() {
    auto stored =
        database_.with_connection([](db::Connection& connection) { return read_remote_settings(connection); });
    if (!stored) return std::unexpected(stored.error());
    settings_ = *stored;
    if (!settings_.enabled) return {};
    return start(settings_.port);
}

std::expected<void, std::string> RemoteControl::start(std::uint16_t port) {
    // Any running server is torn down first, so restarting on a new port never leaves two
    // listeners.
    stop();
    error_.reset();
    auto server = std::make_unique<HttpServer>(
        [this](std::shared_ptr<Exchange> exchange) { route(exchange); }, "/api/v1/events",
        [this](const Request& request) -> std::optional<HttpAnswer> {
            if (authenticate(request)) return std::nullopt;
            return unauthorized();
        },
        [this](const Request& request, SoupWebsocketConnection* connection) { open_event_client(request, connection); },
        security_headers());
    // A test override takes precedence over the requested port.
    const auto wanted = options_.port_override.value_or(port);
    auto bound = server->listen(wanted);
    if (!bound) {
        error_ = bound.error().port_in_use ? "Port " + std::to_string(wanted) + " is in use. Choose another port."
                                           : "Remote control could not start: " + bound.error().message;
        return std::unexpected(*error_);
    }
    // server_ is set only after listen succeeds, so listening() stays false after a failure and
    // error_ explains why.
    bound_port_ = *bound;
    server_ = std::move(server);
    return {};
}

void RemoteControl::stop() {
    while (!pending_.empty()) finish_pending(pending_.begin()->first, no_answer());
    event_clients_.clear();
    server_.reset();
    bound_port_ = 0;
}

shell::CommandResult RemoteControl::state() {
    const auto now = Clock::now();
    // While listening, the actual bound port is shown, which can differ from the stored one when
    // the override is 0 and any free port was chosen.
    const auto port = listening() ? bound_port_ : settings_.port;
    return Json{{"enabled", settings_.enabled},
                {"port", port},
                {"addresses", listening() ? server_addresses(bound_port_) : std::vector<std::string>{}},
                {"pairingCode", pairing_code_.current(now)},
                {"codeExpiresAt", iso_time(pairing_code_.expires_at(now))},
                {"listening", listening()},
                {"error", error_ ? Json(*error_) : Json(nullptr)}};
}

shell::CommandResult RemoteControl::configure(bool enabled, std::uint16_t port) {
    // Refused before anything is saved, so a bad port changes neither the database nor the server.
    if (port < lowest_port) return std::unexpected("Choose a port from 1024 to 65535.");
    const RemoteSettings wanted{enabled, port};
    auto saved =
        database_.with_connection([&](db::Connection& connection) { return save_remote_settings(connection, wanted); });
    if (!saved) return std::unexpected(saved.error());
    // Compared with the previous setting before settings_ is overwritten.
    const bool port_changed = port != settings_.port;
    settings_ = wanted;
    if (!enabled) {
        stop();
        error_.reset();
    } else if (!listening() || port_changed) {
        (void)start(port);  // a failure shows in the state's error
    }
    return state();
}

void RemoteControl::route(const std::shared_ptr<Exchange>& exchange) {
    const auto path = exchange->path();
    const bool get = exchange->method() == "GET";
    // The page is served for both paths; only /assets/ paths get the immutable cache header.
    if (get && (path == "/" || path == "/stage")) return exchange->answer(serve_asset(std::string(page_asset), false));
    if (get && path.starts_with("/assets/")) return exchange->answer(serve_asset(path, true));
    // /pair needs no credential, since pairing is how a device gets one. Any method other than
    // POST is 404.
    if (path == "/pair") return exchange->answer(exchange->method() == "POST" ? pair(*exchange) : not_found());
    if (!path.starts_with("/api/")) return exchange->answer(not_found());
    // Every /api/ path requires a valid credential, either an API key as a bearer token or a
    // device cookie.
    const auto credential = authenticate(*exchange);
    if (!credential) return exchange->answer(unauthorized());
    serve_api(exchange);
}

HttpAnswer RemoteControl::serve_asset(const std::string& path, bool immutable) const {
    auto asset = page_assets_.respond(path);
    HttpAnswer answer{asset.status, asset.content_type, std::move(asset.body), std::move(asset.headers)};
    // Built assets carry a content hash in their names; the page itself must always be fresh.
    if (immutable && asset.status == 200) answer.headers.emplace_back("Cache-Control", "max-age=31536000, immutable");
    return answer;
}

// Checks run in order: JSON body, then the per-address wrong-code limit, then the code itself. A
// blocked address gets 429 even when its code is right.
HttpAnswer RemoteControl::pair(const Request& request) {
    auto body = json_body(request);
    if (!body) return body.error();
    const auto now = Clock::now();
    const auto address = request.client_address();
    if (const auto wait = wrong_codes_.wait_for(address, now); wait.count() > 0) {
        const auto seconds = std::to_string(wait.count());
        auto answer = json_answer(429, Json{{"error", "Too many wrong codes. Try again in " + seconds + " seconds."},
                                            {"retryAfter", wait.count()}});
        // Carries the same seconds as the JSON body, for clients that read the standard header.
        answer.headers.emplace_back("Retry-After", seconds);
        return answer;
    }
    const auto code = body->find("code");
    // A missing or non-string code counts as a wrong code just like a mismatch.
    if (code == body->end() || !code->is_string() || !pairing_code_.matches(code->get<std::string>(), now)) {
        wrong_codes_.record_wrong_code(address, now);
        return error_answer(401, "That code is not right.");
    }
    // Only the hash of the token is stored; the token itself reaches the phone only in the cookie
    // set below.
    const auto token = new_secret();
    auto device = database_.with_connection([&](db::Connection& connection) {
        return add_credential(connection, CredentialKind::Device, device_name(*body), secret_hash(token));
    });
    if (!device) return error_answer(500, "The device could not be saved: " + device.error());
    pairing_code_.renew(now);  // one code pairs one device
    announce_devices_changed();
    auto answer = json_answer(200, Json{{"device", device_record(*device)}});
    answer.headers.emplace_back(
        "Set-Cookie", std::string(device_cookie) + "=" + token +
                          "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + std::string(device_cookie_lifetime));
    return answer;
}

// A bearer token, when present, is used and the cookie is ignored. A stored credential of the
// other kind is refused, so a device token sent as a bearer fails.
std::optional<Credential> RemoteControl::authenticate(const Request& request) {
    const auto bearer = bearer_token(request);
    const auto secret = bearer ? bearer : device_token(request);
    if (!secret || secret->empty()) return std::nullopt;
    auto found = database_.with_connection(
        [&](db::Connection& connection) { return use_credential(connection, secret_hash(*secret)); });
    // Both a database error and an unknown secret end as nullopt, which callers turn into 401.
    if (!found || !*found) return std::nullopt;
    // A key is only good as a key and a device token only as a cookie.
    const auto expected_kind = bearer ? CredentialKind::ApiKey : CredentialKind::Device;
    if ((*found)->kind != expected_kind) return std::nullopt;
    return std::move(**found);
}

void RemoteControl::serve_api(const std::shared_ptr<Exchange>& exchange) {
    constexpr std::string_view prefix = "/api/v1/";
    const auto path = exchange->path();
    // A path under /api/ but not /api/v1/ gets an empty name, so it is answered with 404.
    const auto name = path.starts_with(prefix) ? std::string_view(path).substr(prefix.size()) : std::string_view();
    // GET status answers at once from the last published status. Every action must be POST and one
    // of action_names.
    if (name == "status")
        return exchange->answer(exchange->method() == "GET" ? json_answer(200, status_) : not_found());
    if (exchange->method() != "POST" || std::ranges::find(action_names, name) == action_names.end())
        return exchange->answer(not_found());
    auto body = json_body(*exchange);
    if (!body) return exchange->answer(body.error());
    auto action = remote_action(name, *body);
    if (!action) return exchange->answer(action.error());
    send_to_main_window(exchange, std::move(*action));
}

void RemoteControl::send_to_main_window(const std::shared_ptr<Exchange>& exchange, Json command) {
    // Ids count up from 1 per object: "remote-1", "remote-2", and so on. The main window echoes
    // the id back to answer_command().
    const auto request_id = "remote-" + std::to_string(next_request_++);
    command["requestId"] = request_id;
    // When the main window is missing or the emit fails, the request gets 503 at once and nothing
    // is left pending.
    if (!shell_.has_window(options_.main_window_label) ||
        !shell_.emit_to(options_.main_window_label, remote_command_event, command))
        return exchange->answer(no_answer());
    exchange->defer();
    auto pending = std::make_unique<Pending>();
    pending->exchange = exchange;
    struct TimeoutTag {
        RemoteControl* control;
        std::string request_id;
    };
    // The timeout is in milliseconds, 2000 by default. The tag is freed by the destroy notify
    // whenever the source goes, whether it fires or finish_pending removes it.
    pending->timeout = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(options_.answer_timeout.count()),
        [](void* data) -> gboolean {
            auto* tag = static_cast<TimeoutTag*>(data);
            // Clearing the id first keeps finish_pending from calling g_source_remove on the
            // source that is firing now.
            if (const auto found = tag->control->pending_.find(tag->request_id); found != tag->control->pending_.end())
                found->second->timeout = 0;  // this source ends by returning G_SOURCE_REMOVE
            tag->control->finish_pending(tag->request_id, no_answer());
            return G_SOURCE_REMOVE;
        },
        new TimeoutTag{this, request_id}, [](void* data) { delete static_cast<TimeoutTag*>(data); });
    pending_.emplace(request_id, std::move(pending));
}

// An unknown id, from an answer after the timeout or one already finished, is ignored. The entry
// leaves the map before its source is removed and the exchange is answered.
void RemoteControl::finish_pending(const std::string& request_id, const HttpAnswer& answer) {
    const auto found = pending_.find(request_id);
    if (found == pending_.end()) return;
    auto pending = std::move(found->second);
    pending_.erase(found);
    if (pending->timeout != 0) g_source_remove(pending->timeout);
    pending->exchange->answer(answer);
}

void RemoteControl::answer_command(const std::string& request_id, bool ok, const std::optional<std::string>& error) {
    // A success answers with the current status_, so the client sees the state as of the main
    // window's answer.
    if (ok) return finish_pending(request_id, json_answer(200, status_));
    finish_pending(request_id, error_answer(409, error.value_or("Kovalin could not do that.")));
}

void RemoteControl::publish_status(Json status) {
    status_ = std::move(status);
    broadcast_status();
}

void RemoteControl::broadcast_status() {
    // Uses the same message shape as the first message that open_event_client() sends.
    const auto message = Json{{"type", "status"}, {"status", status_}}.dump();
    for (const auto& client : event_clients_) client->socket->send_text(message);
}

void RemoteControl::open_event_client(const Request& request, SoupWebsocketConnection* connection) {
    const auto credential = authenticate(request);
    // Checked again here because the credential may have been removed since the handshake.
    if (!credential) return;  // forgotten between the handshake's check and now; the connection just closes
    auto client = std::make_unique<EventClient>(EventClient{credential->id, credential->kind, nullptr});
    auto* entry = client.get();
    // The close callback removes the client by pointer identity, so the list drops the entry once
    // its connection ends.
    client->socket = std::make_unique<WebSocketClient>(connection, [this, entry](WebSocketClient&) {
        std::erase_if(event_clients_, [entry](const auto& held) { return held.get() == entry; });
    });
    // The current status is sent at once, so a new client does not wait for the next change.
    client->socket->send_text(Json{{"type", "status"}, {"status", status_}}.dump());
    event_clients_.push_back(std::move(client));
}

void RemoteControl::close_event_clients(const std::function<bool(const EventClient&)>& which) {
    // Collected first: a client whose connection ends at once leaves the list while it closes.
    std::vector<WebSocketClient*> closing;
    for (const auto& client : event_clients_)
        if (which(*client)) closing.push_back(client->socket.get());
    for (auto* socket : closing) socket->close("Access to Kovalin was withdrawn.");
}

shell::CommandResult RemoteControl::list_devices() {
    auto devices = database_.with_connection(
        [](db::Connection& connection) { return list_credentials(connection, CredentialKind::Device); });
    if (!devices) return std::unexpected(devices.error());
    Json records = Json::array();
    for (const auto& device : *devices) records.push_back(device_record(device));
    return records;
}

shell::CommandResult RemoteControl::list_api_keys() {
    auto keys = database_.with_connection(
        [](db::Connection& connection) { return list_credentials(connection, CredentialKind::ApiKey); });
    if (!keys) return std::unexpected(keys.error());
    Json records = Json::array();
    for (const auto& key : *keys) records.push_back(api_key_record(key));
    return records;
}

// Returns null JSON on success. Sockets opened with the removed credential are closed right away.
shell::CommandResult RemoteControl::remove_device_or_key(CredentialKind kind, const std::string& id) {
    auto removed =
        database_.with_connection([&](db::Connection& connection) { return remove_credential(connection, kind, id); });
    if (!removed) return std::unexpected(removed.error());
    close_event_clients([&id](const EventClient& client) { return client.credential_id == id; });
    return Json();
}

// Only device removals announce a change; revoke_api_key does not.
shell::CommandResult RemoteControl::forget_device(const std::string& id) {
    auto forgotten = remove_device_or_key(CredentialKind::Device, id);
    if (forgotten) announce_devices_changed();
    return forgotten;
}

shell::CommandResult RemoteControl::forget_all_devices() {
    auto removed = database_.with_connection(
        [](db::Connection& connection) { return remove_credentials(connection, CredentialKind::Device); });
    if (!removed) return std::unexpected(removed.error());
    // Closes every client that authenticated with a device cookie, leaving API-key clients
    // connected.
    close_event_clients([](const EventClient& client) { return client.kind == CredentialKind::Device; });
    announce_devices_changed();
    return Json();
}

shell::CommandResult RemoteControl::create_api_key(const std::string& name) {
    // The name is trimmed, and a blank name is refused before any secret is made.
    const auto label = trimmed(name);
    if (label.empty()) return std::unexpected("Give the key a name.");
    const auto key = new_secret();
    auto created = database_.with_connection([&](db::Connection& connection) {
        return add_credential(connection, CredentialKind::ApiKey, label, secret_hash(key));
    });
    if (!created) return std::unexpected(created.error());
    // The plain key appears only in this result; the database keeps its hash.
    return Json{{"id", created->id}, {"name", created->name}, {"key", key}};
}

shell::CommandResult RemoteControl::revoke_api_key(const std::string& id) {
    return remove_device_or_key(CredentialKind::ApiKey, id);
}

void RemoteControl::announce_devices_changed() { (void)shell_.emit(remote_devices_changed_event, Json::object()); }

}  // namespace kovalin::remote
