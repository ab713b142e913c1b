// The Access functions as SQLite functions: the catalogue the translator
// checks calls against (name, arity, result type, registered name), and the
// registration of every scalar and aggregate function on a connection,
// including the helpers behind the operators (acc_plus for +, acc_like ...).
#pragma once

#include <string_view>

#include "kestova/db/access_values.h"

struct sqlite3;

namespace kestova {

struct CAccessFunction {
    const char* name;     // Access spelling
    const char* sqlName;  // registered name
    int minArgs;
    int maxArgs;
    AccType result;  // Bool results are -1 / 0
};

// Looks a scalar function up by its Access name in any case, with or without
// a trailing '$'. Null for names Access does not know (or that the
// translator writes itself, such as IIf and the aggregates).
const CAccessFunction* FindAccessFunction(std::string_view name);

bool RegisterAccessFunctionSet(sqlite3* db);

}  // namespace kestova
