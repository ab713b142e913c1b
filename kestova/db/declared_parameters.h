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
// (a declaration the statement never uses is left out; one that a field's
// name hides is not even checked). False with an error naming the parameter
// whose value does not fit its type.
bool DeclaredParams(const std::vector<CDeclaredParameter>& declared,
                    const std::vector<std::string>& values, std::vector<DbParam>& params,
                    SqlError& error);

// What a statement (GBK) probably does not mean, one GBK line each, to be
// said before it runs: a declared parameter that a field's name hides.
// Empty for a statement without PARAMETERS or one that does not translate.
std::vector<std::string> StatementWarnings(const std::string& sqlGbk);

}  // namespace kestova
