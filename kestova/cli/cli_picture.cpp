// PNG pictures of kestova-cli: the size option and the written file.
#include "kestova/cli/cli_picture.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "kestova/cli/cli_output.h"

#ifdef KESTOVA_CLI_HAS_QT
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "kestova/render/qpainter_canvas.h"
#endif

namespace kestova::cli {

bool ParsePictureSize(const std::string& text, int minimum, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x > 5 || x + 1 >= text.size() ||
        text.size() - x - 1 > 5)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    width = std::atoi(text.substr(0, x).c_str());
    height = std::atoi(text.substr(x + 1).c_str());
    return width >= minimum && height >= minimum && width <= 20000 && height <= 20000;
}

int PngNeedsQt() {
    std::cerr << "kestova-cli: --png needs the Qt build of kestova-cli; this one was built "
                 "without Qt\n";
    return 1;
}

int WritePng(const std::string& png, const std::function<QImage()>& draw) {
#ifdef KESTOVA_CLI_HAS_QT
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kestova-cli";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
    if (!SavePng(draw(), QString::fromStdString(ArgumentPath(png)))) {
        std::cerr << "kestova-cli: cannot write '" << png << "'\n";
        return 1;
    }
    return 0;
#else
    (void)png;
    (void)draw;
    return PngNeedsQt();
#endif
}

}  // namespace kestova::cli
