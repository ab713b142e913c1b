// Messages and progress of the core on stderr.
#include "kestova/cli/cli_feedback.h"

#include <iostream>

#include "common/gbk.h"
#include "kestova/db/working_folder.h"

namespace kestova::cli {

void CStderrMessages::ShowMessage(const std::string& text) {
    ++m_count;
    std::cerr << m_prefix << common::GbkToUtf8(text) << "\n";
}

void CStderrProgress::SetCaption(const std::string& text) {
    if (m_echo && text != m_caption) std::cerr << common::GbkToUtf8(text) << "\n";
    m_caption = text;
}

bool OpenWorkingDatabase(CAdoDatabase& db) {
    if (db.Open(CWorkingFolder().ConnectionString())) return true;
    std::cerr << "kestova-cli: can't open dictionary file. (./DLT.db)";
    std::string error = db.GetErrorText();
    if (!error.empty()) std::cerr << " " << common::GbkToUtf8(error);
    std::cerr << "\n";
    return false;
}

}  // namespace kestova::cli
