#include "update/transport.hpp"

#include <curl/curl.h>

#include <memory>

namespace kovalin::update {

namespace {

constexpr long connect_timeout_seconds = 20;
constexpr long low_speed_bytes_per_second = 1;
constexpr long low_speed_window_seconds = 30;
constexpr long max_redirects = 5;
// Bigger pieces than curl's 16 KiB default: every chunk becomes a Progress message to the page,
// which must keep up before the restart.
constexpr long receive_buffer_bytes = 256 * 1024;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

struct Transfer {
    CURL* curl;
    std::uint64_t limit;
    const DownloadHandlers& handlers;
    std::uint64_t received = 0;
    bool started = false;
    std::string failure;  // why the write callback stopped the transfer

    std::size_t accept(const unsigned char* data, std::size_t size) {
        if (!started && !start()) return 0;
        received += size;
        if (received > limit) return stop("it is larger than the " + std::to_string(limit) + " bytes allowed");
        if (auto accepted = handlers.on_chunk({data, size}); !accepted) return stop(accepted.error());
        return size;
    }

    bool start() {
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && static_cast<std::uint64_t>(length) > limit) {
            stop("it is larger than the " + std::to_string(limit) + " bytes allowed");
            return false;
        }
        handlers.on_start(length < 0 ? std::nullopt : std::optional<std::uint64_t>(length));
        return true;
    }

    std::size_t stop(std::string why) {
        failure = std::move(why);
        return 0;
    }
};

std::size_t write_chunk(char* data, std::size_t, std::size_t size, void* transfer) {
    return static_cast<Transfer*>(transfer)->accept(reinterpret_cast<const unsigned char*>(data), size);
}

void configure(CURL* curl, const std::string& url, const TransportOptions& options, Transfer& transfer,
               char* error_buffer) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, low_speed_bytes_per_second);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, low_speed_window_seconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_chunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (options.ca_bundle) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_bundle->c_str());
}

std::string failure_text(CURLcode code, const Transfer& transfer, const char* error_buffer) {
    if (!transfer.failure.empty()) return transfer.failure;
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        return "the server answered HTTP " + std::to_string(status);
    }
    return *error_buffer != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

void initialise_transport() { curl_global_init(CURL_GLOBAL_DEFAULT); }

std::expected<void, std::string> download(const std::string& url, std::uint64_t limit, const TransportOptions& options,
                                          const DownloadHandlers& handlers) {
    const EasyHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return std::unexpected("Could not download " + url + ": curl could not start");
    Transfer transfer{curl.get(), limit, handlers, 0, false, {}};
    char error_buffer[CURL_ERROR_SIZE] = "";
    configure(curl.get(), url, options, transfer, error_buffer);
    if (const CURLcode code = curl_easy_perform(curl.get()); code != CURLE_OK)
        return std::unexpected("Could not download " + url + ": " + failure_text(code, transfer, error_buffer));
    return {};
}

std::expected<std::string, std::string> fetch_text(const std::string& url, std::uint64_t limit,
                                                   const TransportOptions& options) {
    std::string text;
    const DownloadHandlers collect{[](std::optional<std::uint64_t>) {},
                                   [&text](std::span<const unsigned char> chunk) -> std::expected<void, std::string> {
                                       text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
                                       return {};
                                   }};
    if (auto fetched = download(url, limit, options, collect); !fetched) return std::unexpected(fetched.error());
    return text;
}

std::expected<std::string, std::string> resolve_https_url(const std::string& base, const std::string& reference) {
    const UrlHandle url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
        return std::unexpected("The update address \"" + reference + "\" is not a valid URL");
    char* scheme = nullptr;
    char* full = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(url.get(), CURLUPART_URL, &full, 0);
    const std::unique_ptr<char, decltype(&curl_free)> scheme_text(scheme, curl_free);
    const std::unique_ptr<char, decltype(&curl_free)> full_text(full, curl_free);
    if (!scheme_text || std::string_view(scheme_text.get()) != "https" || !full_text)
        return std::unexpected("The update address \"" + reference + "\" is not an https URL");
    return std::string(full_text.get());
}

}  // namespace kovalin::update
