// The row table of the trend charts, the reading of the visible lines and the
// two parsers (two-digit numbers for ball charts, 0d tokens for digit charts).
#include "kestova/charts/chart_row_table.h"

#include <algorithm>
#include <cstring>

#include "common/text_lines.h"

namespace kestova {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Shared scan of both parsers: isToken tells whether the pair at i is stored.
template <typename TokenTest>
void ParseRows(std::string_view text, int slotLimit, int rowLimit, ChartRowTable& table,
               TokenTest isToken) {
    table.Clear();
    // A row limit of zero or less means the grid has no data row: nothing is
    // read, rather than every line running past the table.
    rowLimit = std::min(rowLimit, ChartRowTable::kRows);
    if (rowLimit <= 0) return;
    int row = 0;
    size_t i = 0;
    while (i + 1 < text.size()) {
        if (isToken(text[i], text[i + 1])) {
            table.Append(row, text[i], text[i + 1], slotLimit);
            i += 2;
            continue;
        }
        if (text[i] == '\r') {
            ++row;
            if (row >= rowLimit) break;
        }
        ++i;
    }
    table.SetRowCount(row);
}

}  // namespace

void ChartRowTable::Clear() {
    std::memset(m_slots, 0, sizeof m_slots);
    std::memset(m_filled, 0, sizeof m_filled);
    m_rowCount = 0;
}

std::string_view ChartRowTable::Text(int row, int slot) const {
    return std::string_view(m_slots[row][slot]);
}

int ChartRowTable::Value(int row, int slot) const {
    const char* s = m_slots[row][slot];
    if (s[0] == '\0') return 0;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

void ChartRowTable::Append(int row, char first, char second, int slotLimit) {
    if (row < 0 || row >= kRows) return;
    int& filled = m_filled[row];
    if (filled >= std::min(slotLimit, kSlots)) return;
    m_slots[row][filled][0] = first;
    m_slots[row][filled][1] = second;
    m_slots[row][filled][2] = '\0';
    ++filled;
}

void ChartRowTable::SwapSlots(int row, int a, int b) {
    char tmp[3];
    std::memcpy(tmp, m_slots[row][a], 3);
    std::memcpy(m_slots[row][a], m_slots[row][b], 3);
    std::memcpy(m_slots[row][b], tmp, 3);
}

int ChartRowTable::CompareSlots(int row, int a, int b) const {
    return std::strcmp(m_slots[row][a], m_slots[row][b]);
}

std::vector<std::string> CollectVisibleLines(std::string_view resultsText, int firstVisible) {
    common::CTextLines lines(resultsText);
    std::vector<std::string> out;
    if (firstVisible < 0) firstVisible = 0;
    for (int i = 0; i < kChartLinesRead; ++i) {
        int index = firstVisible + i;
        if (index >= lines.GetLineCount()) break;
        out.push_back(lines.GetLine(index, kChartLineRoom));
    }
    return out;
}

std::string ReadVisibleLines(const std::vector<std::string>& visibleLines, size_t minimumLength) {
    std::string text;
    text.reserve(kChartLinesRead * 32);
    for (size_t i = 0; i < static_cast<size_t>(kChartLinesRead); ++i) {
        std::string_view line;
        if (i < visibleLines.size()) line = visibleLines[i];
        if (line.size() > kChartLineRoom) line = line.substr(0, kChartLineRoom);
        if (line.size() < minimumLength) continue;
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

int ChartRowLimit(int gridRows) { return std::clamp(gridRows - 1, 0, ChartRowTable::kRows); }

void ParseBallRows(std::string_view text, int rowLimit, ChartRowTable& table) {
    ParseRows(text, ChartRowTable::kSlots, rowLimit, table,
              [](char a, char b) { return IsDigit(a) && IsDigit(b); });
}

void ParseDigitRows(std::string_view text, int positions, int rowLimit, ChartRowTable& table) {
    ParseRows(text, positions, rowLimit, table,
              [](char a, char b) { return a == '0' && IsDigit(b); });
}

}  // namespace kestova
