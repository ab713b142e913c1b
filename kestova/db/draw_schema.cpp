// Reads the draw tables' columns from the built-in resources/schema.sql: the
// schema runs once on an in-memory database and PRAGMA table_info lists each
// table's columns.
#include "kestova/db/draw_schema.h"

#include <sqlite3.h>

#include <map>

#include "common/ascii_case.h"
#include "kestova/base/embedded_files.h"

namespace kestova {

const char* const kDrawDateColumn = "RQ";

namespace {

CDrawColumn::Type ColumnType(const std::string& name, const std::string& declared) {
    if (common::EqualsNoCaseAscii(name, kDrawDateColumn)) return CDrawColumn::Type::Date;
    std::string type = common::AsciiUpperCopy(declared);
    if (type.find("INT") != std::string::npos) return CDrawColumn::Type::Integer;
    if (type.find("REAL") != std::string::npos) return CDrawColumn::Type::Real;
    return CDrawColumn::Type::Text;
}

using CTableMap = std::map<std::string, std::vector<CDrawColumn>>;

CTableMap ReadSchema() {
    CTableMap tables;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return tables;
    }
    std::string schema(EmbeddedFile("schema.sql"));
    sqlite3_stmt* list = nullptr;
    if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &list,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW) {
            std::string table = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
            sqlite3_stmt* info = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?)", -1, &info,
                                   nullptr) != SQLITE_OK)
                continue;
            sqlite3_bind_text(info, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            std::vector<CDrawColumn>& columns = tables[common::AsciiLowerCopy(table)];
            while (sqlite3_step(info) == SQLITE_ROW) {
                CDrawColumn c;
                c.name = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
                c.type =
                    ColumnType(c.name, reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
                columns.push_back(c);
            }
            sqlite3_finalize(info);
        }
    }
    sqlite3_finalize(list);
    sqlite3_close(db);
    return tables;
}

}  // namespace

const std::vector<CDrawColumn>* FindDrawTableColumns(std::string_view table) {
    static const CTableMap tables = ReadSchema();
    auto it = tables.find(common::AsciiLowerCopy(table));
    return it == tables.end() ? nullptr : &it->second;
}

}  // namespace kestova
