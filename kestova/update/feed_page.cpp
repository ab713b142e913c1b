// Reading a page of an operator's feed with nlohmann-json: the envelope that
// says whether the server answered at all, then each row checked against the
// rules of its game before anything may be written.
#include "kestova/update/feed_page.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

namespace kestova {
namespace {

using nlohmann::json;

// One zone of a draw's numbers: how many, their range, and whether a number
// may come twice (balls drawn from one drum cannot; digits can).
struct Zone {
    size_t count;
    int low;
    int high;
    bool distinct;
};

std::vector<Zone> Zones(GameCode game) {
    switch (game) {
        case GameCode::DLT:
            return {{5, 1, 35, true}, {2, 1, 12, true}};
        case GameCode::SSQ:
            return {{6, 1, 33, true}, {1, 1, 16, true}};
        case GameCode::D3:
        case GameCode::P3:
            return {{3, 0, 9, false}};
        case GameCode::P5:
            return {{5, 0, 9, false}};
        case GameCode::X7C:
            // Since the rule change of 2020 the seventh number is drawn from 0 to 14.
            return {{6, 0, 9, false}, {1, 0, 14, false}};
        case GameCode::L7C:
            // The special number comes from the same drum as the seven basic ones.
            return {{7, 1, 30, true}, {1, 1, 30, true}};
        case GameCode::T22X5:
            return {{5, 1, 22, true}};
    }
    return {};
}

// Keeps a server's own words short and on one line in a message.
std::string Quote(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 120)) out += (c == '\r' || c == '\n') ? ' ' : c;
    return "\"" + out + "\"";
}

std::string Text(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    return "";
}

bool Has(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= text.size()) {
        size_t next = text.find(separator, i);
        if (next == std::string::npos) next = text.size();
        std::string part = Trim(text.substr(i, next - i));
        if (!part.empty() || separator != ' ') parts.push_back(part);
        i = next + 1;
    }
    return parts;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date of a row: "2025-10-14", "2025-10-14(二)" or "2025-10-14 21:15:00";
// only the first ten characters count, and they must name a real day.
bool ReadDate(const std::string& served, std::string& date) {
    if (served.size() < 10) return false;
    date = served.substr(0, 10);
    if (served.size() > 10 && served[10] != '(' && served[10] != ' ') return false;
    int year = 0, month = 0, day = 0;
    for (size_t i : {4u, 7u})
        if (date[i] != '-') return false;
    for (size_t i = 0; i < 10; ++i)
        if (i != 4 && i != 7 && (date[i] < '0' || date[i] > '9')) return false;
    year = std::stoi(date.substr(0, 4));
    month = std::stoi(date.substr(5, 2));
    day = std::stoi(date.substr(8, 2));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1990 || month < 1 || month > 12 || day < 1) return false;
    const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= last;
}

// Checks the numbers of one row zone by zone; the tokens are decimal digits.
bool ReadNumbers(GameCode game, const std::vector<std::vector<std::string>>& zoneTokens,
                 std::vector<int>& numbers, std::string& error) {
    const std::vector<Zone> zones = Zones(game);
    if (zoneTokens.size() != zones.size()) {
        error = "wrong count of number groups";
        return false;
    }
    std::set<int> drum;  // the numbers drawn from one drum so far (7LC shares it)
    for (size_t z = 0; z < zones.size(); ++z) {
        const Zone& zone = zones[z];
        const std::vector<std::string>& tokens = zoneTokens[z];
        if (tokens.size() != zone.count) {
            error = std::to_string(tokens.size()) + " numbers where " + std::to_string(zone.count) +
                    " belong";
            return false;
        }
        if (game != GameCode::L7C) drum.clear();
        for (const std::string& token : tokens) {
            if (!AllDigits(token) || token.size() > 2) {
                error = "number " + Quote(token) + " is not a number of one or two digits";
                return false;
            }
            const int value = std::stoi(token);
            if (value < zone.low || value > zone.high) {
                error = "number " + token + " out of range " + std::to_string(zone.low) + "-" +
                        std::to_string(zone.high);
                return false;
            }
            if (zone.distinct && !drum.insert(value).second) {
                error = "number " + token + " drawn twice";
                return false;
            }
            numbers.push_back(value);
        }
    }
    return true;
}

// The welfare feed gives 3D's three digits with commas ("3,7,7"); a form
// without them ("377") would mean the same.
std::vector<std::string> WelfareMain(GameCode game, const std::string& red) {
    if (game == GameCode::D3 && red.find(',') == std::string::npos && AllDigits(red)) {
        std::vector<std::string> digits;
        for (char c : red) digits.push_back(std::string(1, c));
        return digits;
    }
    return Split(red, ',');
}

bool WelfareNameMatches(GameCode game, const std::string& name) {
    if (name.empty()) return true;
    switch (game) {
        case GameCode::SSQ:
            return name == "双色球";
        case GameCode::D3:
            return name.find("3D") != std::string::npos || name.find("3d") != std::string::npos;
        case GameCode::L7C:
            return name == "七乐彩";
        default:
            return false;
    }
}

// The issue as served: digits, a string or (defensively) a number that lost
// its leading zeros.
bool ReadIssue(const json& row, const char* key, size_t digits, std::string& issue) {
    auto it = row.find(key);
    if (it == row.end()) return false;
    if (it->is_string()) {
        issue = Trim(it->get<std::string>());
    } else if (it->is_number_unsigned() || it->is_number_integer()) {
        issue = std::to_string(it->get<long long>());
        if (issue.size() < digits && issue[0] != '-') issue.insert(0, digits - issue.size(), '0');
    } else {
        return false;
    }
    return AllDigits(issue) && issue.size() <= 9;
}

// One row of either feed. False with the reason when the row is unsound;
// skipped is set (and true returned) for a row without a result yet.
bool ReadRow(GameCode game, const FeedGameInfo& feed, const json& row, FeedDraw& draw,
             bool& skipped, std::string& error) {
    skipped = false;
    if (!row.is_object()) {
        error = "a row that is not an object";
        return false;
    }
    const bool sports = feed.op == FeedOperator::Sports;
    const char* issueKey = sports ? "lotteryDrawNum" : "code";
    if (!ReadIssue(row, issueKey, feed.issueDigits, draw.issue)) {
        error = std::string("a row without a sound issue (") + issueKey + ")";
        return false;
    }
    const std::string where = "issue " + draw.issue + ": ";

    std::vector<std::vector<std::string>> zones;
    if (sports) {
        if (Has(row, "lotteryGameNum")) {
            const std::string served = Trim(Text(row, "lotteryGameNum"));
            if (!AllDigits(served) || served.size() > 9 ||
                std::stoi(served) != std::stoi(feed.feedCode)) {
                error =
                    where + "the row belongs to game " + Quote(served) + ", not " + feed.feedCode;
                return false;
            }
        }
        const std::string result = Trim(Text(row, "lotteryDrawResult"));
        if (result.empty()) {
            skipped = true;
            return true;
        }
        std::vector<std::string> tokens = Split(result, ' ');
        size_t wanted = 0;
        for (const Zone& zone : Zones(game)) wanted += zone.count;
        if (tokens.size() != wanted) {
            error = where + std::to_string(tokens.size()) + " numbers in " + Quote(result) +
                    " where " + std::to_string(wanted) + " belong";
            return false;
        }
        // The zones of a sports result follow one another in one list.
        size_t at = 0;
        for (const Zone& zone : Zones(game)) {
            zones.emplace_back(tokens.begin() + at, tokens.begin() + at + zone.count);
            at += zone.count;
        }
    } else {
        if (!WelfareNameMatches(game, Trim(Text(row, "name")))) {
            error = where + "the row belongs to game " + Quote(Text(row, "name"));
            return false;
        }
        const std::string red = Trim(Text(row, "red"));
        if (red.empty()) {
            skipped = true;
            return true;
        }
        zones.push_back(WelfareMain(game, red));
        const std::string blue = Trim(Text(row, "blue"));
        if (Zones(game).size() > 1) {
            if (blue.empty()) {
                error = where + "no blue number";
                return false;
            }
            zones.push_back(Split(blue, ','));
        } else if (!blue.empty()) {
            error = where + "an extra number " + Quote(blue) + " that the game does not have";
            return false;
        }
    }
    std::string numberError;
    if (!ReadNumbers(game, zones, draw.numbers, numberError)) {
        error = where + numberError;
        return false;
    }
    const std::string served = Trim(Text(row, sports ? "lotteryDrawTime" : "date"));
    if (!ReadDate(served, draw.date)) {
        error = where + "the date " + Quote(served) + " is not a real date";
        return false;
    }
    return true;
}

int PageCount(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer() && it->get<long long>() > 0 && it->get<long long>() < 1000000)
        return static_cast<int>(it->get<long long>());
    return 0;
}

}  // namespace

std::optional<FeedGameInfo> FeedGame(GameCode game) {
    switch (game) {
        case GameCode::DLT:
            return FeedGameInfo{game, FeedOperator::Sports, "85", "", 5};
        case GameCode::P3:
            return FeedGameInfo{game, FeedOperator::Sports, "35", "", 5};
        case GameCode::P5:
            return FeedGameInfo{game, FeedOperator::Sports, "350133", "", 5};
        case GameCode::X7C:
            return FeedGameInfo{game, FeedOperator::Sports, "04", "", 5};
        case GameCode::SSQ:
            return FeedGameInfo{game, FeedOperator::Welfare, "ssq", "ssq", 7};
        case GameCode::D3:
            return FeedGameInfo{game, FeedOperator::Welfare, "3d", "fc3d", 7};
        case GameCode::L7C:
            return FeedGameInfo{game, FeedOperator::Welfare, "qlc", "qlc", 7};
        case GameCode::T22X5:
            return std::nullopt;
    }
    return std::nullopt;
}

bool ParseFeedPage(GameCode game, std::string_view body, FeedPage& page, std::string& error) {
    page = FeedPage{};
    const std::optional<FeedGameInfo> feed = FeedGame(game);
    if (!feed) {
        error = "the game has no feed";
        return false;
    }
    // A byte order mark and blanks before the JSON are harmless; a web page
    // (a verification page of a firewall) is a refusal, not draw data.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    while (!body.empty() &&
           (body[0] == ' ' || body[0] == '\t' || body[0] == '\r' || body[0] == '\n'))
        body.remove_prefix(1);
    if (body.empty()) {
        error = "the feed sent an empty answer";
        return false;
    }
    if (body[0] == '<') {
        error = "the feed sent a web page instead of draw data (refused or changed)";
        return false;
    }
    const json root = json::parse(body.begin(), body.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the feed's answer is not complete JSON (cut short or changed)";
        return false;
    }

    const json* list = nullptr;
    if (feed->op == FeedOperator::Sports) {
        const auto success = root.find("success");
        const std::string code = Text(root, "errorCode");
        if ((success != root.end() && !(success->is_boolean() && success->get<bool>())) ||
            (Has(root, "errorCode") && code != "0")) {
            error = "the feed refused: " + Quote(Text(root, "errorMessage")) + " (errorCode " +
                    Quote(code) + ")";
            return false;
        }
        const auto value = root.find("value");
        if (value != root.end() && value->is_object()) {
            const auto it = value->find("list");
            if (it != value->end() && it->is_array()) list = &*it;
            page.pageCount = PageCount(*value, "pages");
        }
    } else {
        // A refusal of the welfare feed carries "status" instead of "state".
        const auto state = root.find("state");
        if (state == root.end() || !state->is_number_integer() || state->get<long long>() != 0) {
            error = "the feed refused: " + Quote(Text(root, "message")) +
                    " (no draw data; the site may refuse automated reading)";
            return false;
        }
        const auto it = root.find("result");
        if (it != root.end() && it->is_array()) list = &*it;
        page.pageCount = PageCount(root, "pageNum");
    }
    if (!list) {
        error = "the feed's answer holds no list of draws (changed?)";
        return false;
    }

    page.rows = list->size();
    for (const json& row : *list) {
        FeedDraw draw;
        bool skipped = false;
        if (!ReadRow(game, *feed, row, draw, skipped, error)) {
            page = FeedPage{};
            return false;
        }
        if (!skipped) page.draws.push_back(std::move(draw));
    }
    return true;
}

std::string FeedDrawLine(GameCode game, const FeedDraw& draw) {
    const bool balls = game == GameCode::DLT || game == GameCode::SSQ || game == GameCode::L7C ||
                       game == GameCode::T22X5;
    std::string line = draw.issue + " " + draw.date;
    for (int number : draw.numbers) {
        char text[16];
        std::snprintf(text, sizeof text, balls ? " %02d" : " %d", number);
        line += text;
    }
    // 3D's three further numbers are not in the feed; the shipped history holds 0 there.
    if (game == GameCode::D3) line += " 0 0 0";
    return line + "\n";
}

}  // namespace kestova
