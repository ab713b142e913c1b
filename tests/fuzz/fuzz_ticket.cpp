// Fuzz target: a Super Lotto ticket of any five field texts priced against its
// winning number. The first input byte's low bit is the 追加 flag; the rest is
// the winning number, front bankers, front drags, back bankers and back drags
// separated by LF. Holds for any ticket: the bets counted by hit pattern add up
// to the bets, a listing has exactly as many bet lines as it was allowed and as
// many bytes as announced, and a sink that stops is never written to again.
#include <algorithm>
#include <string>

#include "common/gbk.h"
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

// Every bet line: five two-digit front numbers in order, "+ ", two back numbers in order.
void CheckBetLine(std::string_view line) {
    FUZZ_CHECK(line.size() >= 22, std::string(line));
    auto number = [&](size_t at) {
        FUZZ_CHECK(line[at] >= '0' && line[at] <= '9' && line[at + 1] >= '0' && line[at + 1] <= '9',
                   std::string(line));
        return (line[at] - '0') * 10 + (line[at + 1] - '0');
    };
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(number(3 * i) <= number(3 * i + 3), std::string(line));
    FUZZ_CHECK(line.substr(14, 3) == " + ", std::string(line));
    FUZZ_CHECK(number(17) <= number(20), std::string(line));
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
    for (size_t at = head.size(); at < text.size();) {
        const size_t end = text.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos, what + ": the listing ends inside a line");
        CheckBetLine(std::string_view(text).substr(at, end - at));
        at = end + 2;
    }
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
