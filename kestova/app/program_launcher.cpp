// CProcessLauncher: a detached process started directly, never through a shell.
#include "kestova/app/program_launcher.h"

#include <QProcess>
#include <QString>

namespace kestova {

bool CProcessLauncher::Start(const std::string& program) {
    return QProcess::startDetached(QString::fromStdString(program), QStringList());
}

}  // namespace kestova
