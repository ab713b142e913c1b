// CTrendApp: Kestova's application object. It holds nothing of its own: it
// shows the main window modally and the program ends when that window closes.
#pragma once

namespace kestova {

class CTrendApp {
public:
    // Sets up the widget toolkit's look, runs the main window to its end and
    // returns false: the program then ends (there is no loop of its own).
    bool InitInstance();
};

}  // namespace kestova
