// The state that the main window's handlers share, and the seams through which
// the core reaches the window: dialog data exchange, message boxes, caption.
// The window implements ITrendHost with its controls; the command-line front
// end implements it on the console.
#pragma once

#include <cstdint>
#include <string>

#include "kestova/db/ado_database.h"

namespace kestova {

class ITrendHost {
public:
    virtual ~ITrendHost() = default;
    // Pull copies the controls' texts into the members, push the members into the controls.
    virtual void PullMembers() = 0;
    virtual void PushMembers() = 0;
    // Modal message box, OK only, the program's name as caption. GBK text.
    virtual void ShowMessage(const std::string& text) = 0;
    // Main window caption, GBK. Setting it must show at once.
    virtual std::string GetCaption() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Current window text of the SQL box read from the control itself (GBK).
    virtual std::string GetSqlBoxText() = 0;
    // Sets the results box's own text without touching m_strResults.
    virtual void SetResultsBoxText(const std::string& text) = 0;
};

struct CTrendState {
    explicit CTrendState(ITrendHost& host) : m_host(host) {}

    ITrendHost& m_host;
    CAdoDatabase m_database;
    int32_t m_recordCount = 0;
    std::string m_strResults;      // results box, GBK, CR LF lines
    std::string m_strSql;          // SQL box, GBK
    std::string m_strRecordCount;  // record-count label
};

}  // namespace kestova
