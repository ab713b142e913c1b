// ChartRowTable: the draws parsed from the visible lines of the results box, and
// the reading of those lines into the one text that the charts parse.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// A fixed table of 44 rows of 7 slots; a slot holds the two characters that
// stood in the line ("05") or nothing. It never grows: the parsers stop at its
// last row whatever the row limit they are given.
struct ChartRowTable {
    static constexpr int kRows = 44;
    static constexpr int kSlots = 7;

    void Clear();
    int RowCount() const { return m_rowCount; }
    int FilledSlots(int row) const { return m_filled[row]; }
    // The slot's text: two characters, or empty.
    std::string_view Text(int row, int slot) const;
    // Decimal value of the slot's text, 0 when the slot is empty.
    int Value(int row, int slot) const;
    bool IsEmpty(int row, int slot) const { return m_slots[row][slot][0] == '\0'; }

    // Adds a two-character number to the row's next slot; past the last slot of
    // the row (slotLimit) it is dropped.
    void Append(int row, char first, char second, int slotLimit);
    void SetRowCount(int rows) { m_rowCount = rows; }
    void SwapSlots(int row, int a, int b);
    // Text comparison of two slots: empty is less than any number.
    int CompareSlots(int row, int a, int b) const;

private:
    char m_slots[kRows][kSlots][3] = {};
    int m_filled[kRows] = {};
    int m_rowCount = 0;
};

// Lines of the results box read by a chart, from its first visible line on.
constexpr int kChartLinesRead = 50;
// Room of one line fetch; a longer line gives its first 255 characters.
constexpr size_t kChartLineRoom = 255;

// The results box's lines from line firstVisible on, at most kChartLinesRead,
// each cut to kChartLineRoom bytes: what the window hands to DrawChart.
std::vector<std::string> CollectVisibleLines(std::string_view resultsText, int firstVisible);

// Joins the lines into one CR LF text. Of the kChartLinesRead lines from the
// first visible one (those past visibleLines' end are empty), each line of at
// least minimumLength bytes adds its first kChartLineRoom bytes and CR LF; the
// ball charts pass 0, so every line becomes a row, the digit charts pass 8.
std::string ReadVisibleLines(const std::vector<std::string>& visibleLines, size_t minimumLength);

// The rows a chart of n grid rows may show: n - 1, never more than the table
// holds and never less than none.
int ChartRowLimit(int gridRows);

// Ball charts: every pair of adjacent decimal digits is one number, a run of
// digits being cut into pairs from its start; up to 7 per row; CR ends a row.
// Parsing stops when rowLimit rows are complete (or the table is full).
void ParseBallRows(std::string_view text, int rowLimit, ChartRowTable& table);

// Digit charts: a 0 followed by a decimal digit is one token ("05"); up to
// positions tokens per row; CR ends a row; same row limit as above.
void ParseDigitRows(std::string_view text, int positions, int rowLimit, ChartRowTable& table);

}  // namespace kestova
