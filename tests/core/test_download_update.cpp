// The update of all games and of one game on a real draw database, fetching
// from a local HTTP server (or a file:// draw site): the files fetched, the
// caption sequence, the rows added, and every download fault leaving the
// earlier draw file and the table as they were, without a message.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "common/gbk.h"
#include "kestova/app/run_query.h"
#include "kestova/db/games.h"
#include "kestova/update/download_draws.h"
#include "kestova/update/draw_import.h"
#include "support/fakes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "support/window_work.h"

using common::Gbk;
using kestova::CCurlDownloader;
using kestova::CTrendState;
using kestova::DownloadLimits;
using kestova::GameCode;
using testsupport::CHttpTestServer;
using testsupport::HttpRoute;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

using testsupport::CountRows;

namespace {

const std::string kSite = std::string(KESTOVA_TEST_DATA) + "/update/site";

class CRecordingHost : public kestova::ITrendHost, public kestova::IProgress {
public:
    void PullMembers() override {}
    void PushMembers() override {}
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    std::string GetCaption() override { return m_caption; }
    void SetCaption(const std::string& text) override {
        m_caption = text;
        m_captions.push_back(text);
    }
    std::string GetSqlBoxText() { return ""; }
    void SetResultsBoxText(const std::string& text) {}

    std::vector<std::string> m_messages;
    std::vector<std::string> m_captions;
    std::string m_caption = "Kestova";
};

std::string SiteFile(GameCode game) {
    return ReadFileBytes(kSite + "/getData/" + kestova::Game(game).fileName);
}

// The first n lines of a site file: what an earlier download brought.
std::string FirstLines(const std::string& text, int n) {
    size_t end = 0;
    for (int i = 0; i < n; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

std::string Progress(GameCode game, int count) {
    std::string format = kestova::Game(game).progressFormat;
    return Gbk(format.substr(0, format.find("%d")) + std::to_string(count));
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CreateDrawDatabase("DLT.db");
        ASSERT_TRUE(
            m_state.m_database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db"));
        SetBaseUrl(m_server.Url("/"));
    }
    void SetBaseUrl(const std::string& url) {
        WriteFileBytes("Kestova.ini", "[Update]\r\nBaseUrl=" + url + "\r\n");
    }
    testsupport::CTempWorkDir m_dir;
    CHttpTestServer m_server{kSite};
    CRecordingHost m_host;
    CTrendState m_state{m_host};
    CCurlDownloader m_downloader{testsupport::FastDownloadLimits()};
};

}  // namespace

TEST_F(UpdateTest, AllGamesFetchedInTableOrderThenImported) {
    auto failures = testsupport::UpdateAllDraws(m_state, m_downloader);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(m_host.m_messages.empty());

    std::vector<std::string> paths, captions;
    int place = 0;
    for (GameCode game : kestova::DownloadOrder()) {
        const std::string file = kestova::Game(game).fileName;
        paths.push_back("/getData/" + file);
        const std::string placeCaption = std::to_string(++place) + "/8 " + Gbk("正在下载 ") + file;
        captions.push_back(placeCaption);
        captions.push_back(Gbk("正在下载 ") + m_server.Url("/getData/" + file));
        captions.push_back(placeCaption);
    }
    EXPECT_EQ(m_server.Requests(), paths);
    ASSERT_GT(m_host.m_captions.size(), captions.size());
    EXPECT_EQ(std::vector<std::string>(m_host.m_captions.begin(),
                                       m_host.m_captions.begin() + captions.size()),
              captions);

    // Each import counts its four lines, then gives back the eighth download's caption.
    for (GameCode game : kestova::ImportOrder()) {
        for (int count = 1; count <= 4; ++count) captions.push_back(Progress(game, count));
        captions.push_back(std::string("8/8 ") + Gbk("正在下载 ") + "3d.TXT");
    }
    captions.push_back("Kestova");
    EXPECT_EQ(m_host.m_captions, captions);

    for (const kestova::GameInfo& game : kestova::Games()) {
        EXPECT_EQ(CountRows(game.table), 4) << game.table;
        EXPECT_EQ(ReadFileBytes(kestova::DrawFilePath(game.game)), SiteFile(game.game));
    }
}

TEST_F(UpdateTest, OneGameFetchesAndImportsOnlyThatGame) {
    auto failures = testsupport::UpdateGameDraws(m_state, m_downloader, GameCode::SSQ);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{"/getData/ssq.TXT"});
    const std::vector<std::string> captions = {Gbk("正在下载 ") + m_server.Url("/getData/ssq.TXT"),
                                               "Kestova",
                                               Progress(GameCode::SSQ, 1),
                                               Progress(GameCode::SSQ, 2),
                                               Progress(GameCode::SSQ, 3),
                                               Progress(GameCode::SSQ, 4),
                                               "Kestova"};
    EXPECT_EQ(m_host.m_captions, captions);
    for (const kestova::GameInfo& game : kestova::Games())
        EXPECT_EQ(CountRows(game.table), game.game == GameCode::SSQ ? 4 : 0) << game.table;
    EXPECT_FALSE(testsupport::FileExists(kestova::DrawFilePath(GameCode::DLT)));
}

TEST_F(UpdateTest, FailedDownloadKeepsEarlierFileAndTable) {
    const std::string earlier = FirstLines(SiteFile(GameCode::DLT), 2);
    const std::string path = "/getData/dlt.TXT";
    const std::string body = SiteFile(GameCode::DLT);
    struct Case {
        const char* name;
        HttpRoute route;
        bool refused;
    };
    const Case cases[] = {
        {"connection refused", HttpRoute::Status(200, body), true},
        {"404 not found", HttpRoute::Status(404, "<html>Not Found</html>\r\n"), false},
        {"500 server error", HttpRoute::Status(500, "<html>Error</html>\r\n"), false},
        {"body cut short", HttpRoute::CutShort(body.substr(0, body.size() - 10), body.size()),
         false},
        {"server stalls past the time-out", HttpRoute::Stall(), false},
        {"redirect loop", HttpRoute::Redirect(path), false},
    };
    std::filesystem::create_directory("draws");
    WriteFileBytes("draws/dlt.txt", earlier);
    testsupport::ImportDrawFile(m_state, GameCode::DLT, "draws/dlt.txt");
    ASSERT_EQ(CountRows("dlt"), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetRoute(path, c.route);
        SetBaseUrl(c.refused
                       ? "http://127.0.0.1:" + std::to_string(CHttpTestServer::UnusedPort()) + "/"
                       : m_server.Url("/"));
        m_host.m_captions.clear();
        auto failures = testsupport::UpdateGameDraws(m_state, m_downloader, GameCode::DLT);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].game, GameCode::DLT);
        EXPECT_EQ(ReadFileBytes("draws/dlt.txt"), earlier);
        EXPECT_EQ(CountRows("dlt"), 2);
        EXPECT_TRUE(m_host.m_messages.empty());
        EXPECT_EQ(m_host.m_caption, "Kestova");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("draws"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(UpdateTest, ImportsRunOnTheFilesThereWhenNothingIsFetched) {
    struct Case {
        const char* name;
        std::string baseUrl;
        size_t failures;
        size_t downloadCaptions;  // three per fetch, one as each import gives it back
    };
    const Case cases[] = {
        {"every game on the site, with no base address set", "", 0, 0},
        {"draw site unreachable",
         "http://127.0.0.1:" + std::to_string(CHttpTestServer::UnusedPort()) + "/", 8, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CTempWorkDir folder;
        testsupport::CreateDrawDatabase("DLT.db");
        m_state.m_database.Close();
        ASSERT_TRUE(
            m_state.m_database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db"));
        std::filesystem::create_directory("draws");
        WriteFileBytes("draws/p3.txt", SiteFile(GameCode::P3));
        WriteFileBytes("draws/7lc.txt", FirstLines(SiteFile(GameCode::L7C), 3));
        SetBaseUrl(c.baseUrl);
        // Without a base address the feeds would be the source; these games keep the site.
        if (c.baseUrl.empty())
            for (const kestova::GameInfo& game : kestova::Games())
                WriteFileBytes("Kestova.ini",
                               ReadFileBytes("Kestova.ini") + "Source_" + game.code + "=site\r\n");
        m_host.m_captions.clear();

        auto failures = testsupport::UpdateAllDraws(m_state, m_downloader);
        EXPECT_EQ(failures.size(), c.failures);
        EXPECT_TRUE(m_host.m_messages.empty());
        EXPECT_EQ(CountRows("p3"), 4);
        EXPECT_EQ(CountRows("7lc"), 3);
        EXPECT_EQ(CountRows("dlt"), 0);
        size_t downloadCaptions = 0;
        for (const std::string& caption : m_host.m_captions)
            downloadCaptions += common::ContainsGbk(caption, Gbk("正在下载"));
        EXPECT_EQ(downloadCaptions, c.downloadCaptions);
        EXPECT_EQ(m_host.m_caption, "Kestova");
        m_state.m_database.Close();
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(UpdateTest, FileAddressDrawSite) {
    SetBaseUrl("file://" + kSite + "/");
    auto failures = testsupport::UpdateAllDraws(m_state, m_downloader);
    EXPECT_TRUE(failures.empty());
    for (const kestova::GameInfo& game : kestova::Games())
        EXPECT_EQ(CountRows(game.table), 4) << game.table;
    EXPECT_TRUE(m_server.Requests().empty());
}

// The window's failure message gives the reason in Chinese, with the
// transfer's own words in parentheses; the real clients fail for real here.
TEST(FailureReasons, ChineseWithTheDetailInParentheses) {
    CHttpTestServer server;
    server.SetRoute("/missing", HttpRoute::Status(404, "<html>Not Found</html>"));
    server.SetRoute("/refusing", HttpRoute::Status(403, "<html>no</html>"));
    server.SetRoute("/stalling", HttpRoute::Stall());
    server.SetRoute("/large", HttpRoute::Status(200, std::string(4096, 'x')));
    DownloadLimits limits = testsupport::FastDownloadLimits();
    limits.maxBytes = 1000;
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(CHttpTestServer::UnusedPort()) + "/x";
    testsupport::CTempWorkDir dir;

    struct Case {
        const char* name;
        bool feed;  // the feed client, else the draw-file downloader
        std::string url;
        const char* reason;
    };
    const Case cases[] = {
        {"a status other than 2xx", false, server.Url("/missing"), "HTTP 状态码 404"},
        {"a feed's status other than 2xx", true, server.Url("/missing"), "HTTP 状态码 404"},
        {"the server refuses programs", true, server.Url("/refusing"), "服务器拒绝程序读取"},
        {"no server on the port", false, refused, "连接被拒绝"},
        {"a feed with no server on the port", true, refused, "连接被拒绝"},
        {"no answer in time", false, server.Url("/stalling"), "超时"},
        {"a feed with no answer in time", true, server.Url("/stalling"), "超时"},
        {"more than the cap", false, server.Url("/large"), "数据过大"},
        {"a feed with more than the cap", true, server.Url("/large"), "数据过大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        if (c.feed) {
            kestova::CCurlFeedClient client(limits);
            std::string body;
            ASSERT_FALSE(client.Get(c.url, "", "application/json", body));
            error = "page 2: " + client.GetErrorText();
        } else {
            CCurlDownloader downloader(limits);
            ASSERT_FALSE(downloader.Download(c.url, "draws/dlt.txt"));
            error = downloader.GetErrorText();
        }
        const std::string text = kestova::FailureReasonText(error);
        const std::string expected =
            (c.feed ? std::string("第2页：") : std::string()) + c.reason + "（" + error + "）";
        EXPECT_EQ(text, expected);
    }
    // The reasons the update itself gives, and one it does not know.
    EXPECT_EQ(kestova::FailureReasonText("T22X5 has no national feed: set [Update] BaseUrl"),
              "没有全国联网的开奖数据源，请在 Kestova.ini 的 [Update] BaseUrl 中设置开奖文件网站"
              "（T22X5 has no national feed: set [Update] BaseUrl）");
    EXPECT_EQ(kestova::FailureReasonText("page 1: the answer is not JSON"),
              "第1页：数据源的数据无法使用（page 1: the answer is not JSON）");
}
