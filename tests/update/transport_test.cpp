/*
 * Tests the update transport: URL resolution, the refusal of plain http, and fetch_text, download
 * and DownloadDeadline against a real TLS server. LoopbackHttpsHost generates a throw-away CA and
 * host certificate with openssl in a temporary directory. It serves HTTPS on a free loopback port
 * with libsoup and runs its main loop on a thread of its own. The transport trusts that CA only
 * when a test passes trusting_its_ca(). With empty options the same host must be rejected.
 */
#include "update/transport.hpp"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

TEST(UpdateTransport, ResolvesPackageAddressesAgainstTheManifestAndKeepsOnlyHttps) {
    const std::string manifest = "https://updates.example/kovalin/latest.json";
    // References resolve against the manifest's directory /kovalin/. "../kovalin" climbs to the
    // root, giving /kovalin, and "/mirror/kovalin" keeps the host but replaces the whole path.
    for (const auto& [reference, resolved] : std::vector<std::pair<std::string, std::string>>{
             {"kovalin-0.1.13", "https://updates.example/kovalin/kovalin-0.1.13"},
             {"packages/kovalin%200.1.13", "https://updates.example/kovalin/packages/kovalin%200.1.13"},
             {"/mirror/kovalin", "https://updates.example/mirror/kovalin"},
             {"../kovalin", "https://updates.example/kovalin"},
             {"https://cdn.example/kovalin", "https://cdn.example/kovalin"},
         }) {
        const auto url = update::resolve_https_url(manifest, reference);
        ASSERT_TRUE(url) << reference << ": " << url.error();
        EXPECT_EQ(*url, resolved) << reference;
    }
    // Any scheme other than https is refused, and so is a reference that does not parse.
    for (const auto& [reference, error] : std::vector<std::pair<std::string, std::string>>{
             {"http://updates.example/kovalin",
              "The update address \"http://updates.example/kovalin\" is not an https URL"},
             {"file:///usr/bin/kovalin", "The update address \"file:///usr/bin/kovalin\" is not an https URL"},
             {"https://[bad", "The update address \"https://[bad\" is not a valid URL"},
         }) {
        const auto url = update::resolve_https_url(manifest, reference);
        ASSERT_FALSE(url) << reference;
        EXPECT_EQ(url.error(), error);
    }
}

TEST(UpdateTransport, RefusesPlainHttpWithoutConnecting) {
    // Nothing listens on port 9 (discard): a refusal that reached the network would read differently.
    const auto fetched = update::fetch_text("http://127.0.0.1:9/latest.json", 100, {});
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(),
              "Could not download http://127.0.0.1:9/latest.json: only https addresses are downloaded");
}

// An https host on loopback with a certificate from a throw-away CA (made with openssl), serving on
// its own thread: /file/N is N bytes with a length, /stream/N the same without one, /stall/N
// announces N bytes and sends none, /hop/N redirects N more times before /file/10, /to-http
// redirects to plain http, /missing is a 404.
class LoopbackHttpsHost {
public:
    LoopbackHttpsHost() {
        make_certificates();
        GError* error = nullptr;
        certificate_ = g_tls_certificate_new_from_files(file("host.crt").c_str(), file("host.key").c_str(), &error);
        if (certificate_ == nullptr) throw std::runtime_error(error->message);
        // Pushing context_ while the server is created and listens attaches its sources to
        // context_ rather than the global default. Popping it before the thread starts lets the
        // thread make it its own default.
        g_main_context_push_thread_default(context_);
        server_ = soup_server_new("tls-certificate", certificate_, nullptr);
        soup_server_add_handler(server_, nullptr, serve, nullptr, nullptr);
        // Port 0 lets the system pick a free port, which is read back from the server's URI list
        // below.
        const bool listening = soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_HTTPS, &error);
        g_main_context_pop_thread_default(context_);
        if (!listening) throw std::runtime_error(error->message);
        GSList* uris = soup_server_get_uris(server_);
        char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
        base_ = text;  // https://127.0.0.1:PORT/
        g_free(text);
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        // The loop, and so every serve call, runs on this thread while the test thread blocks in
        // the transport.
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~LoopbackHttpsHost() {
        // Quitting and joining come before the unrefs, so no handler can still run on a freed
        // server.
        g_main_loop_quit(loop_);
        thread_.join();
        g_object_unref(server_);
        g_object_unref(certificate_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    LoopbackHttpsHost(const LoopbackHttpsHost&) = delete;
    LoopbackHttpsHost& operator=(const LoopbackHttpsHost&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const { return base_ + path; }
    // The transport options carry the CA file path, making this CA the one the client trusts.
    [[nodiscard]] update::TransportOptions trusting_its_ca() const { return {file("ca.crt")}; }

private:
    [[nodiscard]] std::string file(const std::string& name) const { return (directory_.path() / name).string(); }

    void make_certificates() const {
        const std::string quiet = " >/dev/null 2>&1";
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
        std::ofstream(file("host.ext")) << "subjectAltName=IP:127.0.0.1\n";
        // The first command makes a self-signed CA, the second a host key and request, and the
        // third signs that request with the CA. Any non-zero exit throws.
        for (const std::string& command : {
                 "openssl req -x509" + key + " -keyout " + file("ca.key") + " -out " + file("ca.crt") +
                     " -days 2 -subj /CN=transport-test-ca",
                 "openssl req" + key + " -keyout " + file("host.key") + " -out " + file("host.csr") +
                     " -subj /CN=127.0.0.1",
                 "openssl x509 -req -in " + file("host.csr") + " -CA " + file("ca.crt") + " -CAkey " + file("ca.key") +
                     " -CAcreateserial -days 2 -extfile " + file("host.ext") + " -out " + file("host.crt"),
             })
            if (std::system((command + quiet).c_str()) != 0) throw std::runtime_error("openssl failed: " + command);
    }

    static void redirect(SoupServerMessage* message, const std::string& location) {
        soup_server_message_set_status(message, SOUP_STATUS_FOUND, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location", location.c_str());
    }

    static void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
        const std::string_view route(path);
        // std::stoi parses the digits after the prefix and throws on a path without them.
        const auto number = [&route](std::string_view prefix) {
            return std::stoi(std::string(route.substr(prefix.size())));
        };
        if (route.starts_with("/file/") || route.starts_with("/stream/")) {
            const std::string body(
                static_cast<std::size_t>(number(route.starts_with("/file/") ? "/file/" : "/stream/")), 'k');
            soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
            soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY, body.data(),
                                             body.size());
            // Chunked encoding drops the Content-Length, so the client learns the size only by
            // reading.
            if (route.starts_with("/stream/")) {
                soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                                  SOUP_ENCODING_CHUNKED);
                soup_message_body_complete(soup_server_message_get_response_body(message));
            }
        } else if (route.starts_with("/stall/")) {
            soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
            soup_message_headers_set_content_length(soup_server_message_get_response_headers(message),
                                                    number("/stall/"));
            // Pausing after announcing a length keeps the connection open with no body, which only
            // a deadline can end.
            soup_server_message_pause(message);
        } else if (route.starts_with("/hop/")) {
            const int left = number("/hop/");
            // /hop/N makes N+1 redirects: /hop/4 goes through /hop/3 down to /hop/0 and then
            // /file/10, which is five.
            redirect(message, left == 0 ? "/file/10" : "/hop/" + std::to_string(left - 1));
        } else if (route == "/to-http") {
            // The http target points at the discard port, so following it would fail differently
            // from the refusal.
            redirect(message, "http://127.0.0.1:9/file/10");
        } else {
            soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        }
    }

    TempDirectory directory_;
    // The initialisers run in declaration order, so context_ exists before loop_ is built on it.
    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    GTlsCertificate* certificate_ = nullptr;
    SoupServer* server_ = nullptr;
    std::string base_;
    std::thread thread_;
};

TEST(UpdateTransport, FollowsTheRulesOfAnUpdateDownloadAgainstARealHttpsHost) {
    const LoopbackHttpsHost host;
    // The default limit of 100 bytes is what the size cases below exceed by one.
    const auto fetch = [&host](const std::string& path, std::uint64_t limit = 100) {
        return update::fetch_text(host.url(path), limit, host.trusting_its_ca());
    };
    const auto fails_with = [&host](const std::string& path) { return "Could not download " + host.url(path) + ": "; };

    EXPECT_EQ(fetch("file/10").value_or("failed"), std::string(10, 'k'));
    EXPECT_EQ(fetch("stream/100").value_or("failed"), std::string(100, 'k'));
    EXPECT_EQ(fetch("hop/4").value_or("failed"), std::string(10, 'k')) << "five redirects are followed";
    for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
             {"hop/5", "it was redirected more than 5 times"},
             {"to-http", "it was redirected to \"http://127.0.0.1:9/file/10\", not an https address"},
             {"missing", "the server answered HTTP 404"},
             {"file/101", "it is larger than the 100 bytes allowed"},
             {"stream/101", "it is larger than the 100 bytes allowed"},
         }) {
        const auto fetched = fetch(path);
        ASSERT_FALSE(fetched) << path;
        EXPECT_EQ(fetched.error(), fails_with(path) + reason);
    }

    // Empty options leave only the system trust store, which lacks this CA. Only the prefix is
    // checked because the TLS wording varies.
    const auto untrusted = update::fetch_text(host.url("file/10"), 100, {});
    ASSERT_FALSE(untrusted) << "a certificate the system does not trust";
    EXPECT_TRUE(untrusted.error().starts_with(fails_with("file/10"))) << untrusted.error();
}

TEST(UpdateTransport, StreamsAnnouncedLengthOnceThenEveryByteInOrder) {
    const LoopbackHttpsHost host;
    for (const auto& [path, announced] : std::vector<std::pair<std::string, std::optional<std::uint64_t>>>{
             {"file/700000", 700000}, {"stream/700000", std::nullopt}}) {
        std::vector<std::optional<std::uint64_t>> starts;
        std::uint64_t received = 0;
        const update::DownloadHandlers handlers{
            [&starts](std::optional<std::uint64_t> length) { starts.push_back(length); },
            [&received](std::span<const unsigned char> chunk) -> std::expected<void, std::string> {
                received += chunk.size();
                return {};
            }};
        ASSERT_TRUE(update::download(host.url(path), 1'000'000, host.trusting_its_ca(), handlers)) << path;
        EXPECT_EQ(starts, std::vector<std::optional<std::uint64_t>>{announced}) << path;
        EXPECT_EQ(received, 700000U) << path;
    }
}

TEST(UpdateTransport, ADownloadSlowerThanItsSizeAllowsFailsAtItsDeadline) {
    // With a 1 s base and 1000 bytes per second, 5000 bytes give 1 + 5 = 6 s. The default gives
    // 120 s plus 4096 s for 64 MiB, that is 16384 bytes per second.
    const update::DownloadDeadline deadline{std::chrono::seconds(1), 1000};
    EXPECT_EQ(deadline.for_size(5000), std::chrono::seconds(6));
    EXPECT_EQ(update::DownloadDeadline{}.for_size(std::uint64_t{64} << 20), std::chrono::seconds(120 + 4096));

    const LoopbackHttpsHost host;
    auto options = host.trusting_its_ca();
    // At a million bytes per second, 100 bytes add nothing to the 1 s base.
    options.deadline = {std::chrono::seconds(1), 1'000'000};
    // Long inside the 30-second inactivity time-out: only the deadline ends it.
    const auto stalled = update::fetch_text(host.url("stall/100"), 100, options);
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error(), "Could not download " + host.url("stall/100") +
                                   ": it took longer than the 1 seconds allowed for 100 bytes");
    // The same options still let a prompt 100-byte body through.
    EXPECT_EQ(update::fetch_text(host.url("file/100"), 100, options).value_or("failed"), std::string(100, 'k'))
        << "a download within its deadline";
}

}  // namespace
}  // namespace kovalin::testing
