// The latest-draw table: fixed pieces of text around one query per game. Each
// query lays out its own row (spacing and box characters come from the SQL text
// functions), so the widths below and in the queries must agree byte for byte.
#include "kestova/update/latest_draws.h"

#include <cstdio>
#include <ctime>

#include "common/gbk.h"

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

struct LatestRow {
    const char* label;  // 8 bytes in GBK: a bar and the game's name
    const char* sql;
    const char* line;  // separator, or the closing line after the last row
};

const LatestRow kRows[8] = {
    {"│大乐透",
     "select top 1 ' '+format(rq,'mm.dd')+' "
     "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),format(h3,'0#'),format(h4,'0#'),format(h5,'"
     "0#')+' + '+format(l1,'0#')+' '+format(l2,'0#'),' │' from dlt order by qs desc",
     "├─────────┼────────────┤"},
    {"│排列五",
     "select top 1 ' '+format(rq,'mm.dd')+' '+right(qs,5)+'│'+right(str(h1),1),h2,h3,h4,h5,'       "
     "       │' from p5 order by qs desc",
     "├─────────┼────────────┤"},
    {"│排列三",
     "select top 1 ' '+format(rq,'mm.dd')+' '+right(qs,5)+'│'+right(str(h1),1),h2,h3,'             "
     "     │' from p3 order by qs desc",
     "├─────────┼────────────┤"},
    {"│七星彩",
     "select top 1 ' '+format(rq,'mm.dd')+' '+right(qs,5)+'│'+right(str(h1),1),h2,h3,h4,h5,h6,h7,' "
     "         │' from 7xc order by qs desc",
     "├─────────┼────────────┤"},
    {"│22选5 ",
     "select top 1 ' '+format(rq,'mm.dd')+' "
     "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),format(h3,'0#'),format(h4,'0#'),format(h5,'"
     "0#')+'          │' from t22x5 order by qs desc",
     "├─────────┼────────────┤"},
    {"│双色球",
     "select top 1 ' '+format(rq,'mm.dd')+' "
     "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),format(h3,'0#'),format(h4,'0#'),format(h5,'"
     "0#'),format(h6,'0#')+' + '+format(l1,'0#')+'  │' from ssq order by qs desc",
     "├─────────┼────────────┤"},
    {"│福彩3D",
     "select top 1 ' '+format(rq,'mm.dd')+' '+right(qs,5)+'│'+right(str(h1),1)+str(h2)+str(h3)+'   "
     "                │' from 3d order by qs desc",
     "├─────────┼────────────┤"},
    {"│七乐彩",
     "select top 1 ' '+format(rq,'mm.dd')+' "
     "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),format(h3,'0#'),format(h4,'0#'),format(h5,'"
     "0#'),format(h6,'0#'),format(h7,'0#')+' +'+format(l1,'0#')+'│' from 7lc order by qs desc",
     "└─────────┴────────────┘"},
};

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

    for (const LatestRow& row : kRows) {
        text += common::Gbk(row.label);
        std::string rowText;
        const CQueryResult result = QueryText(db, common::Gbk(row.sql), {}, rowText);
        if (!result.ok) messages.ShowMessage(result.errorText);
        if (observer) observer->OnStatement(result, rowText);
        text += rowText.empty() ? common::Gbk(kNoDrawRow) + "\r\n" : rowText;
        text += common::Gbk(row.line);
        text += "\r\n";
    }
    return text;
}

}  // namespace kestova
