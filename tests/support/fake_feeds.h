// The two operators' feeds played by the test HTTP server from a history of
// draw-file lines: the sports feed pages newest first (gameNo, pageNo,
// pageSize), the welfare feed pages too and answers issue ranges (issueStart,
// issueEnd), each in the shape of the real answers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/http_test_server.h"

namespace testsupport {

// Draw-file lines of one game, any order ("26096 2026-08-24 01 05 ...").
using DrawLines = std::vector<std::string>;

// The sports feed of the games keyed by gameNo ("85", "35", "350133", "04").
HttpRoute SportsFeedRoute(std::map<std::string, DrawLines> games);
// The welfare feed of the games keyed by name ("ssq", "3d", "qlc"); issues
// are served with seven digits whatever the lines hold.
HttpRoute WelfareFeedRoute(std::map<std::string, DrawLines> games);

// The lines of a draw file.
DrawLines SplitLines(const std::string& text);

}  // namespace testsupport
