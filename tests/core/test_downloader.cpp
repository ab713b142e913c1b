// CCurlDownloader against a local HTTP server and file:// addresses: what a
// good transfer writes, and that every kind of failed transfer leaves the
// earlier file untouched and no stray file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kestova/update/downloader.h"
#include "support/fakes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

using kestova::CCurlDownloader;
using kestova::DownloadLimits;
using testsupport::CHttpTestServer;
using testsupport::HttpRoute;
using testsupport::ReadFileBytes;

namespace {

const std::string kSite = std::string(KESTOVA_TEST_DATA) + "/update/site";
const std::string kEarlier = "26001 2026-01-03 01 02 03 04 05 06 07\n";

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory("draws");
        testsupport::WriteFileBytes("draws/dlt.txt", kEarlier);
    }
    testsupport::CTempWorkDir m_dir;
    CHttpTestServer m_server{kSite};
    const std::string m_body = ReadFileBytes(kSite + "/getData/dlt.TXT");
};

}  // namespace

TEST_F(DownloaderTest, GoodTransfersReplaceTheFileWithTheBody) {
    m_server.SetRoute("/moved", HttpRoute::Redirect("/getData/dlt.TXT"));
    m_server.SetRoute("/slow", HttpRoute::Slow(m_body, 300));
    struct Case {
        const char* name;
        std::string url;
        int minPumpCalls;
    };
    const Case cases[] = {
        {"plain file over http", m_server.Url("/getData/dlt.TXT"), 0},
        {"one redirect followed", m_server.Url("/moved"), 0},
        {"local draw site over file://", "file://" + kSite + "/getData/dlt.TXT", 0},
        {"slow body keeps the pump running", m_server.Url("/slow"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFileBytes("draws/dlt.txt", kEarlier);
        CCurlDownloader downloader(testsupport::FastDownloadLimits());
        int pumpCalls = 0;
        downloader.SetPump([&pumpCalls] { ++pumpCalls; });
        EXPECT_TRUE(downloader.Download(c.url, "draws/dlt.txt")) << downloader.GetErrorText();
        EXPECT_EQ(ReadFileBytes("draws/dlt.txt"), m_body);
        EXPECT_GE(pumpCalls, c.minPumpCalls);
        EXPECT_TRUE(downloader.GetErrorText().empty());
        EXPECT_EQ(FilesIn("draws"), std::vector<std::string>{"dlt.txt"});
    }
}

TEST_F(DownloaderTest, FailedTransfersLeaveTheEarlierFile) {
    m_server.SetRoute("/error", HttpRoute::Status(500, "<html><body>Server Error</body></html>"));
    m_server.SetRoute("/cut", HttpRoute::CutShort(m_body.substr(0, 40), m_body.size()));
    m_server.SetRoute("/stall", HttpRoute::Stall());
    m_server.SetRoute("/loop", HttpRoute::Redirect("/loop"));
    m_server.SetRoute("/to-local", HttpRoute::Redirect("file://" + kSite + "/getData/dlt.TXT"));
    struct Case {
        const char* name;
        std::string url;
        long long maxBytes;  // 0: the default
    };
    const Case cases[] = {
        {"connection refused",
         "http://127.0.0.1:" + std::to_string(CHttpTestServer::UnusedPort()) + "/getData/dlt.TXT",
         0},
        {"404 not found", m_server.Url("/getData/none.TXT"), 0},
        {"500 server error", m_server.Url("/error"), 0},
        {"body cut short", m_server.Url("/cut"), 0},
        {"server stalls past the time-out", m_server.Url("/stall"), 0},
        {"redirect loop", m_server.Url("/loop"), 0},
        {"redirect into the local file system", m_server.Url("/to-local"), 0},
        {"missing local file", "file://" + kSite + "/getData/none.TXT", 0},
        {"scheme not allowed", "ftp://127.0.0.1:1/getData/dlt.TXT", 0},
        {"body over the size limit", m_server.Url("/getData/dlt.TXT"), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadLimits limits = testsupport::FastDownloadLimits();
        if (c.maxBytes) limits.maxBytes = c.maxBytes;
        CCurlDownloader downloader(limits);
        EXPECT_FALSE(downloader.Download(c.url, "draws/dlt.txt"));
        EXPECT_FALSE(downloader.GetErrorText().empty());
        EXPECT_EQ(ReadFileBytes("draws/dlt.txt"), kEarlier);
        EXPECT_EQ(FilesIn("draws"), std::vector<std::string>{"dlt.txt"});
    }
}

TEST_F(DownloaderTest, MissingFolderIsCreated) {
    std::filesystem::remove_all("draws");
    CCurlDownloader downloader(testsupport::FastDownloadLimits());
    ASSERT_TRUE(downloader.Download(m_server.Url("/getData/dlt.TXT"), "draws/dlt.txt"))
        << downloader.GetErrorText();
    EXPECT_EQ(ReadFileBytes("draws/dlt.txt"), m_body);
}

TEST_F(DownloaderTest, FailureWithoutEarlierFileLeavesNone) {
    std::filesystem::remove("draws/dlt.txt");
    CCurlDownloader downloader(testsupport::FastDownloadLimits());
    EXPECT_FALSE(downloader.Download(m_server.Url("/getData/none.TXT"), "draws/dlt.txt"));
    EXPECT_TRUE(FilesIn("draws").empty());
}
