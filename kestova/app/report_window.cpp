// The read-only report window.
#include "kestova/app/report_window.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "kestova/app/fonts.h"
#include "qtwidgets/gbk_text.h"

namespace kestova {

CReportWindow::CReportWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("reportText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(EditFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(720, 540);
}

bool CReportWindow::Load(const std::string& path) {
    m_path = path;
    const QString name = QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName();
    setWindowTitle(name);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in) {
        m_text->setPlainText(QString::fromUtf8("无法读取 %1").arg(name));
        return false;
    }
    m_text->setPlainText(qtwidgets::EditTextToQString(bytes.str()));
    return true;
}

}  // namespace kestova
