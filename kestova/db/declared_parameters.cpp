// Checking and ordering the values given for PARAMETERS declarations.
#include "kestova/db/declared_parameters.h"

#include <algorithm>
#include <utility>

#include "common/ascii_case.h"
#include "common/gbk.h"

namespace kestova {

bool DeclaredParams(const std::vector<CDeclaredParameter>& declared,
                    const std::vector<std::string>& values, std::vector<DbParam>& params,
                    SqlError& error) {
    std::vector<std::pair<int, DbParam>> numbered;
    for (size_t i = 0; i < declared.size() && i < values.size(); ++i) {
        if (declared[i].shadowed) continue;  // the statement means the field: no value
        bool number = false;
        std::string bound;
        if (!DeclaredParameterValue(declared[i], values[i], number, bound, error)) return false;
        if (declared[i].index == 0) continue;  // declared but not used by the statement
        bound = common::Utf8ToGbk(bound);
        numbered.push_back(
            {declared[i].index, number ? DbParam::Number(bound) : DbParam::Text(bound)});
    }
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& n : numbered) params.push_back(std::move(n.second));
    return true;
}

std::vector<std::string> StatementWarnings(const std::string& sqlGbk) {
    std::vector<std::string> warnings;
    // Only a declaration can be hidden: most statements need no second translation.
    if (common::AsciiUpperCopy(sqlGbk).find("PARAMETERS") == std::string::npos) return warnings;
    CAccessTranslation translation;
    SqlError error;
    if (!TranslateAccessSql(common::GbkToUtf8(sqlGbk), translation, error)) return warnings;
    for (const std::string& w : translation.warnings) warnings.push_back(common::Utf8ToGbk(w));
    return warnings;
}

}  // namespace kestova
