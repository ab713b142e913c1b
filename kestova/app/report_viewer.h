// CDesktopReportViewer: shows a written report file in the desktop's viewer
// for text files and, when the desktop has none or it fails, in the
// program's own read-only window; the main window never waits for either.
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <string>

#include "kestova/analysis/report_output.h"

namespace kestova {

class CReportWindow;

class CDesktopReportViewer : public QObject, public IReportViewer {
    Q_OBJECT

public:
    CDesktopReportViewer();
    ~CDesktopReportViewer() override;

    void Open(const std::string& path) override;

private:
    CReportWindow* WindowOf(const std::string& path) const;
    void ShowInOwnWindow(const std::string& path);

    // One window per report file; a report opened again is reloaded in it.
    std::map<std::string, QPointer<CReportWindow>> m_windows;
};

}  // namespace kestova
