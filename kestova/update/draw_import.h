// The draw import: adds every line of a game's draw file whose issue is newer
// than the newest issue stored, one insert per line, with the progress in a
// caption and each failed statement told as a message.
#pragma once

#include <string>
#include <vector>

#include "kestova/base/feedback.h"
#include "kestova/db/ado_database.h"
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

// Stores draws given as lines of the game's draw file ("26096 2026-08-22 04
// ..."), each of an issue the table lacks, in one transaction: all of them
// or, when one is refused (told to messages) or the transaction fails, none.
// The caption counts them as the import does. With reorder, the table's rows
// are then written again in the order of their issues, so that a filled hole
// stands where it belongs for a statement without ORDER BY.
bool StoreDrawLines(CAdoDatabase& db, GameCode game, const std::vector<std::string>& lines,
                    bool reorder, IProgress& progress, IMessageSink& messages,
                    IQueryObserver* observer = nullptr);

// The table's rows in the order of their issues, each as the texts of its
// columns (those of the draw file, then T for 大乐透). False with the reason
// (UTF-8) when they cannot be read.
bool ReadTableRows(CAdoDatabase& db, GameCode game, std::vector<std::vector<std::string>>& rows,
                   std::string& error);

}  // namespace kestova
