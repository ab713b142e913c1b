// Text at the border between the GBK core and Qt: GBK bytes to QString and
// back, and the CR LF lines of the core to the LF lines of Qt's text widgets.
#pragma once

#include <QString>
#include <string>

namespace kestova {

QString GbkToQString(const std::string& gbk);
std::string QStringToGbk(const QString& text);

// Edit-box text: CR LF (and a lone CR) become one LF for Qt ...
QString EditTextToQString(const std::string& gbkCrLf);
// ... and every LF becomes CR LF again for the core.
std::string QStringToEditText(const QString& text);

}  // namespace kestova
