// The draw import: adds every line of a game's draw file whose issue is newer
// than the newest issue stored, one insert per line, with the progress in a
// caption and each failed statement told as a message.
#pragma once

#include <string>

#include "kestova/db/ado_database.h"
#include "kestova/db/feedback.h"
#include "kestova/db/games.h"
#include "kestova/db/query.h"

namespace kestova {

// Imports the game's draw file at path into db. Returns the number of lines
// offered for insertion (the number in the last progress caption); a missing
// file gives 0 and changes nothing. A statement that fails is told to
// messages (its error text) and the import goes on; the observer, if any,
// sees every statement after that.
int ImportDrawFile(CAdoDatabase& db, GameCode game, const std::string& path, IProgress& progress,
                   IMessageSink& messages, IQueryObserver* observer = nullptr);

}  // namespace kestova
