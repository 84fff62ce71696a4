// The remote-control server on a real loopback port, driven by a real libsoup client, with the
// main window stood in for by the fake shell (its page answers through answer_command).

#include <brotli/encode.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>

#include "common/gobject_ptr.hpp"
#include "db/schema.hpp"
#include "remote/remote_control.hpp"
#include "remote/secret_tokens.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

// A status of -1 marks a transport failure rather than an HTTP answer. Headers go into a map keyed
// by name, so a repeated header keeps its last value.
struct Response {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;
    // Json::parse throws on a body that is not JSON, and that fails the test.
    [[nodiscard]] Json json() const { return Json::parse(body); }
};

// Shared between the test and the completion callback. response stays empty until finished() fills
// it.
struct Call {
    std::optional<Response> response;
    GObjectPtr<SoupMessage> message;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// Spins this thread's default main context, blocking for each event. There is no timeout, so a
// condition that never becomes true hangs the test.
void run_until(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// A libsoup client on this thread's main context, where the server also runs.
class LoopbackClient {
public:
    // Sends a request without waiting and returns a Call the test can poll. This lets a test act,
    // for example answer as the main window, while the request is still open.
    std::shared_ptr<Call> start(const char* method, const std::string& url, const Headers& headers = {},
                                std::optional<std::string> body = std::nullopt,
                                const char* content_type = "application/json") {
        auto call = std::make_shared<Call>();
        call->message.reset(soup_message_new(method, url.c_str()));
        SoupMessageHeaders* request_headers = soup_message_get_request_headers(call->message.get());
        for (const auto& [name, value] : headers)
            soup_message_headers_append(request_headers, name.c_str(), value.c_str());
        if (body) {
            GHandle<GBytes, g_bytes_unref> bytes(g_bytes_new(body->data(), body->size()));
            soup_message_set_request_body_from_bytes(call->message.get(), content_type, bytes.get());
        }
        // A heap copy of the shared_ptr is passed as user data, so the Call stays alive until
        // finished() runs even if the caller drops its own copy. finished() takes the copy back
        // into a unique_ptr, which deletes it.
        auto* held = new std::shared_ptr<Call>(call);
        soup_session_send_and_read_async(session_.get(), call->message.get(), G_PRIORITY_DEFAULT, nullptr, finished,
                                         held);
        return call;
    }

    Response request(const char* method, const std::string& url, const Headers& headers = {},
                     std::optional<std::string> body = std::nullopt, const char* content_type = "application/json") {
        // The server and client share this thread's main context, so spinning it until the
        // response arrives lets both sides make progress.
        auto call = start(method, url, headers, std::move(body), content_type);
        run_until([&call] { return call->response.has_value(); });
        return *call->response;
    }

    // Public so open_events can open its WebSocket on the same session.
    GObjectPtr<SoupSession> session_{soup_session_new()};

private:
    static void finished(GObject* source, GAsyncResult* result, void* data) {
        std::unique_ptr<std::shared_ptr<Call>> held(static_cast<std::shared_ptr<Call>*>(data));
        auto& call = **held;
        GErrorOwner error;
        GHandle<GBytes, g_bytes_unref> bytes(
            soup_session_send_and_read_finish(SOUP_SESSION(source), result, error.out()));
        Response response;
        // Only a transport error gives -1. A 4xx or 5xx is an ordinary response with its own
        // status.
        response.status = error ? -1 : static_cast<int>(soup_message_get_status(call.message.get()));
        if (bytes) {
            gsize size = 0;
            const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
            // A null data pointer, as an empty GBytes may give, becomes an empty body instead of
            // reaching assign.
            response.body.assign(data_bytes == nullptr ? "" : data_bytes, size);
        }
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_message_get_response_headers(call.message.get()));
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) response.headers[name] = value;
        call.response = std::move(response);
    }
};

// A WebSocket client that keeps every text it receives and notices the close.
struct EventStream {
    GObjectPtr<SoupWebsocketConnection> connection;
    std::vector<Json> messages;
    bool closed = false;
    bool failed = false;
    bool finished_connecting = false;
};

// Starts a WebSocket handshake and spins the main context until it ends, then returns the stream,
// whether or not it connected.
std::shared_ptr<EventStream> open_events(LoopbackClient& client, const std::string& url, const Headers& headers) {
    auto stream = std::make_shared<EventStream>();
    SoupMessage* message = soup_message_new("GET", url.c_str());
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_message_get_request_headers(message), name.c_str(), value.c_str());
    // As with start(), the heap copy keeps the EventStream alive until the callback runs, and the
    // callback's unique_ptr deletes it.
    auto* held = new std::shared_ptr<EventStream>(stream);
    soup_session_websocket_connect_async(
        client.session_.get(), message, nullptr, nullptr, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, void* data) {
            std::unique_ptr<std::shared_ptr<EventStream>> owner(static_cast<std::shared_ptr<EventStream>*>(data));
            auto& events = **owner;
            // Set before checking the outcome, so run_until below also stops when the handshake is
            // refused.
            events.finished_connecting = true;
            // The error is not collected; a refused upgrade only leaves the connection empty and
            // marks failed.
            events.connection.reset(soup_session_websocket_connect_finish(SOUP_SESSION(source), result, nullptr));
            if (!events.connection) {
                events.failed = true;
                return;
            }
            // The handlers get a raw pointer to the EventStream. It owns the connection they are
            // attached to, so they never run after it is gone while the test holds the stream.
            g_signal_connect(
                events.connection.get(), "message",
                G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes* text, void* target) {
                    gsize size = 0;
                    const auto* bytes = static_cast<const char*>(g_bytes_get_data(text, &size));
                    // Each text frame is parsed as JSON, so a frame that is not JSON throws inside
                    // the handler.
                    static_cast<EventStream*>(target)->messages.push_back(Json::parse(std::string(bytes, size)));
                }),
                &events);
            g_signal_connect(events.connection.get(), "closed", G_CALLBACK(+[](SoupWebsocketConnection*, void* target) {
                                 static_cast<EventStream*>(target)->closed = true;
                             }),
                             &events);
        },
        held);
    g_object_unref(message);
    run_until([&stream] { return stream->finished_connecting; });
    return stream;
}

// Compresses with Brotli at quality 5. The buffer starts at the encoder's maximum size plus some
// slack, and is then shrunk to the size the encoder wrote.
std::vector<unsigned char> compressed(std::string_view text) {
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// The page and script are stored compressed, with their plain sizes. The tests compare bodies with
// this plain text, so the server must send them decompressed.
const std::string page_text = "<!doctype html><title>Remote</title>";
const std::string script_text = "console.log('remote')";

class RemoteServer : public ::testing::Test {
protected:
    // The order matters. The database and the main window must exist before the remote control is
    // built. The control is built with a 2-second answer timeout and turned on at once, so every
    // test starts with base set.
    RemoteServer() {
        auto connection = db::open_local_database(directory.path() / db::database_file_name);
        if (!connection) throw std::runtime_error(connection.error());
        database = std::make_unique<db::DatabaseHandle>(std::move(*connection));
        if (!shell.create_window(plain_window("main"))) throw std::runtime_error("no main window");
        remote = make_remote(std::chrono::milliseconds(2000));
        base = turn_on(*remote);
    }

    std::unique_ptr<remote::RemoteControl> make_remote(std::chrono::milliseconds answer_timeout) {
        return std::make_unique<remote::RemoteControl>(
            shell, *database, assets, remote::RemoteControlOptions{"main", std::uint16_t{0}, answer_timeout});
    }

    // Turns the server on (on a port the system picks) and answers its loopback address.
    std::string turn_on(remote::RemoteControl& control) {
        const auto state = control.configure(true, remote::default_port);
        // Throws when the server is not listening, so a fixture that cannot bind fails before any
        // test body runs.
        if (!state || !state->at("listening").get<bool>()) throw std::runtime_error("the server did not start");
        // Tests append paths like "pair" straight onto this address, so it must end with a slash.
        return state->at("addresses").back().get<std::string>();
    }

    // Reads the current code from the control's state, as the main window would show it.
    std::string pairing_code() { return remote->state()->at("pairingCode").get<std::string>(); }

    // Pairs a device with the current code and answers its cookie ("kovalin_remote=...").
    std::string pair_device(const std::string& name = "Pastor's phone") {
        const auto paired =
            client.request("POST", base + "pair", {}, Json{{"code", pairing_code()}, {"name", name}}.dump());
        if (paired.status != 200) throw std::runtime_error("pairing failed: " + paired.body);
        const auto cookie = paired.headers.at("Set-Cookie");
        // Keeps only "name=value" and drops the attributes, ready to send back in a Cookie header.
        return cookie.substr(0, cookie.find(';'));
    }

    std::string api_key(const std::string& name = "Button box") {
        return remote->create_api_key(name)->at("key").get<std::string>();
    }

    static Headers bearer(const std::string& key) { return {{"Authorization", "Bearer " + key}}; }

    // The remote-command events the main window's page received.
    std::vector<Json> remote_commands() {
        std::vector<Json> commands;
        // Only page events sent to "main" under the remote-command name count, so other page
        // calls, such as device-change events, are left out.
        for (const auto& call : shell.page_calls())
            if (call.label == "main" && call.first == remote::remote_command_event) commands.push_back(call.second);
        return commands;
    }

    TempDirectory directory;
    std::unique_ptr<db::DatabaseHandle> database;
    FakeShell shell;
    // page_bytes and script_bytes are declared before assets, so they are already filled when
    // assets refers to them.
    std::vector<unsigned char> page_bytes = compressed(page_text);
    std::vector<unsigned char> script_bytes = compressed(script_text);
    // Each asset holds its name, its compressed bytes and the length of its uncompressed text.
    std::vector<shell::EmbeddedAsset> assets{{"remote.html", page_bytes, page_text.size()},
                                             {"assets/remote-1a2b.js", script_bytes, script_text.size()}};
    LoopbackClient client;
    std::unique_ptr<remote::RemoteControl> remote;
    std::string base;
};

TEST_F(RemoteServer, ServesThePageAndAssetsWithoutAuthorisationAndWithSecurityHeaders) {
    // Both the root path and "stage" serve the page with no credentials. Each answer has caching
    // turned off and carries the security headers.
    for (const auto& path : {"", "stage"}) {
        const auto page = client.request("GET", base + path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.body, page_text) << path;
        EXPECT_EQ(page.headers.at("Cache-Control"), "no-store");
        EXPECT_NE(page.headers.at("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
        EXPECT_EQ(page.headers.at("X-Content-Type-Options"), "nosniff");
    }
    const auto script = client.request("GET", base + "assets/remote-1a2b.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.body, script_text);
    EXPECT_EQ(script.headers.at("Content-Type"), "text/javascript; charset=utf-8");
    // Each of these gives 404 with nosniff: a dot-dot path, a missing asset, a name that is not a
    // listed asset, and a path below a file.
    for (const auto& path : {"assets/../remote.html", "assets/missing.js", "index.html", "remote.html/x"}) {
        const auto missing = client.request("GET", base + path);
        EXPECT_EQ(missing.status, 404) << path;
        EXPECT_EQ(missing.headers.at("X-Content-Type-Options"), "nosniff") << path;
    }
}

// A revoked key and a forgotten device's cookie are made first, so stale credentials are tried
// along with none at all. Other cases send an empty bearer, a key sent as a cookie, and the wrong
// scheme. Every route, even an unknown one, answers 401 with the same text.
TEST_F(RemoteServer, EveryApiRouteRefusesAClientWithoutValidCredentialsAndTellsThePageNothing) {
    const auto key = api_key();
    const auto revoked = remote->create_api_key("Old box").value();
    ASSERT_TRUE(remote->revoke_api_key(revoked.at("id").get<std::string>()));
    const auto forgotten_cookie = pair_device("Old phone");
    ASSERT_TRUE(remote->forget_all_devices());
    const std::vector<Headers> refused{
        {},
        {{"Authorization", "Bearer " + remote::new_secret()}},
        {{"Authorization", "Bearer "}},
        {{"Authorization", "Bearer " + revoked.at("key").get<std::string>()}},
        {{"Cookie", forgotten_cookie}},
        {{"Cookie", "kovalin_remote=" + key}},  // a key is not a device token
        {{"Authorization", "Basic " + key}},
    };
    const std::vector<std::pair<const char*, std::string>> routes{
        {"GET", "api/v1/status"}, {"POST", "api/v1/next"},    {"POST", "api/v1/previous"}, {"POST", "api/v1/blank"},
        {"POST", "api/v1/goto"},  {"POST", "api/v1/message"}, {"GET", "api/v1/unknown"},
    };
    for (const auto& headers : refused)
        for (const auto& [method, path] : routes) {
            const auto answer = client.request(method, base + path, headers, std::string("{}"));
            EXPECT_EQ(answer.status, 401) << method << ' ' << path;
            EXPECT_EQ(answer.json().at("error"), "Pair this device or send an API key.");
        }
    // None of the refused requests reached the main window.
    EXPECT_TRUE(remote_commands().empty());
}

TEST_F(RemoteServer, AGoodKeyReadsTheStatusAndARevokedOneIsRefusedAtOnce) {
    const auto created = remote->create_api_key("Button box");
    ASSERT_TRUE(created) << created.error();
    const auto key = created->at("key").get<std::string>();
    const Json status{{"live", true}, {"serviceName", "Sunday"}, {"message", ""}};
    remote->publish_status(status);

    // A valid key reads exactly the status published just before.
    const auto read = client.request("GET", base + "api/v1/status", bearer(key));
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(read.json(), status);
    const auto listed = remote->list_api_keys().value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].at("name"), "Button box");
    // The successful read set lastUsedAt, and the listing never includes the key itself.
    EXPECT_TRUE(listed[0].at("lastUsedAt").is_string());
    EXPECT_FALSE(listed[0].contains("key"));

    ASSERT_TRUE(remote->revoke_api_key(created->at("id").get<std::string>()));
    // Revocation applies to the very next request.
    EXPECT_EQ(client.request("GET", base + "api/v1/status", bearer(key)).status, 401);
}

TEST_F(RemoteServer, AnActionReachesTheMainWindowAndTheAnswerFinishesTheRequest) {
    const auto key = api_key();
    struct Case {
        std::string path;
        Json body;
        Json command;
    };
    for (const auto& [path, body, command] : std::vector<Case>{
             {"next", Json::object(), {{"action", "next"}}},
             {"previous", Json::object(), {{"action", "previous"}}},
             {"blank", {{"state", "on"}}, {{"action", "blank"}, {"state", "on"}}},
             {"blank", Json::object(), {{"action", "blank"}, {"state", "toggle"}}},
             {"goto", {{"item", 2}, {"slide", 3}}, {{"action", "goto"}, {"item", 2}, {"slide", 3}}},
             {"goto", {{"item", 1}}, {{"action", "goto"}, {"item", 1}, {"slide", 0}}},
             {"message", {{"text", "Two minutes"}}, {{"action", "message"}, {"text", "Two minutes"}}},
         }) {
        const auto before = remote_commands().size();
        // The request stays open until the main window answers, so the test waits for the page
        // event instead of for the response.
        auto call = client.start("POST", base + "api/v1/" + path, bearer(key), body.dump());
        run_until([&] { return remote_commands().size() > before; });
        auto sent = remote_commands().back();
        const auto request_id = sent.at("requestId").get<std::string>();
        // Removing the generated requestId leaves the action itself. Omitted fields take defaults:
        // blank without a state becomes "toggle", and goto without a slide uses slide 0.
        sent.erase("requestId");
        EXPECT_EQ(sent, command) << path;
        EXPECT_FALSE(call->response) << "answered before the main window did";

        // The status is published before the answer, and the response body is the status at the
        // time the command is answered.
        const Json status{{"live", true}, {"step", path}};
        remote->publish_status(status);
        remote->answer_command(request_id, true, std::nullopt);
        run_until([&] { return call->response.has_value(); });
        EXPECT_EQ(call->response->status, 200) << path;
        EXPECT_EQ(call->response->json(), status) << path;
    }
}

TEST_F(RemoteServer, AFailedActionAnswers409WithThePagesText) {
    const auto key = api_key();
    auto call = client.start("POST", base + "api/v1/goto", bearer(key), Json{{"item", 9}}.dump());
    run_until([&] { return !remote_commands().empty(); });
    // A failed answer ends the request with 409, and the page's text becomes the JSON error.
    remote->answer_command(remote_commands().back().at("requestId"), false, "There is no item 10.");
    run_until([&] { return call->response.has_value(); });
    EXPECT_EQ(call->response->status, 409);
    EXPECT_EQ(call->response->json().at("error"), "There is no item 10.");
}

TEST_F(RemoteServer, AMainWindowThatNeverAnswersGives503AndALateAnswerIsDropped) {
    // Replaces the fixture's control with one that waits only 50 ms for an answer, and takes the
    // new base address.
    remote = make_remote(std::chrono::milliseconds(50));
    base = turn_on(*remote);
    const auto key = api_key();
    const auto answer = client.request("POST", base + "api/v1/next", bearer(key), std::string("{}"));
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.json().at("error"), "Kovalin did not answer.");
    // Answering after the timeout is accepted without effect.
    remote->answer_command(remote_commands().back().at("requestId"), true, std::nullopt);

    // With the main window closed, the same action again gives 503.
    ASSERT_TRUE(shell.close_window("main"));
    const auto closed = client.request("POST", base + "api/v1/next", bearer(key), std::string("{}"));
    EXPECT_EQ(closed.status, 503);
}

TEST_F(RemoteServer, RefusesBadRequestsBeforeTheyReachTheMainWindow) {
    const auto key = api_key();
    struct Case {
        std::string path;
        std::string body;
        const char* content_type;
        int status;
    };
    // The cases check the content type first (415), then the JSON shape and each field (400). A
    // text over 500 characters gives 400. POST to the status route and an unknown action give 404.
    // A 17 KiB body gives 413, on the pairing route as well.
    for (const auto& [path, body, content_type, status] : std::vector<Case>{
             {"api/v1/next", "{}", "application/x-www-form-urlencoded", 415},
             {"api/v1/next", "{}", "text/plain", 415},
             {"api/v1/next", "not json", "application/json", 400},
             {"api/v1/next", "[1]", "application/json", 400},
             {"api/v1/blank", R"({"state":"maybe"})", "application/json", 400},
             {"api/v1/goto", R"({"item":-1})", "application/json", 400},
             {"api/v1/goto", R"({"slide":1})", "application/json", 400},
             {"api/v1/message", R"({"text":5})", "application/json", 400},
             {"api/v1/message", Json{{"text", std::string(501, 'x')}}.dump(), "application/json", 400},
             {"api/v1/status", "{}", "application/json", 404},
             {"api/v1/shutdown", "{}", "application/json", 404},
             {"api/v1/next", std::string(17 * 1024, ' '), "application/json", 413},
             {"pair", std::string(17 * 1024, ' '), "application/json", 413},
         }) {
        const auto answer = client.request("POST", base + path, bearer(key), body, content_type);
        EXPECT_EQ(answer.status, status) << path << ' ' << body.substr(0, 40);
        // Every refusal carries a JSON body with a text error.
        EXPECT_TRUE(answer.json().at("error").is_string()) << path;
    }
    // An action route only takes POST, so GET on it is 404.
    EXPECT_EQ(client.request("GET", base + "api/v1/next", bearer(key)).status, 404);
    // None of the bad requests produced a page event.
    EXPECT_TRUE(remote_commands().empty());
}

TEST_F(RemoteServer, PairingWithTheCodeGivesACookieThatWorksUntilTheDeviceIsForgotten) {
    // A wrong code gives 401 and sets no cookie.
    const auto wrong = client.request("POST", base + "pair", {}, Json{{"code", "000000x"}, {"name", "Phone"}}.dump());
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json().at("error"), "That code is not right.");
    EXPECT_FALSE(wrong.headers.contains("Set-Cookie"));

    const auto code = pairing_code();
    const auto paired = client.request("POST", base + "pair", {}, Json{{"code", code}, {"name", "Phone"}}.dump());
    ASSERT_EQ(paired.status, 200) << paired.body;
    // The cookie is HttpOnly, SameSite=Strict and scoped to the whole path.
    const auto set_cookie = paired.headers.at("Set-Cookie");
    EXPECT_TRUE(set_cookie.starts_with("kovalin_remote=")) << set_cookie;
    EXPECT_NE(set_cookie.find("; HttpOnly; SameSite=Strict; Path=/"), std::string::npos) << set_cookie;
    // A successful pairing replaces the code, so the same code cannot pair a second device.
    EXPECT_NE(pairing_code(), code) << "a code pairs one device";
    const auto cookie = set_cookie.substr(0, set_cookie.find(';'));

    const auto devices = remote->list_devices().value();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].at("name"), "Phone");
    // The device cookie is still found when it comes after another cookie in the header.
    EXPECT_EQ(client.request("GET", base + "api/v1/status", {{"Cookie", "theme=dark; " + cookie}}).status, 200);

    ASSERT_TRUE(remote->forget_device(devices[0].at("id").get<std::string>()));
    EXPECT_EQ(client.request("GET", base + "api/v1/status", {{"Cookie", cookie}}).status, 401);
    std::size_t announced = 0;
    // Adding a bool counts it as 0 or 1, so this counts the device-change events the page
    // received.
    for (const auto& call : shell.page_calls()) announced += call.first == remote::remote_devices_changed_event;
    EXPECT_EQ(announced, 2u);  // paired, forgotten
}

TEST_F(RemoteServer, FiveWrongCodesAMinuteMakeTheAddressWaitEvenWithTheRightCode) {
    // Each of the first five wrong codes gives 401 from the loopback address.
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(client.request("POST", base + "pair", {}, R"({"code":"abcdef"})").status, 401) << attempt;
    // The sixth attempt carries the right code but is still held back. The wait, between 1 and 60
    // seconds, appears in the JSON, the message and the Retry-After header, and no device is
    // added.
    const auto held = client.request("POST", base + "pair", {}, Json{{"code", pairing_code()}}.dump());
    EXPECT_EQ(held.status, 429);
    const auto wait = held.json().at("retryAfter").get<int>();
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 60);
    EXPECT_EQ(held.json().at("error"), "Too many wrong codes. Try again in " + std::to_string(wait) + " seconds.");
    EXPECT_EQ(held.headers.at("Retry-After"), std::to_string(wait));
    EXPECT_TRUE(remote->list_devices().value().empty());
}

// Four streams are opened: by key, by cookie, with nothing, and with the key in the query string.
// The last two must fail, so a key is taken only from the header.
TEST_F(RemoteServer, EventClientsGetTheStatusOnConnectAndOnEveryPublishAndLoseItWhenTheKeyGoes) {
    const auto created = remote->create_api_key("Show control").value();
    const auto key = created.at("key").get<std::string>();
    const auto cookie = pair_device();
    // Step 0 is published before the streams connect. Each accepted stream gets it on connecting,
    // then steps 1–3 from the publishes, four messages in order.
    remote->publish_status(Json{{"step", 0}});
    auto by_key = open_events(client, base + "api/v1/events", bearer(key));
    auto by_cookie = open_events(client, base + "api/v1/events", {{"Cookie", cookie}});
    auto refused = open_events(client, base + "api/v1/events", {});
    auto by_query = open_events(client, base + "api/v1/events?key=" + key, {});
    ASSERT_FALSE(by_key->failed);
    ASSERT_FALSE(by_cookie->failed);
    EXPECT_TRUE(refused->failed);
    EXPECT_TRUE(by_query->failed);

    for (int step = 1; step <= 3; ++step) remote->publish_status(Json{{"step", step}});
    for (const auto& stream : {by_key, by_cookie}) {
        run_until([&] { return stream->messages.size() == 4; });
        for (int step = 0; step <= 3; ++step)
            EXPECT_EQ(stream->messages[step], (Json{{"type", "status"}, {"status", {{"step", step}}}}));
    }

    // Revoking the key closes only the stream opened with it. Forgetting every device then closes
    // the cookie stream.
    ASSERT_TRUE(remote->revoke_api_key(created.at("id").get<std::string>()));
    run_until([&] { return by_key->closed; });
    EXPECT_FALSE(by_cookie->closed);
    ASSERT_TRUE(remote->forget_all_devices());
    run_until([&] { return by_cookie->closed; });
}

TEST_F(RemoteServer, TurnedOffNothingListensAndTheSettingSurvivesARestart) {
    // The port is read after the last colon. std::stoi stops at the trailing slash, so "…:41234/"
    // gives 41234.
    const auto port = static_cast<std::uint16_t>(std::stoi(base.substr(base.rfind(':') + 1)));
    ASSERT_TRUE(remote->configure(false, remote::default_port));
    EXPECT_FALSE(remote->state()->at("listening").get<bool>());
    EXPECT_TRUE(remote->state()->at("addresses").empty());

    // A direct TCP connect to the old port must be refused, which shows nothing is listening
    // there.
    GObjectPtr<GSocketClient> socket_client(g_socket_client_new());
    GErrorOwner error;
    GObjectPtr<GSocketConnection> connection(
        g_socket_client_connect_to_host(socket_client.get(), "127.0.0.1", port, nullptr, error.out()));
    EXPECT_FALSE(connection);
    EXPECT_NE(error.message().find("refused"), std::string::npos) << error.message();

    // The saved setting is off, so start_if_enabled succeeds without listening.
    auto restarted = make_remote(std::chrono::milliseconds(2000));
    ASSERT_TRUE(restarted->start_if_enabled());
    EXPECT_FALSE(restarted->state()->at("listening").get<bool>());
    // This saves enabled on port 52123. The other two controls are dropped before `again` starts,
    // so the port is free when it starts from the saved setting.
    ASSERT_TRUE(restarted->configure(true, 52123));
    auto again = make_remote(std::chrono::milliseconds(2000));
    remote.reset();
    restarted.reset();
    ASSERT_TRUE(again->start_if_enabled());
    const auto state = again->state().value();
    EXPECT_TRUE(state.at("enabled").get<bool>());
    EXPECT_TRUE(state.at("listening").get<bool>());
    // The restarted server answers on its loopback address.
    EXPECT_EQ(client.request("GET", state.at("addresses").back().get<std::string>()).status, 200);
}

TEST_F(RemoteServer, APortInUseIsReportedWithAClearMessage) {
    const auto port = static_cast<std::uint16_t>(std::stoi(base.substr(base.rfind(':') + 1)));
    // A second control on the same database tries the port the fixture's server already holds.
    remote::RemoteControl second(shell, *database, assets, remote::RemoteControlOptions{"main", std::nullopt});
    // A port in use is not a failed call: configure succeeds but reports not listening, with a
    // message naming the port.
    const auto state = second.configure(true, port);
    ASSERT_TRUE(state) << state.error();
    EXPECT_FALSE(state->at("listening").get<bool>());
    EXPECT_EQ(state->at("error"), "Port " + std::to_string(port) + " is in use. Choose another port.");
    // A port below 1024 is refused outright as an error.
    EXPECT_EQ(second.configure(true, 80).error(), "Choose a port from 1024 to 65535.");
}

}  // namespace
}  // namespace kovalin::testing
