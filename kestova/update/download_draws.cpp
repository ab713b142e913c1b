// The update buttons' work: downloads in the site's table order, then imports
// in the import order, all on the caller's thread, the caption as the only
// progress display. Each game takes its draws from the source the settings
// choose for it: the draw-file site or its operator's feed.
#include "kestova/update/download_draws.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <set>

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

// Fetches one game from the source chosen for it. False when the game's
// update ends here: its feed failed, so neither draw file nor table may change.
bool FetchFromSource(const CUpdateContext& update, IFeedClient& feeds, const std::string& baseUrl,
                     GameCode game, const std::string& placeCaption,
                     std::vector<DownloadFailure>& failures) {
    const SourceChoice choice = ChooseSource(game, update.folder);
    switch (choice.source) {
        case UpdateSource::Site:
            if (baseUrl.empty()) return true;
            if (!placeCaption.empty()) update.progress.SetCaption(placeCaption);
            FetchGame(update, baseUrl, game, failures);
            return true;
        case UpdateSource::Feed: {
            if (!placeCaption.empty()) update.progress.SetCaption(placeCaption);
            std::string url, error;
            if (FetchFeedDrawFile(update.db, update.progress, update.folder, feeds, game,
                                  update.feedOptions, url, error))
                return true;
            failures.push_back({game, url, error});
            return false;
        }
        case UpdateSource::NoSource:
            failures.push_back({game, "", choice.reason, true});
            return true;
        case UpdateSource::Invalid:
            failures.push_back({game, "", choice.reason});
            return false;
    }
    return true;
}

// ".dlt.txt.AbC123": the temporary name of a download or a feed's draw file.
bool IsDownloadTemporary(const std::string& name) {
    if (name.size() < 8 || name[0] != '.') return false;
    const std::string suffix = name.substr(name.size() - 7);
    if (suffix[0] != '.') return false;
    for (size_t i = 1; i < suffix.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(suffix[i]))) return false;
    const std::string target = name.substr(1, name.size() - 8);
    for (const GameInfo& info : Games()) {
        const std::string path = DrawFilePath(info.game);
        if (target == path.substr(path.rfind('/') + 1)) return true;
    }
    return false;
}

// The feed client of an update: the caller's, or one of its own for this update.
IFeedClient& FeedsOf(const CUpdateContext& update, std::unique_ptr<IFeedClient>& own) {
    if (update.feeds) return *update.feeds;
    own = std::make_unique<CCurlFeedClient>();
    return *own;
}

}  // namespace

std::string DrawSiteBaseUrl(const CWorkingFolder& folder) {
    std::string url = common::GetProfileString(folder.SettingsFile(), "Update", "BaseUrl", "");
    // Without the "/" the file's path would run on into the last folder's name.
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

std::string DrawSitePath(GameCode game) { return std::string("getData/") + Game(game).fileName; }

bool AnyDownloadFailed(const std::vector<DownloadFailure>& failures) {
    for (const DownloadFailure& f : failures)
        if (!f.noSource) return true;
    return false;
}

std::string DownloadFailureMessage(const std::vector<DownloadFailure>& failures,
                                   bool withNoSource) {
    std::string lines;
    for (const DownloadFailure& f : failures) {
        if (f.noSource && !withNoSource) continue;
        lines += std::string(Game(f.game).summaryName) + "：" + f.error + "\n";
    }
    if (lines.empty()) return "";
    return common::Utf8ToGbk(
        "以下游戏没有取到新的开奖数据，原有的开奖文件和数据库未因此改变：\n\n" + lines);
}

int RemoveStaleDownloads(const CWorkingFolder& folder, int olderThanSeconds) {
    const std::string drawFolder = folder.DrawFolder();
    DIR* dir = ::opendir(drawFolder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsDownloadTemporary(name)) continue;
        const std::string path = drawFolder + "/" + name;
        struct stat st {};
        // A live transfer of another run may still be writing a young one.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            now - st.st_mtime < olderThanSeconds)
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool DownloadDrawFile(IProgress& progress, IDownloader& downloader, const std::string& url,
                      const std::string& path) {
    const std::string saved = progress.GetCaption();
    progress.SetCaption(common::Gbk("正在下载 ") + url);
    const bool ok = downloader.Download(url, path);
    progress.SetCaption(saved);
    return ok;
}

std::vector<DownloadFailure> UpdateAllDraws(const CUpdateContext& update) {
    RemoveStaleDownloads(update.folder);
    std::unique_ptr<IFeedClient> own;
    IFeedClient& feeds = FeedsOf(update, own);
    std::vector<DownloadFailure> failures;
    std::set<GameCode> ended;
    const std::string baseUrl = DrawSiteBaseUrl(update.folder);
    const std::string saved = update.progress.GetCaption();
    int place = 0;
    for (GameCode game : DownloadOrder()) {
        ++place;
        const std::string placeCaption =
            std::to_string(place) + "/8 " + common::Gbk("正在下载 ") + Game(game).fileName;
        if (!FetchFromSource(update, feeds, baseUrl, game, placeCaption, failures))
            ended.insert(game);
    }
    for (GameCode game : ImportOrder())
        if (!ended.count(game)) Import(update, game);
    update.progress.SetCaption(saved);
    return failures;
}

std::vector<DownloadFailure> UpdateGameDraws(const CUpdateContext& update, GameCode game) {
    RemoveStaleDownloads(update.folder);
    std::unique_ptr<IFeedClient> own;
    IFeedClient& feeds = FeedsOf(update, own);
    std::vector<DownloadFailure> failures;
    if (FetchFromSource(update, feeds, DrawSiteBaseUrl(update.folder), game, "", failures))
        Import(update, game);
    return failures;
}

}  // namespace kestova
