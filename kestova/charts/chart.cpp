// Chart dispatch: the SQL box's text names the game, the game the layout.
#include "kestova/charts/chart.h"

#include "common/gbk.h"
#include "kestova/charts/ball_chart.h"
#include "kestova/charts/digit_chart.h"

namespace kestova {

GameCode GameOfSqlBox(const std::string& sqlBoxText) {
    const std::string upper = common::UpperAscii(sqlBoxText);
    for (GameCode game : SqlBoxSearchOrder())
        if (common::ContainsGbk(upper, Game(game).code)) return game;
    return GameCode::DLT;
}

ChartKind ChooseChart(const std::string& sqlBoxText) {
    return Game(GameOfSqlBox(sqlBoxText)).chart;
}

const char* ChartKindName(ChartKind kind) {
    switch (kind) {
        case ChartKind::SuperLotto:
            return "Super Lotto";
        case ChartKind::DoubleColorBall:
            return "Double Color Ball";
        case ChartKind::Digit3:
            return "3D / Pick-3";
        case ChartKind::Digit5:
            return "Pick-5";
        case ChartKind::None:
            break;
    }
    return "none";
}

bool DrawChartOfKind(ChartKind kind, const std::vector<std::string>& visibleLines,
                     const ChartRect& client, ICanvas& canvas, ChartRowTable& rows) {
    switch (kind) {
        case ChartKind::SuperLotto:
            DrawBallChart(kSuperLottoLayout, visibleLines, client, canvas, rows);
            return true;
        case ChartKind::DoubleColorBall:
            DrawBallChart(kDoubleColorBallLayout, visibleLines, client, canvas, rows);
            return true;
        case ChartKind::Digit3:
            DrawDigitChart(kDigit3Layout, visibleLines, client, canvas, rows);
            return true;
        case ChartKind::Digit5:
            DrawDigitChart(kDigit5Layout, visibleLines, client, canvas, rows);
            return true;
        case ChartKind::None:
            break;
    }
    return false;
}

bool DrawChart(const std::string& sqlBoxText, const std::vector<std::string>& visibleLines,
               const ChartRect& client, ICanvas& canvas) {
    ChartRowTable rows;
    return DrawChartOfKind(ChooseChart(sqlBoxText), visibleLines, client, canvas, rows);
}

}  // namespace kestova
