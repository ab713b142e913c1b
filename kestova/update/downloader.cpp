// CCurlDownloader: libcurl's multi interface, so the pump runs between polls
// even while a server sends nothing; the body goes to a temporary file beside
// the target that replaces it only once the whole transfer has succeeded.
#include "kestova/update/downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/safe_write.h"
#include "kestova/update/curl_transfer.h"

namespace kestova {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct WriteTarget {
    int fd = -1;
    long long written = 0;
    long long maxBytes = 0;
    bool tooLarge = false;
    int writeErrno = 0;
};

size_t WriteBody(char* data, size_t size, size_t count, void* userData) {
    auto* target = static_cast<WriteTarget*>(userData);
    const size_t total = size * count;
    if (target->written + static_cast<long long>(total) > target->maxBytes) {
        target->tooLarge = true;
        return 0;  // makes curl end the transfer with a write error
    }
    size_t done = 0;
    while (done < total) {
        ssize_t n = ::write(target->fd, data + done, total - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            target->writeErrno = errno;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    target->written += static_cast<long long>(total);
    return total;
}

}  // namespace

CCurlDownloader::CCurlDownloader(DownloadLimits limits) : m_limits(limits) { InitCurlOnce(); }

bool CCurlDownloader::Download(const std::string& url, const std::string& path) {
    m_errorText.clear();
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        m_errorText = "cannot create folder " + folder.string() + ": " + ec.message();
        return false;
    }
    common::CAtomicFile file(path);
    if (!file.Open()) {
        m_errorText = file.Error();
        return false;
    }
    if (!Transfer(url, file.Fd())) return false;
    if (!file.Commit()) {
        m_errorText = file.Error();
        return false;
    }
    return true;
}

bool CCurlDownloader::Transfer(const std::string& url, int fd) {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        m_errorText = "cannot start the transfer";
        return false;
    }
    WriteTarget target;
    target.fd = fd;
    target.maxBytes = m_limits.maxBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A file:// base address is a local draw site; a redirect must never lead
    // from the web into the local file system.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS | CURLPROTO_FILE);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    SetTransferLimits(e, m_limits);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Kestova/1.0");

    CURLcode result = CURLE_FAILED_INIT;
    if (!RunTransfer(e, m_pump, result)) {
        m_errorText = "cannot start the transfer";
        return false;
    }

    if (target.tooLarge) {
        m_errorText = "the file is larger than " + std::to_string(m_limits.maxBytes) + " bytes";
        return false;
    }
    if (target.writeErrno != 0) {
        m_errorText = std::string("cannot write the file: ") + std::strerror(target.writeErrno);
        return false;
    }
    if (result != CURLE_OK) {
        m_errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        return false;
    }
    // An HTTP answer other than 2xx (a 3xx without a place to go, say) carries no draw file.
    const char* scheme = nullptr;
    curl_easy_getinfo(e, CURLINFO_SCHEME, &scheme);
    if (scheme && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0)) {
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            m_errorText = "the server answered " + std::to_string(status);
            return false;
        }
    }
    return true;
}

}  // namespace kestova
