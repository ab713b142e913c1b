// pellumo: the prize calculator window. Kestova starts it as ./Pellumo.dll in
// the working folder, whose Pellumo.ini it reads and writes.
#include "pellumo/prize_app.h"

int main(int argc, char** argv) {
    pellumo::CPrizeApp app(argc, argv);
    app.InitInstance();
    return 0;
}
