// The client that reads the operators' feeds: one HTTP GET into memory at a
// time, with a cookie jar for the session and redirects kept within the site.
// It says who it is and takes a refusal as the answer: no disguise, no retry.
#pragma once

#include <string>

#include "kestova/update/downloader.h"

namespace kestova {

class IFeedClient {
public:
    virtual ~IFeedClient() = default;
    // GETs url with the given Referer and Accept header into body. False when
    // the answer is no usable page (transport error, a status other than 2xx,
    // a redirect off the site, too large, or longer than the time one page
    // may take, its redirects included); the reason is in GetErrorText().
    virtual bool Get(const std::string& url, const std::string& referer, const std::string& accept,
                     std::string& body) = 0;
    // Waits ms milliseconds between two pages, pumping the window meanwhile.
    virtual void Pause(int ms) = 0;
    virtual void SetPump(PumpFunction pump) = 0;
    virtual const std::string& GetErrorText() const = 0;
    // The HTTP status of the last answer, 0 when no server answered.
    virtual long GetLastStatus() const { return 0; }
};

// The limits of a feed request: a page of a few dozen draws is a few dozen
// kilobytes, so the answer is capped at 512 kB before anything is read from
// it; one page, every redirect included, may take 60 s.
DownloadLimits FeedLimits();

// The User-Agent: a browser-compatible form that names the program and its version.
std::string FeedUserAgent();

class CCurlFeedClient : public IFeedClient {
public:
    // At most five redirects; totalTimeoutMs holds for a page with all its hops.
    explicit CCurlFeedClient(DownloadLimits limits = FeedLimits());
    ~CCurlFeedClient() override;
    CCurlFeedClient(const CCurlFeedClient&) = delete;
    CCurlFeedClient& operator=(const CCurlFeedClient&) = delete;

    bool Get(const std::string& url, const std::string& referer, const std::string& accept,
             std::string& body) override;
    void Pause(int ms) override;
    void SetPump(PumpFunction pump) override { m_pump = std::move(pump); }
    const std::string& GetErrorText() const override { return m_errorText; }
    long GetLastStatus() const override { return m_lastStatus; }

private:
    // One request without following redirects, ending by timeoutMs at the
    // latest; status and Location come back.
    bool Request(const std::string& url, const std::string& referer, const std::string& accept,
                 long timeoutMs, std::string& body, long& status, std::string& location);

    DownloadLimits m_limits;
    PumpFunction m_pump;
    std::string m_errorText;
    long m_lastStatus = 0;
    void* m_easy = nullptr;  // CURL*: kept for the session, so that its cookies stay
};

}  // namespace kestova
