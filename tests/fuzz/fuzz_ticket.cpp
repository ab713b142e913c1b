// Fuzz target: a Super Lotto ticket of any five field texts priced against its
// winning number. The first input byte's low bit is the 追加 flag; the rest is
// the winning number, front bankers, front drags, back bankers and back drags
// separated by LF. Holds for any ticket: the bets counted by hit pattern add up
// to the bets, a listing has exactly as many bet lines as it was allowed and as
// many bytes as announced, and a sink that stops is never written to again.
// Each listed bet's prize is judged apart from the calculator: its hits are
// counted here from the bet's own numbers; the pattern it names must be those
// hits, every bet of one pattern wins the same, more hits never win less, the
// bets listed per pattern are the bets counted, and the listed plain-yuan
// prizes add up to the total. Which patterns win and how much is the rules'
// business (they change with the years), so it is not judged here.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "common/gbk.h"
#include "pellumo/prize_rules.h"
#include "pellumo/text_sink.h"
#include "pellumo/ticket_evaluation.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A listing longer than this is only checked in part (its first lines).
constexpr uint64_t kListed = 2000;

size_t CountLineEnds(const std::string& text, size_t from) {
    size_t n = 0;
    for (size_t at = text.find("\r\n", from); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

// Stops after a given number of chunks; any chunk offered later is a fault.
class CStoppingSink : public pellumo::ITextSink {
public:
    explicit CStoppingSink(int chunks) : m_left(chunks) {}
    bool Write(std::string_view) override {
        FUZZ_CHECK(m_left > 0, "a chunk was written after the sink stopped the writer");
        return --m_left > 0;
    }

private:
    int m_left;
};

// What a bet's line says it won: its hit pattern, tier and prize, or nothing.
struct CBetPrize {
    int front = 0, back = 0;  // hits as the line names them
    int tier = 0;             // 0: the bet wins nothing
    std::string prize;        // as written ("3000", "500万", "20%")
    bool operator==(const CBetPrize& o) const {
        return front == o.front && back == o.back && tier == o.tier && prize == o.prize;
    }
};

// Every bet line: five two-digit front numbers in order, "+ ", two back numbers
// in order, then nothing or " F+B TIER PRIZE". Returns the numbers in numbers.
CBetPrize CheckBetLine(std::string_view line, int numbers[7]) {
    const std::string shown = common::GbkToUtf8(std::string(line));
    FUZZ_CHECK(line.size() >= 22, shown);
    auto number = [&](size_t at) {
        FUZZ_CHECK(line[at] >= '0' && line[at] <= '9' && line[at + 1] >= '0' && line[at + 1] <= '9',
                   shown);
        return (line[at] - '0') * 10 + (line[at + 1] - '0');
    };
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(number(3 * i) <= number(3 * i + 3), shown);
    FUZZ_CHECK(line.substr(14, 3) == " + ", shown);
    FUZZ_CHECK(number(17) <= number(20), shown);
    for (int i = 0; i < 5; ++i) numbers[i] = number(3 * i);
    numbers[5] = number(17);
    numbers[6] = number(20);

    CBetPrize won;
    const std::string_view tail = line.substr(22);
    if (tail.empty()) return won;
    // " F+B TIER PRIZE": the tier is the first number of its text ("【1等】", "4等").
    FUZZ_CHECK(tail.size() >= 8 && tail[0] == ' ' && tail[2] == '+' && tail[4] == ' ', shown);
    won.front = tail[1] - '0';
    won.back = tail[3] - '0';
    const size_t prizeAt = tail.rfind(' ');
    FUZZ_CHECK(prizeAt > 4, shown);
    const std::string_view tierText = tail.substr(5, prizeAt - 5);
    const size_t digit = tierText.find_first_of("0123456789");
    FUZZ_CHECK(digit != std::string_view::npos, shown);
    won.tier = std::atoi(std::string(tierText.substr(digit)).c_str());
    FUZZ_CHECK(won.tier >= 1, shown);
    won.prize = std::string(tail.substr(prizeAt + 1));
    FUZZ_CHECK(!won.prize.empty(), shown);
    return won;
}

// Hits of a bet: how many of the drawn numbers are among the bet's (drawn
// numbers are distinct, so this is the count of numbers the bet has right).
int Hits(const int* bet, int betCount, const int* drawn, int drawnCount) {
    int hits = 0;
    for (int d = 0; d < drawnCount; ++d)
        if (std::find(bet, bet + betCount, drawn[d]) != bet + betCount) ++hits;
    return hits;
}

bool Distinct(std::vector<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The whole listing judged bet by bet against the drawn numbers.
void CheckPrizes(const pellumo::CTicketEvaluation& ticket, const pellumo::CTicketInput& input,
                 const std::string& text, size_t from, bool whole) {
    const std::vector<int> drawn = pellumo::ParseNumbers(input.win, 7);
    FUZZ_CHECK(drawn.size() == 7, "a valid ticket has a whole winning number");
    const bool judged =
        Distinct({drawn.begin(), drawn.begin() + 5}) && Distinct({drawn.begin() + 5, drawn.end()});
    std::map<std::pair<int, int>, CBetPrize> byPattern;
    std::map<std::pair<int, int>, uint64_t> listedBets;
    double total = 0;
    for (size_t at = from; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos, "the listing ends inside a line");
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 2;
        int bet[7];
        const CBetPrize won = CheckBetLine(line, bet);
        if (!judged) continue;
        const int front = Hits(bet, 5, drawn.data(), 5);
        const int back = Hits(bet + 5, 2, drawn.data() + 5, 2);
        const std::string shown = common::GbkToUtf8(std::string(line)) + " (hits " +
                                  std::to_string(front) + "+" + std::to_string(back) + ")";
        if (won.tier) FUZZ_CHECK(won.front == front && won.back == back, shown);
        const auto pattern = std::make_pair(front, back);
        const auto known = byPattern.emplace(pattern, won);
        FUZZ_CHECK(known.first->second == won, shown + ": another bet of this pattern won else");
        ++listedBets[pattern];
        if (won.tier && AllDigits(won.prize)) total += std::atof(won.prize.c_str());
    }
    if (!judged) return;
    // More hits, front or back, never win less.
    for (const auto& [p, a] : byPattern)
        for (const auto& [q, b] : byPattern)
            if (q.first >= p.first && q.second >= p.second && a.tier)
                FUZZ_CHECK(b.tier && b.tier <= a.tier,
                           std::to_string(q.first) + "+" + std::to_string(q.second) +
                               " wins less than " + std::to_string(p.first) + "+" +
                               std::to_string(p.second));
    if (!whole) return;
    for (int f = 0; f <= 5; ++f)
        for (int b = 0; b <= 2; ++b) {
            const auto it = listedBets.find({f, b});
            const uint64_t listed = it == listedBets.end() ? 0 : it->second;
            FUZZ_CHECK(listed == ticket.BetsWith(f, b), std::to_string(f) + "+" +
                                                            std::to_string(b) + " listed " +
                                                            std::to_string(listed) + ", counted " +
                                                            std::to_string(ticket.BetsWith(f, b)));
        }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.0f", total);
    const std::string summary = ticket.SummaryLine();
    const std::string before = common::Gbk("奖金为 ");
    const size_t totalAt = summary.find(before);
    FUZZ_CHECK(totalAt != std::string::npos, common::GbkToUtf8(summary));
    FUZZ_CHECK(summary.compare(totalAt + before.size(), std::strlen(expected), expected) == 0 &&
                   !std::isdigit(static_cast<unsigned char>(
                       summary[totalAt + before.size() + std::strlen(expected)])),
               common::GbkToUtf8(summary) + " but the listed prizes add up to " + expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto fields = fuzzsupport::SplitInput(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), '\n', 5);
    const pellumo::CTicketInput input{fields[0], fields[1], fields[2],
                                      fields[3], fields[4], (data[0] & 1) != 0};
    const pellumo::CTicketEvaluation ticket(input);

    if (!ticket.IsValid()) {
        FUZZ_CHECK(!ticket.ErrorText().empty() && ticket.SummaryLine().empty(), "invalid ticket");
        pellumo::CStringSink sink;
        FUZZ_CHECK(ticket.WriteResult(sink), "string sink");
        FUZZ_CHECK(sink.Text() == ticket.ErrorText(), sink.Text());
        FUZZ_CHECK(ticket.ResultBytes() == sink.Text().size(), sink.Text());
        return 0;
    }

    uint64_t byPattern = 0;
    for (int f = 0; f <= 5; ++f)
        for (int b = 0; b <= 2; ++b) byPattern += ticket.BetsWith(f, b);
    const std::string what = "bets " + std::to_string(ticket.Bets());
    FUZZ_CHECK(byPattern == ticket.Bets(), what + " by pattern " + std::to_string(byPattern));
    FUZZ_CHECK(ticket.Bets() > 0, what);
    FUZZ_CHECK(ticket.Cost() == ticket.Bets() * (input.extra ? 3 : 2), what);
    FUZZ_CHECK(ticket.SummaryLine().rfind(
                   common::Gbk("共") + std::to_string(ticket.Bets()) + common::Gbk("注"), 0) == 0,
               common::GbkToUtf8(ticket.SummaryLine()));

    // The bounded listing, as the window shows a huge ticket.
    const uint64_t listed = std::min(ticket.Bets(), kListed);
    pellumo::CStringSink sink;
    FUZZ_CHECK(ticket.WriteResult(sink, listed), what);
    const std::string head = ticket.SummaryLine() + ticket.TicketLine();
    const std::string& text = sink.Text();
    FUZZ_CHECK(text.compare(0, head.size(), head) == 0, what);
    FUZZ_CHECK(CountLineEnds(text, head.size()) == listed,
               what + " listed " + std::to_string(CountLineEnds(text, head.size())));
    CheckPrizes(ticket, input, text, head.size(), listed == ticket.Bets());
    if (listed == ticket.Bets()) {
        FUZZ_CHECK(text.size() == ticket.ResultBytes(), what + " wrote " +
                                                            std::to_string(text.size()) + " of " +
                                                            std::to_string(ticket.ResultBytes()));
        FUZZ_CHECK(text == pellumo::EvaluateTicket(input.win, input.frontBankers, input.frontDrags,
                                                   input.backBankers, input.backDrags, input.extra),
                   what);
    }

    CStoppingSink stopping(1 + data[0] % 3);
    ticket.WriteResult(stopping, listed);
    return 0;
}
