// CReportWindow: the program's own read-only viewer of a report file, for a
// desktop that has no viewer of text files. GBK text in the edit boxes'
// fixed-pitch CJK font; one window per report, closed like any window.
#pragma once

#include <QWidget>
#include <string>

class QPlainTextEdit;

namespace kestova {

class CReportWindow : public QWidget {
    Q_OBJECT

public:
    explicit CReportWindow(QWidget* parent = nullptr);

    // Shows the file's text (GBK, CR LF) with its name as the caption; false,
    // with the reason in the box, when the file cannot be read.
    bool Load(const std::string& path);
    const std::string& Path() const { return m_path; }

private:
    QPlainTextEdit* m_text;
    std::string m_path;
};

}  // namespace kestova
