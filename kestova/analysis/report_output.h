// How reports reach the user: the report file written in text mode in the
// current folder, and the seams through which the window shows it and tells
// the user about failures.
#pragma once

#include <string>

#include "kestova/base/feedback.h"

namespace kestova {

// Opens a written report file for reading (the window: the desktop's text viewer).
class IReportViewer {
public:
    virtual ~IReportViewer() = default;
    virtual void Open(const std::string& path) = 0;
};

// Writes text to path in text mode (each LF stored as CR LF, other bytes as
// they are), then hands the path to the viewer. When the file cannot be
// written the viewer is not asked, errorText (if given) says why, and the
// result is false.
bool OpenReport(const std::string& text, const std::string& path, IReportViewer& viewer,
                std::string* errorText = nullptr);

// Replaces path with bytes as they are, through a fresh file renamed into
// place (a link under that name is replaced, not followed); false with a
// reason, "can't create file PATH: ..." or "can't write file PATH: ...", when
// that fails. Used for the report files and the recent-frequency scratch copy.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* errorText);

}  // namespace kestova
