// Reading a game's draw history out of the draw database for the statistics.
#pragma once

#include <string>

#include "kestova/analysis/draw_stats.h"
#include "kestova/db/ado_database.h"

namespace kestova {

// Reads every draw of the game's table in issue order (QS ascending) into
// history, with the layout's columns as value slots; a null or non-integer
// value becomes kNoValue. On failure returns false with the database's error
// text (GBK) in error; history then holds the whole draws read before it.
bool ReadDrawHistory(CAdoDatabase& database, const StatsLayout& layout, DrawHistory& history,
                     std::string& error);

}  // namespace kestova
