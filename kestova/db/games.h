// The eight lottery games: codes, tables, columns and the texts that name them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestova {

enum class GameCode { DLT, SSQ, D3, P3, P5, T22X5, X7C, L7C };

struct GameInfo {
    GameCode game;
    const char* code;                  // "DLT", "3D", ... as the SQL text and file names use it
    const char* table;                 // "dlt", "3d", ...
    const char* summaryName;           // UTF-8: name in the latest-draw table
    const char* importName;            // UTF-8: name in the import progress text
    const char* buttonCaption;         // UTF-8: caption of the update button
    int fields;                        // fields a draw-file line must have (N)
    std::vector<const char*> columns;  // columns filled from fields 1 to N (from the schema)
    const char* progressFormat;        // UTF-8: "大乐透正在更新数据库 %d"
    const char* fileName;              // "dlt.TXT": name on the draw-data site
};

// All games in the order of the game table (DLT, SSQ, 3D, P3, P5, T22X5, 7XC, 7LC).
const std::array<GameInfo, 8>& Games();
const GameInfo& Game(GameCode game);

// Parses a game code in any letter case ("dlt", "3d", "T22x5"); nullopt if unknown.
std::optional<GameCode> ParseGameCode(const std::string& text);

// Order in which "更新全部" imports the games.
const std::array<GameCode, 8>& ImportOrder();
// Order in which "更新全部" downloads the draw files.
const std::array<GameCode, 8>& DownloadOrder();

// Folder of the local draw files, relative to the working folder, and the path
// of a game's draw file there ("draws/dlt.txt"). Download and import both use it.
extern const char* const kDrawFolder;
std::string DrawFilePath(GameCode game);

}  // namespace kestova
