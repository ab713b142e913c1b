// The stored tickets on the shipped draw history: 10,000 tickets checked
// against one new draw after its import (goal: under 50 ms), and the whole
// ledger of 10,000 tickets over the history of seven games (goal: under 1 s).
// The tickets are singles and small compounds of every game with a draw file,
// bought for 1 to 30 issues anywhere in the history, 1 to 5 times.
// The time is the thread's CPU time, so that other work on a shared machine
// does not count; "wall_ms" is the elapsed time beside it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "kestova/db/games.h"
#include "kestova/prizes/stored_draws.h"
#include "kestova/tickets/ticket_check.h"
#include "kestova/tickets/ticket_entry.h"
#include "kestova/tickets/ticket_store.h"
#include "kestova/update/draw_import.h"

namespace {

using namespace kestova;
using namespace kestova::tickets;

constexpr int kTickets = 10000;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Times one piece of work: its CPU time is the iteration's time.
template <class Work>
void Timed(benchmark::State& state, double& cpu, double& wall, Work work) {
    const double start = ThreadSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const double elapsed = ThreadSeconds() - start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.SetIterationTime(elapsed);
    cpu += elapsed;
}

class CNullHost : public IMessageSink, public IProgress {
public:
    void ShowMessage(const std::string&) override { ++messages; }
    std::string GetCaption() override { return {}; }
    void SetCaption(const std::string&) override {}
    int messages = 0;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Draws(GameCode game) {
    return std::string(KESTOVA_SOURCE_DIR) + "/resources/draws/" + Game(game).table + ".txt";
}

// A fresh database in a temporary folder, removed with the object.
struct CBenchDatabase {
    std::string dir, path;
    CAdoDatabase db;
    CBenchDatabase() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestova-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir = pattern;
        path = dir + "/DLT.db";
        const std::string schema =
            ReadAll(std::string(KESTOVA_SOURCE_DIR) + "/resources/schema.sql");
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        sqlite3_exec(raw, schema.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    }
    ~CBenchDatabase() {
        db.Close();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    void Import(GameCode game, const std::string& file) {
        CNullHost host;
        ImportDrawFile(db, game, file, host, host);
    }
};

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// k distinct numbers of low..high, ascending, two digits each.
std::string Balls(std::mt19937& rng, int k, int low, int high) {
    std::set<int> picked;
    std::uniform_int_distribution<int> pick(low, high);
    while (static_cast<int>(picked.size()) < k) picked.insert(pick(rng));
    std::string out;
    for (int v : picked) out += (out.empty() ? "" : " ") + Two(v);
    return out;
}

std::string Digits(std::mt19937& rng, int positions) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string out;
    for (int i = 0; i < positions; ++i) out += (i ? "," : "") + std::to_string(digit(rng));
    return out;
}

// A ticket of the game: mostly singles, every fourth a small compound.
std::string RandomTicket(std::mt19937& rng, GameCode game, int n) {
    const bool compound = n % 4 == 0;
    switch (game) {
        case GameCode::DLT:
            return Balls(rng, compound ? 7 : 5, 1, 35) + " + " +
                   Balls(rng, compound ? 3 : 2, 1, 12);
        case GameCode::SSQ:
            return Balls(rng, compound ? 7 : 6, 1, 33) + " + " +
                   Balls(rng, compound ? 2 : 1, 1, 16);
        case GameCode::D3:
        case GameCode::P3:
            return compound ? "组六 " + Balls(rng, 4, 0, 9) : Digits(rng, 3);
        case GameCode::P5:
            return Digits(rng, 5);
        case GameCode::X7C:
            return Digits(rng, 7);
        case GameCode::L7C:
            return Balls(rng, compound ? 8 : 7, 1, 30);
        default:
            return {};
    }
}

// 组六's digits are written without leading zeros.
std::string Plain(std::string ticket) {
    if (ticket.rfind("组六 ", 0) != 0) return ticket;
    std::string out = "组六";
    std::istringstream in(ticket.substr(std::string("组六 ").size()));
    for (std::string d; in >> d;) out += " " + std::to_string(std::stoi(d));
    return out;
}

// The issues of a game's shipped draw file, in order.
std::vector<std::string> Issues(GameCode game) {
    std::vector<std::string> issues;
    std::istringstream in(ReadAll(Draws(game)));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) issues.push_back(line.substr(0, line.find(' ')));
    return issues;
}

bool StoreTickets(CAdoDatabase& db, std::vector<CStoredTicket>& tickets, std::string& error) {
    for (CStoredTicket& t : tickets) {
        prizes::CTicketError why;
        if (!NormalizeTicket(t, why)) {
            error = why.english + ": " + common::GbkToUtf8(t.ticket);
            return false;
        }
    }
    CTicketStore store(db);
    if (!store.AddAll(tickets)) {
        error = common::GbkToUtf8(store.Error());
        return false;
    }
    return true;
}

void BM_TicketsAgainstOneNewDraw(benchmark::State& state) {
    CBenchDatabase bench;
    // Every draw but the newest is stored; the newest comes with the "update".
    const std::string all = ReadAll(Draws(GameCode::DLT));
    const size_t lastLine = all.rfind('\n', all.size() - 2);
    std::ofstream(bench.dir + "/old.txt") << all.substr(0, lastLine + 1);
    std::ofstream(bench.dir + "/new.txt") << all;
    bench.Import(GameCode::DLT, bench.dir + "/old.txt");
    const std::vector<std::string> issues = Issues(GameCode::DLT);
    const std::string newest = issues.back();

    std::mt19937 rng(21);
    std::vector<CStoredTicket> tickets;
    for (int n = 0; n < kTickets; ++n) {
        CStoredTicket t;
        t.game = GameCode::DLT;
        t.ticket = RandomTicket(rng, GameCode::DLT, n);
        t.firstIssue = issues[issues.size() - 1 - static_cast<size_t>(n % 30)];
        t.lastIssue = newest;
        t.multiple = 1 + n % 5;
        t.extra = n % 3 == 0;
        tickets.push_back(std::move(t));
    }
    std::string error;
    if (!StoreTickets(bench.db, tickets, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t wins = 0;
    double seconds = 0, wall = 0;
    for (auto _ : state) {
        bench.db.Execute("delete from dlt where qs = ?", {DbParam::Text(newest)});
        bench.db.CloseResultSet();
        CNewDrawWatch watch(bench.db);
        bench.Import(GameCode::DLT, bench.dir + "/new.txt");
        Timed(state, seconds, wall, [&] { wins = watch.NewWins().size(); });
    }
    const double ms = 1000 * seconds / static_cast<double>(state.iterations());
    state.counters["wall_ms"] = 1000 * wall / static_cast<double>(state.iterations());
    state.counters["tickets"] = kTickets;
    state.counters["wins"] = static_cast<double>(wins);
    state.counters["ms"] = ms;
    state.SetLabel(ms < 50 ? "goal under 50 ms: met" : "goal under 50 ms: MISSED");
}

void BM_LedgerOfTheWholeHistory(benchmark::State& state) {
    CBenchDatabase bench;
    const GameCode games[] = {GameCode::DLT, GameCode::SSQ, GameCode::D3, GameCode::P3,
                              GameCode::P5,  GameCode::X7C, GameCode::L7C};
    std::vector<std::vector<std::string>> issues;
    for (GameCode game : games) {
        bench.Import(game, Draws(game));
        issues.push_back(Issues(game));
    }
    std::mt19937 rng(2121);
    std::vector<CStoredTicket> tickets;
    for (int n = 0; n < kTickets; ++n) {
        const size_t g = static_cast<size_t>(n) % std::size(games);
        const std::vector<std::string>& list = issues[g];
        std::uniform_int_distribution<size_t> at(0, list.size() - 1);
        std::uniform_int_distribution<size_t> length(0, 29);
        const size_t first = at(rng);
        CStoredTicket t;
        t.game = games[g];
        t.ticket = common::Utf8ToGbk(Plain(RandomTicket(rng, t.game, n / 7)));
        t.firstIssue = list[first];
        t.lastIssue = list[std::min(list.size() - 1, first + length(rng))];
        t.multiple = 1 + n % 5;
        t.extra = t.game == GameCode::DLT && n % 3 == 0;
        tickets.push_back(std::move(t));
    }
    std::string error;
    if (!StoreTickets(bench.db, tickets, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CLedgerFigures total;
    double seconds = 0, wall = 0;
    for (auto _ : state) {
        // Everything the report does: the tickets, the draws of seven games, the sums.
        Timed(state, seconds, wall, [&] {
            CTicketStore store(bench.db);
            std::vector<CStoredTicket> stored;
            store.List(stored);
            CDrawBook book(bench.db);
            CLedger ledger;
            BuildLedger(stored, book, ledger, error);
            total = ledger.Total();
        });
    }
    const double ms = 1000 * seconds / static_cast<double>(state.iterations());
    state.counters["wall_ms"] = 1000 * wall / static_cast<double>(state.iterations());
    state.counters["tickets"] = kTickets;
    state.counters["spent"] = static_cast<double>(total.spent);
    state.counters["ms"] = ms;
    state.SetLabel(ms < 1000 ? "goal under 1 s: met" : "goal under 1 s: MISSED");
}

BENCHMARK(BM_TicketsAgainstOneNewDraw)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LedgerOfTheWholeHistory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
