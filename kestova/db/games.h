// The lottery games: everything the programs know about a game, in one row per
// game. Lists of games, counts and game-specific choices elsewhere read it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestova {

enum class GameCode { DLT, SSQ, D3, P3, P5, T22X5, X7C, L7C };

// The trend chart of a game.
enum class ChartKind { None, SuperLotto, DoubleColorBall, Digit3, Digit5 };

// Who publishes a game's results feed: the sports or the welfare lottery; none
// for a game that has no national feed.
enum class FeedOperator { None, Sports, Welfare };

// A group of a draw's numbers: the front area "F", the back area "B", or the
// digit positions "P". Balls are drawn from a drum, so a number stands at most
// once in their zone; digits are drawn per position and may repeat.
// label: what players call a ball zone (UTF-8; digit positions are named by
// place). Numbers above legacyHigh came with a later rule (ruleIssue of the
// game); 0: none did.
struct GameZone {
    const char* name;
    std::vector<const char*> columns;  // its number columns in draw order ("H1", "L1")
    int low;
    int high;
    bool repeats;
    const char* label = nullptr;
    int legacyHigh = 0;
};

struct GameInfo {
    GameCode game;
    const char* code;            // "DLT", "3D", ... as the SQL text and file names use it
    const char* table;           // "dlt", "3d", ...
    const char* summaryName;     // UTF-8: the game's name in tables and messages
    const char* buttonCaption;   // UTF-8: caption of the window's update button
    const char* progressFormat;  // UTF-8: "大乐透正在更新数据库 %d"
    const char* fileName;        // "dlt.TXT": name on the draw-data site

    // The draw file: a line's first `fields` fields fill `columns` (read from
    // the table's declaration in schema.sql, in order); emptyTextColumn, when
    // set, is a further column each imported draw gets as an empty text.
    int fields;
    std::vector<const char*> columns;
    const char* emptyTextColumn;

    // The numbers: zones in column order. oneDrum: every zone is drawn from one
    // drum, so no number stands in two zones (the special number of 七乐彩).
    std::vector<GameZone> zones;
    bool oneDrum;

    // The operator's results feed: gameNo of the sports feed ("85") or name in
    // the welfare feed ("ssq"), the welfare results page, and the issue's
    // digits as the feed serves it and as the table holds it.
    FeedOperator feedOperator;
    const char* feedCode;
    const char* feedPageName;
    size_t feedIssueDigits;
    size_t tableIssueDigits;  // the issue as the shipped table and draw file write it

    ChartKind chart;
    int bigFrom;             // statistics: the first number counted as big
    const char* ticketHint;  // UTF-8: example tickets of the forms the game takes

    // The row of the latest-draw table: its label (a bar and the name, 8
    // bytes in GBK; UTF-8 here) and the statement that prints the rest.
    const char* latestLabel;
    const char* latestSql;

    // The first issue (five-digit form, "20099") of the rule that widened a
    // zone beyond its legacyHigh; 0 when no rule did.
    long long ruleIssue = 0;
};

// Every game, in the order of the game table (DLT, SSQ, 3D, P3, P5, T22X5, 7XC, 7LC).
const std::vector<GameInfo>& Games();
// The row of a game; a code without a row (a value cast from a number) throws
// std::invalid_argument.
const GameInfo& Game(GameCode game);

// Parses a game code in any letter case ("dlt", "3d", "T22x5"); nullopt if unknown.
std::optional<GameCode> ParseGameCode(const std::string& text);
// The games that pass `keep` (every game without it), in the order of `order`
// (of the game table without it).
std::vector<GameCode> GamesWhere(bool (*keep)(const GameInfo&),
                                 const std::vector<GameCode>* order = nullptr);
// Their codes for a message: "DLT, SSQ, 3D or P3" (lastJoin " or "), or
// "7XC, 7LC, T22X5" (lastJoin ", ").
std::string GameCodeList(const std::vector<GameCode>& games, const char* lastJoin = " or ");

// Orders of the games, each holding every game once.
const std::vector<GameCode>& ImportOrder();      // "更新全部" imports the games
const std::vector<GameCode>& DownloadOrder();    // "更新全部" downloads the draw files
const std::vector<GameCode>& LatestDrawOrder();  // rows of the latest-draw table
// The order in which the SQL box's text is searched for a game's code: the
// first code found names the game ("SSQ" wins over "P5").
const std::vector<GameCode>& SqlBoxSearchOrder();

// Folder of the local draw files, relative to the working folder, and the path
// of a game's draw file there ("draws/dlt.txt"). Download and import both use it.
extern const char* const kDrawFolder;
std::string DrawFilePath(GameCode game);

}  // namespace kestova
