// Reports open through the desktop's opener of local files (xdg-open), run as
// a process of its own without a shell. When it cannot start or ends with a
// failure (no viewer for text files), the report opens in a CReportWindow.
#include "kestova/app/report_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "kestova/app/report_window.h"

namespace kestova {

CDesktopReportViewer::CDesktopReportViewer() = default;

CDesktopReportViewer::~CDesktopReportViewer() {
    for (auto& entry : m_windows)
        if (entry.second) delete entry.second.data();
    // A desktop viewer still open outlives the program: its opener is let go
    // rather than killed with its QProcess.
    for (QProcess* opener : findChildren<QProcess*>()) {
        if (opener->state() == QProcess::NotRunning) continue;
        opener->disconnect(this);
        opener->setParent(nullptr);
    }
}

void CDesktopReportViewer::Open(const std::string& path) {
    const QString absolute = QFileInfo(QString::fromLocal8Bit(path.c_str())).absoluteFilePath();
    auto* opener = new QProcess(this);
    // The opener's complaints are of no use to a user of the window.
    opener->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    opener->setStandardErrorFile(QProcess::nullDevice());
    connect(opener, &QProcess::finished, this,
            [this, opener, path](int exitCode, QProcess::ExitStatus status) {
                opener->deleteLater();
                if (status != QProcess::NormalExit || exitCode != 0) ShowInOwnWindow(path);
            });
    connect(opener, &QProcess::errorOccurred, this, [this, opener, path](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        opener->deleteLater();
        ShowInOwnWindow(path);
    });
    opener->start(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(absolute).toString()});
}

CReportWindow* CDesktopReportViewer::WindowOf(const std::string& path) const {
    auto it = m_windows.find(path);
    return it == m_windows.end() ? nullptr : it->second.data();
}

void CDesktopReportViewer::ShowInOwnWindow(const std::string& path) {
    CReportWindow* window = WindowOf(path);
    if (!window) {
        // A child of the running modal window, or the modal run would block it.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner) owner = QApplication::activeWindow();
        window = new CReportWindow(owner);
        m_windows[path] = window;
    }
    window->Load(path);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestova
