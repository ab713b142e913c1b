// The analysis run on files: report files written in text mode and shown,
// the scratch copy of the recent-frequency report, the depth setting, the
// order of the reports per game, and what the user is told when a file cannot
// be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "support/test_support.h"

using namespace kestova;
using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// The small disk of the case that fills it (set while that test runs).
testsupport::CSmallDisk* s_disk = nullptr;

class CRecordingViewer : public IReportViewer {
public:
    void Open(const std::string& path) override { m_opened.push_back(path); }
    std::vector<std::string> m_opened;
};

class CRecordingSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    std::vector<std::string> m_messages;
};

std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    return text;
}

// Super Lotto rows, enough for every report: 40 draws.
std::string SuperLottoRows() {
    std::vector<std::string> rows;
    for (int i = 0; i < 40; ++i) {
        char row[32];
        std::snprintf(row, sizeof row, "%02d %02d %02d %02d %02d %02d %02d", 1 + i % 7, 8 + i % 5,
                      14 + i % 9, 24 + i % 4, 29 + i % 7, 1 + i % 12, 1 + (i * 5) % 12);
        rows.push_back(row);
    }
    return Rows(rows);
}

// While it lives no file may grow past its first byte: a full disk for every
// write of this process, without a device in the file's place.
class CFileSizeLimit {
public:
    CFileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit one = m_saved;
        one.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &one);
    }
    ~CFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    sighandler_t m_handler;
};

class AnalysisRunTest : public ::testing::Test {
protected:
    testsupport::CTempWorkDir m_dir;
    CRecordingViewer m_viewer;
    CRecordingSink m_sink;
};

}  // namespace

TEST_F(AnalysisRunTest, OpenReportWritesTextModeAndShowsTheFile) {
    const std::string text = common::Gbk("大乐透\n01 02\n\n");
    std::string error;
    ASSERT_TRUE(OpenReport(text, "./report.txt", m_viewer, &error));
    EXPECT_EQ(ReadFileBytes("report.txt"), common::Gbk("大乐透\r\n01 02\r\n\r\n"));
    EXPECT_EQ(m_viewer.m_opened, std::vector<std::string>{"./report.txt"});

    // Rewriting truncates the earlier, longer report.
    ASSERT_TRUE(OpenReport("x", "./report.txt", m_viewer));
    EXPECT_EQ(ReadFileBytes("report.txt"), "x");
}

TEST_F(AnalysisRunTest, OpenReportThatCannotBeWrittenIsNotShown) {
    ASSERT_EQ(mkdir("taken.txt", 0755), 0);
    struct Case {
        const char* name;
        const char* path;
        const char* errorStart;
    };
    const Case cases[] = {
        {"no such folder", "./missing/report.txt", "can't create file ./missing/report.txt: "},
        {"a folder in the way", "./taken.txt", "can't create file ./taken.txt: "},
        {"a full disk", "./full.txt", "can't write file ./full.txt: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        {
            std::optional<CFileSizeLimit> full;
            if (std::string(c.path) == "./full.txt") full.emplace();
            EXPECT_FALSE(OpenReport("01 02\n", c.path, m_viewer, &error));
        }
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    }
    EXPECT_TRUE(m_viewer.m_opened.empty());
    EXPECT_FALSE(FileExists("full.txt"));
}

TEST_F(AnalysisRunTest, DepthComesFromTheSettingsFile) {
    struct Case {
        const char* name;
        const char* ini;
        int depth;
    };
    const Case cases[] = {
        {"no settings file", nullptr, 2},
        {"3", "[OPTION]\r\nAnalyse_DLT_LINE=3\r\n", 3},
        {"2", "[OPTION]\r\nAnalyse_DLT_LINE=2\r\n", 2},
        {"5 behaves as 2", "[OPTION]\r\nAnalyse_DLT_LINE=5\r\n", 2},
        {"a word behaves as 2", "[OPTION]\r\nAnalyse_DLT_LINE=three\r\n", 2},
        {"key in another section", "[Command]\r\nAnalyse_DLT_LINE=3\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink("Kestova.ini");
        if (c.ini) WriteFileBytes("Kestova.ini", c.ini);
        EXPECT_EQ(ReadAnalysisDepth(), c.depth);
    }
}

TEST_F(AnalysisRunTest, RecentFrequencyKeepsItsScratchCopyWithDoubledCarriageReturns) {
    std::string results;
    for (int i = 0; i < 31; ++i) results += "07 08 09 10 11\r\n";
    std::optional<CReport> report = ReportRecentFrequency(results, m_sink);
    ASSERT_TRUE(report);
    std::string scratch;
    for (int i = 0; i < 31; ++i) scratch += "07 08 09 10 11\r\r\n";
    EXPECT_EQ(ReadFileBytes("dlt.txt"), scratch);
    EXPECT_EQ(report->path, "./DLT_FX.txt");
    EXPECT_EQ(report->text, "07 08 09 10 11 [3030303030]\n");
    EXPECT_TRUE(m_sink.m_messages.empty());

    EXPECT_FALSE(ReportRecentFrequency("", m_sink));
}

TEST_F(AnalysisRunTest, RunsTheReportsThatSuitTheGameInOrder) {
    const std::string rows = SuperLottoRows();
    struct Case {
        const char* name;
        std::string results;
        const char* sql;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"Super Lotto: four reports",
         rows,
         "select top 40 h1,h2,h3,h4,h5,l1,l2 from dlt order by qs desc",
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./DLT_FX_QS.txt", "./DLT_FX.txt"}},
        {"any other game is treated as Super Lotto",
         rows,
         "select * from p5",
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./DLT_FX_QS.txt", "./DLT_FX.txt"}},
        {"Double Color Ball",
         rows,
         "select * from SSQ",
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./SSQ_FX_QS.txt"}},
        {"3D in lower case",
         Rows({"01 02 03", "04 05 06", "07 08 09", "01 02 03"}),
         "select * from 3d",
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./3D_FX.txt"}},
        {"one row: too few lines for the position analysis",
         Rows({"01 02 03 04 05 06 07"}),
         "dlt",
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./DLT_FX.txt"}},
        {"an empty results box: nothing at all", "", "dlt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_viewer.m_opened.clear();
        std::vector<std::string> written =
            RunAnalyses({c.results, c.sql, std::nullopt}, m_viewer, m_sink);
        EXPECT_EQ(written, c.reports);
        EXPECT_EQ(m_viewer.m_opened, c.reports);
        for (const std::string& path : c.reports) EXPECT_TRUE(FileExists(path)) << path;
    }
    EXPECT_TRUE(m_sink.m_messages.empty());
}

TEST_F(AnalysisRunTest, WrittenReportsMatchTheirTextsWithCarriageReturns) {
    const std::string rows = SuperLottoRows();
    RunAnalyses({rows, "select * from dlt", 3}, m_viewer, m_sink);
    EXPECT_EQ(ReadFileBytes("Analyse_gap.txt"),
              common::ToTextMode(AnalyseGaps(rows, "dlt", 7)[0].text));
    EXPECT_EQ(ReadFileBytes("Analyse_123.txt"),
              common::ToTextMode(AnalyseGaps(rows, "dlt", 7)[1].text));
    EXPECT_EQ(ReadFileBytes("DLT_FX_QS.txt"),
              common::ToTextMode(AnalysePositionFollowers(rows, "dlt", 3)->text));
    EXPECT_EQ(ReadFileBytes("dlt.txt"), common::ToTextMode(rows));
    EXPECT_EQ(ReadFileBytes("Analyse_gap.txt").substr(0, 59),
              "02 09 15 25 30 02 06 :    1,   1,   1,   1,   1,   1,   5\r\n");
    EXPECT_EQ(ReadFileBytes("DLT_FX.txt").substr(0, 25), "03 08 17 26 31 [ 76443]\r\n");
}

TEST_F(AnalysisRunTest, DepthSettingIsReadWhenNotGiven) {
    // At depth 2 the pair (1, 2) is followed by 5 and 7; at depth 3 the triple (9, 1, 2) by 4
    // and 9.
    std::string rows;
    for (int v : {9, 1, 2, 4, 9, 1, 2, 9, 1, 2}) {
        char row[32];
        std::snprintf(row, sizeof row, "%02d %02d %02d %02d %02d %02d %02d\r\n", v, v, v, v, v, v,
                      v);
        rows += row;
    }
    WriteFileBytes("Kestova.ini", "[OPTION]\r\nAnalyse_DLT_LINE=3\r\n");
    RunAnalyses({rows, "dlt", std::nullopt}, m_viewer, m_sink);
    std::string fromSetting = ReadFileBytes("DLT_FX_QS.txt");
    EXPECT_EQ(fromSetting, common::ToTextMode(AnalysePositionFollowers(rows, "dlt", 3)->text));
    EXPECT_NE(fromSetting.find("01=[09]"), std::string::npos);

    RunAnalyses({rows, "dlt", 2}, m_viewer, m_sink);
    EXPECT_EQ(ReadFileBytes("DLT_FX_QS.txt"),
              common::ToTextMode(AnalysePositionFollowers(rows, "dlt", 2)->text));
}

TEST_F(AnalysisRunTest, FilesThatCannotBeWrittenAreToldAndTheRunGoesOn) {
    const std::string rows = SuperLottoRows();
    struct Case {
        const char* name;
        std::function<void()> block;
        std::vector<std::string> written;
        std::vector<std::string> messageStarts;
    };
    const Case cases[] = {
        {"scratch copy cannot be created",
         [] { mkdir("dlt.txt", 0755); },
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./DLT_FX_QS.txt"},
         {"can't create file dlt.txt"}},
        // The three reports before it fill the disk of three pages.
        {"scratch copy cannot be written",
         [] { ASSERT_EQ(chdir(s_disk->Path().c_str()), 0); },
         {"./Analyse_gap.txt", "./Analyse_123.txt", "./DLT_FX_QS.txt"},
         {"can't write file dlt.txt"}},
        {"the first report cannot be created",
         [] { mkdir("Analyse_gap.txt", 0755); },
         {"./Analyse_123.txt", "./DLT_FX_QS.txt", "./DLT_FX.txt"},
         {"can't create file ./Analyse_gap.txt: "}},
    };
    testsupport::CSmallDisk disk("12k");
    s_disk = &disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool onDisk = std::string(c.name) == "scratch copy cannot be written";
        if (onDisk && !disk.Mounted()) {
            std::cout << "skipped: " << c.name << " (cannot mount a small disk; needs root)\n";
            continue;
        }
        testsupport::CTempWorkDir dir;
        c.block();
        CRecordingViewer viewer;
        CRecordingSink sink;
        EXPECT_EQ(RunAnalyses({rows, "dlt", 2}, viewer, sink), c.written);
        EXPECT_EQ(viewer.m_opened, c.written);
        ASSERT_EQ(sink.m_messages.size(), c.messageStarts.size());
        for (size_t i = 0; i < c.messageStarts.size(); ++i)
            EXPECT_EQ(sink.m_messages[i].rfind(c.messageStarts[i], 0), 0u) << sink.m_messages[i];
        if (onDisk) {
            EXPECT_TRUE(FileExists("Analyse_gap.txt"));  // the run did fill this disk
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(disk.Path(), ec))
                std::filesystem::remove(entry.path(), ec);
        }
    }
    s_disk = nullptr;
}

// Links planted under the names of the reports and of the scratch copy: each
// is replaced by the file written, and what it named is left as it was.
TEST_F(AnalysisRunTest, PlantedLinksAreReplacedNeverWrittenThrough) {
    testsupport::CTempWorkDir elsewhere;
    const std::string victim = elsewhere.Path() + "/victim";
    WriteFileBytes(victim, "precious\n");
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    const std::vector<std::string> names = {"Analyse_gap.txt", "Analyse_123.txt", "DLT_FX_QS.txt",
                                            "DLT_FX.txt", "dlt.txt"};
    for (const std::string& name : names) ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);

    const std::string rows = SuperLottoRows();
    EXPECT_EQ(RunAnalyses({rows, "select * from dlt", 2}, m_viewer, m_sink).size(), 4u);
    EXPECT_TRUE(m_sink.m_messages.empty());
    EXPECT_EQ(ReadFileBytes(victim), "precious\n");
    for (const std::string& name : names) {
        struct stat st {};
        ASSERT_EQ(lstat(name.c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    }
    EXPECT_EQ(ReadFileBytes("dlt.txt"), common::ToTextMode(rows));
    EXPECT_EQ(ReadFileBytes("Analyse_gap.txt"),
              common::ToTextMode(AnalyseGaps(rows, "dlt", 7)[0].text));
}
