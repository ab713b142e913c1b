// CCurlFeedClient against the local HTTP server: what it says about itself,
// gzip, the cookie handed out through a redirect, and every refusal or fault
// ending the read with its reason, without a second try.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_info.h"
#include "kestova/update/feed_client.h"
#include "support/fakes.h"
#include "support/http_test_server.h"

using kestova::CCurlFeedClient;
using kestova::DownloadLimits;
using testsupport::CHttpTestServer;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpRoute;

namespace {

// Every successful read here must return this body byte for byte, which in the gzip test proves
// the answer was unpacked.
const std::string kJson = R"({"state":0,"result":[]})";

// Wraps a body in a response labelled JSON with a UTF-8 charset.
HttpResponse Json(const std::string& body) {
    HttpResponse r;
    r.body = body;
    r.contentType = "text/json;charset=UTF-8";
    return r;
}

}  // namespace

TEST(FeedClient, SaysWhoItIsAndDecodesGzip) {
    CHttpTestServer server;
    server.SetRoute("/feed", HttpRoute::Handler([](const HttpRequest& request) {
                        HttpResponse r = Json(kJson);
                        // The body is compressed only when the request announces gzip, so getting
                        // kJson back shows that the client both asks for gzip and decodes it.
                        if (request.Header("accept-encoding").find("gzip") != std::string::npos) {
                            r.body = testsupport::Gzip(kJson);
                            r.headers = "Content-Encoding: gzip\r\n";
                        }
                        return r;
                    }));
    CCurlFeedClient client(testsupport::FastDownloadLimits());
    std::string body;
    // The second argument is sent as Referer and the third as Accept, as the log checks below
    // show.
    ASSERT_TRUE(client.Get(server.Url("/feed?pageNo=1"), "https://results.example/",
                           "application/json", body))
        << client.GetErrorText();
    EXPECT_EQ(body, kJson);
    const std::vector<HttpRequest> log = server.RequestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Header("referer"), "https://results.example/");
    EXPECT_EQ(log[0].Header("accept"), "application/json");
    const std::string agent = log[0].Header("user-agent");
    // rfind at position 0 returns 0 only when the agent starts with that text, which makes this a
    // prefix test.
    EXPECT_EQ(agent.rfind("Mozilla/5.0 (", 0), 0u) << agent;
    EXPECT_NE(agent.find(std::string("Kestova/") + common::ProgramVersion()), std::string::npos)
        << agent;
    EXPECT_EQ(agent, kestova::FeedUserAgent());
}

TEST(FeedClient, CookieHandedOutThroughARedirectIsSentBack) {
    CHttpTestServer server;
    server.SetRoute(
        "/feed", HttpRoute::Handler([](const HttpRequest& request) {
            // Without the cookie the route answers 302, setting the cookie and sending the client
            // back to the same target; a client that dropped cookies set on a redirect would never
            // get past it.
            if (request.Header("cookie").find("HMF_CI=k1") == std::string::npos) {
                HttpResponse r;
                r.status = 302;
                r.headers = "Set-Cookie: HMF_CI=k1; Path=/\r\nLocation: " + request.target + "\r\n";
                return r;
            }
            return Json(kJson);
        }));
    CCurlFeedClient client(testsupport::FastDownloadLimits());
    std::string body;
    ASSERT_TRUE(client.Get(server.Url("/feed?pageNo=1"), "", "application/json", body))
        << client.GetErrorText();
    EXPECT_EQ(body, kJson);
    // The next page goes straight through: the jar keeps the cookie for the session.
    ASSERT_TRUE(client.Get(server.Url("/feed?pageNo=2"), "", "application/json", body));
    // Page 1 costs two requests, first without and then with the cookie, while page 2 costs one,
    // because the cookie is already held.
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/feed?pageNo=1", "/feed?pageNo=1", "/feed?pageNo=2"}));
    // A redirect within the site is followed with the same headers.
    EXPECT_EQ(server.RequestLog()[1].Header("user-agent"), kestova::FeedUserAgent());
}

TEST(FeedClient, RefusalsAndFaultsEndTheReadWithTheirReason) {
    CHttpTestServer server;
    // The refusal statuses come with an HTML body, so the status, not the body, must decide the
    // error.
    const std::string html = "<html><body>请完成验证</body></html>";
    struct Case {
        const char* name;
        std::string path;
        HttpRoute route;
        std::string reason;
        size_t requests;  // no retry: each fault costs exactly these requests
    };
    DownloadLimits small = testsupport::FastDownloadLimits();
    // 2000 bytes lies below the 5000-byte body of the too-large case and the 100000 bytes the gzip
    // case unpacks to, yet still fits kJson.
    small.maxBytes = 2000;
    // Each reason is looked up as a substring of the error text, and the empty reason of the
    // cut-short case always matches, so that case only asks for some error. The loop case costs
    // six requests: the first, plus the redirects followed before the limit ends the read.
    const Case cases[] = {
        {"forbidden", "/f403", HttpRoute::Status(403, html), "HTTP 403", 1},
        {"firewall page with 567", "/f567", HttpRoute::Status(567, html), "HTTP 567", 1},
        {"server error", "/f500", HttpRoute::Status(500, "oops"), "HTTP 500", 1},
        {"redirect to another host", "/other",
         HttpRoute::Redirect("http://localhost:" + std::to_string(server.Port()) + "/feed"),
         "off the feed's site", 1},
        {"redirect to another port", "/port",
         HttpRoute::Redirect("http://127.0.0.1:" + std::to_string(CHttpTestServer::UnusedPort()) +
                             "/feed"),
         "off the feed's site", 1},
        {"redirect to a local file", "/file", HttpRoute::Redirect("file:///etc/passwd"),
         "off the feed's site", 1},
        {"redirect in a loop", "/loop", HttpRoute::Redirect("/loop"), "redirects", 6},
        {"body cut short", "/cut", HttpRoute::CutShort(kJson.substr(0, 10), 500), "", 1},
        {"too large", "/big", HttpRoute::Status(200, std::string(5000, ' ')), "larger", 1},
        {"small gzip that unpacks too large", "/bomb", HttpRoute::Handler([](const HttpRequest&) {
             HttpResponse r;
             // 100000 spaces compress to a body far under the limit, so only a check on the
             // unpacked size can refuse this one.
             r.body = testsupport::Gzip(std::string(100000, ' '));
             r.headers = "Content-Encoding: gzip\r\n";
             return r;
         }),
         "larger", 1},
        {"no answer in time", "/stall", HttpRoute::Stall(), "time-out", 1},
    };
    CCurlFeedClient client(small);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetRoute(c.path, c.route);
        const size_t before = server.Requests().size();
        std::string body;
        EXPECT_FALSE(client.Get(server.Url(c.path), "", "application/json", body));
        EXPECT_FALSE(client.GetErrorText().empty());
        EXPECT_NE(client.GetErrorText().find(c.reason), std::string::npos) << client.GetErrorText();
        // Counting the new requests shows that no fault is retried. /feed appears only as a
        // redirect target, so its absence from the log afterwards shows that no off-site redirect
        // was followed.
        EXPECT_EQ(server.Requests().size() - before, c.requests);
    }
    // Only the test server's own paths were ever asked for.
    for (const std::string& path : server.Requests()) EXPECT_NE(path, "/feed");
}

TEST(FeedClient, OnlyWebAddresses) {
    CCurlFeedClient client(testsupport::FastDownloadLimits());
    std::string body;
    // A file: address is refused before any request is made, and the body stays empty.
    EXPECT_FALSE(client.Get("file:///etc/passwd", "", "application/json", body));
    EXPECT_NE(client.GetErrorText().find("not an http"), std::string::npos);
    EXPECT_TRUE(body.empty());
    // Nothing listens on UnusedPort, so only some reason is required.
    EXPECT_FALSE(
        client.Get("http://127.0.0.1:" + std::to_string(CHttpTestServer::UnusedPort()) + "/", "",
                   "application/json", body));
    EXPECT_FALSE(client.GetErrorText().empty());
}
