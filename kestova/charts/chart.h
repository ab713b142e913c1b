// DrawChart: the trend chart of the lines visible in the results box, chosen by
// the game the SQL box names. Reads no widget: the caller passes the SQL box's
// text, the results box lines from its first visible line, and the client area.
#pragma once

#include <string>
#include <vector>

#include "kestova/charts/canvas.h"
#include "kestova/charts/chart_row_table.h"
#include "kestova/db/games.h"

namespace kestova {

struct ChartRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The game that the SQL box's text names: the first code found in the
// upper-cased text, in SqlBoxSearchOrder (7XC, 7LC, T22X5, SSQ, 3D, P3, P5,
// DLT); DLT when it names none of them.
GameCode GameOfSqlBox(const std::string& sqlBoxText);

// The chart that the SQL box's text selects: the chart of GameOfSqlBox's game.
ChartKind ChooseChart(const std::string& sqlBoxText);

// A short English name of the kind, for messages ("Super Lotto").
const char* ChartKindName(ChartKind kind);

// Draws the chart for sqlBoxText on canvas. visibleLines holds the results
// box's lines from its first visible line on (at most kChartLinesRead are read,
// each cut to 255 bytes). Returns false when the game has no chart: nothing was
// drawn and the record-count label keeps its text; true means the caller sets
// the label to the record count.
bool DrawChart(const std::string& sqlBoxText, const std::vector<std::string>& visibleLines,
               const ChartRect& client, ICanvas& canvas);

// The same, drawing the chart of a given kind; rows receives the parsed and
// sorted draws (the rows drawn). Returns false for ChartKind::None.
bool DrawChartOfKind(ChartKind kind, const std::vector<std::string>& visibleLines,
                     const ChartRect& client, ICanvas& canvas, ChartRowTable& rows);

}  // namespace kestova
