// Interim pass-through, to be replaced by the Access SQL translator.
#include "kestova/db/access_sql.h"

#include <sqlite3.h>

#include <cstdio>

namespace kestova {

std::string SqlError::Text() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(number));
    return std::string(hex) + ":" + description + "[" + sqlState + "]";
}

bool TranslateAccessSql(const std::string& accessSql, std::string& sqliteSql, int& parameterCount,
                        SqlError& error) {
    sqliteSql = accessSql;
    parameterCount = 0;
    for (char c : accessSql) parameterCount += (c == '?');
    return true;
}

bool RegisterAccessFunctions(sqlite3* db) { return db != nullptr; }

}  // namespace kestova
