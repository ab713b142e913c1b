// Merging the table's draws and the new ones into the game's draw file.
#include "kestova/update/draw_history.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "common/ini_file.h"
#include "common/safe_write.h"
#include "kestova/update/draw_import.h"
#include "kestova/update/feed_page.h"

namespace kestova {
namespace {

bool IsBallGame(GameCode game) { return !Game(game).zones.front().repeats; }

// The issue of a draw-file line that the import would offer: its first field
// as a number, when the line has all the fields of the game; else 0.
int LineIssue(const std::string& line, size_t wanted) {
    size_t fields = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size() || line[i] == '\r' || line[i] == '\n') break;
        ++fields;
        while (i < line.size() && line[i] != ' ') ++i;
    }
    return fields >= wanted ? common::LeadingInt(line) : 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;  // none yet
    if (!S_ISREG(st.st_mode)) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

bool TableDrawLines(CAdoDatabase& db, GameCode game, std::vector<std::string>& lines,
                    std::string& error) {
    std::vector<std::vector<std::string>> rows;
    if (!ReadTableRows(db, game, rows, error)) return false;
    const size_t wanted = static_cast<size_t>(Game(game).fields);
    lines.clear();
    for (const std::vector<std::string>& row : rows) {
        if (row.size() < wanted) continue;
        // A date with a time ("2026-08-22 21:15:00") keeps it without the
        // blank, which would split the line's fields.
        std::string date = row[1];
        for (char& c : date)
            if (c == ' ') c = 'T';
        std::string line = row[0] + " " + (date.empty() ? "-" : date);
        for (size_t i = 2; i < wanted; ++i) {
            char text[32];
            const int value = common::LeadingInt(row[i]);
            std::snprintf(text, sizeof text, IsBallGame(game) ? " %02d" : " %d", value);
            line += text;
        }
        lines.push_back(line + "\n");
    }
    return true;
}

bool KeepDrawFileWhole(CAdoDatabase& db, GameCode game, const std::string& path,
                       const std::vector<std::string>& newLines, std::string& error) {
    const size_t wanted = static_cast<size_t>(Game(game).fields);
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        error = "cannot read the draw file " + path;
        return false;
    }
    const bool answer = LooksLikeFeedAnswer(bytes);
    if (answer) bytes.clear();

    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    std::set<int> present;
    for (const std::string& line : lines)
        if (int issue = LineIssue(line, wanted); issue > 0) present.insert(issue);

    std::vector<std::string> tableLines;
    if (!TableDrawLines(db, game, tableLines, error)) return false;
    std::map<int, std::string> missing;
    for (const std::vector<std::string>* source :
         std::initializer_list<const std::vector<std::string>*>{&tableLines, &newLines})
        for (const std::string& line : *source) {
            const int issue = LineIssue(line, wanted);
            if (issue > 0 && !present.count(issue)) missing.emplace(issue, line);
        }
    if (missing.empty() && !answer) return true;

    std::string merged;
    auto next = missing.begin();
    for (const std::string& line : lines) {
        const int issue = LineIssue(line, wanted);
        for (; issue > 0 && next != missing.end() && next->first < issue; ++next)
            merged += next->second;
        merged += line;
    }
    for (; next != missing.end(); ++next) merged += next->second;

    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::string writeError;
    if (!common::ReplaceFileContents(path, merged, &writeError)) {
        error = "cannot write the draw file " + path + ": " + writeError;
        return false;
    }
    return true;
}

}  // namespace kestova
