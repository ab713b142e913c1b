// The Access functions as SQLite functions: the catalogue the translator
// checks calls against (name, arity, result type, registered name), and the
// registration of every scalar and aggregate function on a connection,
// including the helpers behind the operators (acc_plus for +, acc_like ...).
#pragma once

#include <string_view>

#include "kestova/db/access_values.h"

struct sqlite3;

namespace kestova {

// How a function's result type follows from its argument.
enum class AccResultRule {
    Fixed,     // always the catalogue's result type
    Argument,  // the argument's type (Min, Max, First, Last)
    Sum        // whole numbers stay whole, anything else is a Double
};

struct CAccessFunction {
    const char* name;     // Access spelling
    const char* sqlName;  // registered name, or SQLite's own aggregate
    int minArgs;
    int maxArgs;
    AccType result;             // Bool results are -1 / 0
    bool deterministic = true;  // false: another value on each call (Rnd, Now, ...)
    bool aggregate = false;     // works on the rows of a group
    AccResultRule rule = AccResultRule::Fixed;
    // The translator passes the VarType it knows of the argument after it
    // (VarType, TypeName): the registered function takes one more argument.
    bool typeArgument = false;
};

// Looks a function up by its Access name in any case, with or without a
// trailing '$': the scalar functions and the aggregates. Null for names
// Access does not know (or that the translator writes itself, such as IIf).
const CAccessFunction* FindAccessFunction(std::string_view name);

bool RegisterAccessFunctionSet(sqlite3* db);

}  // namespace kestova
