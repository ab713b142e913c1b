// The draw file as the whole history of its game: after every update it holds
// at least every draw the table holds, so that a database built afresh from
// the draws/ folder holds what the old one held.
#pragma once

#include <string>
#include <vector>

#include "kestova/db/ado_database.h"
#include "kestova/db/games.h"

namespace kestova {

// The table's rows as lines of the game's draw file, in issue order, in the
// form the shipped files use ("26096 2026-08-22 04 06 08 10 14 04 05\n").
bool TableDrawLines(CAdoDatabase& db, GameCode game, std::vector<std::string>& lines,
                    std::string& error);

// Adds to the draw file at path every draw of the table and of newLines
// whose issue it lacks, each put before the first line of a later issue, so
// that a file in issue order stays in issue order; the lines already there
// keep their bytes. A saved feed answer or a missing file counts as empty. The
// file is replaced whole and safely (temporary file, flushed to the disk,
// renamed), and only when something is added. False with the reason (UTF-8).
bool KeepDrawFileWhole(CAdoDatabase& db, GameCode game, const std::string& path,
                       const std::vector<std::string>& newLines, std::string& error);

}  // namespace kestova
