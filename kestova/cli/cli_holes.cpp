// kestova-cli holes: the issues missing inside each draw table, found by the
// rule that issues run on without a break in a year and start again at 001.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "kestova/cli/cli_feedback.h"
#include "kestova/cli/cli_output.h"
#include "kestova/cli/commands.h"
#include "kestova/update/feed_update.h"

namespace kestova::cli {
namespace {

int RunHoles(const std::vector<std::string>& args) {
    if (args.size() > 1) return UsageError("holes takes at most one game");
    std::vector<GameCode> games;
    if (args.empty() || common::UpperAscii(args[0]) == "ALL") {
        for (const GameInfo& info : Games()) games.push_back(info.game);
    } else if (const std::optional<GameCode> game = ParseGameCode(args[0])) {
        games.push_back(*game);
    } else {
        return UsageError("unknown game '" + args[0] +
                          "' (DLT, SSQ, 3D, P3, P5, T22X5, 7XC, 7LC or all)");
    }
    CAdoDatabase db;
    if (!OpenWorkingDatabase(db)) return 1;
    for (GameCode game : games) {
        std::vector<IssueRange> holes;
        size_t digits = 0;
        std::string error;
        if (!TableHoles(db, game, holes, digits, error)) {
            std::cerr << "kestova-cli: " << Game(game).code << ": " << error << "\n";
            return 1;
        }
        for (const IssueRange& hole : holes)
            if (!WriteStdout(std::string(Game(game).code) + " " + IssueText(hole.first, digits) +
                             " " + IssueText(hole.last, digits) + "\n"))
                return 1;
    }
    return 0;
}

const CCommandRegistrar kHoles(
    {"holes", "holes [GAME|all]",
     "list the issues missing inside each draw table, one line per hole: GAME FIRST LAST "
     "(a hole that runs to the unknown end of a year ends with 999); nothing when complete",
     RunHoles});

}  // namespace
}  // namespace kestova::cli
