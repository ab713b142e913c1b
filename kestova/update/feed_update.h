// New draws from the operators' feeds: which source each game uses, reading
// the feed newest-first until the newest stored issue, and writing what is
// new into the game's draw file for the unchanged import.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kestova/db/ado_database.h"
#include "kestova/db/feedback.h"
#include "kestova/db/games.h"
#include "kestova/db/working_folder.h"
#include "kestova/update/feed_client.h"
#include "kestova/update/feed_page.h"

namespace kestova {

// Default addresses of the two feeds, to which the query parameters are added;
// [Update] SportsFeed and WelfareFeed of the folder's Kestova.ini replace them.
extern const char* const kDefaultSportsFeed;
extern const char* const kDefaultWelfareFeed;

enum class UpdateSource {
    Site,      // the draw-file site of BaseUrl (nothing is fetched while it is empty)
    Feed,      // the operator's feed
    NoSource,  // neither: 22选5 without a draw-file site
    Invalid,   // a Source_ key with a value other than feed or site
};

struct SourceChoice {
    UpdateSource source = UpdateSource::Site;
    std::string reason;  // UTF-8, for NoSource and Invalid
};

// The rule: BaseUrl set, the site for every game; BaseUrl empty, the feeds for
// the games that have one; [Update] Source_DLT ... Source_T22X5 = feed or site
// overrides it for one game.
SourceChoice ChooseSource(GameCode game, const CWorkingFolder& folder = CWorkingFolder());

// Paging of one feed update: rows per page, pages per press at most, and the
// pause between two pages.
struct FeedOptions {
    int pageSize = 30;
    int maxPages = 10;
    int pauseMs = 2000;
};

// The address of one page of the game's feed, from the settings.
std::string FeedPageUrl(GameCode game, int pageNo, int pageSize,
                        const CWorkingFolder& folder = CWorkingFolder());
// The Referer sent with it: the operator's results page.
std::string FeedReferer(GameCode game, const CWorkingFolder& folder = CWorkingFolder());

// What one feed read brought: the draws (oldest first, the issue in the form
// asked for) or the reason it failed (UTF-8).
struct FeedFetch {
    bool ok = false;
    std::string error;
    std::vector<FeedDraw> draws;
    int pagesRead = 0;
    bool stopped = false;  // stopRequested said so between two requests
};

// Reads pages newest-first until an issue at or below storedIssue (the
// newest stored issue, as text; empty for an empty table), the end of the
// list or the feed's page count. Issues are turned into the form of
// storedIssue (5 or 7 digits). More new draws than options.maxPages pages
// hold is a failure, as storing only the newest would leave a gap for ever.
// onPage is called with each page's address before it is fetched;
// stopRequested, if any, before each request but the first: when it says
// so, the fetch ends without draws (stopped, not ok), so that no gap is left.
FeedFetch FetchNewDraws(IFeedClient& client, GameCode game, const std::string& storedIssue,
                        const FeedOptions& options,
                        const std::function<void(const std::string& url)>& onPage = {},
                        const CWorkingFolder& folder = CWorkingFolder(),
                        const std::function<bool()>& stopRequested = {});

// The first pages of a feed as served, whatever is stored (kestova-cli feed).
FeedFetch FetchFeedPages(IFeedClient& client, GameCode game, const FeedOptions& options,
                         const CWorkingFolder& folder = CWorkingFolder());

// Writes the draws as the game's draw file at path, replacing it only once
// the whole file is on disk. False with the reason in error.
bool WriteFeedDrawFile(GameCode game, const std::vector<FeedDraw>& draws, const std::string& path,
                       std::string& error);

// One game's feed update up to the import: reads the newest stored issue,
// fetches with the caption "更新 <game> [<place>] 第<n>页" per page (place:
// "2/8" in the update of all games), and writes the draw file. False (draw
// file and table untouched) with url and error set, or when the progress's
// stop was asked for between two pages.
bool FetchFeedDrawFile(CAdoDatabase& db, IProgress& progress, const CWorkingFolder& folder,
                       IFeedClient& client, GameCode game, const FeedOptions& options,
                       std::string& url, std::string& error, const std::string& place = "");

}  // namespace kestova
