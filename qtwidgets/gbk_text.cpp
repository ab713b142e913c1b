// GBK and line-break conversions shared by both windows.
#include "qtwidgets/gbk_text.h"

#include "common/gbk.h"

namespace qtwidgets {

QString GbkToQString(const std::string& gbk) {
    return QString::fromStdString(common::GbkToUtf8(gbk));
}

std::string QStringToGbk(const QString& text) { return common::Utf8ToGbk(text.toStdString()); }

QString ToBoxText(const QString& crLfText) {
    QString lf;
    lf.reserve(crLfText.size());
    const qsizetype size = crLfText.size();
    for (qsizetype i = 0; i < size; ++i) {
        QChar c = crLfText[i];
        if (c == u'\r') {
            if (i + 1 < size && crLfText[i + 1] == u'\n') ++i;
            c = u'\n';
        }
        lf.append(c);
    }
    return lf;
}

QString FromBoxText(const QString& boxText) {
    QString crlf;
    crlf.reserve(boxText.size() + boxText.size() / 16);
    for (QChar c : boxText) {
        if (c == u'\n') crlf.append(u'\r');
        crlf.append(c);
    }
    return crlf;
}

QString EditTextToQString(const std::string& gbkCrLf) { return ToBoxText(GbkToQString(gbkCrLf)); }

std::string QStringToEditText(const QString& text) { return QStringToGbk(FromBoxText(text)); }

}  // namespace qtwidgets
