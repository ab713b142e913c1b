// The update buttons' work: downloads in the site's table order, then imports
// in the import order, all on the caller's thread, the caption as the only
// progress display.
#include "kestova/update/download_draws.h"

#include "common/gbk.h"
#include "common/ini_file.h"
#include "kestova/update/draw_import.h"

namespace kestova {

namespace {

// Fetches one game's file when a base address is set; records a failure.
void FetchGame(const CUpdateContext& update, const std::string& baseUrl, GameCode game,
               std::vector<DownloadFailure>& failures) {
    const std::string url = baseUrl + DrawSitePath(game);
    if (!DownloadDrawFile(update.progress, update.downloader, url, update.folder.DrawFile(game)))
        failures.push_back({game, url, update.downloader.GetErrorText()});
}

void Import(const CUpdateContext& update, GameCode game) {
    ImportDrawFile(update.db, game, update.folder.DrawFile(game), update.progress, update.messages,
                   update.observer);
}

}  // namespace

std::string DrawSiteBaseUrl(const CWorkingFolder& folder) {
    return common::GetProfileString(folder.SettingsFile(), "Update", "BaseUrl", "");
}

std::string DrawSitePath(GameCode game) { return std::string("getData/") + Game(game).fileName; }

bool DownloadDrawFile(IProgress& progress, IDownloader& downloader, const std::string& url,
                      const std::string& path) {
    const std::string saved = progress.GetCaption();
    progress.SetCaption(common::Gbk("正在下载 ") + url);
    const bool ok = downloader.Download(url, path);
    progress.SetCaption(saved);
    return ok;
}

std::vector<DownloadFailure> UpdateAllDraws(const CUpdateContext& update) {
    std::vector<DownloadFailure> failures;
    const std::string baseUrl = DrawSiteBaseUrl(update.folder);
    const std::string saved = update.progress.GetCaption();
    if (!baseUrl.empty()) {
        int place = 0;
        for (GameCode game : DownloadOrder()) {
            ++place;
            update.progress.SetCaption(std::to_string(place) + "/8 " + common::Gbk("正在下载 ") +
                                       Game(game).fileName);
            FetchGame(update, baseUrl, game, failures);
        }
    }
    for (GameCode game : ImportOrder()) Import(update, game);
    update.progress.SetCaption(saved);
    return failures;
}

std::vector<DownloadFailure> UpdateGameDraws(const CUpdateContext& update, GameCode game) {
    std::vector<DownloadFailure> failures;
    const std::string baseUrl = DrawSiteBaseUrl(update.folder);
    if (!baseUrl.empty()) FetchGame(update, baseUrl, game, failures);
    Import(update, game);
    return failures;
}

}  // namespace kestova
