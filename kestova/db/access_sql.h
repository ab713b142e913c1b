// Access SQL on SQLite: translation of one Access (Jet) statement into SQLite
// SQL with Access's meaning, and the Access functions registered on a
// connection. Texts are UTF-8 here; the database layer converts from GBK.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace kestova {

// An error in the program's one-line form "%x:%s[%s]".
struct SqlError {
    uint32_t number = 0x80040e14;
    std::string description;
    std::string sqlState = "42000";
    std::string Text() const;
};

// Translates one Access statement. parameterCount receives the number of
// positional parameters (?). Fails with a one-line error for anything that
// cannot be translated with Access's meaning, and for a second statement.
bool TranslateAccessSql(const std::string& accessSql, std::string& sqliteSql, int& parameterCount,
                        SqlError& error);

// Registers the Access functions (IIf, Format, Str, ...) and helpers used by
// translated statements on db, and turns off SQLite's reading of an unknown
// "name" as a text. Returns false if SQLite refused one.
bool RegisterAccessFunctions(sqlite3* db);

}  // namespace kestova
