// The kestova program: the Qt application and Kestova's application object.
#include <QApplication>

#include "kestova/app/trend_app.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestova::CTrendApp theApp;
    theApp.InitInstance();
    return 0;
}
