// The results box with 100,000 rows: setting the text after a query (goal:
// well under a second), pulling it back after an edit, reading the 50 lines a
// chart needs, and one scroll step of the main window with its chart repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kestova/app/edit_box.h"
#include "kestova/app/trend_dlg.h"
#include "qtwidgets/message_box.h"

namespace {

constexpr int kRows = 100000;

// A query's results: issue, date and seven numbers per row, CR LF lines.
const std::string& BigResults() {
    static const std::string text = [] {
        std::string t;
        t.reserve(kRows * 40);
        char row[64];
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(row, sizeof row, "%05d 2024-01-01 %02d %02d %02d %02d %02d %02d %02d\r\n",
                          i, i % 35 + 1, (i + 3) % 35 + 1, (i + 7) % 35 + 1, (i + 11) % 35 + 1,
                          (i + 19) % 35 + 1, i % 12 + 1, (i + 5) % 12 + 1);
            t += row;
        }
        return t;
    }();
    return text;
}

void BM_SetResultsText(benchmark::State& state) {
    kestova::CEditBox box;
    box.resize(309, 351);
    box.show();
    int n = 0;
    for (auto _ : state) {
        // Alternate texts, so that every round really sets the box.
        box.SetTextGbk((n++ % 2) ? BigResults() : BigResults() + "x");
        QApplication::processEvents();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_SetResultsText)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_PullEditedResults(benchmark::State& state) {
    kestova::CEditBox box;
    box.SetTextGbk(BigResults());
    for (auto _ : state) {
        box.insertPlainText(QStringLiteral("1"));  // an edit: the next read converts the whole text
        benchmark::DoNotOptimize(box.TextGbk());
    }
}
BENCHMARK(BM_PullEditedResults)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChartLines(benchmark::State& state) {
    kestova::CEditBox box;
    box.SetTextGbk(BigResults());
    for (auto _ : state) benchmark::DoNotOptimize(box.LinesGbk(kRows / 2, 50, 255));
}
BENCHMARK(BM_ChartLines)->Unit(benchmark::kMicrosecond);

void BM_ScrollStepWithChart(benchmark::State& state) {
    qtwidgets::CMessageBox::SetRecording(true);
    kestova::CTrendDlg dialog;
    dialog.show();
    dialog.State().m_strResults = BigResults();
    dialog.PushMembers();
    auto* results = dialog.findChild<kestova::CEditBox*>(QStringLiteral("edit1000"));
    QScrollBar* bar = results->verticalScrollBar();
    int value = 0;
    QPixmap target(dialog.size());
    for (auto _ : state) {
        value = (value + 3) % (kRows - 100);
        bar->setValue(value);
        // What the screen gets for that step: the chart area and the results box.
        dialog.render(&target);
    }
}
BENCHMARK(BM_ScrollStepWithChart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
