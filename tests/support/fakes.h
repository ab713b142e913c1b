// Stand-ins for the seams that several tests share: the window's host (its
// message box and caption), a fixed clock, a launcher that starts nothing, and
// download limits short enough for the local test server.
#pragma once

#include <string>
#include <vector>

#include "kestova/app/program_launcher.h"
#include "kestova/app/trend_state.h"
#include "kestova/base/feedback.h"
#include "kestova/update/downloader.h"
#include "kestova/update/latest_draws.h"

namespace testsupport {

// The window as the core sees it: messages and captions are noted, pulls and
// pushes counted. The caption starts as the window's title.
class CFakeHost : public kestova::ITrendHost, public kestova::IProgress {
public:
    void PullMembers() override { ++pulls; }
    void PushMembers() override { ++pushes; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::string GetCaption() override { return caption; }
    void SetCaption(const std::string& text) override {
        caption = text;
        captions.push_back(text);
    }

    int pulls = 0;
    int pushes = 0;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::string caption = "Kestova";
};

// Today is always the given date (a Sunday in March 2024 unless told).
class CFixedClock : public kestova::IClock {
public:
    explicit CFixedClock(kestova::UtcDate date = {2024, 3, 3, 0}) : m_date(date) {}
    kestova::UtcDate TodayUtc() override { return m_date; }

private:
    kestova::UtcDate m_date;
};

// Starts nothing and says so.
class CNoLauncher : public kestova::IProgramLauncher {
public:
    bool Start(const std::string&) override { return false; }
};

// Limits for transfers from 127.0.0.1: a stalled or looping server ends a
// test within seconds.
inline kestova::DownloadLimits FastDownloadLimits() {
    kestova::DownloadLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.lowSpeedSeconds = 1;
    limits.totalTimeoutMs = 1500;
    limits.maxRedirects = 5;
    return limits;
}

}  // namespace testsupport
