// The draw history of one game read through the core's query interface.
#include "kestova/analysis/read_draws.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "kestova/db/query.h"

namespace kestova {
namespace {

int64_t ValueOf(std::string_view text) {
    if (text.empty() || text.size() > 20) return kNoValue;
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || end != copy.c_str() + copy.size() || v == kNoValue) return kNoValue;
    return v;
}

// Each row is the issue and the layout's columns joined by single spaces; a
// null value is an empty field, so two spaces stand in a row there.
class CHistorySink : public IRowSink {
public:
    explicit CHistorySink(DrawHistory& history) : m_history(history) {}

    bool OnRow(std::string_view row) override {
        size_t space = row.find(' ');
        m_history.issues.emplace_back(row.substr(0, space));
        for (int i = 0; i < m_history.width; ++i) {
            std::string_view field;
            if (space != std::string_view::npos) {
                const size_t start = space + 1;
                space = row.find(' ', start);
                field =
                    row.substr(start, space == std::string_view::npos ? row.npos : space - start);
            }
            m_history.values.push_back(ValueOf(field));
        }
        return true;
    }

private:
    DrawHistory& m_history;
};

}  // namespace

bool ReadDrawHistory(CAdoDatabase& database, const StatsLayout& layout, DrawHistory& history,
                     std::string& error) {
    history = DrawHistory();
    history.width = static_cast<int>(layout.columns.size());
    std::string sql = "select qs";
    for (const char* column : layout.columns) sql += std::string(", ") + column;
    sql += std::string(" from ") + Game(layout.game).table + " order by qs";
    CHistorySink sink(history);
    const CQueryResult result = Query(database, sql, {}, sink);
    if (!result.ok) error = result.errorText;
    return result.ok;
}

}  // namespace kestova
