// The download seam of the draw update: IDownloader fetches one address into a
// file, CCurlDownloader does it with libcurl (http, https, file) and never
// leaves a half-written file where an earlier good download lies.
#pragma once

#include <functional>
#include <string>

namespace kestova {

// Called again and again while a transfer runs, so that a window can repaint.
using PumpFunction = std::function<void()>;

class IDownloader {
public:
    virtual ~IDownloader() = default;
    // Fetches url into path. On success path holds exactly the body; on failure
    // whatever path held before is left as it was. Returns only when done.
    virtual bool Download(const std::string& url, const std::string& path) = 0;
    // The pump is optional; an empty function turns it off.
    virtual void SetPump(PumpFunction pump) = 0;
    // Why the last download failed (empty after a success); never shown by the
    // window, printed by the command line.
    virtual const std::string& GetErrorText() const = 0;
};

// Limits of one transfer. A draw file is a few hundred kilobytes, so the
// defaults are generous for a slow line yet end a dead one within minutes.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long lowSpeedBytesPerSecond = 1;  // slower than this ...
    long lowSpeedSeconds = 20;        // ... for this long aborts the transfer
    long totalTimeoutMs = 120000;
    long maxRedirects = 10;
    long long maxBytes = 64LL * 1024 * 1024;
};

class CCurlDownloader : public IDownloader {
public:
    explicit CCurlDownloader(DownloadLimits limits = {});

    bool Download(const std::string& url, const std::string& path) override;
    void SetPump(PumpFunction pump) override { m_pump = std::move(pump); }

    const std::string& GetErrorText() const override { return m_errorText; }

private:
    bool Transfer(const std::string& url, int fd);

    DownloadLimits m_limits;
    PumpFunction m_pump;
    std::string m_errorText;
};

}  // namespace kestova
