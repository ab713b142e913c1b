// Reports open through the desktop's handler of local text files.
#include "kestova/app/report_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kestova {

void CDesktopReportViewer::Open(const std::string& path) {
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

}  // namespace kestova
