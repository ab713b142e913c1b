// Fuzz target: a draw file of any bytes imported into a fresh draw database.
// The first input byte picks the game, the rest is the file. Holds for any
// file: no more rows are stored than lines were offered, every offered line is
// either stored or counted as failed, the failures are told in one message,
// the caption is given back, every stored row holds the values of a line of
// the file (read here apart from the import), and importing the same file
// again stores nothing more.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "kestova/base/feedback.h"
#include "kestova/db/ado_database.h"
#include "kestova/db/games.h"
#include "kestova/update/draw_import.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

class CFuzzHost : public kestova::IMessageSink, public kestova::IProgress {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::string GetCaption() override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }

    std::vector<std::string> messages;
    std::string caption = "Kestova";
};

struct CFolder {
    std::string path;
    std::string emptyDatabase;  // bytes of a database made from the schema
};

const CFolder& Folder() {
    static const CFolder folder = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string templ = std::string(base) + "/kestova-fuzz-import-XXXXXX";
        FUZZ_CHECK(mkdtemp(templ.data()) != nullptr, templ);
        CFolder f{templ, {}};
        const std::string path = f.path + "/empty.db";
        sqlite3* db = nullptr;
        FUZZ_CHECK(sqlite3_open(path.c_str(), &db) == SQLITE_OK, path);
        const std::string schema = fuzzsupport::ReadSourceFile("resources/schema.sql");
        FUZZ_CHECK(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
                   sqlite3_errmsg(db));
        // One file holds it all, so that a copy of its bytes is the whole database.
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        f.emptyDatabase = fuzzsupport::ReadBytes(path);
        std::remove(path.c_str());
        return f;
    }();
    return folder;
}

// The file's lines as the import reads them, cut into fields: at most 254
// bytes at a time (the rest of a longer line is a line of its own), a zero
// byte ends the line, fields are runs of anything but the space, and the
// line end is no part of a field.
std::vector<std::vector<std::string>> FileLines(const std::string& file) {
    std::vector<std::vector<std::string>> lines;
    for (size_t at = 0; at < file.size();) {
        size_t end = std::min(file.size(), at + 254);
        const size_t lf = file.find('\n', at);
        if (lf != std::string::npos && lf < end) end = lf + 1;
        std::string line = file.substr(at, end - at);
        at = end;
        line = line.substr(0, line.find('\0'));
        std::vector<std::string> fields;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == ' ') {
                ++i;
                continue;
            }
            const size_t space = std::min(line.find(' ', i), line.size());
            std::string field = line.substr(i, space - i);
            while (!field.empty() && (field.back() == '\r' || field.back() == '\n'))
                field.pop_back();
            fields.push_back(field);
            i = space;
        }
        lines.push_back(fields);
    }
    return lines;
}

bool IsIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Whether the stored row (its columns in the game's order) holds what the
// line says: the issue as written, a date written as YYYY-MM-DD as written,
// every number field's value.
bool RowHoldsLine(sqlite3_stmt* row, const kestova::GameInfo& info,
                  const std::vector<std::string>& fields) {
    if (fields.size() < static_cast<size_t>(info.fields)) return false;
    const auto text = [&](int column) {
        const unsigned char* t = sqlite3_column_text(row, column);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    if (text(0) != fields[0]) return false;
    if (IsIsoDate(fields[1]) && text(1) != fields[1]) return false;
    for (int i = 2; i < info.fields; ++i) {
        char* end = nullptr;
        const double value = std::strtod(fields[static_cast<size_t>(i)].c_str(), &end);
        if (sqlite3_column_type(row, i) == SQLITE_NULL || sqlite3_column_double(row, i) != value)
            return false;
    }
    return true;
}

// Every stored row of the game's table holds the values of some line of the file.
void CheckStoredValues(const std::string& dbPath, const kestova::GameInfo& info,
                       const std::string& file) {
    const std::vector<std::vector<std::string>> lines = FileLines(file);
    sqlite3* db = nullptr;
    FUZZ_CHECK(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
               dbPath);
    std::string columns;
    for (const char* column : info.columns)
        columns += (columns.empty() ? "" : ",") + std::string(column);
    if (info.game == kestova::GameCode::DLT) columns += ",T";
    const std::string sql = "select " + columns + " from \"" + info.table + "\"";
    sqlite3_stmt* row = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, sql.c_str(), -1, &row, nullptr) == SQLITE_OK,
               sqlite3_errmsg(db));
    while (sqlite3_step(row) == SQLITE_ROW) {
        std::string shown;
        for (int c = 0; c < sqlite3_column_count(row); ++c) {
            const unsigned char* t = sqlite3_column_text(row, c);
            shown += std::string(c ? " " : "") + (t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        bool found = false;
        for (const auto& fields : lines) found = found || RowHoldsLine(row, info, fields);
        FUZZ_CHECK(found, std::string(info.code) + " row '" + shown + "' is no line of the file");
        if (info.game == kestova::GameCode::DLT)
            FUZZ_CHECK(sqlite3_column_type(row, info.fields) == SQLITE_TEXT &&
                           sqlite3_column_bytes(row, info.fields) == 0,
                       shown);
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
}

int StoredRows(const std::string& dbPath, const char* table, std::string* badRow) {
    sqlite3* db = nullptr;
    FUZZ_CHECK(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
               dbPath);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("select qs, rq, date(rq) from \"") + table + "\"";
    FUZZ_CHECK(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
               sqlite3_errmsg(db));
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        // The schema's promise: an issue, and a date that is a date (or none).
        const bool hasIssue = sqlite3_column_bytes(stmt, 0) > 0;
        const bool dateOk = sqlite3_column_type(stmt, 1) == SQLITE_NULL ||
                            sqlite3_column_type(stmt, 2) != SQLITE_NULL;
        if ((!hasIssue || !dateOk) && badRow->empty())
            *badRow = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) +
                      " " +
                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)
                                                        ?: (const unsigned char*)"");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// One import of drawPath into dbPath; the offered count, the tally and the messages.
int Import(kestova::GameCode game, const std::string& dbPath, const std::string& drawPath,
           size_t& messages, kestova::ImportCounts& counts) {
    CFuzzHost host;
    kestova::CAdoDatabase db;
    FUZZ_CHECK(db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbPath),
               db.GetErrorText());
    db.SetRetryPolicy(1, 0);
    const int offered = kestova::ImportDrawFile(db, game, drawPath, host, host, nullptr, &counts);
    db.Close();
    FUZZ_CHECK(host.caption == "Kestova", host.caption);
    messages = host.messages.size();
    return offered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const CFolder& folder = Folder();
    const kestova::GameInfo& info = kestova::Games()[data[0] % kestova::Games().size()];
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string dbPath = folder.path + "/DLT.db";
    const std::string drawPath = folder.path + "/draw.txt";
    for (const char* suffix : {"-wal", "-shm"}) std::remove((dbPath + suffix).c_str());
    fuzzsupport::WriteBytes(dbPath, folder.emptyDatabase);
    fuzzsupport::WriteBytes(drawPath, file);

    size_t messages = 0;
    kestova::ImportCounts counts;
    const int offered = Import(info.game, dbPath, drawPath, messages, counts);
    std::string badRow;
    const int stored = StoredRows(dbPath, info.table, &badRow);
    const std::string what = std::string(info.code) + " offered " + std::to_string(offered) +
                             " stored " + std::to_string(stored) + " messages " +
                             std::to_string(messages);
    FUZZ_CHECK(offered >= 0 && stored <= offered, what);
    // Nothing else writes this database: no row can have been stored by another.
    FUZZ_CHECK(counts.offered == offered && counts.stored == stored && counts.alreadyStored == 0 &&
                   counts.failed == offered - stored,
               what + " counted failed " + std::to_string(counts.failed));
    FUZZ_CHECK(messages == (offered > stored ? 1u : 0u), what);
    CheckStoredValues(dbPath, info, file);
    FUZZ_CHECK(badRow.empty(), what + "\nrow: " + badRow);
    // fgets hands out at least one byte per line read.
    FUZZ_CHECK(static_cast<size_t>(offered) <= file.size(), what);

    size_t messagesAgain = 0;
    kestova::ImportCounts countsAgain;
    Import(info.game, dbPath, drawPath, messagesAgain, countsAgain);
    const int storedAgain = StoredRows(dbPath, info.table, &badRow);
    FUZZ_CHECK(storedAgain == stored,
               what + "\nthe same file imported again stored " + std::to_string(storedAgain));
    return 0;
}
