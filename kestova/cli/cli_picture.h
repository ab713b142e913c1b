// The pictures kestova-cli writes as PNG files: their size option and the
// file itself, the same for every subcommand that draws.
#pragma once

#include <functional>
#include <string>

class QImage;

namespace kestova::cli {

// "WIDTHxHEIGHT" (or "X"): at most five digits each, both from minimum to 20000.
bool ParsePictureSize(const std::string& text, int minimum, int& width, int& height);

// Draws a picture and writes it to the PNG file png (a path argument). draw
// runs with a QGuiApplication in place, offscreen unless QT_QPA_PLATFORM names
// a platform. Returns 0, or 1 after saying why on stderr.
int WritePng(const std::string& png, const std::function<QImage()>& draw);

// What a kestova-cli built without Qt says to --png; returns 1.
int PngNeedsQt();

}  // namespace kestova::cli
