// Access SQL on SQLite: tokenize, parse with VBA precedence, write SQLite SQL.
#include "kestova/db/access_sql.h"

#include <sqlite3.h>

#include <cstdio>

#include "kestova/db/access_emitter.h"
#include "kestova/db/access_functions.h"
#include "kestova/db/access_parser.h"

namespace kestova {

std::string SqlError::Text() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(number));
    return std::string(hex) + ":" + description + "[" + sqlState + "]";
}

bool TranslateAccessSql(const std::string& accessSql, std::string& sqliteSql, int& parameterCount,
                        SqlError& error) {
    sqliteSql.clear();
    parameterCount = 0;
    try {
        CAccessParser parser(accessSql);
        CStatement statement = parser.ParseStatement();
        CAccessEmitter emitter(accessSql);
        sqliteSql = emitter.EmitStatement(statement);
        parameterCount = parser.ParameterCount();
        return true;
    } catch (const CSqlTranslateError& e) {
        error = SqlError{};
        error.description = e.what();
        sqliteSql.clear();
        return false;
    }
}

bool RegisterAccessFunctions(sqlite3* db) {
    if (!db) return false;
    // A misspelt column must fail, not turn into the text of its name: names
    // are always written in double quotes and texts in single quotes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return RegisterAccessFunctionSet(db);
}

}  // namespace kestova
