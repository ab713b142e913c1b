// A game's draws read out of the draw database for checking tickets.
#pragma once

#include <string>
#include <vector>

#include "kestova/db/ado_database.h"
#include "kestova/prizes/win_count.h"

namespace kestova::prizes {

// Every draw of the game's table in issue order; a draw with a missing number
// is left out. False with the database's error text (GBK) on failure.
bool ReadStoredDraws(CAdoDatabase& database, GameCode game, std::vector<CDraw>& draws,
                     std::string& error);

// The draw of one issue; false with an empty error when there is none.
bool ReadStoredDraw(CAdoDatabase& database, GameCode game, const std::string& issue, CDraw& draw,
                    std::string& error);

}  // namespace kestova::prizes
