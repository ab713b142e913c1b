// Qt's own texts (context menus, file dialogs, OK and Cancel) in Chinese, as
// every text of both programs is, whatever the user's locale says.
#pragma once

class QCoreApplication;

namespace qtwidgets {

// Installs Qt's Simplified Chinese translations on app; false when they are
// not on the system (Qt's texts then stay English).
bool InstallChineseTranslations(QCoreApplication& app);

}  // namespace qtwidgets
