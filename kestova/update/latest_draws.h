// The latest-draw table: the newest stored draw of every game, drawn with box
// characters under a heading with today's date (in UTC) and weekday.
#pragma once

#include <string>

#include "kestova/base/feedback.h"
#include "kestova/db/ado_database.h"
#include "kestova/db/query.h"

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

// Builds the table (GBK, CR LF lines) from eight queries on db. A query that
// fails is told to messages; the observer, if any, sees each query after that.
// A game whose query gives no row (an empty table, a failed query) shows the
// row kNoDrawRow, so that the table keeps its shape.
std::string LatestDrawsText(CAdoDatabase& db, IClock& clock, IMessageSink& messages,
                            IQueryObserver* observer = nullptr);

// UTF-8: what follows a game's label when the game has no draw (40 bytes in GBK).
extern const char* const kNoDrawRow;

}  // namespace kestova
