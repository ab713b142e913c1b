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

// Removes the temporary file unless it was renamed into place.
class CTempFile {
public:
    ~CTempFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    bool Create(const std::string& target, std::string& error) {
        std::filesystem::path targetPath(target);
        std::filesystem::path folder = targetPath.parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "cannot create folder " + folder.string() + ": " + ec.message();
            return false;
        }
        std::string pattern =
            (folder / ("." + targetPath.filename().string() + ".XXXXXX")).string();
        m_fd = ::mkstemp(pattern.data());
        if (m_fd < 0) {
            error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
        m_path = pattern;
        // mkstemp makes the file private; a draw file gets the usual mode.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
        return true;
    }
    int Fd() const { return m_fd; }
    // Flushes the file to disk and renames it over target.
    bool Commit(const std::string& target, std::string& error) {
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            m_fd = -1;
            error = std::string("cannot write the file: ") + std::strerror(errno);
            return false;
        }
        m_fd = -1;
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            error = "cannot replace " + target + ": " + std::strerror(errno);
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace

CCurlDownloader::CCurlDownloader(DownloadLimits limits) : m_limits(limits) { InitCurlOnce(); }

bool CCurlDownloader::Download(const std::string& url, const std::string& path) {
    m_errorText.clear();
    CTempFile temp;
    if (!temp.Create(path, m_errorText)) return false;
    if (!Transfer(url, temp.Fd())) return false;
    return temp.Commit(path, m_errorText);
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
