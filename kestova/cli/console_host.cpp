// Console implementation of the window's seams.
#include "kestova/cli/console_host.h"

#include <iostream>

#include "common/gbk.h"

namespace kestova::cli {

void CConsoleHost::ShowMessage(const std::string& text) {
    ++m_messages;
    std::cerr << common::GbkToUtf8(text) << "\n";
}

void CConsoleHost::SetCaption(const std::string& text) {
    if (m_echoCaptions && text != m_caption) std::cerr << common::GbkToUtf8(text) << "\n";
    m_caption = text;
}

std::string CConsoleHost::GetSqlBoxText() { return m_state ? m_state->m_strSql : std::string(); }

bool OpenWorkingDatabase(CTrendState& state) {
    if (state.m_database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db")) return true;
    std::cerr << "kestova-cli: can't open dictionary file. (./DLT.db)";
    std::string error = state.m_database.GetErrorText();
    if (!error.empty()) std::cerr << " " << common::GbkToUtf8(error);
    std::cerr << "\n";
    return false;
}

}  // namespace kestova::cli
