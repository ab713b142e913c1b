// Bringing the draw tables up to date from the draw-data site: each game's draw
// file is fetched into draws/ and then imported. Progress shows only in the
// window's caption; a failed download is not reported and the import then
// reads whatever file an earlier download left.
#pragma once

#include <string>
#include <vector>

#include "kestova/db/ado_database.h"
#include "kestova/db/feedback.h"
#include "kestova/db/games.h"
#include "kestova/db/query.h"
#include "kestova/db/working_folder.h"
#include "kestova/update/downloader.h"

namespace kestova {

// Base address of the draw-data site: [Update] BaseUrl of the folder's
// Kestova.ini. When it is missing or empty nothing is fetched and the imports
// read the files there.
std::string DrawSiteBaseUrl(const CWorkingFolder& folder = CWorkingFolder());

// The game's path on the site, "getData/dlt.TXT"; its address is the base
// address followed by this path, unchanged.
std::string DrawSitePath(GameCode game);

// A download that failed during an update, for callers that want to say so
// (the command line); the window shows nothing.
struct DownloadFailure {
    GameCode game;
    std::string url;
    std::string error;
};

// Fetches url into path with the caption "正在下载 <url>" meanwhile, then puts
// the caption back. True when the file was replaced.
bool DownloadDrawFile(IProgress& progress, IDownloader& downloader, const std::string& url,
                      const std::string& path);

// What an update works on and reports to: the imports' failed statements go
// to messages, every statement to the observer, if any.
struct CUpdateContext {
    CAdoDatabase& db;
    IDownloader& downloader;
    IProgress& progress;
    IMessageSink& messages;
    IQueryObserver* observer = nullptr;
    CWorkingFolder folder;
};

// The work of button 1012 (between disabling and enabling "重载", which the
// window does): fetches the eight files in the download order with the caption
// "i/8 正在下载 <file>", then imports the eight games in the import order, then
// puts the caption back.
std::vector<DownloadFailure> UpdateAllDraws(const CUpdateContext& update);

// The work of buttons 1013 to 1020: fetches and imports the one game.
std::vector<DownloadFailure> UpdateGameDraws(const CUpdateContext& update, GameCode game);

}  // namespace kestova
