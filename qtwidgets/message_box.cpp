// CMessageBox: modal OK boxes, or a record of them while tests run.
#include "qtwidgets/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "qtwidgets/gbk_text.h"

namespace qtwidgets {

bool CMessageBox::s_recording = false;
QStringList CMessageBox::s_recorded;

QString CMessageBox::Caption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName();
}

void CMessageBox::Show(QWidget* parent, const std::string& gbkText) {
    Show(parent, GbkToQString(gbkText));
}

void CMessageBox::Show(QWidget* parent, const QString& text) {
    if (s_recording) {
        s_recorded.append(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, Caption(), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void CMessageBox::SetRecording(bool on) {
    s_recording = on;
    s_recorded.clear();
}

QStringList CMessageBox::TakeRecorded() {
    QStringList taken = s_recorded;
    s_recorded.clear();
    return taken;
}

}  // namespace qtwidgets
