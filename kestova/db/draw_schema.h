// The draw tables as resources/schema.sql declares them: the one statement of
// their columns, read back through SQLite so that nothing else repeats them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestova {

struct CDrawColumn {
    enum class Type { Text, Integer, Real, Date };
    std::string name;  // as declared: "QS", "H1", ...
    Type type = Type::Text;
};

// The column that holds a draw's date, stored as ISO text ("YYYY-MM-DD").
extern const char* const kDrawDateColumn;

// The columns of a draw table in declared order ("dlt", "3d"; any letter
// case), or null for a name that is not a draw table.
const std::vector<CDrawColumn>* FindDrawTableColumns(std::string_view table);

}  // namespace kestova
