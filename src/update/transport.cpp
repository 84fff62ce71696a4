/*
 * Downloads an https resource on the calling thread, streaming it to caller handlers under a size
 * limit and an overall deadline. download runs transfer, which pushes a fresh main context for
 * libsoup, opens a session and starts a deadline thread that cancels a shared GCancellable. It
 * then sends the GET, following redirects by hand, and reads the body in 256 KiB pieces. Every hop
 * must be https, and errors return prefixed with the URL. fetch_text collects the body into a
 * string, and resolve_https_url resolves relative references under the same https rule.
 */
#include "update/transport.hpp"

#include <libsoup/soup.h>

#include "common/gobject_ptr.hpp"

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace kovalin::update {

namespace {

// Nothing received for this long, while connecting or downloading, fails the download.
constexpr guint inactivity_timeout_seconds = 30;
// Redirects 0 to 4 are followed and a fifth fails, so at most six requests are sent.
constexpr int max_redirects = 5;
// Big pieces: every chunk becomes a Progress message to the page, which must keep up before the
// restart.
constexpr std::size_t chunk_bytes = 256 * 1024;

// libsoup does its I/O on the thread-default main context; one of the download's own keeps a
// worker's transfer off the window's loop.
class OwnMainContext {
public:
    // The context is thread default for this object's lifetime; the destructor pops it before
    // dropping the reference, so create and destroy it on the same thread.
    OwnMainContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    ~OwnMainContext() {
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    OwnMainContext(const OwnMainContext&) = delete;
    OwnMainContext& operator=(const OwnMainContext&) = delete;

private:
    GMainContext* context_;
};

// Cancels the transfer when its deadline passes. The blocking reads only return between the
// inactivity time-outs, so the deadline is kept by a thread of its own.
class DeadlineWatch {
public:
    // The thread waits up to `allowed` for the finished flag; on time-out it records expiry and
    // cancels, making the blocking send or read fail.
    explicit DeadlineWatch(std::chrono::seconds allowed)
        : allowed_(allowed), thread_([this] {
              std::unique_lock lock(mutex_);
              if (finished_changed_.wait_for(lock, allowed_, [this] { return finished_; })) return;
              expired_ = true;
              g_cancellable_cancel(cancellable_.get());
          }) {}
    // Wakes the thread early and joins it before any member is destroyed, so the cancellable
    // outlives every cancel call.
    ~DeadlineWatch() {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        finished_changed_.notify_one();
        thread_.join();
    }
    DeadlineWatch(const DeadlineWatch&) = delete;
    DeadlineWatch& operator=(const DeadlineWatch&) = delete;

    [[nodiscard]] GCancellable* cancellable() const { return cancellable_.get(); }
    [[nodiscard]] std::chrono::seconds allowed() const { return allowed_; }
    // Read under the lock because the watch thread writes it.
    [[nodiscard]] bool expired() {
        const std::lock_guard lock(mutex_);
        return expired_;
    }

private:
    GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
    std::chrono::seconds allowed_;
    std::mutex mutex_;
    std::condition_variable finished_changed_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread thread_;  // last: it uses every other member
};

std::expected<GObjectPtr<SoupSession>, std::string> open_session(const TransportOptions& options) {
    // libsoup's "timeout" limits inactivity only; the whole transfer's length is capped by
    // DeadlineWatch.
    GObjectPtr<SoupSession> session(
        SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "timeout", inactivity_timeout_seconds, nullptr)));
    // The bytes as served: signatures and sizes are of the file, not of a decoded form of it.
    soup_session_remove_feature_by_type(session.get(), SOUP_TYPE_CONTENT_DECODER);
    // Without a CA file the session keeps libsoup's default TLS database; with one, the file's
    // database replaces it.
    if (options.ca_bundle) {
        GErrorOwner error;
        GObjectPtr<GTlsDatabase> trusted(g_tls_file_database_new(options.ca_bundle->c_str(), error.out()));
        if (!trusted) return std::unexpected("the CA file could not be read: " + error.message());
        soup_session_set_tls_database(session.get(), trusted.get());
    }
    return session;
}

std::expected<void, std::string> require_https(std::string_view url) {
    // Interned and lower-cased by GLib: compared, never freed.
    const char* scheme = g_uri_peek_scheme(std::string(url).c_str());
    // "HTTPS:" passes since the scheme comes back lower-cased; "http", no scheme or an unparsable
    // string fail.
    if (scheme == nullptr || std::string_view(scheme) != "https")
        return std::unexpected("only https addresses are downloaded");
    return {};
}

bool is_redirect(guint status) {
    // 301, 302, 303, 307 and 308; other 3xx statuses fall through to the HTTP error below.
    return status == SOUP_STATUS_MOVED_PERMANENTLY || status == SOUP_STATUS_FOUND || status == SOUP_STATUS_SEE_OTHER ||
           status == SOUP_STATUS_TEMPORARY_REDIRECT || status == SOUP_STATUS_PERMANENT_REDIRECT;
}

struct Response {
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> body;
};

// The final response to a GET of `url`. Redirects are followed here, not by libsoup, so that each
// hop is checked to be https and their number is bounded.
std::expected<Response, std::string> send_following_redirects(SoupSession* session, std::string url,
                                                              GCancellable* cancellable) {
    // Only the first address is checked here; later hops pass through resolve_https_url.
    if (auto https = require_https(url); !https) return std::unexpected(https.error());
    for (int redirects = 0;; ++redirects) {
        GObjectPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, url.c_str()));
        if (!message) return std::unexpected("it is not a valid address");
        // libsoup must not follow redirects itself, or a hop would skip the https check and the
        // count.
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
        GErrorOwner error;
        GObjectPtr<GInputStream> body(soup_session_send(session, message.get(), cancellable, error.out()));
        if (!body) return std::unexpected(error.message());
        const guint status = soup_message_get_status(message.get());
        const char* location =
            soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
        // A redirect status without Location is not followed and ends as an HTTP error.
        if (is_redirect(status) && location != nullptr) {
            if (redirects == max_redirects)
                return std::unexpected("it was redirected more than " + std::to_string(max_redirects) + " times");
            // Resolved against the current hop's URL, so relative Location values work.
            auto next = resolve_https_url(url, location);
            if (!next)
                return std::unexpected("it was redirected to \"" + std::string(location) + "\", not an https address");
            // The redirect's body is closed unread before the next request.
            g_input_stream_close(body.get(), nullptr, nullptr);
            url = std::move(*next);
            continue;
        }
        // Any status of 300 or above, after redirects, is an error; lower statuses return the open
        // body.
        if (status >= 300) return std::unexpected("the server answered HTTP " + std::to_string(status));
        return Response{std::move(message), std::move(body)};
    }
}

std::optional<std::uint64_t> announced_length(SoupMessage* message) {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    // Chunked or close-delimited bodies announce no length, so only the running count in
    // stream_body limits them.
    if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
    return static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
}

std::string too_large(std::uint64_t limit) {
    return "it is larger than the " + std::to_string(limit) + " bytes allowed";
}

std::expected<void, std::string> stream_body(const Response& response, std::uint64_t limit,
                                             const DownloadHandlers& handlers, GCancellable* cancellable) {
    const auto length = announced_length(response.message.get());
    // An announced length over the limit fails before any byte is read.
    if (length && *length > limit) return std::unexpected(too_large(limit));
    std::vector<unsigned char> buffer(chunk_bytes);
    std::uint64_t received = 0;
    for (bool started = false;;) {
        gsize read = 0;
        GErrorOwner error;
        // read_all fills the whole buffer unless the body ends, so each chunk but the last is 256
        // KiB, and a short final read is followed by one of 0.
        if (!g_input_stream_read_all(response.body.get(), buffer.data(), buffer.size(), &read, cancellable,
                                     error.out()))
            return std::unexpected(error.message());
        // An empty body succeeds without on_start ever being called.
        if (read == 0) return {};
        if (!started) handlers.on_start(length);
        started = true;
        received += read;
        // Checked before the handler, so it never gets bytes past the limit: with a limit of
        // 300000, the first 262144-byte chunk passes and the second fails.
        if (received > limit) return std::unexpected(too_large(limit));
        if (auto accepted = handlers.on_chunk({buffer.data(), read}); !accepted) return accepted;
    }
}

std::expected<void, std::string> send_and_stream(SoupSession* session, const std::string& url, std::uint64_t limit,
                                                 const DownloadHandlers& handlers, GCancellable* cancellable) {
    auto response = send_following_redirects(session, url, cancellable);
    if (!response) return std::unexpected(response.error());
    return stream_body(*response, limit, handlers, cancellable);
}

std::expected<void, std::string> transfer(const std::string& url, std::uint64_t limit, const TransportOptions& options,
                                          const DownloadHandlers& handlers) {
    // Declared first so it is destroyed last, after the deadline thread and the session.
    const OwnMainContext context;
    auto session = open_session(options);
    if (!session) return std::unexpected(session.error());
    DeadlineWatch deadline(options.deadline.for_size(limit));
    auto streamed = send_and_stream(session->get(), url, limit, handlers, deadline.cancellable());
    // Only a failure after the deadline expired is reworded, naming the seconds allowed and the
    // limit, e.g. 120 seconds for 1048576 bytes.
    if (!streamed && deadline.expired())
        return std::unexpected("it took longer than the " + std::to_string(deadline.allowed().count()) +
                               " seconds allowed for " + std::to_string(limit) + " bytes");
    return streamed;
}

}  // namespace

std::expected<void, std::string> download(const std::string& url, std::uint64_t limit, const TransportOptions& options,
                                          const DownloadHandlers& handlers) {
    if (auto done = transfer(url, limit, options, handlers); !done)
        return std::unexpected("Could not download " + url + ": " + done.error());
    return {};
}

std::expected<std::string, std::string> fetch_text(const std::string& url, std::uint64_t limit,
                                                   const TransportOptions& options) {
    std::string text;
    // on_start is ignored; chunks are appended as received, so the text is the exact bytes served,
    // within `limit`.
    const DownloadHandlers collect{[](std::optional<std::uint64_t>) {},
                                   [&text](std::span<const unsigned char> chunk) -> std::expected<void, std::string> {
                                       text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
                                       return {};
                                   }};
    if (auto fetched = download(url, limit, options, collect); !fetched) return std::unexpected(fetched.error());
    return text;
}

std::expected<std::string, std::string> resolve_https_url(const std::string& base, const std::string& reference) {
    GErrorOwner error;
    // G_URI_FLAGS_ENCODED keeps percent-escapes as written. An absolute reference replaces the
    // base; "pkg" against a base ending in /updates/latest.json becomes /updates/pkg on the same
    // host.
    const GCharPtr resolved(g_uri_resolve_relative(base.c_str(), reference.c_str(), G_URI_FLAGS_ENCODED, error.out()));
    if (!resolved) return std::unexpected("The update address \"" + reference + "\" is not a valid URL");
    // The resolved result is checked, not the reference, so a relative reference under an https
    // base passes and an absolute http one fails.
    if (!require_https(resolved.get()))
        return std::unexpected("The update address \"" + reference + "\" is not an https URL");
    return std::string(resolved.get());
}

}  // namespace kovalin::update
