// Chart dispatch: the SQL box's text names the game, the game the layout.
#include "kestova/charts/chart.h"

#include "common/gbk.h"
#include "kestova/charts/ball_chart.h"
#include "kestova/charts/digit_chart.h"

namespace kestova {

GameCode GameOfSqlBox(const std::string& sqlBoxText) {
    // The order matters: the first code found decides, so "SSQ" wins over "P5"
    // and "3D" over "P5", and the games without a chart win over all.
    struct Rule {
        const char* code;
        GameCode game;
    };
    static const Rule kRules[] = {
        {"7XC", GameCode::X7C}, {"7LC", GameCode::L7C}, {"T22X5", GameCode::T22X5},
        {"SSQ", GameCode::SSQ}, {"3D", GameCode::D3},   {"P3", GameCode::P3},
        {"P5", GameCode::P5},
    };
    const std::string upper = common::UpperAscii(sqlBoxText);
    for (const Rule& rule : kRules)
        if (common::ContainsGbk(upper, rule.code)) return rule.game;
    return GameCode::DLT;
}

ChartKind ChooseChart(const std::string& sqlBoxText) {
    switch (GameOfSqlBox(sqlBoxText)) {
        case GameCode::DLT:
            return ChartKind::SuperLotto;
        case GameCode::SSQ:
            return ChartKind::DoubleColorBall;
        case GameCode::D3:
        case GameCode::P3:
            return ChartKind::Digit3;
        case GameCode::P5:
            return ChartKind::Digit5;
        case GameCode::T22X5:
        case GameCode::X7C:
        case GameCode::L7C:
            break;
    }
    return ChartKind::None;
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
