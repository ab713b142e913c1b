// CPrizeApp: the calculator's application object, which runs its one window.
#pragma once

#include <QApplication>

namespace pellumo {

class CPrizeApp : public QApplication {
public:
    CPrizeApp(int& argc, char** argv);

    // Shows the calculator window modally and returns when it is closed; the
    // program then ends.
    bool InitInstance();
};

}  // namespace pellumo
