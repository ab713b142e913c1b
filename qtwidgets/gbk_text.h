// Text at the border between the GBK cores and Qt: GBK bytes to QString and
// back, and the CR LF lines of the cores to the LF lines of Qt's text widgets.
#pragma once

#include <QString>
#include <string>

namespace qtwidgets {

QString GbkToQString(const std::string& gbk);
std::string QStringToGbk(const QString& text);

// Text for a Qt text box: CR LF (and a lone CR) become one LF ...
QString ToBoxText(const QString& crLfText);
// ... and every LF becomes CR LF again for the core.
QString FromBoxText(const QString& boxText);

// The same two steps for GBK edit-box text.
QString EditTextToQString(const std::string& gbkCrLf);
std::string QStringToEditText(const QString& text);

}  // namespace qtwidgets
