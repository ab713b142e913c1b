// The core's messages and progress on a terminal: both go to stderr in UTF-8.
#pragma once

#include <string>

#include "kestova/base/feedback.h"
#include "kestova/db/ado_database.h"

namespace kestova::cli {

// Each message is one line on stderr; they are counted, since a script's exit
// status says whether any came.
class CStderrMessages : public IMessageSink {
public:
    explicit CStderrMessages(std::string prefix = "") : m_prefix(std::move(prefix)) {}
    void ShowMessage(const std::string& text) override;
    int Count() const { return m_count; }

private:
    std::string m_prefix;
    int m_count = 0;
};

// A caption is kept; when echoing, each change is printed as a line.
class CStderrProgress : public IProgress {
public:
    explicit CStderrProgress(bool echo = false) : m_echo(echo) {}
    std::string GetCaption() override { return m_caption; }
    void SetCaption(const std::string& text) override;

private:
    std::string m_caption = "Kestova";
    bool m_echo;
};

// Opens the working folder's DLT.db; prints the failure and returns false.
bool OpenWorkingDatabase(CAdoDatabase& db);

}  // namespace kestova::cli
