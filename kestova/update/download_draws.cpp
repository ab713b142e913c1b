// The update buttons' work: downloads in the site's table order, then imports
// in the import order, all on the caller's thread, the caption as the only
// progress display.
#include "kestova/update/download_draws.h"

#include "common/gbk.h"
#include "common/ini_file.h"
#include "kestova/update/draw_import.h"

namespace kestova {

namespace {

const char* const kSettingsPath = "./Kestova.ini";

// Fetches one game's file when a base address is set; records a failure.
void FetchGame(CTrendState& state, IDownloader& downloader, const std::string& baseUrl,
               GameCode game, std::vector<DownloadFailure>& failures) {
    const std::string url = baseUrl + DrawSitePath(game);
    if (!DownloadDrawFile(state, downloader, url, DrawFilePath(game)))
        failures.push_back({game, url, downloader.GetErrorText()});
}

}  // namespace

std::string DrawSiteBaseUrl() {
    return common::GetProfileString(kSettingsPath, "Update", "BaseUrl", "");
}

std::string DrawSitePath(GameCode game) { return std::string("getData/") + Game(game).fileName; }

bool DownloadDrawFile(CTrendState& state, IDownloader& downloader, const std::string& url,
                      const std::string& path) {
    const std::string saved = state.m_host.GetCaption();
    state.m_host.SetCaption(common::Gbk("正在下载 ") + url);
    const bool ok = downloader.Download(url, path);
    state.m_host.SetCaption(saved);
    return ok;
}

std::vector<DownloadFailure> UpdateAllDraws(CTrendState& state, IDownloader& downloader) {
    std::vector<DownloadFailure> failures;
    const std::string baseUrl = DrawSiteBaseUrl();
    const std::string saved = state.m_host.GetCaption();
    if (!baseUrl.empty()) {
        int place = 0;
        for (GameCode game : DownloadOrder()) {
            ++place;
            state.m_host.SetCaption(std::to_string(place) + "/8 " + common::Gbk("正在下载 ") +
                                    Game(game).fileName);
            FetchGame(state, downloader, baseUrl, game, failures);
        }
    }
    for (GameCode game : ImportOrder()) ImportDrawFile(state, game, DrawFilePath(game));
    state.m_host.SetCaption(saved);
    return failures;
}

std::vector<DownloadFailure> UpdateGameDraws(CTrendState& state, IDownloader& downloader,
                                             GameCode game) {
    std::vector<DownloadFailure> failures;
    const std::string baseUrl = DrawSiteBaseUrl();
    if (!baseUrl.empty()) FetchGame(state, downloader, baseUrl, game, failures);
    ImportDrawFile(state, game, DrawFilePath(game));
    return failures;
}

}  // namespace kestova
