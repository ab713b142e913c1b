// The tickets' CSV file: writing it, and reading it back row by row with
// every field checked.
#include "kestova/tickets/ticket_csv.h"

#include <array>

#include "common/ascii_case.h"
#include "common/csv.h"
#include "common/gbk.h"
#include "kestova/tickets/ticket_entry.h"

namespace kestova::tickets {

const char* const kTicketCsvHeader =
    "id,game,ticket,first_issue,last_issue,multiple,extra,note,added";

namespace {

enum Column { kId, kGame, kTicket, kFirst, kLast, kMultiple, kExtra, kNote, kAdded, kColumns };
const std::array<const char*, kColumns> kNames = {
    "id", "game", "ticket", "first_issue", "last_issue", "multiple", "extra", "note", "added"};

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool LineError(int line, const prizes::CTicketError& why, prizes::CTicketError& error) {
    error.english = "line " + std::to_string(line) + ": " + why.english;
    error.chinese = common::Gbk("第") + std::to_string(line) + common::Gbk("行：") + why.chinese;
    return false;
}

bool LineError(int line, const std::string& english, const char* chinese,
               prizes::CTicketError& error) {
    return LineError(line, {english, common::Gbk(chinese)}, error);
}

// 1, 0, yes, no, true, false, 是, 否 or empty (no).
bool ParseExtra(const std::string& utf8, bool& extra) {
    const std::string v = common::UpperAscii(utf8);
    if (v.empty() || v == "0" || v == "NO" || v == "FALSE" || utf8 == "否") {
        extra = false;
        return true;
    }
    if (v == "1" || v == "-1" || v == "YES" || v == "TRUE" || utf8 == "是") {
        extra = true;
        return true;
    }
    return false;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (a date alone gets midnight).
bool ParseAdded(const std::string& text, std::string& added) {
    auto digits = [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n; ++i)
            if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        return true;
    };
    const bool date = text.size() >= 10 && digits(0, 4) && text[4] == '-' && digits(5, 2) &&
                      text[7] == '-' && digits(8, 2);
    if (date && text.size() == 10) {
        added = text + " 00:00:00";
        return true;
    }
    if (date && text.size() == 19 && text[10] == ' ' && digits(11, 2) && text[13] == ':' &&
        digits(14, 2) && text[16] == ':' && digits(17, 2)) {
        added = text;
        return true;
    }
    return false;
}

// An issue a spreadsheet read as a number and saved without its leading
// zero ("9121" for "09121") gets the zero back.
std::string IssueOf(const std::string& text) {
    if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos)
        return "0" + text;
    return text;
}

}  // namespace

std::string TicketsCsv(const std::vector<CStoredTicket>& tickets) {
    std::string out = common::kUtf8Bom;
    out += kTicketCsvHeader;
    out += "\r\n";
    for (const CStoredTicket& t : tickets)
        out += common::CsvRow({std::to_string(t.id), Game(t.game).code,
                               common::CsvField(common::GbkToUtf8(t.ticket)), t.firstIssue,
                               t.lastIssue, std::to_string(t.multiple), t.extra ? "1" : "0",
                               common::CsvField(common::GbkToUtf8(t.note)), t.added});
    return out;
}

bool ReadTicketsCsv(std::string_view text, std::vector<CStoredTicket>& tickets,
                    prizes::CTicketError& error) {
    tickets.clear();
    std::string utf8(text);
    if (!common::IsUtf8(utf8)) utf8 = common::GbkToUtf8(utf8);
    std::vector<common::CCsvRow> rows;
    int errorLine = 0;
    if (!common::ParseCsv(utf8, rows, errorLine))
        return LineError(errorLine, "a quoted field is not closed properly", "引号没有正确结束",
                         error);
    if (rows.empty()) return LineError(1, "the file has no header row", "文件没有标题行", error);

    std::array<int, kColumns> at;
    at.fill(-1);
    const common::CCsvRow& header = rows.front();
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const std::string name = Trim(header.fields[i]);
        bool known = false;
        for (int c = 0; c < kColumns; ++c) {
            if (!common::EqualsNoCaseAscii(name, kNames[c])) continue;
            if (at[c] >= 0)
                return LineError(header.line, "the column " + name + " is named twice",
                                 "标题行有重复的列", error);
            at[c] = static_cast<int>(i);
            known = true;
        }
        if (!known && !name.empty())
            return LineError(
                header.line,
                "unknown column '" + name + "' (the columns are " + kTicketCsvHeader + ")",
                "标题行有未知的列", error);
    }
    for (Column needed : {kGame, kTicket, kFirst})
        if (at[needed] < 0)
            return LineError(header.line,
                             std::string("the header row lacks the column ") + kNames[needed],
                             "标题行缺少 game、ticket 或 first_issue 列", error);

    std::vector<CStoredTicket> read;
    for (size_t r = 1; r < rows.size(); ++r) {
        const common::CCsvRow& row = rows[r];
        if (row.fields.size() > header.fields.size())
            return LineError(row.line, "more fields than the header row names", "字段比标题行多",
                             error);
        auto field = [&](Column c) {
            const int i = at[c];
            return i >= 0 && static_cast<size_t>(i) < row.fields.size()
                       ? Trim(row.fields[static_cast<size_t>(i)])
                       : std::string();
        };
        CStoredTicket t;
        const auto game = ParseGameCode(field(kGame));
        if (!game)
            return LineError(row.line, "unknown game '" + field(kGame) + "'", "未知的彩种", error);
        t.game = *game;
        t.ticket = common::Utf8ToGbk(field(kTicket));
        t.firstIssue = IssueOf(field(kFirst));
        t.lastIssue = IssueOf(field(kLast));
        const std::string multiple = field(kMultiple);
        if (!multiple.empty()) {
            const auto m = ParseMultiple(multiple);
            if (!m)
                return LineError(row.line, "the multiple must be 1 to 99", "倍数应为1到99", error);
            t.multiple = *m;
        }
        if (!ParseExtra(field(kExtra), t.extra))
            return LineError(row.line, "extra must be 1 or 0", "追加应为1或0", error);
        t.note =
            common::Utf8ToGbk(at[kNote] >= 0 && static_cast<size_t>(at[kNote]) < row.fields.size()
                                  ? row.fields[static_cast<size_t>(at[kNote])]
                                  : std::string());
        const std::string added = field(kAdded);
        if (!added.empty() && !ParseAdded(added, t.added))
            return LineError(row.line, "added must be YYYY-MM-DD HH:MM:SS",
                             "添加时间应为 YYYY-MM-DD HH:MM:SS", error);
        prizes::CTicketError why;
        if (!NormalizeTicket(t, why)) return LineError(row.line, why, error);
        read.push_back(std::move(t));
    }
    tickets = std::move(read);
    return true;
}

}  // namespace kestova::tickets
