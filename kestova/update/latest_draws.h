// The latest-draw table: the newest stored draw of every game, drawn with box
// characters under a heading with today's date (in UTC) and weekday.
#pragma once

#include <string>

#include "kestova/db/trend_state.h"

namespace kestova {

// A calendar day in UTC; weekday 0 is Sunday, 6 Saturday.
struct UtcDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    int weekday = 4;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual UtcDate TodayUtc() = 0;
};

// The system clock read in UTC, never in local time.
class CSystemClock : public IClock {
public:
    UtcDate TodayUtc() override;
};

// Builds the table (GBK, CR LF lines). The eight queries run through RunQuery,
// which leaves its usual traces (results box, record count, error messages).
// A game whose query gives no row (an empty table, a failed query) shows the
// row kNoDrawRow, so that the table keeps its shape.
std::string LatestDrawsText(CTrendState& state, IClock& clock);

// The work of button 1021: builds the table and sets it as the results box's
// own text; m_strResults keeps the text of the last query.
void ShowLatestDraws(CTrendState& state, IClock& clock);

// UTF-8: what follows a game's label when the game has no draw (40 bytes in GBK).
extern const char* const kNoDrawRow;

}  // namespace kestova
