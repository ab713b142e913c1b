// Application object of the calculator.
#include "pellumo/prize_app.h"

#include "pellumo/prize_dlg.h"

namespace pellumo {

CPrizeApp::CPrizeApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CPrizeApp::InitInstance() {
    CPrizeDlg dlg;
    // The progress and file dialogs look like the window that opens them.
    setFont(dlg.font());
    dlg.exec();
    return false;
}

}  // namespace pellumo
