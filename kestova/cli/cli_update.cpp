// kestova-cli update and latest: the update buttons and the latest-draw button
// without a window. Captions become progress lines on stderr.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "kestova/cli/cli_feedback.h"
#include "kestova/cli/cli_output.h"
#include "kestova/cli/commands.h"
#include "kestova/update/download_draws.h"
#include "kestova/update/latest_draws.h"

namespace kestova::cli {
namespace {

int RunUpdate(const std::vector<std::string>& args) {
    if (args.size() > 1) return UsageError("update takes at most one game");
    const std::string which = args.empty() ? "all" : args[0];
    std::optional<GameCode> game;
    if (common::UpperAscii(which) != "ALL") {
        game = ParseGameCode(which);
        if (!game)
            return UsageError("unknown game '" + which +
                              "' (DLT, SSQ, 3D, P3, P5, T22X5, 7XC, 7LC or all)");
    }

    CAdoDatabase db;
    if (!OpenWorkingDatabase(db)) return 1;
    CStderrProgress progress(true);
    CStderrMessages messages;
    if (DrawSiteBaseUrl().empty())
        std::cerr << "kestova-cli: no BaseUrl in section [Update] of Kestova.ini; "
                     "importing the draw files already in draws/\n";

    CCurlDownloader downloader;
    std::vector<DownloadFailure> failures =
        game ? UpdateGameDraws({db, downloader, progress, messages}, *game)
             : UpdateAllDraws({db, downloader, progress, messages});
    // The window stays silent about a failed download; a script wants to know.
    for (const DownloadFailure& f : failures)
        std::cerr << "kestova-cli: download failed (the import read the draw file already "
                     "there, if any): "
                  << common::GbkToUtf8(f.url) << ": " << f.error << "\n";
    // A missed download leaves the earlier file, as the window does; a statement
    // of an import that failed (shown on stderr) left draws unstored.
    return messages.Count() == 0 ? 0 : 1;
}

int RunLatest(const std::vector<std::string>& args) {
    if (!args.empty()) return UsageError("latest takes no arguments");
    CAdoDatabase db;
    if (!OpenWorkingDatabase(db)) return 1;
    CSystemClock clock;
    CStderrMessages messages;
    const bool written = WriteStdout(ResultsForStdout(LatestDrawsText(db, clock, messages)));
    return messages.Count() == 0 && written ? 0 : 1;
}

const CCommandRegistrar kUpdate(
    {"update", "update [GAME|all]",
     "fetch the draw files of all games (or of GAME) from BaseUrl into draws/ "
     "and import the new draws; progress on stderr",
     RunUpdate});
const CCommandRegistrar kLatest({"latest", "latest",
                                 "print the table of the latest draw of every game", RunLatest});

}  // namespace
}  // namespace kestova::cli
