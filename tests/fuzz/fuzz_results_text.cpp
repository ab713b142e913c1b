// Fuzz target: the readers of the results text. The first input byte picks the
// game that the SQL box names, the next four give the chart's client size (two
// signed 16-bit numbers) and the first visible line; the rest is the results
// text. Runs the number count, the back-area index, the analyses and the chart
// on the recording canvas, and checks what their outputs promise. The number
// count is checked against a count made here another way (runs of digits cut
// into pairs from their start).
#include <array>
#include <cstdlib>
#include <string>

#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "kestova/charts/chart.h"
#include "kestova/charts/recording_canvas.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::array<const char*, 10> kSqlBoxes = {
    "select top 30 format(h1,'00') from dlt order by qs desc",
    "select top 30 format(h1,'00') from ssq order by qs desc",
    "select top 30 format(h1,'00') from 3d order by qs desc",
    "select top 30 format(h1,'00') from p3 order by qs desc",
    "select top 30 format(h1,'00') from p5 order by qs desc",
    "select top 30 format(h1,'00') from t22x5 order by qs desc",
    "select top 30 format(h1,'00') from 7xc order by qs desc",
    "select top 30 format(h1,'00') from 7lc order by qs desc",
    "select count(*) from dlt",
    ""};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How often each of 01 to 35 stands in the text as a pair of digits: every
// run of digits is cut into pairs from its start (a lone last digit is none).
std::array<int, 36> CountPairs(const std::string& text) {
    std::array<int, 36> counts{};
    size_t i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsDigit(text[end])) ++end;
        for (size_t pair = i; pair + 2 <= end; pair += 2) {
            const int value = (text[pair] - '0') * 10 + (text[pair + 1] - '0');
            if (value >= 1 && value <= 35) ++counts[static_cast<size_t>(value)];
        }
        i = end;
    }
    return counts;
}

// 35 lines "NN = C" for 01 to 35, each number once with its count, counts
// never rising and numbers rising within a count, an empty line exactly where
// the count drops, and no more pairs than the text holds.
void CheckCount(const std::string& results, const std::string& out) {
    if (results.empty()) {
        FUZZ_CHECK(out.empty(), out);
        return;
    }
    const std::array<int, 36> expected = CountPairs(results);
    common::CTextLines lines(out);
    std::array<bool, 36> seen{};
    long total = 0;
    int previous = -1, previousNumber = 0, numbers = 0;
    bool blank = false;
    for (int i = 0; i < lines.GetLineCount(); ++i) {
        const std::string line = lines.GetLine(i);
        if (line.empty()) {
            FUZZ_CHECK(!blank, out);
            blank = true;
            continue;
        }
        FUZZ_CHECK(line.size() > 5 && IsDigit(line[0]) && IsDigit(line[1]) &&
                       line.compare(2, 3, " = ") == 0,
                   line);
        const int number = (line[0] - '0') * 10 + (line[1] - '0');
        const int count = std::atoi(line.c_str() + 5);
        FUZZ_CHECK(number >= 1 && number <= 35 && !seen[number], line);
        seen[number] = true;
        FUZZ_CHECK(count == expected[static_cast<size_t>(number)],
                   line + ", counted here " + std::to_string(expected[number]));
        FUZZ_CHECK(previous < 0 || count <= previous, out);
        FUZZ_CHECK(previous != count || number > previousNumber, out);
        previousNumber = number;
        FUZZ_CHECK(blank == (previous >= 0 && count < previous), out);
        blank = false;
        previous = count;
        total += count;
        ++numbers;
    }
    FUZZ_CHECK(numbers == 35, out);
    FUZZ_CHECK(total <= static_cast<long>(results.size() / 2), out);
}

// Every kept line of five characters comes back as itself, a blank and its
// index ("%02d": 01 to 66, or -1), in order; no other line comes back.
void CheckBackIndex(const std::string& results, const std::string& out) {
    common::CTextLines in(results), lines(out);
    int next = 0;
    for (int i = 0; i < lines.GetLineCount(); ++i) {
        const std::string_view line = lines.LineView(i);
        if (i == lines.GetLineCount() - 1 && line.empty()) break;
        FUZZ_CHECK(line.size() == 8 && line[5] == ' ', std::string(line));
        while (next < in.GetLineCount() && in.LineView(next).size() != 5) ++next;
        FUZZ_CHECK(next < in.GetLineCount() && in.LineView(next) == line.substr(0, 5),
                   std::string(line));
        const int index = kestova::BackPairIndex(in.LineView(next));
        FUZZ_CHECK(index == -1 || (index >= 1 && index <= 66), std::string(line));
        // The pair is unordered: "07 03" is "03 07".
        const std::string swapped =
            std::string(line.substr(3, 2)) + " " + std::string(line.substr(0, 2));
        FUZZ_CHECK(kestova::BackPairIndex(swapped) == index, std::string(line));
        ++next;
    }
}

void CheckChart(const std::string& sqlBox, const std::string& results, int firstVisible,
                const kestova::ChartRect& client) {
    const std::vector<std::string> visible = kestova::CollectVisibleLines(results, firstVisible);
    FUZZ_CHECK(visible.size() <= static_cast<size_t>(kestova::kChartLinesRead), sqlBox);
    for (const std::string& line : visible)
        FUZZ_CHECK(line.size() <= kestova::kChartLineRoom, line);

    kestova::CRecordingCanvas canvas;
    const kestova::ChartKind kind = kestova::ChooseChart(sqlBox);
    FUZZ_CHECK(
        kestova::DrawChart(sqlBox, visible, client, canvas) == (kind != kestova::ChartKind::None),
        sqlBox);
    if (kind == kestova::ChartKind::None) {
        FUZZ_CHECK(canvas.Operations().empty(), sqlBox);
        return;
    }
    kestova::CRecordingCanvas again;
    kestova::ChartRowTable rows;
    FUZZ_CHECK(kestova::DrawChartOfKind(kind, visible, client, again, rows), sqlBox);
    FUZZ_CHECK(again.Operations() == canvas.Operations(), "the same chart drew differently");
    FUZZ_CHECK(rows.RowCount() >= 0 && rows.RowCount() <= kestova::ChartRowTable::kRows,
               std::to_string(rows.RowCount()));
    for (int r = 0; r < rows.RowCount(); ++r) {
        FUZZ_CHECK(
            rows.FilledSlots(r) >= 0 && rows.FilledSlots(r) <= kestova::ChartRowTable::kSlots,
            std::to_string(rows.FilledSlots(r)));
        for (int s = 0; s < kestova::ChartRowTable::kSlots; ++s) {
            const std::string_view slot = rows.Text(r, s);
            FUZZ_CHECK(slot.empty() || (slot.size() == 2 && IsDigit(slot[0]) && IsDigit(slot[1])),
                       std::string(slot));
        }
    }
}

class CNoMessages : public kestova::IMessageSink {
public:
    void ShowMessage(const std::string& text) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const std::string sqlBox = kSqlBoxes[data[0] % kSqlBoxes.size()];
    const int width = static_cast<int16_t>(data[1] | (data[2] << 8));
    const int height = static_cast<int16_t>(data[3] | ((data[4] & 0x7f) << 8));
    const int firstVisible = data[4] >> 7 ? data[0] / kSqlBoxes.size() : 0;
    const std::string results(reinterpret_cast<const char*>(data) + 5, size - 5);

    CheckCount(results, kestova::CountNumbers(results));
    CheckBackIndex(results, kestova::BackAreaIndex(results));

    const int positions = sqlBox.find(" 3d ") != std::string::npos ? 3 : 7;
    for (const kestova::CReport& report : kestova::AnalyseGaps(results, sqlBox, positions))
        FUZZ_CHECK(report.path == "./Analyse_gap.txt" || report.path == "./Analyse_123.txt",
                   report.path);
    for (int depth : {2, 3}) {
        if (auto report = kestova::AnalysePositionFollowers(results, sqlBox, depth))
            FUZZ_CHECK(report->path == "./DLT_FX_QS.txt" || report->path == "./SSQ_FX_QS.txt",
                       report->path);
    }
    if (auto report = kestova::Analyse3DFollowers(results))
        FUZZ_CHECK(report->path == "./3D_FX.txt", report->path);
    kestova::RecentFrequencyText(results);

    CheckChart(sqlBox, results, firstVisible, {0, 0, width, height});
    CheckChart(sqlBox, results, firstVisible, {width / 3, height / 5, width, height});
    return 0;
}
