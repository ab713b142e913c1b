// GBK and line-break conversions for the Qt layer.
#include "kestova/app/qt_text.h"

#include "common/gbk.h"

namespace kestova {

QString GbkToQString(const std::string& gbk) {
    return QString::fromStdString(common::GbkToUtf8(gbk));
}

std::string QStringToGbk(const QString& text) { return common::Utf8ToGbk(text.toStdString()); }

QString EditTextToQString(const std::string& gbkCrLf) {
    std::string utf8 = common::GbkToUtf8(gbkCrLf);
    std::string lf;
    lf.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c == '\r') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            c = '\n';
        }
        lf.push_back(c);
    }
    return QString::fromStdString(lf);
}

std::string QStringToEditText(const QString& text) {
    const std::string utf8 = text.toStdString();
    std::string crlf;
    crlf.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n') crlf.push_back('\r');
        crlf.push_back(c);
    }
    return common::Utf8ToGbk(crlf);
}

}  // namespace kestova
