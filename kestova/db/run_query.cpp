// RunQuery: runs one statement through the window's database object and turns
// its rows into the results text, with the window's members as side effects.
#include "kestova/db/run_query.h"

#include <cstdio>

#include "common/gbk.h"

namespace kestova {
namespace {

// Every field is read into a zeroed buffer of 1024 bytes: at most 1023 bytes
// of it are kept, and the text ends at a zero byte as a C string would. A cut
// never leaves half of a double-byte character behind.
constexpr size_t kFieldBuffer = 1024;

void FitFieldBuffer(std::string& text) {
    if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    if (text.size() < kFieldBuffer) return;
    size_t keep = 0;
    while (keep < text.size()) {
        size_t step = (common::IsGbkLeadByte(static_cast<unsigned char>(text[keep])) &&
                       keep + 1 < text.size())
                          ? 2
                          : 1;
        if (keep + step > kFieldBuffer - 1) break;
        keep += step;
    }
    text.resize(keep);
}

}  // namespace

std::string RunQuery(CTrendState& state, const std::string& sql,
                     const std::vector<DbParam>& params) {
    std::string results;
    if (sql.empty()) return results;
    state.m_recordCount = 0;
    CAdoDatabase& db = state.m_database;

    // With "TOP" each row goes in front of the rows before it. The rows are
    // kept in one buffer and joined backwards at the end, which gives the same
    // text in linear time.
    bool reverse = false;
    std::string reversedRows;
    std::vector<size_t> rowStarts;
    auto joinReversed = [&] {
        if (!reverse || rowStarts.empty()) return;
        std::string joined;
        joined.reserve(reversedRows.size() + results.size());
        size_t end = reversedRows.size();
        for (size_t i = rowStarts.size(); i-- > 0;) {
            joined.append(reversedRows, rowStarts[i], end - rowStarts[i]);
            end = rowStarts[i];
        }
        joined += results;
        results.swap(joined);
    };

    std::string* pendingTarget = nullptr;
    size_t pendingRowStart = 0;
    try {
        if (!db.Execute(sql, params)) {
            state.m_host.ShowMessage(db.GetErrorText());
        } else {
            const int32_t fieldCount = db.GetFieldCount();
            if (fieldCount > 0) {
                state.m_host.PullMembers();
                reverse = common::ContainsGbk(common::UpperAscii(state.m_strSql), "TOP");
                std::string& target = reverse ? reversedRows : results;
                std::string field;
                while (!db.IsEof()) {
                    pendingTarget = &target;
                    pendingRowStart = target.size();
                    for (int32_t i = 0; i < fieldCount; ++i) {
                        if (i > 0) target += ' ';
                        db.GetFieldText(static_cast<int16_t>(i), field);
                        FitFieldBuffer(field);
                        target += field;
                    }
                    db.MoveNext();
                    target += "\r\n";
                    if (reverse) rowStarts.push_back(pendingRowStart);
                    pendingTarget = nullptr;
                    ++state.m_recordCount;
                }
                char count[32];
                std::snprintf(count, sizeof count, "%ld", static_cast<long>(state.m_recordCount));
                state.m_strRecordCount = count;
                state.m_host.PushMembers();
            }
        }
    } catch (const CComError& e) {
        // The row being read when the error came is not listed, even when
        // only its successor failed.
        if (pendingTarget) pendingTarget->resize(pendingRowStart);
        state.m_host.ShowMessage(e.Message());
    }
    joinReversed();

    state.m_host.PullMembers();
    state.m_strResults = results;
    state.m_host.PushMembers();
    return results;
}

}  // namespace kestova
