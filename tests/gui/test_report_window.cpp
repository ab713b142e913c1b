// The report viewer of the window: the desktop's opener (xdg-open) when it
// works, and the program's own read-only window when the desktop has no
// viewer of text files or no opener at all.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "common/gbk.h"
#include "kestova/app/report_viewer.h"
#include "support/test_support.h"

namespace {

const char kReport[] = "第1行 01 02\r\n│ 03 │\r\n";

// The visible windows showing a report whose caption is name.
QList<QWidget*> ReportWindows(const QString& name) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == name && w->findChild<QPlainTextEdit*>())
            found.append(w);
    return found;
}

// An xdg-open in its own folder that ends with exitCode and notes its argument.
// The note appears under its name only once it is written whole, so a test
// that sees the file never reads it half written.
void WriteOpener(const QString& dir, int exitCode) {
    const QString path = dir + "/xdg-open";
    const std::string note = dir.toStdString() + "/opened.txt";
    testsupport::WriteFileBytes(path.toStdString(), "#!/bin/sh\necho \"$1\" > \"" + note +
                                                        ".part\"\n/bin/mv \"" + note +
                                                        ".part\" \"" + note + "\"\nexit " +
                                                        std::to_string(exitCode) + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class TestReportWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::CTempWorkDir> m_dir;
    QByteArray m_path;
    QString m_bin;

private slots:
    void init() {
        m_dir = std::make_unique<testsupport::CTempWorkDir>();
        m_path = qgetenv("PATH");
        m_bin = QDir::currentPath() + "/bin";
        QDir().mkpath(m_bin);
        qputenv("PATH", m_bin.toLocal8Bit());
        testsupport::WriteFileBytes("./DLT_FX.txt", common::Utf8ToGbk(kReport));
        testsupport::WriteFileBytes("./3D_FX.txt", common::Utf8ToGbk("3D\r\n"));
    }
    void cleanup() {
        qputenv("PATH", m_path);
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        m_dir.reset();
    }

    void desktopViewerWhenItWorks() {
        WriteOpener(m_bin, 0);
        kestova::CDesktopReportViewer viewer;
        viewer.Open("./DLT_FX.txt");
        QTRY_VERIFY(QFile::exists(m_bin + "/opened.txt"));
        // The opener has ended (its file written whole) and been answered.
        QTRY_VERIFY(viewer.findChildren<QProcess*>().isEmpty());
        const QString url = QString::fromUtf8(
            testsupport::ReadFileBytes((m_bin + "/opened.txt").toStdString()).c_str());
        QCOMPARE(url.trimmed(),
                 QUrl::fromLocalFile(QDir::currentPath() + "/DLT_FX.txt").toString());
        QVERIFY(ReportWindows("DLT_FX.txt").isEmpty());
    }

    void ownWindowWithoutADesktopViewer_data() {
        QTest::addColumn<int>("opener");
        QTest::newRow("no viewer for text files (xdg-open ends with 3)") << 3;
        QTest::newRow("no opener at all") << -1;
    }
    void ownWindowWithoutADesktopViewer() {
        QFETCH(int, opener);
        if (opener >= 0) WriteOpener(m_bin, opener);
        kestova::CDesktopReportViewer viewer;
        viewer.Open("./DLT_FX.txt");
        QTRY_COMPARE(ReportWindows("DLT_FX.txt").size(), 1);
        QWidget* window = ReportWindows("DLT_FX.txt").first();
        auto* text = window->findChild<QPlainTextEdit*>();
        QCOMPARE(text->toPlainText(), QString::fromUtf8(kReport).replace("\r\n", "\n"));
        QVERIFY(text->isReadOnly());
        QVERIFY(text->font().families().contains("Noto Sans Mono CJK SC"));
        QCOMPARE(QFontInfo(text->font()).family(), QString("Noto Sans Mono CJK SC"));

        // The same report again: the one window, reloaded.
        testsupport::WriteFileBytes("./DLT_FX.txt", common::Utf8ToGbk("新\r\n"));
        viewer.Open("./DLT_FX.txt");
        QTRY_COMPARE(text->toPlainText(), QString::fromUtf8("新\n"));
        QCOMPARE(ReportWindows("DLT_FX.txt").size(), 1);
        // Another report: a window of its own.
        viewer.Open("./3D_FX.txt");
        QTRY_COMPARE(ReportWindows("3D_FX.txt").size(), 1);
        QCOMPARE(ReportWindows("DLT_FX.txt").size(), 1);

        // Closed like any window.
        QVERIFY(window->close());
        QTRY_VERIFY(ReportWindows("DLT_FX.txt").isEmpty());
        viewer.Open("./DLT_FX.txt");
        QTRY_COMPARE(ReportWindows("DLT_FX.txt").size(), 1);
    }
};

QTEST_MAIN(TestReportWindow)
#include "test_report_window.moc"
