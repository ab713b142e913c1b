// Loading Qt's Chinese translation files from Qt's own translations folder.
#include "qtwidgets/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qtwidgets {

bool InstallChineseTranslations(QCoreApplication& app) {
    // qtbase holds the widgets' and dialogs' texts; the translator lives as
    // long as the application that uses it.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace qtwidgets
