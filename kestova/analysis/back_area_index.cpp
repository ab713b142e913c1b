// The back-area pair index of "后区索引" and the depth setting of the
// position analysis.
#include "common/ini_file.h"
#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "kestova/analysis/analysis_text.h"

namespace kestova {

int BackPairIndex(std::string_view text) {
    using analysis_text::FieldInt;
    int a = FieldInt(text.substr(0, 2));
    int b = FieldInt(text.size() >= 2 ? text.substr(text.size() - 2) : text);
    if (a < 1 || a > 12 || b < 1 || b > 12 || a == b) return -1;
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    int index = 0;
    for (int k = 1; k < lo; ++k) index += 12 - k;
    return index + hi - lo;
}

std::string BackAreaIndex(std::string_view results) {
    common::CTextLines lines(results);
    std::string out;
    for (int i = 0; i < lines.GetLineCount(); ++i) {
        std::string_view line = lines.LineView(i);
        if (line.size() != 5) continue;
        out.append(line);
        out += ' ';
        analysis_text::AppendInt(out, BackPairIndex(line), 2, true);
        out += "\r\n";
    }
    return out;
}

int NormaliseDepth(int depth) { return depth == 3 ? 3 : 2; }

int ReadAnalysisDepth(const std::string& iniPath) {
    return NormaliseDepth(common::GetProfileInt(iniPath, "OPTION", "Analyse_DLT_LINE", 2));
}

}  // namespace kestova
