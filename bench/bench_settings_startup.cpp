// Start-up of the main window with the largest settings file the format allows
// (100 commands of 100 SQL lines, each line 254 bytes: about 2.5 MB), and a
// change of command. Goal: start-up well under 100 ms. Every round reads the
// file afresh, as a new process would (its time stamp is moved each round).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kestova/app/trend_dlg.h"
#include "qtwidgets/message_box.h"

namespace {

void WriteLargestSettings(const std::string& path) {
    std::string text = "[OPTION]\r\nAnalyse_DLT_LINE=3\r\n[Command]\r\n";
    for (int n = 1; n <= 100; ++n)
        text += "cmd" + std::to_string(n) + "=" + std::to_string(n) + " command\r\n";
    for (int n = 1; n <= 100; ++n) {
        for (int j = 1; j <= 100; ++j) {
            std::string key = "cmd" + std::to_string(n) + "_SQL" + std::to_string(j) + "=";
            std::string line = "select top 30 qs,h1,h2,h3,h4,h5,l1,l2 from dlt where qs > '" +
                               std::to_string(j) + "' ";
            line.resize(254, ' ');
            line.back() = 'x';
            text += key + line + "\r\n";
        }
    }
    std::ofstream(path, std::ios::binary) << text;
}

void CreateDatabase(const std::string& path) {
    std::ifstream in(std::string(KESTOVA_SOURCE_DIR) + "/resources/schema.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Moves the file's time stamp, so that nothing read before counts as current.
void Touch(const std::string& path, int round) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600 + round;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class CWorkFolder {
public:
    CWorkFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestova-bench-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
        WriteLargestSettings("Kestova.ini");
        CreateDatabase("DLT.db");
    }
    ~CWorkFolder() {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_path);
    }

private:
    std::filesystem::path m_path, m_previous;
};

void BM_StartUpWithLargestSettings(benchmark::State& state) {
    CWorkFolder folder;
    qtwidgets::CMessageBox::SetRecording(true);
    int round = 0;
    double worstMs = 0;
    for (auto _ : state) {
        Touch("Kestova.ini", round++);
        const auto start = std::chrono::steady_clock::now();
        kestova::CTrendDlg dialog;
        dialog.OnInitDialog();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (ms > worstMs) worstMs = ms;
        auto* commands = dialog.findChild<QComboBox*>(QStringLiteral("combo1003"));
        if (!commands || commands->count() != 100) state.SkipWithError("command list not loaded");
    }
    std::printf("start-up with a 2.5 MB Kestova.ini: slowest of %d rounds %.1f ms (goal < 100)\n",
                round, worstMs);
}
BENCHMARK(BM_StartUpWithLargestSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChangeOfCommand(benchmark::State& state) {
    CWorkFolder folder;
    qtwidgets::CMessageBox::SetRecording(true);
    kestova::CTrendDlg dialog;
    dialog.OnInitDialog();
    auto* commands = dialog.findChild<QComboBox*>(QStringLiteral("combo1003"));
    if (!commands) {
        state.SkipWithError("no command list");
        return;
    }
    int index = 0;
    for (auto _ : state) {
        index = (index + 7) % 100;
        commands->setCurrentIndex(index);  // loads that command's 100 SQL lines
    }
}
BENCHMARK(BM_ChangeOfCommand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
