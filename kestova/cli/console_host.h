// CConsoleHost: the main window's seams on a terminal. The members are the only
// copy of the texts (pull and push do nothing), messages and captions go to
// stderr in UTF-8, and the SQL box is the member m_strSql.
#pragma once

#include <string>

#include "kestova/db/trend_state.h"

namespace kestova::cli {

class CConsoleHost : public ITrendHost {
public:
    void Attach(CTrendState& state) { m_state = &state; }

    void PullMembers() override {}
    void PushMembers() override {}
    void ShowMessage(const std::string& text) override;
    std::string GetCaption() override { return m_caption; }
    void SetCaption(const std::string& text) override;
    std::string GetSqlBoxText() override;
    void SetResultsBoxText(const std::string& text) override { m_resultsBox = text; }

    const std::string& ResultsBoxText() const { return m_resultsBox; }
    int MessageCount() const { return m_messages; }
    // Progress captions are printed only when asked for (import, update).
    void SetEchoCaptions(bool on) { m_echoCaptions = on; }

private:
    CTrendState* m_state = nullptr;
    std::string m_caption = "Kestova";
    std::string m_resultsBox;
    int m_messages = 0;
    bool m_echoCaptions = false;
};

// Opens ./DLT.db into state.m_database; prints the failure and returns false.
bool OpenWorkingDatabase(CTrendState& state);

}  // namespace kestova::cli
