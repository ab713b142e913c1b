// CTrendApp: application-wide set-up and the modal run of the main window.
#include "kestova/app/trend_app.h"

#include <QApplication>

#include "kestova/app/fonts.h"
#include "kestova/app/trend_dlg.h"

namespace kestova {

bool CTrendApp::InitInstance() {
    // Message boxes take the application font: the dialog's CJK font.
    QApplication::setFont(DialogFont());
    {
        CTrendDlg dialog;
        dialog.DoModal();
    }
    return false;
}

}  // namespace kestova
