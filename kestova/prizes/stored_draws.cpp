// Reading draws for the prize check through the core's query interface.
#include "kestova/prizes/stored_draws.h"

#include "kestova/db/query.h"

namespace kestova::prizes {
namespace {

// A row is the issue, the numbers and the date (last, since it may hold a
// time after a blank), joined by single spaces; a null is an empty field.
class CDrawSink : public IRowSink {
public:
    CDrawSink(size_t numbers, std::vector<CDraw>& draws) : m_numbers(numbers), m_draws(draws) {}

    bool OnRow(std::string_view row) override {
        CDraw draw;
        size_t at = row.find(' ');
        draw.issue = std::string(row.substr(0, at));
        for (size_t i = 0; i < m_numbers; ++i) {
            if (at == row.npos) return true;
            const size_t start = at + 1;
            at = row.find(' ', start);
            const std::string_view field =
                row.substr(start, at == row.npos ? row.npos : at - start);
            if (field.empty() || field.size() > 3) return true;
            int v = 0;
            for (char c : field) {
                if (c < '0' || c > '9') return true;
                v = v * 10 + (c - '0');
            }
            draw.numbers.push_back(v);
        }
        if (at != row.npos) draw.date = std::string(row.substr(at + 1));
        m_draws.push_back(std::move(draw));
        return true;
    }

private:
    size_t m_numbers;
    std::vector<CDraw>& m_draws;
};

std::string Select(GameCode game) {
    std::string sql = "select qs";
    for (const char* column : TicketForm(game).drawColumns) sql += std::string(", ") + column;
    return sql + ", rq from " + Game(game).table;
}

}  // namespace

bool ReadStoredDraws(CAdoDatabase& database, GameCode game, std::vector<CDraw>& draws,
                     std::string& error) {
    draws.clear();
    CDrawSink sink(TicketForm(game).drawColumns.size(), draws);
    const CQueryResult result = Query(database, Select(game) + " order by qs", {}, sink);
    if (!result.ok) error = result.errorText;
    return result.ok;
}

bool ReadStoredDraw(CAdoDatabase& database, GameCode game, const std::string& issue, CDraw& draw,
                    std::string& error) {
    std::vector<CDraw> draws;
    CDrawSink sink(TicketForm(game).drawColumns.size(), draws);
    error.clear();
    const CQueryResult result =
        Query(database, Select(game) + " where qs = ?", {DbParam::Text(issue)}, sink);
    if (!result.ok) {
        error = result.errorText;
        return false;
    }
    if (draws.empty()) return false;
    draw = std::move(draws.front());
    return true;
}

}  // namespace kestova::prizes
