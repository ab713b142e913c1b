// The Super Lotto recent-frequency report "./DLT_FX.txt": for every draw, how
// many of the 30 draws before it held each of its five front numbers. It
// reads the rows back from the scratch copy "./dlt.txt".
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "kestova/analysis/analysis_text.h"

namespace kestova {

namespace {

constexpr size_t kReadBuffer = 256;  // a longer line is read as several pieces
constexpr size_t kMinLine = 10;      // line-end bytes included
constexpr size_t kKeptBytes = 14;    // "01 02 03 04 05"
constexpr int kWindow = 30;

// Every substring a kept line can be searched for is at most two bytes (the
// tokens are two-byte pieces, shorter at the line's end), so each has its own
// slot: the empty text, the 256 one-byte texts and the 65,536 two-byte texts.
constexpr size_t kSlots = 1 + 256 + 65536;

size_t Slot(std::string_view text) {
    if (text.empty()) return 0;
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (text.size() == 1) return 1 + first;
    return 257 + first * 256u + static_cast<unsigned char>(text[1]);
}

// The lines of the scratch file as a reader with a 256-byte line buffer sees
// them, kept when long enough and cut to their first 14 bytes.
std::vector<std::string_view> CountedLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t limit = std::min(bytes.size(), pos + kReadBuffer - 1);
        size_t end = limit;
        for (size_t k = pos; k < limit; ++k) {
            if (bytes[k] == '\n') {
                end = k + 1;
                break;
            }
        }
        bool lastWithoutEnd = end == bytes.size() && bytes[end - 1] != '\n';
        if (!lastWithoutEnd && end - pos >= kMinLine)
            lines.push_back(bytes.substr(pos, std::min(kKeptBytes, end - pos)));
        pos = end;
    }
    return lines;
}

}  // namespace

// Keeps, for every substring, the number of lines of the sliding 30-line
// window that contain it; each token's count is then one look-up instead of
// 30 searches.
std::string RecentFrequencyText(std::string_view scratchBytes) {
    std::vector<std::string_view> lines = CountedLines(scratchBytes);
    std::string out;
    if (lines.size() <= static_cast<size_t>(kWindow)) return out;
    out.reserve((lines.size() - kWindow) * 24);

    std::vector<int> inWindow(kSlots, 0);
    // A line that holds a substring twice still counts once: each move stamps
    // the slots it has touched.
    std::vector<unsigned> touched(kSlots, 0);
    unsigned stamp = 0;
    auto move = [&](std::string_view line, int delta) {
        ++stamp;
        auto add = [&](size_t slot) {
            if (touched[slot] == stamp) return;
            touched[slot] = stamp;
            inWindow[slot] += delta;
        };
        add(0);
        for (size_t i = 0; i < line.size(); ++i) {
            add(Slot(line.substr(i, 1)));
            if (i + 1 < line.size()) add(Slot(line.substr(i, 2)));
        }
    };
    for (size_t f = 0; f < static_cast<size_t>(kWindow); ++f) move(lines[f], +1);

    for (size_t f = kWindow; f < lines.size(); ++f) {
        std::string_view line = lines[f];
        std::array<int, 5> counts;
        for (size_t t = 0; t < counts.size(); ++t)
            counts[t] = inWindow[Slot(analysis_text::Piece(line, 3 * t))];
        std::sort(counts.begin(), counts.end(), std::greater<int>());
        out.append(line);
        out += " [";
        analysis_text::AppendInt(out, counts[0], 2);
        for (size_t t = 1; t < counts.size(); ++t) analysis_text::AppendInt(out, counts[t]);
        out += "]\n";
        move(lines[f - kWindow], -1);
        move(line, +1);
    }
    return out;
}

std::optional<CReport> ReportRecentFrequency(std::string_view results, IMessageSink& sink) {
    if (results.empty()) return std::nullopt;
    const char* scratchPath = "./dlt.txt";
    std::string why;
    if (!WriteWholeFile(scratchPath, common::ToTextMode(results), &why)) {
        // Counting a cut-off copy would report numbers that are plainly wrong.
        sink.ShowMessage(why.rfind("can't create", 0) == 0 ? "can't create file dlt.txt"
                                                           : "can't write file dlt.txt");
        return std::nullopt;
    }

    std::ifstream in(scratchPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return CReport{"./DLT_FX.txt", RecentFrequencyText(bytes)};
}

}  // namespace kestova
