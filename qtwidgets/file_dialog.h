// The one way both windows ask for a file name: Qt's file dialogs, or, while
// tests run, the answers they queued, so that no dialog ever blocks them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qtwidgets {

class CFileDialog {
public:
    // The path chosen to write to (proposing name); empty when cancelled.
    static QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                   const QString& filter);
    // The path of an existing file chosen to read; empty when cancelled.
    static QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter);

    // Tests: the next dialogs answer these paths in turn without showing
    // (an empty path is a cancel). The captions they were asked with are kept.
    static void SetNextFileName(const QString& path);
    static QStringList TakeCaptions();

private:
    static bool Answer(const QString& caption, QString& path);

    static QStringList s_answers;
    static QStringList s_captions;
};

}  // namespace qtwidgets
