// The Qt helpers both windows share: GBK and line-end conversions, dialog
// units, the dialog that Enter and Esc do not end, and the message box's
// recording.
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "common/gbk.h"
#include "qtwidgets/dialog_units.h"
#include "qtwidgets/dialog_window.h"
#include "qtwidgets/gbk_text.h"
#include "qtwidgets/message_box.h"
#include "qtwidgets/translations.h"

class TestQtWidgets : public QObject {
    Q_OBJECT

private slots:
    void boxText_data() {
        QTest::addColumn<QString>("core");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("back");
        QTest::newRow("CR LF lines") << "a\r\nb\r\n"
                                     << "a\nb\n"
                                     << "a\r\nb\r\n";
        QTest::newRow("a lone CR is a line end") << "a\rb"
                                                 << "a\nb"
                                                 << "a\r\nb";
        QTest::newRow("CR CR LF") << "a\r\r\nb"
                                  << "a\n\nb"
                                  << "a\r\n\r\nb";
        QTest::newRow("no line end") << "号码"
                                     << "号码"
                                     << "号码";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void boxText() {
        QFETCH(QString, core);
        QFETCH(QString, box);
        QFETCH(QString, back);
        QCOMPARE(qtwidgets::ToBoxText(core), box);
        QCOMPARE(qtwidgets::FromBoxText(box), back);
        const std::string gbk = common::Utf8ToGbk(core.toStdString());
        QCOMPARE(qtwidgets::EditTextToQString(gbk), box);
        QCOMPARE(qtwidgets::QStringToEditText(box), common::Utf8ToGbk(back.toStdString()));
    }

    void gbkRoundTrip() {
        const std::string gbk = common::Utf8ToGbk("大乐透 │03│");
        QCOMPARE(qtwidgets::GbkToQString(gbk), QString::fromUtf8("大乐透 │03│"));
        QCOMPARE(qtwidgets::QStringToGbk(qtwidgets::GbkToQString(gbk)), gbk);
    }

    void dialogUnitsRoundEachValue() {
        // Halves round away from zero, each value on its own.
        const qtwidgets::CDialogUnits kestova(1.5), pellumo(1.75);
        QCOMPARE(kestova.Rect(465, 77, 206, 45), QRect(698, 116, 309, 68));
        QCOMPARE(kestova.Pixels(1), 2);
        QCOMPARE(pellumo.Rect(2, 26, 249, 26), QRect(4, 46, 436, 46));
        QCOMPARE(pellumo.Pixels(9), 16);
    }

    void enterAndEscNeverEndTheDialog() {
        qtwidgets::CDialogWindow dialog;
        auto* edit = new QLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        edit->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(edit, key);
        dialog.accept();
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
    }

    void recordedMessagesInOrder() {
        qtwidgets::CMessageBox::SetRecording(true);
        qtwidgets::CMessageBox::Show(nullptr, common::Utf8ToGbk("无法打开"));
        qtwidgets::CMessageBox::Show(nullptr, QStringLiteral("second"));
        QCOMPARE(qtwidgets::CMessageBox::TakeRecorded(),
                 (QStringList{QString::fromUtf8("无法打开"), "second"}));
        QVERIFY(qtwidgets::CMessageBox::TakeRecorded().isEmpty());
        qtwidgets::CMessageBox::SetRecording(false);
        QCOMPARE(qtwidgets::CMessageBox::Caption(), QString("test_qtwidgets"));
    }

    // A real box: titled with its window's caption or the program's name,
    // its button and the edits' menus in Chinese.
    void boxesAndQtTextsInChinese_data() {
        QTest::addColumn<QString>("windowTitle");  // "-": no parent
        QTest::addColumn<QString>("boxTitle");
        QTest::newRow("over a window: its caption")
            << QString::fromUtf8("Zuvo 彩票-走势分析") << QString::fromUtf8("Zuvo 彩票-走势分析");
        QTest::newRow("over a window without a caption: the program") << ""
                                                                      << "Kestova";
        QTest::newRow("without a window: the program") << "-"
                                                       << "Kestova";
    }

    void boxesAndQtTextsInChinese() {
        QFETCH(QString, windowTitle);
        QFETCH(QString, boxTitle);
        QVERIFY(qtwidgets::InstallChineseTranslations(*QCoreApplication::instance()));
        QWidget window;
        window.setWindowTitle(windowTitle);
        auto* edit = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        QStringList entries;
        for (QAction* action : menu->actions()) entries << action->text();
        QVERIFY2(entries.join('|').contains(QString::fromUtf8("全选")),
                 qPrintable(entries.join('|')));

        QString shownTitle, button;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shownTitle = box->windowTitle();
            button = box->buttons().value(0)->text();
            box->accept();
        });
        poll.start(10);
        qtwidgets::CMessageBox::Show(windowTitle == "-" ? nullptr : edit, QStringLiteral("text"));
        poll.stop();
        QCOMPARE(shownTitle, boxTitle);
        QCOMPARE(button, QString::fromUtf8("确定"));
    }
};

QTEST_MAIN(TestQtWidgets)
#include "test_qtwidgets.moc"
