// The two ways the core tells its user something: a message (the window's
// modal box, a line on the command line's stderr) and progress (the window's
// caption). The core never knows which front end is behind them.
#pragma once

#include <string>

namespace kestova {

// Tells the user something that needs an answer before the work goes on; GBK text.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Progress of a long piece of work, shown as a caption that the work saves,
// replaces and restores. GBK text; setting it must show at once.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual std::string GetCaption() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Whether the user asked the work to stop. Work that fetches over the
    // network asks between two requests and then ends as after its last one:
    // what it stored stays stored, nothing half fetched is stored.
    virtual bool StopRequested() { return false; }
};

}  // namespace kestova
