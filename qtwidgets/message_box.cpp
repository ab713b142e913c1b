// CMessageBox: modal OK boxes, or a record of them while tests run.
#include "qtwidgets/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include "qtwidgets/gbk_text.h"

namespace qtwidgets {

QString CMessageBox::s_programName = QStringLiteral("Kestova");
bool CMessageBox::s_recording = false;
QStringList CMessageBox::s_recorded;

QString CMessageBox::Caption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName();
}

QString CMessageBox::CaptionFor(QWidget* parent) {
    const QString caption = parent ? parent->window()->windowTitle() : QString();
    return caption.isEmpty() ? s_programName : caption;
}

void CMessageBox::SetProgramName(const QString& name) { s_programName = name; }

void CMessageBox::Show(QWidget* parent, const std::string& gbkText) {
    Show(parent, GbkToQString(gbkText));
}

void CMessageBox::Show(QWidget* parent, const QString& text) {
    if (s_recording) {
        s_recorded.append(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, CaptionFor(parent), text, QMessageBox::Ok, parent);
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
