// Fuzz target: a draw file of any bytes imported into a fresh draw database.
// The first input byte picks the game, the rest is the file. Holds for any
// file: no more rows are stored than lines were offered, every offered line is
// either stored or told about in exactly one message, the caption is given
// back, and importing the same file again stores nothing more.
#include <sqlite3.h>
#include <unistd.h>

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

// One import of drawPath into dbPath; the offered count and the messages.
int Import(kestova::GameCode game, const std::string& dbPath, const std::string& drawPath,
           size_t& messages) {
    CFuzzHost host;
    kestova::CAdoDatabase db;
    FUZZ_CHECK(db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbPath),
               db.GetErrorText());
    db.SetRetryPolicy(1, 0);
    const int offered = kestova::ImportDrawFile(db, game, drawPath, host, host);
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
    const int offered = Import(info.game, dbPath, drawPath, messages);
    std::string badRow;
    const int stored = StoredRows(dbPath, info.table, &badRow);
    const std::string what = std::string(info.code) + " offered " + std::to_string(offered) +
                             " stored " + std::to_string(stored) + " messages " +
                             std::to_string(messages);
    FUZZ_CHECK(offered >= 0 && stored <= offered, what);
    FUZZ_CHECK(static_cast<size_t>(offered - stored) == messages, what);
    FUZZ_CHECK(badRow.empty(), what + "\nrow: " + badRow);
    // fgets hands out at least one byte per line read.
    FUZZ_CHECK(static_cast<size_t>(offered) <= file.size(), what);

    size_t messagesAgain = 0;
    Import(info.game, dbPath, drawPath, messagesAgain);
    const int storedAgain = StoredRows(dbPath, info.table, &badRow);
    FUZZ_CHECK(storedAgain == stored,
               what + "\nthe same file imported again stored " + std::to_string(storedAgain));
    return 0;
}
