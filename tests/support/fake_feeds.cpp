// The fake feeds: each request is answered from the sorted history.
#include "support/fake_feeds.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace testsupport {
namespace {

struct Draw {
    long long key;  // year * 1000 + number
    std::string issue5, issue7, date;
    std::vector<std::string> numbers;
};

using History = std::vector<Draw>;  // newest first

// Each line is split on whitespace into issue, date and then every remaining token as a number. A
// five-digit issue such as "26096" gets "20" prepended, giving issue7 "2026096", issue5 "26096"
// and key 2026096. The sort on key puts the newest draw first whatever the input order; std::sort
// leaves equal keys in no defined order.
History Parse(const DrawLines& lines) {
    History history;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        Draw draw;
        std::string issue;
        in >> issue >> draw.date;
        for (std::string number; in >> number;) draw.numbers.push_back(number);
        if (issue.size() == 5) issue = "20" + issue;
        draw.issue7 = issue;
        draw.issue5 = issue.substr(2);
        draw.key = std::stoll(issue);
        history.push_back(draw);
    }
    std::sort(history.begin(), history.end(),
              [](const Draw& a, const Draw& b) { return a.key > b.key; });
    return history;
}

// Joins parts[from, to) with sep and stops at parts.size(), so a range past the end yields fewer
// parts or "": {"01","02"} with from 2 and to 3 gives "".
std::string Join(const std::vector<std::string>& parts, size_t from, size_t to, char sep) {
    std::string text;
    for (size_t i = from; i < to && i < parts.size(); ++i)
        text += (text.empty() ? "" : std::string(1, sep)) + parts[i];
    return text;
}

// A missing parameter gives fallback; a non-numeric one gives atoi's 0, which the callers then
// raise to 1.
int Param(const HttpRequest& request, const std::string& name, int fallback) {
    const std::string value = request.Param(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}

}  // namespace

// Blank lines, including a lone "\r" left by CRLF text, are dropped. Other lines keep a trailing
// "\r", which Parse's stream extraction skips as whitespace.
DrawLines SplitLines(const std::string& text) {
    DrawLines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "\r") lines.push_back(line);
    return lines;
}

HttpRoute SportsFeedRoute(std::map<std::string, DrawLines> games) {
    // The histories are parsed once and held through a shared_ptr, so every copy of the returned
    // route shares the same parsed data.
    auto histories = std::make_shared<std::map<std::string, History>>();
    for (const auto& [code, lines] : games) (*histories)[code] = Parse(lines);
    return HttpRoute::Handler([histories](const HttpRequest& request) {
        HttpResponse r;
        r.contentType = "application/json;charset=UTF-8";
        // An unknown or missing gameNo is not an error: it answers with an empty list, total 0 and
        // pages 0.
        const auto it = histories->find(request.Param("gameNo"));
        const History empty;
        const History& history = it == histories->end() ? empty : it->second;
        const int size = std::max(1, Param(request, "pageSize", 30));
        const int page = std::max(1, Param(request, "pageNo", 1));
        // Pages round up: 95 draws with pageSize 30 give 4 pages, and pageNo 4 lists indices 90 to
        // 94. A pageNo past the last page gives an empty list.
        const size_t pages = (history.size() + size - 1) / size;
        std::string list;
        for (size_t i = static_cast<size_t>(page - 1) * size;
             i < history.size() && i < static_cast<size_t>(page) * size; ++i) {
            const Draw& d = history[i];
            // The gameNo is echoed from the request, and the numbers are joined with spaces.
            list += std::string(list.empty() ? "" : ",") + "{\"lotteryDrawNum\":\"" + d.issue5 +
                    "\",\"lotteryDrawTime\":\"" + d.date + "\",\"lotteryGameNum\":\"" +
                    request.Param("gameNo") + "\",\"lotteryDrawResult\":\"" +
                    Join(d.numbers, 0, d.numbers.size(), ' ') + "\",\"lotteryDrawStatus\":20}";
        }
        r.body =
            "{\"errorCode\":\"0\",\"errorMessage\":\"处理成功\",\"success\":true,\"value\":{"
            "\"pageNo\":" +
            std::to_string(page) + ",\"pageSize\":" + std::to_string(size) +
            ",\"pages\":" + std::to_string(pages) + ",\"total\":" + std::to_string(history.size()) +
            ",\"list\":[" + list + "]}}";
        return r;
    });
}

HttpRoute WelfareFeedRoute(std::map<std::string, DrawLines> games) {
    auto histories = std::make_shared<std::map<std::string, History>>();
    for (const auto& [name, lines] : games) (*histories)[name] = Parse(lines);
    return HttpRoute::Handler([histories](const HttpRequest& request) {
        HttpResponse r;
        r.contentType = "text/json;charset=UTF-8";
        const std::string name = request.Param("name");
        const auto it = histories->find(name);
        History selected;
        // Without bounds, the range 0 to 9999999 takes every seven-digit key. Bounds are compared
        // with keys, so they must be seven-digit issues such as 2024010.
        const long long start =
            request.Param("issueStart").empty() ? 0 : std::stoll(request.Param("issueStart"));
        const long long end =
            request.Param("issueEnd").empty() ? 9999999 : std::stoll(request.Param("issueEnd"));
        if (it != histories->end())
            for (const Draw& d : it->second)
                if (d.key >= start && d.key <= end) selected.push_back(d);
        const int size = std::max(1, Param(request, "pageSize", 30));
        const int page = std::max(1, Param(request, "pageNo", 1));
        // Paging runs over the selected draws only, so total and pageNum count the requested
        // range, not the whole history.
        const size_t pages = (selected.size() + size - 1) / size;
        // Any name other than "ssq" or "3d" gets the third label and seven red numbers.
        const std::string game = name == "ssq" ? "双色球" : name == "3d" ? "福彩3D" : "七乐彩";
        const size_t reds = name == "ssq" ? 6 : name == "3d" ? 3 : 7;
        std::string list;
        for (size_t i = static_cast<size_t>(page - 1) * size;
             i < selected.size() && i < static_cast<size_t>(page) * size; ++i) {
            const Draw& d = selected[i];
            // The number after the reds is the blue one: index 6 for ssq and 7 for the others.
            // "3d" has none, and a line without that many numbers gives "".
            const std::string blue = name == "3d" ? "" : Join(d.numbers, reds, reds + 1, ',');
            // The date always gets the same fixed suffix, and blue2 and content are constant.
            list += std::string(list.empty() ? "" : ",") + "{\"name\":\"" + game +
                    "\",\"code\":\"" + d.issue7 + "\",\"date\":\"" + d.date + "(一)\",\"red\":\"" +
                    Join(d.numbers, 0, reds, ',') + "\",\"blue\":\"" + blue +
                    "\",\"blue2\":\"\",\"content\":\"共0注。\"}";
        }
        r.body =
            "{\"state\":0,\"message\":\"查询成功\",\"total\":" + std::to_string(selected.size()) +
            ",\"pageNum\":" + std::to_string(pages) + ",\"pageNo\":" + std::to_string(page) +
            ",\"pageSize\":" + std::to_string(size) + ",\"result\":[" + list + "]}";
        return r;
    });
}

}  // namespace testsupport
