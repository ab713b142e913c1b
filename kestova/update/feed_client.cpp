// CCurlFeedClient: libcurl's multi interface as in the downloader, so a window
// repaints while a page loads. Redirects are followed by hand, hop by hop, so
// that each target can be checked against the site first, with the handle's
// cookie jar carrying what a hop set on to the next.
#include "kestova/update/feed_client.h"

#include <curl/curl.h>
#include <strings.h>

#include <chrono>
#include <memory>
#include <thread>

#include "common/program_info.h"
#include "kestova/update/curl_transfer.h"
#include "kestova/update/feed_page.h"

namespace kestova {
namespace {

constexpr long kMaxFeedRedirects = 5;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct BodyTarget {
    std::string* body = nullptr;
    long long maxBytes = 0;
    bool tooLarge = false;
};

// Counts the decoded bytes, so that a small compressed answer cannot unpack
// into more than the cap.
size_t WriteBody(char* data, size_t size, size_t count, void* userData) {
    auto* target = static_cast<BodyTarget*>(userData);
    const size_t total = size * count;
    if (static_cast<long long>(target->body->size() + total) > target->maxBytes) {
        target->tooLarge = true;
        return 0;
    }
    target->body->append(data, total);
    return total;
}

struct UrlParts {
    std::string scheme, host, port;
};

bool SplitUrl(const std::string& url, UrlParts& parts) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    auto get = [&](CURLUPart part, unsigned flags, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), part, &text, flags) != CURLUE_OK) return false;
        out = text;
        curl_free(text);
        return true;
    };
    if (!get(CURLUPART_SCHEME, 0, parts.scheme)) return false;
    for (char& c : parts.scheme) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (parts.scheme != "http" && parts.scheme != "https") return true;
    return get(CURLUPART_HOST, 0, parts.host) &&
           get(CURLUPART_PORT, CURLU_DEFAULT_PORT, parts.port);
}

// A redirect may stay on the feed's host (same port), or move it from http to
// https on the standard ports; never to another host or another kind of address.
bool SameSite(const UrlParts& from, const UrlParts& to) {
    if (to.scheme != "http" && to.scheme != "https") return false;
    if (strcasecmp(from.host.c_str(), to.host.c_str()) != 0) return false;
    if (from.scheme == to.scheme) return from.port == to.port;
    return from.scheme == "http" && to.scheme == "https" && from.port == "80" && to.port == "443";
}

}  // namespace

DownloadLimits FeedLimits() {
    DownloadLimits limits;
    limits.totalTimeoutMs = 60000;
    limits.maxRedirects = kMaxFeedRedirects;
    limits.maxBytes = 512 * 1024;
    return limits;
}

std::string FeedUserAgent() {
    return std::string("Mozilla/5.0 (X11; Linux x86_64; compatible; Kestova/") +
           common::ProgramVersion() + "; draw history reader)";
}

CCurlFeedClient::CCurlFeedClient(DownloadLimits limits) : m_limits(limits) {
    InitCurlOnce();
    m_easy = curl_easy_init();
    // An empty file name switches the cookie engine on with nothing read from disk.
    if (m_easy) curl_easy_setopt(static_cast<CURL*>(m_easy), CURLOPT_COOKIEFILE, "");
}

CCurlFeedClient::~CCurlFeedClient() {
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
}

bool CCurlFeedClient::Get(const std::string& url, const std::string& referer,
                          const std::string& accept, std::string& body) {
    m_errorText.clear();
    m_lastStatus = 0;
    body.clear();
    UrlParts start;
    if (!SplitUrl(url, start) || (start.scheme != "http" && start.scheme != "https")) {
        m_errorText = "the feed's address is not an http or https address: " + url;
        return false;
    }
    std::string current = url;
    UrlParts here = start;
    const long hops = std::min(m_limits.maxRedirects, kMaxFeedRedirects);
    // One time limit for the page, whatever number of hops it takes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limits.totalTimeoutMs);
    for (long hop = 0;; ++hop) {
        long status = 0;
        std::string location;
        const long left = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                deadline - std::chrono::steady_clock::now())
                                                .count());
        if (left <= 0) {
            m_errorText = "time-out: the page with its redirects took longer than " +
                          std::to_string(m_limits.totalTimeoutMs / 1000) + " s";
            return false;
        }
        if (!Request(current, referer, accept, left, body, status, location)) return false;
        m_lastStatus = status;
        if (status >= 300 && status <= 399) {
            if (location.empty()) {
                m_errorText = "the server answered " + std::to_string(status) + " without a target";
                return false;
            }
            UrlParts next;
            if (!SplitUrl(location, next) || !SameSite(here, next)) {
                m_errorText =
                    "refused a redirect off the feed's site, to " + ServerText(location, 200);
                return false;
            }
            if (hop >= hops) {
                m_errorText = "more than " + std::to_string(hops) + " redirects";
                return false;
            }
            current = location;
            here = next;
            body.clear();
            continue;
        }
        if (status == 403 || status == 567) {
            m_errorText =
                "the server refused automated reading (HTTP " + std::to_string(status) + ")";
            return false;
        }
        if (status < 200 || status > 299) {
            m_errorText = "the server answered HTTP " + std::to_string(status);
            return false;
        }
        return true;
    }
}

bool CCurlFeedClient::Request(const std::string& url, const std::string& referer,
                              const std::string& accept, long timeoutMs, std::string& body,
                              long& status, std::string& location) {
    CURL* e = static_cast<CURL*>(m_easy);
    if (!e) {
        m_errorText = "cannot start the transfer";
        return false;
    }
    BodyTarget target;
    target.body = &body;
    target.maxBytes = m_limits.maxBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* rawHeaders = curl_slist_append(nullptr, ("Accept: " + accept).c_str());
    std::unique_ptr<curl_slist, SlistDeleter> headers(rawHeaders);

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    SetTransferLimits(e, m_limits);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Only what libcurl itself decodes is offered.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(e, CURLOPT_USERAGENT, FeedUserAgent().c_str());
    curl_easy_setopt(e, CURLOPT_REFERER, referer.empty() ? nullptr : referer.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    CURLcode result = CURLE_FAILED_INIT;
    const bool started = RunTransfer(e, m_pump, result);
    // The header list dies with this call; the handle must not point at it.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);

    if (!started) {
        m_errorText = "cannot start the transfer";
        return false;
    }
    if (target.tooLarge) {
        m_errorText = "the answer is larger than " + std::to_string(m_limits.maxBytes) + " bytes";
        return false;
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        m_errorText =
            "time-out: " + std::string(errorBuffer[0] ? errorBuffer : "no answer in time");
        return false;
    }
    if (result == CURLE_FILESIZE_EXCEEDED) {
        m_errorText = "the answer is larger than " + std::to_string(m_limits.maxBytes) + " bytes";
        return false;
    }
    if (result != CURLE_OK) {
        m_errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        return false;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    const char* redirect = nullptr;
    curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &redirect);
    location = redirect ? redirect : "";
    return true;
}

void CCurlFeedClient::Pause(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_pump ? 20 : 100));
        if (m_pump) m_pump();
    }
}

}  // namespace kestova
