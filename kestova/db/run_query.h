// RunQuery: the one statement runner. Turns the rows of a statement into the
// results text (fields joined by one space, each row followed by CR LF, rows
// reversed when the SQL box's upper-cased text contains "TOP").
#pragma once

#include <string>
#include <vector>

#include "kestova/db/trend_state.h"

namespace kestova {

std::string RunQuery(CTrendState& state, const std::string& sql,
                     const std::vector<DbParam>& params = {});

}  // namespace kestova
