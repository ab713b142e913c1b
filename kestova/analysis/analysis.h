// The analyses of the rows in the results box: the number count and the
// back-area pair index (whose output replaces the results text), the four
// report analyses, and RunAnalyses, the whole of the "分   析" button.
// All texts are GBK; results texts are CR LF lines as the results box holds them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestova/analysis/report_output.h"

namespace kestova {

// A report ready to be written: its relative path ("./Analyse_gap.txt") and
// its text with LF line ends.
struct CReport {
    std::string path;
    std::string text;
};

// "统计个数": how often each of 01 to 35 occurs as a non-overlapping digit
// pair in results, most frequent first, one "%02d = %d\r\n" line per number
// and an empty line between blocks of equal count. An empty results text gives
// an empty output: the results box is left as it is.
std::string CountNumbers(std::string_view results);

// Index 1 to 66 of the back-area pair written in the first two and the last
// two characters of text ("03 07" -> 25, in either order); -1 when either
// number is outside 1 to 12 or both are equal.
int BackPairIndex(std::string_view text);

// "后区索引": every line of exactly five characters followed by one blank, its
// BackPairIndex as "%02d", and CR LF; lines of other lengths are dropped.
std::string BackAreaIndex(std::string_view results);

// The depth of the position analysis, Analyse_DLT_LINE in [OPTION] of the
// settings file: 3 when it says 3, otherwise 2.
int ReadAnalysisDepth(const std::string& iniPath = "./Kestova.ini");
// Any depth but 3 counts as 2.
int NormaliseDepth(int depth);

// Gap analysis over positions (7, or 3 for a 3D query) of each line:
// "./Analyse_gap.txt" (change of each position from the line above) and
// "./Analyse_123.txt" (draws since each number last appeared in its area).
// sqlBox decides the front area ("SSQ", "DLT"). Fewer than two lines: no report.
std::vector<CReport> AnalyseGaps(std::string_view results, std::string_view sqlBox, int positions);

// Position analysis: for each of seven positions, which numbers followed the
// places where that position repeated the latest depth (2 or 3) draws.
// "./DLT_FX_QS.txt", or "./SSQ_FX_QS.txt" when sqlBox names "SSQ". Three lines
// or fewer: no report.
std::optional<CReport> AnalysePositionFollowers(std::string_view results, std::string_view sqlBox,
                                                int depth);

// 3D analysis: per digit position, which digits followed the places where
// that position repeated the latest two draws; "./3D_FX.txt". Three lines or
// fewer: no report.
std::optional<CReport> Analyse3DFollowers(std::string_view results);

// The recent-frequency report "./DLT_FX.txt" computed from the raw bytes of
// the scratch file "./dlt.txt": for each counted line with 30 before it, how
// many of those 30 contain each of its five numbers.
std::string RecentFrequencyText(std::string_view scratchBytes);

// The recent-frequency step of the analysis: writes results to "./dlt.txt" in
// text mode, reads it back raw and builds the report. An empty results text
// gives no report; a scratch file that cannot be written is told to sink
// ("can't create file dlt.txt") and gives no report.
std::optional<CReport> ReportRecentFrequency(std::string_view results, IMessageSink& sink);

struct CAnalyseInput {
    std::string results;       // results box text
    std::string sqlBox;        // SQL box text as the control holds it
    std::optional<int> depth;  // position depth; unset: read ./Kestova.ini when needed
};

// "分   析": runs the analyses that suit the query's game, in order, writes
// each report with OpenReport and shows it. A report that cannot be written is
// told to sink and the next analysis still runs. Returns the paths of the
// reports written, in the order written.
std::vector<std::string> RunAnalyses(const CAnalyseInput& in, IReportViewer& viewer,
                                     IMessageSink& sink);

}  // namespace kestova
