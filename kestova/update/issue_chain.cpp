// Issue arithmetic: the next issue, the holes of a table and the chain rule.
#include "kestova/update/issue_chain.h"

#include <algorithm>
#include <cstdio>

namespace kestova {

bool ParseIssue(const std::string& text, Issue& issue) {
    if (text.size() != 5 && text.size() != 7) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const size_t yearDigits = text.size() - 3;
    issue.year = std::stoi(text.substr(0, yearDigits)) + (yearDigits == 2 ? 2000 : 0);
    issue.number = std::stoi(text.substr(yearDigits));
    return issue.number >= 1;
}

std::string IssueText(const Issue& issue, size_t digits) {
    char text[32];
    if (digits == 5)
        std::snprintf(text, sizeof text, "%02d%03d", issue.year % 100, issue.number);
    else
        std::snprintf(text, sizeof text, "%04d%03d", issue.year, issue.number);
    return text;
}

Issue NextInYear(const Issue& issue) { return Issue{issue.year, issue.number + 1}; }
Issue FirstOfYear(int year) { return Issue{year, 1}; }

std::vector<IssueRange> FindHoles(const std::vector<Issue>& ascending) {
    std::vector<IssueRange> holes;
    for (size_t i = 1; i < ascending.size(); ++i) {
        const Issue& a = ascending[i - 1];
        const Issue& b = ascending[i];
        if (b == NextInYear(a) || b == FirstOfYear(a.year + 1)) continue;
        // Across a year the old one is taken to have ended at a: only the
        // table's own neighbours say where a year ends.
        const Issue first = b.year == a.year ? NextInYear(a) : FirstOfYear(a.year + 1);
        const Issue last =
            b.number > 1 ? Issue{b.year, b.number - 1} : Issue{b.year - 1, kEndOfYear};
        holes.push_back({first, last});
    }
    return holes;
}

bool ChainHolds(const Issue& from, const std::vector<Issue>& listed, Issue& firstMissing,
                const Issue* upTo) {
    auto it = std::upper_bound(listed.begin(), listed.end(), from);
    Issue previous = from;
    // Whether the feed lists `previous` right before the issue that follows.
    bool previousListed = it != listed.begin() && *(it - 1) == from;
    for (; it != listed.end(); ++it) {
        if (upTo && *upTo < *it) break;
        const Issue& next = *it;
        const bool sameYearStep = next == NextInYear(previous);
        const bool newYearStep = next == FirstOfYear(previous.year + 1) && previousListed;
        if (!sameYearStep && !newYearStep) {
            // The feed listing 25153 right before 26003 shows 26001 missing;
            // any other jump leaves the next number of the old year first.
            firstMissing = next.year == previous.year + 1 && previousListed ? FirstOfYear(next.year)
                                                                            : NextInYear(previous);
            return false;
        }
        previous = next;
        previousListed = true;
    }
    return true;
}

}  // namespace kestova
