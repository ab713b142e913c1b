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
    // a redirect off the site, too large); the reason is in GetErrorText().
    virtual bool Get(const std::string& url, const std::string& referer, const std::string& accept,
                     std::string& body) = 0;
    // Waits ms milliseconds between two pages, pumping the window meanwhile.
    virtual void Pause(int ms) = 0;
    virtual void SetPump(PumpFunction pump) = 0;
    virtual const std::string& GetErrorText() const = 0;
};

// The User-Agent: a browser-compatible form that names the program and its version.
std::string FeedUserAgent();

class CCurlFeedClient : public IFeedClient {
public:
    // The time-outs and size cap of the draw-file downloader; at most five redirects.
    explicit CCurlFeedClient(DownloadLimits limits = {});
    ~CCurlFeedClient() override;
    CCurlFeedClient(const CCurlFeedClient&) = delete;
    CCurlFeedClient& operator=(const CCurlFeedClient&) = delete;

    bool Get(const std::string& url, const std::string& referer, const std::string& accept,
             std::string& body) override;
    void Pause(int ms) override;
    void SetPump(PumpFunction pump) override { m_pump = std::move(pump); }
    const std::string& GetErrorText() const override { return m_errorText; }

private:
    // One request without following redirects; status and Location come back.
    bool Request(const std::string& url, const std::string& referer, const std::string& accept,
                 std::string& body, long& status, std::string& location);

    DownloadLimits m_limits;
    PumpFunction m_pump;
    std::string m_errorText;
    void* m_easy = nullptr;  // CURL*: kept for the session, so that its cookies stay
};

}  // namespace kestova
