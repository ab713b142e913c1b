// The values of a statement's PARAMETERS declarations as the database binds
// them: shared by the window's dialog and kestova-cli's --param.
#pragma once

#include <string>
#include <vector>

#include "kestova/db/access_sql.h"
#include "kestova/db/ado_database.h"

namespace kestova {

// values holds one UTF-8 text per declaration, in declaration order. params
// receives them checked against their types, GBK, in parameter number order
// (a declaration the statement never uses is left out). False with an error
// naming the parameter whose value does not fit its type.
bool DeclaredParams(const std::vector<CDeclaredParameter>& declared,
                    const std::vector<std::string>& values, std::vector<DbParam>& params,
                    SqlError& error);

}  // namespace kestova
