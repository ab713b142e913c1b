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
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/ini_file.h"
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
// A file changed within the last moments is read again by every lookup (its
// stamp could not show a second change yet); a start-up never comes that soon
// after an edit, so the round waits that moment out before it is timed.
void Touch(const std::string& path, int round) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600 + round;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    double worstMs = 0, worstCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Touch("Kestova.ini", round++);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        kestova::CTrendDlg dialog;
        dialog.OnInitDialog();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (ms > worstMs) worstMs = ms;
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (cpuMs > worstCpuMs) worstCpuMs = cpuMs;
        auto* commands = dialog.findChild<QComboBox*>(QStringLiteral("combo1003"));
        if (!commands || commands->count() != 100) state.SkipWithError("command list not loaded");
    }
    std::printf(
        "start-up with a 2.5 MB Kestova.ini: slowest of %d rounds %.1f ms elapsed, %.1f ms of "
        "processor time (goal < 100)\n",
        round, worstMs, worstCpuMs);
}
BENCHMARK(BM_StartUpWithLargestSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

// The settings part of start-up alone: the command list and the SQL lines of
// one command, read afresh each round.
void BM_ReadCommandList(benchmark::State& state) {
    CWorkFolder folder;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Touch("Kestova.ini", round++);
        state.ResumeTiming();
        size_t bytes = 0;
        for (int i = 1; i <= 100; ++i)
            bytes +=
                common::GetProfileString("./Kestova.ini", "Command", "cmd" + std::to_string(i), "")
                    .size();
        for (int j = 1; j <= 100; ++j)
            bytes += common::GetProfileString("./Kestova.ini", "Command",
                                              "cmd4_SQL" + std::to_string(j), "")
                         .size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadCommandList)->Unit(benchmark::kMillisecond);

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
