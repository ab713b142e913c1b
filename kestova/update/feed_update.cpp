// The feed side of the update: the source rule, the paging and its stops,
// the issue form of the table, and the draw file written for the import.
#include "kestova/update/feed_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/safe_write.h"
#include "kestova/db/query.h"

namespace kestova {

const char* const kDefaultSportsFeed =
    "https://webapi.sporttery.cn/gateway/lottery/getHistoryPageListV1.qry";
const char* const kDefaultWelfareFeed =
    "https://www.cwl.gov.cn/cwl_admin/front/cwlkj/search/kjxx/findDrawNotice";

namespace {

std::string Setting(const CWorkingFolder& folder, const std::string& key,
                    const std::string& fallback) {
    std::string value = common::GetProfileString(folder.SettingsFile(), "Update", key, "");
    return value.empty() ? fallback : value;
}

std::string FeedBase(FeedOperator op, const CWorkingFolder& folder) {
    return op == FeedOperator::Sports ? Setting(folder, "SportsFeed", kDefaultSportsFeed)
                                      : Setting(folder, "WelfareFeed", kDefaultWelfareFeed);
}

// "https://host:port" of an address, the part before its path.
std::string Origin(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t path = url.find_first_of("/?#", scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The issue as the table writes it: the sports feed serves YYNNN, the
// welfare feed YYYYNNN, and a table keeps one of them (the shipped ssq and
// 7lc five digits, 3d seven). Empty form: the table is empty, keep the feed's.
bool ToTableForm(const std::string& served, size_t form, std::string& issue) {
    if (form == 0 || served.size() == form) {
        issue = served;
        return true;
    }
    if (served.size() == 7 && form == 5 && served.compare(0, 2, "20") == 0) {
        issue = served.substr(2);
        return true;
    }
    if (served.size() == 5 && form == 7) {
        issue = "20" + served;
        return true;
    }
    return false;
}

FeedFetch Fetch(IFeedClient& client, GameCode game, const std::string& storedIssue, bool tail,
                const FeedOptions& options,
                const std::function<void(const std::string& url)>& onPage,
                const CWorkingFolder& folder, const std::function<bool()>& stopRequested = {}) {
    FeedFetch fetch;
    auto stop = [&] {
        if (!stopRequested || !stopRequested()) return false;
        fetch.stopped = true;
        fetch.error = "stopped by the user";
        return true;
    };
    const std::optional<FeedGameInfo> feed = FeedGame(game);
    if (!feed) {
        fetch.error = std::string(Game(game).code) + " has no national feed";
        return fetch;
    }
    const size_t form = storedIssue.size();
    const long long stored = storedIssue.empty() ? 0 : std::stoll(storedIssue);
    const std::string referer = FeedReferer(game, folder);

    // The welfare site hands out its cookie on a page of its own before the
    // feed answers; a failure here is left for the feed's own answer to show.
    if (feed->op == FeedOperator::Welfare) {
        std::string ignored;
        const std::string home = Origin(FeedBase(feed->op, folder)) + "/";
        if (onPage) onPage(home);
        client.Get(home, "", "text/html,application/xhtml+xml", ignored);
    }

    std::vector<FeedDraw> newestFirst;
    std::map<std::string, FeedDraw> seen;
    bool reached = false, ended = false;
    for (int pageNo = 1; pageNo <= options.maxPages; ++pageNo) {
        // A stop is asked for before every request but the first: before the
        // pause between two pages, so that it is not waited out, and after it.
        if (pageNo > 1) {
            if (stop()) return fetch;
            client.Pause(options.pauseMs);
        }
        if (feed->op == FeedOperator::Welfare || pageNo > 1) {
            if (stop()) return fetch;
        }
        const std::string url = FeedPageUrl(game, pageNo, options.pageSize, folder);
        if (onPage) onPage(url);
        std::string body;
        FeedPage page;
        std::string error;
        const std::string where = "page " + std::to_string(pageNo) + ": ";
        if (!client.Get(url, referer, "application/json", body)) {
            fetch.error = where + client.GetErrorText();
            return fetch;
        }
        if (!ParseFeedPage(game, body, page, error)) {
            fetch.error = where + error;
            return fetch;
        }
        fetch.pagesRead = pageNo;
        if (page.rows == 0) {
            ended = true;
            break;
        }
        for (FeedDraw& draw : page.draws) {
            std::string issue;
            if (!ToTableForm(draw.issue, form, issue) || issue.size() > 9) {
                fetch.error = where + "issue " + draw.issue + " does not fit the table's form (" +
                              std::to_string(form) + " digits)";
                return fetch;
            }
            draw.issue = issue;
            if (tail && std::stoll(issue) <= stored) {
                reached = true;
                continue;
            }
            // A draw published between two pages shifts the next page by a row.
            auto known = seen.find(issue);
            if (known != seen.end()) {
                if (known->second == draw) continue;
                fetch.error = where + "issue " + issue + " twice with different numbers";
                return fetch;
            }
            seen.emplace(issue, draw);
            newestFirst.push_back(draw);
        }
        if (reached) break;
        if (page.pageCount > 0 && pageNo >= page.pageCount) {
            ended = true;
            break;
        }
    }
    if (tail && !reached && !ended) {
        fetch.error = storedIssue.empty()
                          ? "the table holds no draw yet: import the shipped history first"
                          : "more new draws than " + std::to_string(options.maxPages) +
                                " pages hold; nothing was stored, so that no gap is left";
        return fetch;
    }
    // The import adds the lines in the order of the file: oldest first, as the
    // table fills. Sorted by issue, whatever order a page kept.
    std::map<long long, FeedDraw> byIssue;
    for (FeedDraw& draw : newestFirst) byIssue.emplace(std::stoll(draw.issue), std::move(draw));
    for (auto& entry : byIssue) fetch.draws.push_back(std::move(entry.second));
    fetch.ok = true;
    return fetch;
}

// The newest stored issue as the import sees it (the same query), as text.
bool StoredIssue(CAdoDatabase& db, GameCode game, std::string& issue, std::string& error) {
    const std::string sql =
        std::string("select top 1 qs from ") + Game(game).table + " order by qs desc";
    const CQueryResult result = QueryText(db, sql, {}, issue);
    if (!result.ok) {
        error = "cannot read the newest stored issue: " + common::GbkToUtf8(result.errorText);
        return false;
    }
    while (!issue.empty() && (issue.back() == '\n' || issue.back() == '\r' || issue.back() == ' '))
        issue.pop_back();
    if (!issue.empty() && !AllDigits(issue)) {
        error = "the newest stored issue '" + common::GbkToUtf8(issue) + "' is not all digits";
        return false;
    }
    if (issue.size() > 9) {
        error = "the newest stored issue " + issue + " is longer than an issue can be";
        return false;
    }
    return true;
}

}  // namespace

SourceChoice ChooseSource(GameCode game, const CWorkingFolder& folder) {
    const GameInfo& info = Game(game);
    const bool hasFeed = FeedGame(game).has_value();
    const std::string key = std::string("Source_") + info.code;
    const std::string value =
        common::UpperAscii(common::GetProfileString(folder.SettingsFile(), "Update", key, ""));
    const std::string noFeed = std::string(info.code) +
                               " has no national feed: set [Update] BaseUrl to a draw-file "
                               "site to update it";
    if (value == "SITE") return {UpdateSource::Site, ""};
    if (value == "FEED")
        return hasFeed ? SourceChoice{UpdateSource::Feed, ""}
                       : SourceChoice{UpdateSource::Invalid, noFeed};
    if (!value.empty())
        return {UpdateSource::Invalid,
                key + " is '" + common::GbkToUtf8(value) + "'; it takes feed or site"};
    if (!common::GetProfileString(folder.SettingsFile(), "Update", "BaseUrl", "").empty())
        return {UpdateSource::Site, ""};
    return hasFeed ? SourceChoice{UpdateSource::Feed, ""}
                   : SourceChoice{UpdateSource::NoSource, noFeed};
}

std::string FeedPageUrl(GameCode game, int pageNo, int pageSize, const CWorkingFolder& folder) {
    const std::optional<FeedGameInfo> feed = FeedGame(game);
    if (!feed) return "";
    std::string url = FeedBase(feed->op, folder);
    url += url.find('?') == std::string::npos ? "?" : "&";
    const std::string page = std::to_string(pageNo), size = std::to_string(pageSize);
    // termLimits would cut the list short and issueCount is refused by some
    // servers; plain paging works with both.
    if (feed->op == FeedOperator::Sports)
        url += std::string("gameNo=") + feed->feedCode + "&provinceId=0&pageSize=" + size +
               "&isVerify=1&pageNo=" + page;
    else
        url += std::string("name=") + feed->feedCode +
               "&issueCount=&issueStart=&issueEnd=&dayStart=&dayEnd=&pageNo=" + page +
               "&pageSize=" + size + "&week=&systemType=PC";
    return url;
}

std::string FeedReferer(GameCode game, const CWorkingFolder& folder) {
    const std::optional<FeedGameInfo> feed = FeedGame(game);
    if (!feed) return "";
    if (feed->op == FeedOperator::Sports) return "https://www.lottery.gov.cn/";
    return Origin(FeedBase(feed->op, folder)) + "/ygkj/wqkjgg/" + feed->pageName + "/";
}

FeedFetch FetchNewDraws(IFeedClient& client, GameCode game, const std::string& storedIssue,
                        const FeedOptions& options,
                        const std::function<void(const std::string& url)>& onPage,
                        const CWorkingFolder& folder, const std::function<bool()>& stopRequested) {
    return Fetch(client, game, storedIssue, true, options, onPage, folder, stopRequested);
}

FeedFetch FetchFeedPages(IFeedClient& client, GameCode game, const FeedOptions& options,
                         const CWorkingFolder& folder) {
    return Fetch(client, game, "", false, options, {}, folder);
}

bool WriteFeedDrawFile(GameCode game, const std::vector<FeedDraw>& draws, const std::string& path,
                       std::string& error) {
    std::string bytes;
    for (const FeedDraw& draw : draws) bytes += FeedDrawLine(game, draw);

    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string why;
    if (!common::ReplaceFileContents(path, bytes, &why)) {
        error = "cannot write " + path + ": " + why.substr(why.rfind(": ") + 2);
        return false;
    }
    return true;
}

bool FetchFeedDrawFile(CAdoDatabase& db, IProgress& progress, const CWorkingFolder& folder,
                       IFeedClient& client, GameCode game, const FeedOptions& options,
                       std::string& url, std::string& error, const std::string& place) {
    url = FeedPageUrl(game, 1, options.pageSize, folder);
    std::string stored;
    if (!StoredIssue(db, game, stored, error)) return false;

    // The player reads which game and which page, not the feed's address.
    std::string prefix = common::Gbk("更新 ") + common::Gbk(Game(game).summaryName);
    if (!place.empty()) prefix += " " + place;
    int pageNo = 0;
    const std::string saved = progress.GetCaption();
    FeedFetch fetch = FetchNewDraws(
        client, game, stored, options,
        [&](const std::string& address) {
            // The welfare feed's home page, fetched for its cookie, is no page of the list.
            if (address != FeedPageUrl(game, pageNo + 1, options.pageSize, folder)) {
                progress.SetCaption(prefix);
                return;
            }
            ++pageNo;
            progress.SetCaption(prefix + common::Gbk(" 第") + std::to_string(pageNo) +
                                common::Gbk("页"));
        },
        folder, [&] { return progress.StopRequested(); });
    progress.SetCaption(saved);
    if (!fetch.ok) {
        error = fetch.error;
        return false;
    }
    return WriteFeedDrawFile(game, fetch.draws, folder.DrawFile(game), error);
}

}  // namespace kestova
