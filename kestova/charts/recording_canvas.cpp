// The text recording of chart drawing operations.
#include "kestova/charts/recording_canvas.h"

#include <cstdio>

namespace kestova {
namespace {

std::string Hex(uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
    return buf;
}

}  // namespace

void CRecordingCanvas::FillRect(int left, int top, int right, int bottom, uint32_t rgb) {
    m_operations.push_back("fill " + std::to_string(left) + " " + std::to_string(top) + " " +
                           std::to_string(right) + " " + std::to_string(bottom) + " " + Hex(rgb));
}

void CRecordingCanvas::SelectPen(uint32_t rgb, int width) {
    m_operations.push_back("pen " + Hex(rgb) + " " + std::to_string(width));
}

void CRecordingCanvas::MoveTo(int x, int y) {
    m_x = x;
    m_y = y;
}

void CRecordingCanvas::LineTo(int x, int y) {
    m_operations.push_back("line " + std::to_string(m_x) + " " + std::to_string(m_y) + " " +
                           std::to_string(x) + " " + std::to_string(y));
    m_x = x;
    m_y = y;
}

void CRecordingCanvas::SetTextColor(uint32_t rgb) { m_operations.push_back("color " + Hex(rgb)); }

void CRecordingCanvas::TextOut(int x, int y, const std::string& text) {
    m_operations.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + text);
}

std::string CRecordingCanvas::Text() const {
    std::string out;
    for (const std::string& op : m_operations) {
        out += op;
        out += '\n';
    }
    return out;
}

}  // namespace kestova
