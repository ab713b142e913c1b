// The core's import and updates driven as the main window drives them: the
// host is the caption and the message box, and the members mirror each
// statement as the window's RunQuery would have left them.
#pragma once

#include <string>

#include "kestova/app/run_query.h"
#include "kestova/update/download_draws.h"
#include "kestova/update/draw_import.h"

namespace testsupport {

// The host must also be the caption (kestova::IProgress).
inline kestova::IProgress& Caption(kestova::CTrendState& state) {
    return dynamic_cast<kestova::IProgress&>(state.m_host);
}

inline int ImportDrawFile(kestova::CTrendState& state, kestova::GameCode game,
                          const std::string& path) {
    kestova::CWindowQueryMirror mirror(state);
    return kestova::ImportDrawFile(state.m_database, game, path, Caption(state), state.m_host,
                                   &mirror);
}

// The game's draw file of the current working folder.
inline int ImportDrawFile(kestova::CTrendState& state, kestova::GameCode game) {
    return ImportDrawFile(state, game, kestova::CWorkingFolder().DrawFile(game));
}

inline std::vector<kestova::DownloadFailure> UpdateAllDraws(kestova::CTrendState& state,
                                                            kestova::IDownloader& downloader) {
    kestova::CWindowQueryMirror mirror(state);
    return kestova::UpdateAllDraws(
        {state.m_database, downloader, Caption(state), state.m_host, &mirror});
}

inline std::vector<kestova::DownloadFailure> UpdateGameDraws(kestova::CTrendState& state,
                                                             kestova::IDownloader& downloader,
                                                             kestova::GameCode game) {
    kestova::CWindowQueryMirror mirror(state);
    return kestova::UpdateGameDraws(
        {state.m_database, downloader, Caption(state), state.m_host, &mirror}, game);
}

}  // namespace testsupport
