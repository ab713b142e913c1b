// Checking a ticket's fields before it is stored.
#include "kestova/tickets/ticket_entry.h"

#include "common/gbk.h"
#include "kestova/prizes/prize_rules.h"

namespace kestova::tickets {
namespace {

// Longest note: what the column of an Access table holds.
constexpr size_t kMaxNoteBytes = 255;

bool Fail(prizes::CTicketError& error, const std::string& english, const char* chinese) {
    error.english = english;
    error.chinese = common::Gbk(chinese);
    return false;
}

}  // namespace

bool GameHasExtra(GameCode game) { return prizes::NewestRule(game).extraPrice > 0; }

std::optional<int> ParseMultiple(const std::string& text) {
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < 1 || value > 99) return std::nullopt;
    return value;
}

bool NormalizeTicket(CStoredTicket& t, prizes::CTicketError& error) {
    prizes::CTicket parsed;
    if (!prizes::ParseTicket(t.game, t.ticket, parsed, error)) return false;
    if (!prizes::IssueKey(t.firstIssue))
        return Fail(
            error, "the first issue '" + common::GbkToUtf8(t.firstIssue) + "' is not 5 or 7 digits",
            "起始期号应为5位或7位数字");
    if (t.lastIssue.empty()) t.lastIssue = t.firstIssue;
    if (!prizes::IssueKey(t.lastIssue))
        return Fail(error,
                    "the last issue '" + common::GbkToUtf8(t.lastIssue) + "' is not 5 or 7 digits",
                    "结束期号应为5位或7位数字");
    if (*prizes::IssueKey(t.lastIssue) < *prizes::IssueKey(t.firstIssue))
        return Fail(error,
                    "the last issue " + t.lastIssue + " comes before the first " + t.firstIssue,
                    "结束期号早于起始期号");
    if (t.multiple < 1 || t.multiple > 99)
        return Fail(error, "the multiple must be 1 to 99", "倍数应为1到99");
    if (t.extra && !GameHasExtra(t.game))
        return Fail(error, std::string(Game(t.game).code) + " has no extra bet (追加)",
                    "该彩种没有追加投注");
    if (t.note.find_first_of("\t\r\n") != std::string::npos)
        return Fail(error, "the note must be one line without tabs", "备注只能是一行，不含制表符");
    if (t.note.size() > kMaxNoteBytes)
        return Fail(error, "the note is longer than 255 bytes", "备注太长（最多255字节）");
    t.ticket = prizes::TicketText(parsed);
    return true;
}

}  // namespace kestova::tickets
