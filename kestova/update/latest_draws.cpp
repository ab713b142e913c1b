// The latest-draw table: fixed pieces of text around one query per game (the
// game table's latestSql). Each query lays out its own row (spacing and box
// characters come from the SQL text functions), so the widths below and in the
// queries must agree byte for byte.
#include "kestova/update/latest_draws.h"

#include <cstdio>
#include <ctime>

#include "common/gbk.h"
#include "kestova/db/games.h"

namespace kestova {

const char* const kNoDrawRow = " --.-- -----│暂无开奖                │";

namespace {

// UTF-8 here, GBK once converted. Year, month, day and weekday name fill line 2.
const char* const kHeading =
    "┌──────────────────────┐\r\n"
    "│  %04d.%02d.%02d                          星期%s│\r\n"
    "├─────────┬────────────┤\r\n"
    "│名  称 日 期 期 数│开         奖         号│\r\n"
    "├─────────┼────────────┤\r\n";

const char* const kWeekdayNames[7] = {"日", "一", "二", "三", "四", "五", "六"};

const char* const kRowLine = "├─────────┼────────────┤";
const char* const kLastLine = "└─────────┴────────────┘";

}  // namespace

UtcDate CSystemClock::TodayUtc() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    UtcDate date;
    date.year = utc.tm_year + 1900;
    date.month = utc.tm_mon + 1;
    date.day = utc.tm_mday;
    date.weekday = utc.tm_wday;
    return date;
}

std::string LatestDrawsText(CAdoDatabase& db, IClock& clock, IMessageSink& messages,
                            IQueryObserver* observer) {
    const UtcDate today = clock.TodayUtc();
    const int weekday = today.weekday >= 0 && today.weekday < 7 ? today.weekday : 0;
    static const std::string heading = common::Gbk(kHeading);
    const std::string weekdayName = common::Gbk(kWeekdayNames[weekday]);
    std::string text(heading.size() + 64, '\0');
    int length = std::snprintf(text.data(), text.size(), heading.c_str(), today.year, today.month,
                               today.day, weekdayName.c_str());
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);

    const std::vector<GameCode>& order = LatestDrawOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        const GameInfo& game = Game(order[i]);
        text += common::Gbk(game.latestLabel);
        std::string rowText;
        const CQueryResult result = QueryText(db, common::Gbk(game.latestSql), {}, rowText);
        if (!result.ok) messages.ShowMessage(result.errorText);
        if (observer) observer->OnStatement(result, rowText);
        text += rowText.empty() ? common::Gbk(kNoDrawRow) + "\r\n" : rowText;
        text += common::Gbk(i + 1 < order.size() ? kRowLine : kLastLine);
        text += "\r\n";
    }
    return text;
}

}  // namespace kestova
