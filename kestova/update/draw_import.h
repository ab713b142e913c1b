// The draw import: adds every line of a game's draw file whose issue is newer
// than the newest issue stored, one insert per line through RunQuery, with the
// progress in the window's caption.
#pragma once

#include <string>

#include "kestova/db/games.h"
#include "kestova/db/trend_state.h"

namespace kestova {

// Imports the game's draw file DrawFilePath(game) ("draws/dlt.txt", relative
// to the working folder). Returns the number of lines offered for insertion
// (the number in the last progress caption); a missing file gives 0 and
// changes nothing.
int ImportDrawFile(CTrendState& state, GameCode game);

// The same from the draw file at path.
int ImportDrawFile(CTrendState& state, GameCode game, const std::string& path);

}  // namespace kestova
