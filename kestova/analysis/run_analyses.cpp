// The analysis button: the analyses that suit the query's game, in order.
#include "common/gbk.h"
#include "kestova/analysis/analysis.h"

namespace kestova {

std::vector<std::string> RunAnalyses(const CAnalyseInput& in, IReportViewer& viewer,
                                     IMessageSink& sink) {
    std::vector<std::string> written;
    auto show = [&](const CReport& report) {
        std::string error;
        if (OpenReport(report.text, report.path, viewer, &error))
            written.push_back(report.path);
        else
            sink.ShowMessage(error);
    };

    const std::string upper = common::UpperAscii(in.sqlBox);
    const bool digitGame = common::ContainsGbk(upper, "3D");
    for (const CReport& report : AnalyseGaps(in.results, upper, digitGame ? 3 : 7)) show(report);
    if (digitGame) {
        if (auto report = Analyse3DFollowers(in.results)) show(*report);
        return written;
    }
    // The depth is read when the position analysis runs, so a changed setting applies at once.
    int depth = in.depth ? NormaliseDepth(*in.depth) : ReadAnalysisDepth();
    if (auto report = AnalysePositionFollowers(in.results, upper, depth)) show(*report);
    if (common::ContainsGbk(upper, "SSQ")) return written;
    if (auto report = ReportRecentFrequency(in.results, sink)) show(*report);
    return written;
}

}  // namespace kestova
