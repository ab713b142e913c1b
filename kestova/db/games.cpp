// The game table shared by the import, the download, the summary and the CLI.
#include "kestova/db/games.h"

#include "common/ascii_case.h"
#include "kestova/db/draw_schema.h"

namespace kestova {

const char* const kDrawFolder = "draws";

const std::array<GameInfo, 8>& Games() {
    static std::array<GameInfo, 8> games = {{
        {GameCode::DLT,
         "DLT",
         "dlt",
         "大乐透",
         "大乐透",
         "更新DLT",
         9,
         {},
         "大乐透正在更新数据库 %d",
         "dlt.TXT"},
        {GameCode::SSQ,
         "SSQ",
         "ssq",
         "双色球",
         "双色球",
         "更新SSQ",
         9,
         {},
         "双色球正在更新数据库 %d",
         "ssq.TXT"},
        {GameCode::D3,
         "3D",
         "3d",
         "福彩3D",
         "3D",
         "更新3D",
         8,
         {},
         "3D正在更新数据库 %d",
         "3d.TXT"},
        {GameCode::P3,
         "P3",
         "p3",
         "排列三",
         "排列三",
         "更新排三",
         5,
         {},
         "排列三正在更新数据库 %d",
         "p3.TXT"},
        {GameCode::P5,
         "P5",
         "p5",
         "排列五",
         "排列五",
         "更新排五",
         7,
         {},
         "排列五正在更新数据库 %d",
         "p5.TXT"},
        {GameCode::T22X5,
         "T22X5",
         "t22x5",
         "22选5",
         "22选5",
         "更新22/5",
         7,
         {},
         "22选5正在更新数据库 %d",
         "t22x5.TXT"},
        {GameCode::X7C,
         "7XC",
         "7xc",
         "七星彩",
         "七星彩",
         "更新七星",
         9,
         {},
         "七星彩正在更新数据库 %d",
         "7xc.TXT"},
        {GameCode::L7C,
         "7LC",
         "7lc",
         "七乐彩",
         "七乐彩",
         "更新七乐",
         10,
         {},
         "七乐彩正在更新数据库 %d",
         "7lc.TXT"},
    }};
    // A game's file fields fill the first columns of its table, in order.
    static const bool columnsFilled = [] {
        for (GameInfo& g : games)
            if (const auto* columns = FindDrawTableColumns(g.table))
                for (int i = 0; i < g.fields && i < static_cast<int>(columns->size()); ++i)
                    g.columns.push_back((*columns)[static_cast<size_t>(i)].name.c_str());
        return true;
    }();
    (void)columnsFilled;
    return games;
}

const GameInfo& Game(GameCode game) {
    for (const GameInfo& g : Games())
        if (g.game == game) return g;
    return Games()[0];
}

std::optional<GameCode> ParseGameCode(const std::string& text) {
    std::string upper = common::AsciiUpperCopy(text);
    for (const GameInfo& g : Games())
        if (upper == g.code) return g.game;
    return std::nullopt;
}

const std::array<GameCode, 8>& ImportOrder() {
    static const std::array<GameCode, 8> order = {GameCode::DLT, GameCode::SSQ, GameCode::P5,
                                                  GameCode::P3,  GameCode::D3,  GameCode::T22X5,
                                                  GameCode::X7C, GameCode::L7C};
    return order;
}

const std::array<GameCode, 8>& DownloadOrder() {
    static const std::array<GameCode, 8> order = {GameCode::DLT, GameCode::X7C, GameCode::T22X5,
                                                  GameCode::P3,  GameCode::P5,  GameCode::SSQ,
                                                  GameCode::L7C, GameCode::D3};
    return order;
}

std::string DrawFilePath(GameCode game) {
    std::string name = Game(game).table;
    return std::string(kDrawFolder) + "/" + name + ".txt";
}

}  // namespace kestova
