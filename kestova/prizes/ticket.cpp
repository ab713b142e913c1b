// Parsing tickets of every game, their canonical text and their bet count.
#include "kestova/prizes/ticket.h"

#include <algorithm>

#include "common/gbk.h"

namespace kestova::prizes {
namespace {

CTicketError Problem(const std::string& english, const std::string& chineseUtf8) {
    return {english, common::Gbk(chineseUtf8)};
}

// ASCII forms of what a Chinese input method types; 【】 become []. Any other
// double-byte character is kept, and refused later by name.
std::string Fold(std::string_view gbk) {
    std::string out;
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x81 || lead == 0xFF || i + 1 == gbk.size()) {
            out.push_back(gbk[i] == '\t' ? ' ' : gbk[i]);
            continue;
        }
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        if (lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9)
            out.push_back(static_cast<char>('0' + (trail - 0xB0)));
        else if (lead == 0xA3 && trail == 0xAB)
            out.push_back('+');
        else if (lead == 0xA3 && trail == 0xAC)
            out.push_back(',');
        else if (lead == 0xA1 && trail == 0xA1)
            out.push_back(' ');
        else if (lead == 0xA1 && trail == 0xBE)
            out.push_back('[');
        else if (lead == 0xA1 && trail == 0xBF)
            out.push_back(']');
        else
            out.append(gbk.substr(i, 2));
        ++i;
    }
    return out;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == text.npos ? text.npos : at - start));
        if (at == text.npos) return parts;
        start = at + 1;
    }
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == text.npos) end = text.size();
        words.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

bool AllDigits(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first character that cannot stand in a ticket, or empty.
std::string StrayCharacter(const std::string& text, std::string_view allowed) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c != 0xFF && i + 1 < text.size())
            return common::GbkToUtf8(text.substr(i, 2));
        if (!(c >= '0' && c <= '9') && c != ' ' && allowed.find(text[i]) == allowed.npos)
            return std::string(1, text[i]);
    }
    return {};
}

std::string Two(int v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

struct CZoneNames {
    std::string english;  // "front", "back", "" for the one zone
    std::string chinese;  // "前区", "后区", ""
};

CZoneNames ZoneNames(const CTicketForm& form, size_t zone) {
    if (form.zones.size() == 1) return {"", ""};
    return zone == 0 ? CZoneNames{"front ", "前区"} : CZoneNames{"back ", "后区"};
}

// Two-digit numbers of one zone into list; false with the problem.
bool ReadNumbers(const std::string& text, const CZoneForm& zone, const CZoneNames& names,
                 std::vector<int>& list, CTicketError& error) {
    for (const std::string& word : Words(text)) {
        if (!AllDigits(word) || word.size() != 2) {
            error =
                Problem("'" + word + "' is not a two-digit " + names.english + "number",
                        "“" + common::GbkToUtf8(word) + "”不是两位数的" + names.chinese + "号码");
            return false;
        }
        const int v = (word[0] - '0') * 10 + (word[1] - '0');
        if (v < zone.low || v > zone.high) {
            error = Problem(
                names.english + "number " + word + " is out of range " + Two(zone.low) + "-" +
                    Two(zone.high),
                names.chinese + "号码" + word + "超出" + Two(zone.low) + "-" + Two(zone.high));
            return false;
        }
        list.push_back(v);
    }
    return true;
}

bool ParseZone(const std::string& text, const CZoneForm& form, const CZoneNames& names, CZone& zone,
               CTicketError& error) {
    std::string drags = text, bankers;
    const size_t open = text.find('['), close = text.find(']');
    if (open != text.npos || close != text.npos) {
        if (open == text.npos || close == text.npos || close < open ||
            text.find('[', open + 1) != text.npos || text.find(']', close + 1) != text.npos) {
            error = Problem("the " + names.english + "bankers need one pair of brackets",
                            names.chinese + "胆码要放在一对括号里");
            return false;
        }
        bankers = text.substr(open + 1, close - open - 1);
        drags = text.substr(0, open) + " " + text.substr(close + 1);
    }
    if (!ReadNumbers(bankers, form, names, zone.bankers, error) ||
        !ReadNumbers(drags, form, names, zone.drags, error))
        return false;
    std::vector<int> all = zone.bankers;
    all.insert(all.end(), zone.drags.begin(), zone.drags.end());
    std::sort(all.begin(), all.end());
    if (auto twice = std::adjacent_find(all.begin(), all.end()); twice != all.end()) {
        error = Problem(names.english + "number " + Two(*twice) + " is repeated",
                        names.chinese + "号码" + Two(*twice) + "重复");
        return false;
    }
    const std::string pick = std::to_string(form.pick);
    if (static_cast<int>(zone.bankers.size()) >= form.pick) {
        const std::string most = std::to_string(form.pick - 1);
        error = Problem("too many " + names.english + "bankers: at most " + most,
                        names.chinese + "胆码太多：最多" + most + "个");
        return false;
    }
    if (static_cast<int>(all.size()) < form.pick) {
        error = Problem("too few " + names.english + "numbers: a bet takes " + pick,
                        names.chinese + "号码不够：每注要" + pick + "个");
        return false;
    }
    std::sort(zone.bankers.begin(), zone.bankers.end());
    std::sort(zone.drags.begin(), zone.drags.end());
    return true;
}

bool ParseBalls(const CTicketForm& form, const std::string& text, CTicket& ticket,
                CTicketError& error) {
    if (std::string stray = StrayCharacter(text, "+[]"); !stray.empty()) {
        error = Problem("unexpected character '" + stray + "'", "多余的字符“" + stray + "”");
        return false;
    }
    const std::vector<std::string> zones = Split(text, '+');
    if (zones.size() != form.zones.size()) {
        error = form.zones.size() == 2
                    ? Problem("front and back numbers are separated by one '+'",
                              "前区和后区号码之间要有一个“+”")
                    : Problem("this game has no back numbers: no '+'", "这个游戏没有后区：不要“+”");
        return false;
    }
    for (size_t z = 0; z < zones.size(); ++z) {
        CZone zone;
        if (!ParseZone(zones[z], form.zones[z], ZoneNames(form, z), zone, error)) return false;
        ticket.zones.push_back(std::move(zone));
    }
    return true;
}

bool ReadDigits(const std::string& text, int high, const std::string& where,
                const std::string& whereChinese, std::vector<int>& list, CTicketError& error) {
    for (const std::string& word : Words(text)) {
        if (!AllDigits(word) || word.size() > 2 || (word.size() == 2 && word[0] == '0') ||
            std::stoi(word) > high) {
            error = Problem("'" + word + "' is not a digit 0-" + std::to_string(high) + where,
                            whereChinese + "“" + common::GbkToUtf8(word) + "”不是0-" +
                                std::to_string(high) + "的数字");
            return false;
        }
        list.push_back(std::stoi(word));
    }
    return true;
}

bool ParseDigits(const CTicketForm& form, std::string text, CTicket& ticket, CTicketError& error) {
    // The play word, in Chinese or for scripts; none means 直选.
    const struct {
        const char* word;
        Play play;
    } words[] = {{"直选", Play::kDirect}, {"组三", Play::kGroup3}, {"组六", Play::kGroup6},
                 {"zx", Play::kDirect},   {"z3", Play::kGroup3},   {"z6", Play::kGroup6}};
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == text.npos ? text.size() : first);
    for (const auto& w : words) {
        const std::string word = common::Gbk(w.word);
        if (common::UpperAscii(text.substr(0, word.size())) == common::UpperAscii(word) &&
            (text.size() == word.size() || text[word.size()] == ' ')) {
            ticket.play = w.play;
            text.erase(0, word.size());
            break;
        }
    }
    if (ticket.play != Play::kDirect && !form.groupPlays) {
        error = Problem("this game has 直选 only", "这个游戏只有直选");
        return false;
    }
    if (std::string stray = StrayCharacter(text, ","); !stray.empty()) {
        error = Problem("unexpected character '" + stray + "'", "多余的字符“" + stray + "”");
        return false;
    }
    if (ticket.play == Play::kDirect) {
        const std::vector<std::string> parts = Split(text, ',');
        const size_t n = form.positionHigh.size();
        if (parts.size() != n) {
            error = Problem(std::to_string(n) + " positions separated by commas are needed, not " +
                                std::to_string(parts.size()),
                            "要用逗号分开的" + std::to_string(n) + "位，不是" +
                                std::to_string(parts.size()) + "位");
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            const std::string where = " in position " + std::to_string(i + 1);
            const std::string whereChinese = "第" + std::to_string(i + 1) + "位";
            std::vector<int> values;
            if (!ReadDigits(parts[i], form.positionHigh[i], where, whereChinese, values, error))
                return false;
            std::sort(values.begin(), values.end());
            if (values.empty()) {
                error = Problem("position " + std::to_string(i + 1) + " has no digit",
                                whereChinese + "没有数字");
                return false;
            }
            if (auto twice = std::adjacent_find(values.begin(), values.end());
                twice != values.end()) {
                error = Problem("digit " + std::to_string(*twice) + " is repeated" + where,
                                whereChinese + "数字" + std::to_string(*twice) + "重复");
                return false;
            }
            ticket.positions.push_back(std::move(values));
        }
        return true;
    }
    std::replace(text.begin(), text.end(), ',', ' ');
    std::vector<int> digits;
    if (!ReadDigits(text, 9, "", "", digits, error)) return false;
    std::sort(digits.begin(), digits.end());
    std::vector<int> distinct = digits;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (ticket.play == Play::kGroup3) {
        if (digits.size() == 3 && distinct.size() == 2) {
            ticket.pair = digits[1];  // the middle one of a sorted a a b / a b b
            ticket.digits = {digits[1] == digits[0] ? digits[2] : digits[0]};
            return true;
        }
        if (distinct.size() == digits.size() && digits.size() >= 2) {
            ticket.digits = digits;
            return true;
        }
        error = Problem("组三 takes three digits with one pair, or two or more different digits",
                        "组三要三个数字其中两个相同，或两个以上不同的数字");
        return false;
    }
    if (distinct.size() == digits.size() && digits.size() >= 3) {
        ticket.digits = digits;
        return true;
    }
    error = Problem("组六 takes three or more different digits", "组六要三个以上不同的数字");
    return false;
}

}  // namespace

uint64_t Choose(int n, int k) {
    if (k < 0 || n < 0 || k > n) return 0;
    uint64_t r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return r;
}

bool ParseTicket(GameCode game, std::string_view text, CTicket& ticket, CTicketError& error) {
    ticket = CTicket();
    ticket.game = game;
    const CTicketForm& form = TicketForm(game);
    const std::string folded = Fold(text);
    if (folded.find_first_not_of(' ') == std::string::npos) {
        error = Problem("the ticket is empty", "没有输入号码");
        return false;
    }
    return form.IsDigitGame() ? ParseDigits(form, folded, ticket, error)
                              : ParseBalls(form, folded, ticket, error);
}

std::string TicketText(const CTicket& ticket) {
    std::string text;
    auto join = [&text](const std::vector<int>& values, bool twoDigits) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) text += ' ';
            text += twoDigits ? Two(values[i]) : std::to_string(values[i]);
        }
    };
    if (!ticket.zones.empty()) {
        for (size_t z = 0; z < ticket.zones.size(); ++z) {
            if (z > 0) text += " + ";
            const CZone& zone = ticket.zones[z];
            if (!zone.bankers.empty()) {
                text += '[';
                join(zone.bankers, true);
                text += ']';
                if (!zone.drags.empty()) text += ' ';
            }
            join(zone.drags, true);
        }
        return text;
    }
    if (ticket.play == Play::kDirect) {
        for (size_t i = 0; i < ticket.positions.size(); ++i) {
            if (i > 0) text += ',';
            join(ticket.positions[i], false);
        }
        return text;
    }
    text = common::Gbk(ticket.play == Play::kGroup3 ? "组三 " : "组六 ");
    if (ticket.pair >= 0) {
        std::vector<int> three = {ticket.pair, ticket.pair, ticket.digits[0]};
        std::sort(three.begin(), three.end());
        join(three, false);
    } else {
        join(ticket.digits, false);
    }
    return text;
}

uint64_t BetCount(const CTicket& ticket) {
    const CTicketForm& form = TicketForm(ticket.game);
    uint64_t bets = 1;
    if (!ticket.zones.empty()) {
        for (size_t z = 0; z < ticket.zones.size(); ++z) {
            const CZone& zone = ticket.zones[z];
            bets *= Choose(static_cast<int>(zone.drags.size()),
                           form.zones[z].pick - static_cast<int>(zone.bankers.size()));
        }
        return bets;
    }
    const int n = static_cast<int>(ticket.digits.size());
    switch (ticket.play) {
        case Play::kDirect:
            for (const auto& position : ticket.positions) bets *= position.size();
            return bets;
        case Play::kGroup3:
            return ticket.pair >= 0 ? 1 : static_cast<uint64_t>(n) * static_cast<uint64_t>(n - 1);
        case Play::kGroup6:
            return Choose(n, 3);
    }
    return 0;
}

}  // namespace kestova::prizes
