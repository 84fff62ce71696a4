/*
 * Turns libsoup's server callbacks into Request, Exchange, WebSocketClient and HttpServer objects.
 * For each request, on_early_request puts the security headers on and may refuse the body from its
 * headers. Then on_request hands a fresh shared Exchange to the handler, or, on the WebSocket
 * path, on_websocket_request asks the gate and on_websocket reports the finished handshake.
 * Exchange and WebSocketClient connect to GObject signals with their own address as user data and
 * disconnect in their destructors, so a signal never reaches a destroyed object. An HttpAnswer is
 * copied into the message as status, content type, body and extra headers.
 */
#include "remote/http_server.hpp"

namespace kovalin::remote {

namespace {

// Headers are replaced, not appended, so an answer header overrides a security header of the same
// name. The body is copied, so the answer may go away at once, and a null reason phrase leaves the
// phrase to libsoup.
void set_answer(SoupServerMessage* message, const HttpAnswer& answer) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : answer.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
    soup_server_message_set_status(message, static_cast<guint>(answer.status), nullptr);
    soup_server_message_set_response(message, answer.content_type.c_str(), SOUP_MEMORY_COPY, answer.body.data(),
                                     answer.body.size());
}

// The text goes into the JSON as it is; every caller in this file passes fixed text without quotes
// or backslashes.
HttpAnswer plain_refusal(int status, std::string text) {
    return HttpAnswer{status, "application/json", R"({"error":")" + text + R"("})", {}};
}

// A body that would be read whole into memory is refused from its headers alone.
std::optional<HttpAnswer> body_refusal(SoupServerMessage* message) {
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    // No body is accepted. A Content-Length up to max_request_body (16384) is accepted: 16384
    // passes and 16385 gets 413. Chunked and other encodings give no length to check in advance,
    // so they get 411.
    switch (soup_message_headers_get_encoding(headers)) {
        case SOUP_ENCODING_NONE: return std::nullopt;
        case SOUP_ENCODING_CONTENT_LENGTH:
            if (static_cast<std::size_t>(soup_message_headers_get_content_length(headers)) <= max_request_body)
                return std::nullopt;
            return plain_refusal(413, "The request is too large.");
        default: return plain_refusal(411, "Send the request with a Content-Length.");
    }
}

}  // namespace

std::string_view Request::method() const { return soup_server_message_get_method(message_.get()); }

// The path is copied, so the string outlives the message.
std::string Request::path() const { return g_uri_get_path(soup_server_message_get_uri(message_.get())); }

std::optional<std::string> Request::header(const char* name) const {
    const char* value = soup_message_headers_get_one(soup_server_message_get_request_headers(message_.get()), name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The view points into libsoup's buffer and is empty before any body is read; it stays valid while
// message_ holds the message.
std::string_view Request::body() const {
    SoupMessageBody* body = soup_server_message_get_request_body(message_.get());
    if (body == nullptr || body->data == nullptr) return {};
    return {body->data, static_cast<std::size_t>(body->length)};
}

std::string Request::client_address() const {
    const char* host = soup_server_message_get_remote_host(message_.get());
    return host != nullptr ? host : "";
}

// The handler gets this as user data, so an Exchange must not move: copying is deleted and it
// lives behind a shared_ptr.
Exchange::Exchange(SoupServerMessage* message) : Request(message) {
    disconnected_handler_ = g_signal_connect(message, "disconnected", G_CALLBACK(on_disconnected), this);
}

// Dropping the last shared pointer unanswered sends 500. The signal is disconnected after that
// answer, since answer() reads disconnected_.
Exchange::~Exchange() {
    if (!answered_) answer(plain_refusal(500, "The request was not answered."));
    g_signal_handler_disconnect(message_.get(), disconnected_handler_);
}

void Exchange::on_disconnected(SoupServerMessage*, void* self) { static_cast<Exchange*>(self)->disconnected_ = true; }

// Pausing stops libsoup from finishing the message when the handler returns. It is done at most
// once, and never after an answer.
void Exchange::defer() {
    if (deferred_ || answered_) return;
    deferred_ = true;
    soup_server_message_pause(message_.get());
}

// answered_ is set before the disconnect check, so a second call, or the destructor, never answers
// again. Only a message that defer() paused is unpaused.
void Exchange::answer(const HttpAnswer& answer) {
    if (answered_) return;
    answered_ = true;
    if (disconnected_) return;
    set_answer(message_.get(), answer);
    if (deferred_) soup_server_message_unpause(message_.get());
}

// The added reference keeps the connection alive for as long as the client.
WebSocketClient::WebSocketClient(SoupWebsocketConnection* connection, std::function<void(WebSocketClient&)> on_closed)
    : connection_(add_reference(connection)), on_closed_(std::move(on_closed)) {
    closed_handler_ = g_signal_connect(connection, "closed", G_CALLBACK(handle_closed), this);
}

// Disconnecting first means the close below cannot run handle_closed on a client that is being
// destroyed; only an open connection is closed, with GOING_AWAY.
WebSocketClient::~WebSocketClient() {
    g_signal_handler_disconnect(connection_.get(), closed_handler_);
    if (soup_websocket_connection_get_state(connection_.get()) == SOUP_WEBSOCKET_STATE_OPEN)
        soup_websocket_connection_close(connection_.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
}

void WebSocketClient::handle_closed(SoupWebsocketConnection*, void* self) {
    auto* client = static_cast<WebSocketClient*>(self);
    // Held here, not in the client, which the callback may destroy: nothing touches it afterwards.
    const auto on_closed = std::move(client->on_closed_);
    on_closed(*client);
}

void WebSocketClient::send_text(const std::string& text) {
    // A closing or closed connection is skipped silently instead of being sent to.
    if (soup_websocket_connection_get_state(connection_.get()) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_send_text(connection_.get(), text.c_str());
}

void WebSocketClient::close(const std::string& reason) {
    if (soup_websocket_connection_get_state(connection_.get()) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_close(connection_.get(), SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, reason.c_str());
}

// A null "server-header" leaves out the Server header. Null-path handlers take every path; the
// ones added for websocket_path_ take that path.
HttpServer::HttpServer(RequestHandler handle, std::string websocket_path, WebSocketGate gate, WebSocketOpened opened,
                       std::vector<std::pair<std::string, std::string>> security_headers)
    : handle_(std::move(handle)),
      websocket_path_(std::move(websocket_path)),
      gate_(std::move(gate)),
      opened_(std::move(opened)),
      security_headers_(std::move(security_headers)),
      server_(soup_server_new("server-header", nullptr, nullptr)) {
    soup_server_add_early_handler(server_.get(), nullptr, on_early_request, this, nullptr);
    soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
    // libsoup picks the handler with the most specific path, so the early handler is added again
    // here, or WebSocket requests would miss the security headers and the body check.
    soup_server_add_early_handler(server_.get(), websocket_path_.c_str(), on_early_request, this, nullptr);
    soup_server_add_handler(server_.get(), websocket_path_.c_str(), on_websocket_request, this, nullptr);
    // Null origin and protocol lists put no limit on either.
    soup_server_add_websocket_handler(server_.get(), websocket_path_.c_str(), nullptr, nullptr, on_websocket, this,
                                      nullptr);
}

HttpServer::~HttpServer() { soup_server_disconnect(server_.get()); }

std::expected<std::uint16_t, ListenFailure> HttpServer::listen(std::uint16_t port) {
    GError* raw_error = nullptr;
    // No listen options means both IPv4 and IPv6 on every address.
    if (!soup_server_listen_all(server_.get(), port, static_cast<SoupServerListenOptions>(0), &raw_error)) {
        const GHandle<GError, g_error_free> error(raw_error);
        // port_in_use is kept apart from the message so a caller can react to a taken port.
        return std::unexpected(ListenFailure{
            g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE) != FALSE, error->message});
    }
    GSList* uris = soup_server_get_uris(server_.get());
    // With port 0 the system chooses, so the bound port comes from the first listening URI; with
    // no URI, the requested port is answered.
    const int bound = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;
    // The list and its URIs belong to the caller, so both are freed here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return static_cast<std::uint16_t>(bound);
}

void HttpServer::add_security_headers(SoupServerMessage* message) const {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : security_headers_)
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
}

// Runs once the headers are read and before the body, so a refusal set here comes before any body
// is read.
void HttpServer::on_early_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self) {
    auto* server = static_cast<HttpServer*>(self);
    server->add_security_headers(message);
    if (const auto refusal = body_refusal(message)) set_answer(message, *refusal);
}

void HttpServer::on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self) {
    // A new Exchange for each request; the handler may keep it to answer later.
    static_cast<HttpServer*>(self)->handle_(std::make_shared<Exchange>(message));
}

// The gate gets a Request that lives only for this call.
void HttpServer::on_websocket_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self) {
    auto* server = static_cast<HttpServer*>(self);
    // Leaving the status unset lets libsoup go on with the handshake.
    if (const auto refusal = server->gate_(Request(message))) set_answer(message, *refusal);
}

// The Request lives only for this call; the connection comes with no reference added here.
void HttpServer::on_websocket(SoupServer*, SoupServerMessage* message, const char*, SoupWebsocketConnection* connection,
                              void* self) {
    static_cast<HttpServer*>(self)->opened_(Request(message), connection);
}

}  // namespace kovalin::remote
