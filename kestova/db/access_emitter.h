// Writes a parsed Access statement as SQLite SQL with the same meaning: every
// expression fully parenthesised, names quoted, literals in SQLite form, and
// the rewrites that keep Access's results (TOP with ties, + by operand type,
// -1 for True, case-insensitive text comparison, functions as acc_* calls).
// Plain column references stay plain so that large reads run at full speed.
#pragma once

#include <string>
#include <vector>

#include "kestova/db/access_ast.h"
#include "kestova/db/access_values.h"

namespace kestova {

class CAccessEmitter {
public:
    explicit CAccessEmitter(const std::string& source) : m_source(source) {}

    // Throws CSqlTranslateError for what cannot be written with Access's meaning.
    std::string EmitStatement(const CStatement& statement);

private:
    struct CEmitted {
        std::string sql;
        AccType type = AccType::Unknown;
        bool condition = false;  // Bool in SQLite's 1/0 form rather than -1/0
        bool column = false;     // a plain column reference
        bool noCase = false;     // a column that already compares without case
        bool uniqueKey = false;  // QS of the one draw table in FROM
    };
    struct CColumnInfo {
        std::string name;
        AccType type = AccType::Unknown;
    };
    struct CSource {
        std::string key;  // alias, or the table name
        bool known = false;
        bool drawTable = false;
        std::vector<CColumnInfo> columns;
    };
    struct CScope {
        std::vector<CSource> sources;
        const CScope* outer = nullptr;
        bool singleTable = false;
    };
    struct CShape {
        std::vector<CColumnInfo> columns;
        bool known = true;
    };
    struct CFlatItem {
        bool resolved = false;
        CEmitted value;
        std::string alias;
    };

    std::string EmitSelectStmt(const CSelectStmt& stmt, const CScope* outer, CShape& shape,
                               bool allowInto);
    std::string EmitCore(const CSelectCore& core, const std::vector<COrderTerm>& orderBy,
                         const CScope* outer, CShape& shape);
    std::string EmitFrom(const CFromNode& node, CScope& scope);
    void CheckAccessRules(const CSelectCore& core, const std::vector<COrderTerm>& orderBy,
                          const CScope& scope);
    void CheckGrouped(const CExpr& e, const CExpr& item, const CScope& scope,
                      const std::vector<std::string>& grouped);
    bool IsLocalColumn(const CExpr& e, const CScope& scope) const;

    CEmitted Emit(const CExpr& e, const CScope& scope, bool wantCondition = false);
    CEmitted EmitColumn(const CExpr& e, const CScope& scope);
    CEmitted EmitBinary(const CExpr& e, const CScope& scope, bool wantCondition);
    CEmitted EmitLogical(const CExpr& e, const CScope& scope, bool wantCondition);
    CEmitted EmitComparison(const CExpr& e, const CScope& scope);
    CEmitted EmitCall(const CExpr& e, const CScope& scope);
    CEmitted EmitDateOperand(const CExpr& e, const CScope& scope, AccType otherType);
    std::string EmitSubquery(const CSelectStmt& stmt, const CScope& scope, CShape& shape);

    static std::string AsValue(const CEmitted& r);
    // The value of an operand compared with a number: Access reads a numeric
    // text as its number, which SQLite does only through a column's affinity.
    static std::string AsComparedWithNumber(const CEmitted& r);
    static std::string AsCondition(const CEmitted& r) { return r.sql; }
    std::string Excerpt(const CExpr& e) const;
    [[noreturn]] void Unsupported(const std::string& what) const;

    const std::string& m_source;
    // Set while expressions are written only to be compared with each other:
    // every column of the query's own tables is written with its table, so
    // that dlt.h1 and h1 read as the same field.
    bool m_qualifyColumns = false;
};

// The quoted form of a name: "name", with " doubled.
std::string QuoteSqlName(const std::string& name);
// The quoted form of a text literal: 'text', with ' doubled.
std::string QuoteSqlText(const std::string& text);

}  // namespace kestova
