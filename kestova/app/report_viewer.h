// CDesktopReportViewer: shows a written report file in the desktop's viewer
// for text files; the window does not wait for it.
#pragma once

#include "kestova/analysis/report_output.h"

namespace kestova {

class CDesktopReportViewer : public IReportViewer {
public:
    void Open(const std::string& path) override;
};

}  // namespace kestova
