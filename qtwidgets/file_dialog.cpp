// CFileDialog: Qt's file dialogs, or the answers a test queued.
#include "qtwidgets/file_dialog.h"

#include <QFileDialog>

namespace qtwidgets {

QStringList CFileDialog::s_answers;
QStringList CFileDialog::s_captions;

bool CFileDialog::Answer(const QString& caption, QString& path) {
    if (s_answers.isEmpty()) return false;
    s_captions.append(caption);
    path = s_answers.takeFirst();
    return true;
}

QString CFileDialog::GetSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                     const QString& filter) {
    QString path;
    if (Answer(caption, path)) return path;
    return QFileDialog::getSaveFileName(parent, caption, name, filter);
}

QString CFileDialog::GetOpenFileName(QWidget* parent, const QString& caption,
                                     const QString& filter) {
    QString path;
    if (Answer(caption, path)) return path;
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void CFileDialog::SetNextFileName(const QString& path) { s_answers.append(path); }

QStringList CFileDialog::TakeCaptions() {
    QStringList taken = s_captions;
    s_captions.clear();
    return taken;
}

}  // namespace qtwidgets
