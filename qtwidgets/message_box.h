// The one way both windows show a message: a modal box with an OK button and
// the program file's base name as caption. Tests switch it to recording, so
// that no box ever blocks them and the texts can be checked.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QWidget;

namespace qtwidgets {

class CMessageBox {
public:
    // Shows text (GBK) modally over parent; returns when the user closed the box.
    static void Show(QWidget* parent, const std::string& gbkText);
    static void Show(QWidget* parent, const QString& text);

    // The caption of every box: the program file's base name.
    static QString Caption();

    // Recording mode: boxes are not shown but kept in a list, oldest first.
    static void SetRecording(bool on);
    static QStringList TakeRecorded();

private:
    static bool s_recording;
    static QStringList s_recorded;
};

}  // namespace qtwidgets
