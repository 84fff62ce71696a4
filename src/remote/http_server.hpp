#pragma once
// A small layer over libsoup's SoupServer for the remote-control server: requests as plain values,
// answers given now or later, WebSocket clients as objects. Everything runs on the thread-default
// main context of the thread that made the server (the GTK loop in the app); nothing here blocks.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libsoup/soup.h>

#include "common/gobject_ptr.hpp"

namespace kovalin::remote {

// Request bodies above this are refused (413) before they are read.
inline constexpr std::size_t max_request_body = 16 * 1024;

struct HttpAnswer {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a request says; valid while its message lives.
class Request {
public:
    explicit Request(SoupServerMessage* message) : message_(add_reference(message)) {}

    [[nodiscard]] std::string_view method() const;
    [[nodiscard]] std::string path() const;
    // The named request header, or none.
    [[nodiscard]] std::optional<std::string> header(const char* name) const;
    [[nodiscard]] std::string_view body() const;
    // The client's IP address as text ("" when unknown).
    [[nodiscard]] std::string client_address() const;

protected:
    GObjectPtr<SoupServerMessage> message_;
};

// One request to answer. The handler answers it at once, or keeps the shared pointer and answers
// later; an exchange dropped unanswered is answered 500 so the client never hangs. Answering after
// the client went away does nothing.
class Exchange : public Request {
public:
    explicit Exchange(SoupServerMessage* message);
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange();

    // Keeps the connection waiting until answer().
    void defer();
    void answer(const HttpAnswer& answer);

private:
    static void on_disconnected(SoupServerMessage*, void* self);

    unsigned long disconnected_handler_ = 0;
    bool deferred_ = false;
    bool answered_ = false;
    bool disconnected_ = false;
};

// An open WebSocket connection.
class WebSocketClient {
public:
    WebSocketClient(SoupWebsocketConnection* connection, std::function<void(WebSocketClient&)> on_closed);
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;
    ~WebSocketClient();

    // Does nothing once the connection is closing.
    void send_text(const std::string& text);
    // Ends the connection with a policy-violation close (the client's access was withdrawn).
    void close(const std::string& reason);

private:
    static void handle_closed(SoupWebsocketConnection*, void* self);

    GObjectPtr<SoupWebsocketConnection> connection_;
    // Runs once when the connection has closed; the owner may destroy this client inside it.
    std::function<void(WebSocketClient&)> on_closed_;
    unsigned long closed_handler_ = 0;
};

using RequestHandler = std::function<void(std::shared_ptr<Exchange>)>;
// Called before the WebSocket handshake; an answer refuses the connection with it.
using WebSocketGate = std::function<std::optional<HttpAnswer>(const Request&)>;
// Called once the handshake is done, with the upgrade request (for its credentials) and the
// connection, which the callee keeps a reference to if it wants it.
using WebSocketOpened = std::function<void(const Request& request, SoupWebsocketConnection* connection)>;

struct ListenFailure {
    bool port_in_use = false;
    std::string message;
};

class HttpServer {
public:
    // `security_headers` go on every answer, including refusals.
    HttpServer(RequestHandler handle, std::string websocket_path, WebSocketGate gate, WebSocketOpened opened,
               std::vector<std::pair<std::string, std::string>> security_headers);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Listens on every IPv4 and IPv6 address; port 0 lets the system choose. Answers the port.
    [[nodiscard]] std::expected<std::uint16_t, ListenFailure> listen(std::uint16_t port);

private:
    static void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self);
    static void on_early_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self);
    static void on_websocket_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self);
    static void on_websocket(SoupServer*, SoupServerMessage* message, const char*, SoupWebsocketConnection* connection,
                             void* self);
    void add_security_headers(SoupServerMessage* message) const;

    RequestHandler handle_;
    std::string websocket_path_;
    WebSocketGate gate_;
    WebSocketOpened opened_;
    std::vector<std::pair<std::string, std::string>> security_headers_;
    GObjectPtr<SoupServer> server_;
};

}  // namespace kovalin::remote
