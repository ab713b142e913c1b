// Access statement to SQLite SQL.
#include "kestova/db/access_emitter.h"

#include <cmath>
#include <cstring>

#include "kestova/db/access_dates.h"
#include "kestova/db/access_functions.h"
#include "kestova/db/access_lexer.h"

namespace kestova {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool IsNumeric(AccType t) {
    return t == AccType::Integer || t == AccType::Real || t == AccType::Bool;
}

AccType Unify(AccType a, AccType b) {
    if (a == b) return a;
    if (a == AccType::Null) return b;
    if (b == AccType::Null) return a;
    if (IsNumeric(a) && IsNumeric(b))
        return (a == AccType::Real || b == AccType::Real) ? AccType::Real : AccType::Integer;
    return AccType::Unknown;
}

// The draw tables of the database and the types of their columns.
struct CKnownTable {
    const char* name;
    int mainNumbers;
    const char* extras;  // further integer columns after H1..Hn
    bool hasT;
};

const CKnownTable kDrawTables[] = {
    {"dlt", 5, "L1 L2", true}, {"ssq", 6, "L1", false}, {"3d", 3, "S1 S2 S3", false},
    {"p3", 3, "", false},      {"p5", 5, "", false},    {"t22x5", 5, "", false},
    {"7xc", 7, "", false},     {"7lc", 7, "L1", false},
};

const CKnownTable* FindDrawTable(const std::string& name) {
    std::string l = Lower(name);
    for (const auto& t : kDrawTables)
        if (l == t.name) return &t;
    return nullptr;
}

struct CTypedName {
    std::string name;
    AccType type;
};

std::vector<CTypedName> DrawTableColumns(const CKnownTable& t) {
    std::vector<CTypedName> cols{{"QS", AccType::Text}, {"RQ", AccType::Date}};
    for (int i = 1; i <= t.mainNumbers; ++i)
        cols.push_back({"H" + std::to_string(i), AccType::Integer});
    std::string extras = t.extras;
    size_t pos = 0;
    while (pos < extras.size()) {
        size_t sp = extras.find(' ', pos);
        if (sp == std::string::npos) sp = extras.size();
        cols.push_back({extras.substr(pos, sp - pos), AccType::Integer});
        pos = sp + 1;
    }
    if (t.hasT) cols.push_back({"T", AccType::Text});
    return cols;
}

bool IsTextLike(AccType t) {
    return t == AccType::Text || t == AccType::Date || t == AccType::Unknown;
}

std::string FormatNumberLiteral(double v) {
    // TOP beyond any table's size means every row.
    if (v > 1e18) v = 1e18;
    char buf[64];
    if (std::trunc(v) == v)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

bool IsAggregateName(const std::string& name) {
    static const char* const kAggregates[] = {"COUNT", "SUM",   "AVG",    "MIN", "MAX", "FIRST",
                                              "LAST",  "STDEV", "STDEVP", "VAR", "VARP"};
    std::string upper = Upper(name);
    for (const char* a : kAggregates)
        if (upper == a) return true;
    return false;
}

bool HasAggregate(const CExpr& e) {
    if (e.kind == ExprKind::Call && IsAggregateName(e.text)) return true;
    for (const auto& a : e.args)
        if (HasAggregate(*a)) return true;
    return false;
}

bool IsPosition(const CExpr& e) {
    return e.kind == ExprKind::Number &&
           e.text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string QuoteSqlName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string QuoteSqlText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string CAccessEmitter::AsValue(const CEmitted& r) {
    return r.condition ? "(- " + r.sql + ")" : r.sql;
}

std::string CAccessEmitter::AsComparedWithNumber(const CEmitted& r) {
    bool text = !r.condition && ((r.type == AccType::Text && !r.noCase) ||
                                 (r.type == AccType::Unknown && !r.column));
    return text ? "acc_num(" + AsValue(r) + ")" : AsValue(r);
}

std::string CAccessEmitter::Excerpt(const CExpr& e) const {
    return SqlExcerpt(m_source, e.begin, e.end);
}

void CAccessEmitter::Unsupported(const std::string& what) const {
    throw CSqlTranslateError("Unsupported in this program: " + what + ".");
}

// ---- statements ----------------------------------------------------------------

std::string CAccessEmitter::EmitStatement(const CStatement& st) {
    switch (st.kind) {
        case CStatement::Kind::Select: {
            CShape shape;
            const CSelectStmt& s = *st.select;
            if (s.branches.size() == 1 && s.branches[0].core &&
                !s.branches[0].core->intoTable.empty()) {
                std::string target = s.branches[0].core->intoTable;
                return "CREATE TABLE " + QuoteSqlName(target) + " AS " +
                       EmitSelectStmt(s, nullptr, shape, true);
            }
            return EmitSelectStmt(s, nullptr, shape, false);
        }
        case CStatement::Kind::Insert: {
            std::string sql = "INSERT INTO " + QuoteSqlName(st.table);
            if (!st.columns.empty()) {
                sql += " (";
                for (size_t i = 0; i < st.columns.size(); ++i)
                    sql += (i ? ", " : "") + QuoteSqlName(st.columns[i]);
                sql += ")";
            }
            if (st.select) {
                CShape shape;
                return sql + " " + EmitSelectStmt(*st.select, nullptr, shape, false);
            }
            const CKnownTable* known = FindDrawTable(st.table);
            std::vector<CTypedName> tableColumns;
            if (known) tableColumns = DrawTableColumns(*known);
            CScope empty;
            sql += " VALUES (";
            for (size_t i = 0; i < st.values.size(); ++i) {
                CEmitted r = Emit(*st.values[i], empty);
                std::string v = AsValue(r);
                std::string target = i < st.columns.size() ? st.columns[i]
                                     : st.columns.empty() && i < tableColumns.size()
                                         ? tableColumns[i].name
                                         : std::string();
                // A draw date given as any date text is stored in the ISO form.
                if (known && SameName(target, "RQ") && r.type != AccType::Date)
                    v = "acc_datestore(" + v + ")";
                sql += (i ? ", " : "") + v;
            }
            return sql + ")";
        }
        case CStatement::Kind::Update: {
            CScope scope;
            CSource src;
            src.key = st.table;
            const CKnownTable* known = FindDrawTable(st.table);
            if (known) {
                src.known = src.drawTable = true;
                for (const auto& c : DrawTableColumns(*known))
                    src.columns.push_back({c.name, c.type});
            }
            scope.sources.push_back(src);
            scope.singleTable = true;
            std::string sql = "UPDATE " + QuoteSqlName(st.table) + " SET ";
            for (size_t i = 0; i < st.set.size(); ++i) {
                const CExpr& target = *st.set[i].first;
                CEmitted r = Emit(*st.set[i].second, scope);
                std::string v = AsValue(r);
                if (known && SameName(target.text, "RQ") && r.type != AccType::Date)
                    v = "acc_datestore(" + v + ")";
                sql += (i ? ", " : "") + QuoteSqlName(target.text) + " = " + v;
            }
            if (st.where) sql += " WHERE " + AsCondition(Emit(*st.where, scope, true));
            return sql;
        }
        case CStatement::Kind::Delete: {
            CScope scope;
            CSource src;
            src.key = st.table;
            if (const CKnownTable* known = FindDrawTable(st.table)) {
                src.known = src.drawTable = true;
                for (const auto& c : DrawTableColumns(*known))
                    src.columns.push_back({c.name, c.type});
            }
            scope.sources.push_back(src);
            std::string sql = "DELETE FROM " + QuoteSqlName(st.table);
            if (st.where) sql += " WHERE " + AsCondition(Emit(*st.where, scope, true));
            return sql;
        }
        case CStatement::Kind::CreateTable: {
            std::string sql = "CREATE TABLE " + QuoteSqlName(st.table) + " (";
            bool counterKey = false;
            for (size_t i = 0; i < st.columnDefs.size(); ++i) {
                const CColumnDef& c = st.columnDefs[i];
                static const char* const kText[] = {
                    "TEXT",         "CHAR",  "VARCHAR",  "CHARACTER", "STRING",
                    "ALPHANUMERIC", "NCHAR", "NVARCHAR", "MEMO",      "LONGTEXT",
                    "LONGCHAR",     "NOTE",  "NTEXT",    "GUID",      "UNIQUEIDENTIFIER"};
                static const char* const kInteger[] = {"BYTE",     "TINYINT",  "INTEGER1", "SHORT",
                                                       "SMALLINT", "INTEGER2", "LONG",     "INT",
                                                       "INTEGER",  "INTEGER4", "YESNO",    "BIT",
                                                       "LOGICAL",  "LOGICAL1", "BOOLEAN"};
                static const char* const kReal[] = {
                    "SINGLE",     "REAL",   "FLOAT4",  "IEEESINGLE", "DOUBLE", "FLOAT",    "FLOAT8",
                    "IEEEDOUBLE", "NUMBER", "NUMERIC", "DECIMAL",    "DEC",    "CURRENCY", "MONEY"};
                static const char* const kDate[] = {"DATETIME", "DATE", "TIME", "TIMESTAMP"};
                static const char* const kBlob[] = {"BINARY", "VARBINARY", "LONGBINARY",
                                                    "IMAGE",  "OLEOBJECT", "GENERAL"};
                auto in = [&](const char* const* list, size_t n) {
                    for (size_t k = 0; k < n; ++k)
                        if (c.type == list[k]) return true;
                    return false;
                };
                std::string type;
                bool counter =
                    c.type == "COUNTER" || c.type == "AUTOINCREMENT" || c.type == "IDENTITY";
                if (in(kText, std::size(kText)))
                    type = "TEXT COLLATE NOCASE";
                else if (in(kInteger, std::size(kInteger)) || counter)
                    type = "INTEGER";
                else if (in(kReal, std::size(kReal)))
                    type = "REAL";
                else if (in(kDate, std::size(kDate)))
                    type = "TEXT";
                else if (in(kBlob, std::size(kBlob)))
                    type = "BLOB";
                else
                    throw CSqlTranslateError("Syntax error in field definition.");
                sql += (i ? ", " : "") + QuoteSqlName(c.name) + " " + type;
                if (counter) {
                    bool otherKey = !st.primaryKey.empty();
                    for (const auto& d : st.columnDefs)
                        if (&d != &c && d.primaryKey) otherKey = true;
                    if (otherKey || counterKey)
                        Unsupported("a COUNTER field beside another primary key");
                    // Only an INTEGER PRIMARY KEY numbers itself in SQLite.
                    sql += " PRIMARY KEY AUTOINCREMENT";
                    counterKey = true;
                } else if (c.primaryKey) {
                    sql += " PRIMARY KEY";
                }
                if (c.notNull) sql += " NOT NULL";
                if (c.unique) sql += " UNIQUE";
            }
            auto list = [](const std::vector<std::string>& names) {
                std::string s = "(";
                for (size_t i = 0; i < names.size(); ++i)
                    s += (i ? ", " : "") + QuoteSqlName(names[i]);
                return s + ")";
            };
            if (!st.primaryKey.empty()) {
                if (counterKey) Unsupported("a COUNTER field beside another primary key");
                sql += ", PRIMARY KEY " + list(st.primaryKey);
            }
            for (const auto& u : st.uniqueKeys) sql += ", UNIQUE " + list(u);
            return sql + ")";
        }
        case CStatement::Kind::DropTable:
            return "DROP TABLE " + QuoteSqlName(st.table);
        case CStatement::Kind::CreateIndex: {
            std::string sql = std::string("CREATE ") + (st.uniqueIndex ? "UNIQUE " : "") +
                              "INDEX " + QuoteSqlName(st.index) + " ON " + QuoteSqlName(st.table) +
                              " (";
            for (size_t i = 0; i < st.columns.size(); ++i)
                sql += (i ? ", " : "") + QuoteSqlName(st.columns[i]) +
                       (st.descending[i] ? " DESC" : "");
            return sql + ")";
        }
        case CStatement::Kind::DropIndex:
            return "DROP INDEX " + QuoteSqlName(st.index);
    }
    return {};
}

// ---- SELECT --------------------------------------------------------------------

std::string CAccessEmitter::EmitSelectStmt(const CSelectStmt& stmt, const CScope* outer,
                                           CShape& shape, bool allowInto) {
    for (const auto& b : stmt.branches)
        if (b.core && !b.core->intoTable.empty() && !(allowInto && stmt.branches.size() == 1))
            Unsupported("SELECT ... INTO inside another statement or a union");
    if (stmt.branches.size() == 1) {
        const CSelectBranch& b = stmt.branches[0];
        if (b.core) return EmitCore(*b.core, stmt.orderBy, outer, shape);
        if (stmt.orderBy.empty()) return EmitSelectStmt(*b.nested, outer, shape, false);
        // (SELECT ...) ORDER BY x: order the parenthesised result.
        CShape inner;
        std::string innerSql = EmitSelectStmt(*b.nested, outer, inner, false);
        CScope scope;
        scope.outer = outer;
        CSource src;
        src.key = "_u";
        src.known = inner.known;
        src.columns = inner.columns;
        scope.sources.push_back(src);
        shape = inner;
        std::string sql = "SELECT * FROM (" + innerSql + ") AS \"_u\" ORDER BY ";
        for (size_t i = 0; i < stmt.orderBy.size(); ++i) {
            const CExpr& e = *stmt.orderBy[i].expr;
            std::string term;
            AccType type = AccType::Unknown;
            if (IsPosition(e)) {
                size_t k = std::strtoul(e.text.c_str(), nullptr, 10);
                term = e.text;
                if (k >= 1 && k <= inner.columns.size()) type = inner.columns[k - 1].type;
            } else {
                CEmitted r = Emit(e, scope);
                term = AsValue(r);
                type = r.condition ? AccType::Bool : r.type;
            }
            if (IsTextLike(type)) term += " COLLATE NOCASE";
            sql += (i ? ", " : "") + term + (stmt.orderBy[i].descending ? " DESC" : "");
        }
        return sql;
    }
    std::string sql;
    for (size_t i = 0; i < stmt.branches.size(); ++i) {
        const CSelectBranch& b = stmt.branches[i];
        CShape branchShape;
        std::string part;
        if (b.core) {
            if (b.core->hasTop) Unsupported("TOP in a UNION branch that is not in parentheses");
            part = EmitCore(*b.core, {}, outer, branchShape);
        } else {
            part = "SELECT * FROM (" + EmitSelectStmt(*b.nested, outer, branchShape, false) + ")";
        }
        if (i == 0) {
            shape = branchShape;
        } else {
            sql += stmt.unionAll[i - 1] ? " UNION ALL " : " UNION ";
            if (!branchShape.known || branchShape.columns.size() != shape.columns.size())
                shape.known = false;
            for (size_t k = 0; k < shape.columns.size() && k < branchShape.columns.size(); ++k)
                shape.columns[k].type = Unify(shape.columns[k].type, branchShape.columns[k].type);
        }
        sql += part;
    }
    if (!stmt.orderBy.empty()) {
        CScope scope;
        scope.outer = outer;
        sql += " ORDER BY ";
        // The union's rows sort by its result columns, texts without case.
        for (size_t i = 0; i < stmt.orderBy.size(); ++i) {
            const CExpr& e = *stmt.orderBy[i].expr;
            std::string term;
            AccType type = AccType::Unknown;
            if (IsPosition(e)) {
                size_t k = std::strtoul(e.text.c_str(), nullptr, 10);
                term = e.text;
                if (k >= 1 && k <= shape.columns.size()) type = shape.columns[k - 1].type;
            } else {
                CEmitted r = Emit(e, scope);
                term = AsValue(r);
                type = r.condition ? AccType::Bool : r.type;
                if (e.kind == ExprKind::Column && e.qualifier.empty())
                    for (const auto& c : shape.columns)
                        if (SameName(c.name, e.text)) type = c.type;
            }
            if (IsTextLike(type)) term += " COLLATE NOCASE";
            sql += (i ? ", " : "") + term + (stmt.orderBy[i].descending ? " DESC" : "");
        }
    }
    return sql;
}

std::string CAccessEmitter::EmitFrom(const CFromNode& node, CScope& scope) {
    switch (node.kind) {
        case CFromNode::Kind::Table: {
            CSource src;
            src.key = node.alias.empty() ? node.table : node.alias;
            if (const CKnownTable* known = FindDrawTable(node.table)) {
                src.known = src.drawTable = true;
                for (const auto& c : DrawTableColumns(*known))
                    src.columns.push_back({c.name, c.type});
            }
            scope.sources.push_back(src);
            std::string sql = QuoteSqlName(node.table);
            if (!node.alias.empty()) sql += " AS " + QuoteSqlName(node.alias);
            return sql;
        }
        case CFromNode::Kind::Derived: {
            CShape shape;
            std::string sub = EmitSelectStmt(*node.select, scope.outer, shape, false);
            CSource src;
            src.key = node.alias;
            src.known = shape.known;
            src.columns = shape.columns;
            scope.sources.push_back(src);
            std::string sql = "(" + sub + ")";
            if (!node.alias.empty()) sql += " AS " + QuoteSqlName(node.alias);
            return sql;
        }
        case CFromNode::Kind::Join: {
            std::string left = EmitFrom(*node.left, scope);
            std::string right = EmitFrom(*node.right, scope);
            if (node.right->kind == CFromNode::Kind::Join) right = "(" + right + ")";
            std::string on = AsCondition(Emit(*node.on, scope, true));
            return left + " " + node.joinType + " JOIN " + right + " ON " + on;
        }
    }
    return {};
}

std::string CAccessEmitter::EmitCore(const CSelectCore& core,
                                     const std::vector<COrderTerm>& orderBy, const CScope* outer,
                                     CShape& shape) {
    CScope scope;
    scope.outer = outer;
    std::string from;
    for (size_t i = 0; i < core.from.size(); ++i)
        from += (i ? ", " : "") + EmitFrom(*core.from[i], scope);
    scope.singleTable = core.from.size() == 1 && core.from[0]->kind == CFromNode::Kind::Table;
    if (core.distinctRow && !scope.singleTable && !core.from.empty())
        Unsupported("DISTINCTROW over several tables");

    // Select list, with the flat list of output columns that positions in
    // ORDER BY refer to.
    shape = CShape{};
    std::vector<CFlatItem> flat;
    std::string items;
    int exprNumber = 1000;
    auto addSourceColumns = [&](const CSource& src) {
        if (!src.known) {
            shape.known = false;
            flat.push_back(CFlatItem{});
            return;
        }
        for (const auto& c : src.columns) {
            shape.columns.push_back(c);
            CFlatItem f;
            f.resolved = true;
            f.value.sql =
                (src.key.empty() ? "" : QuoteSqlName(src.key) + ".") + QuoteSqlName(c.name);
            f.value.type = c.type;
            f.value.column = true;
            f.value.noCase = src.drawTable && (c.type == AccType::Text || c.type == AccType::Date);
            f.value.uniqueKey = src.drawTable && scope.singleTable && SameName(c.name, "QS");
            flat.push_back(f);
        }
    };
    for (size_t i = 0; i < core.items.size(); ++i) {
        const CSelectItem& item = core.items[i];
        if (i) items += ", ";
        if (!item.expr) {
            if (item.starQualifier.empty()) {
                if (scope.sources.empty()) throw CSqlTranslateError("Syntax error in FROM clause.");
                items += "*";
                for (const auto& src : scope.sources) addSourceColumns(src);
            } else {
                const CSource* found = nullptr;
                for (const auto& src : scope.sources)
                    if (SameName(src.key, item.starQualifier)) found = &src;
                items += QuoteSqlName(item.starQualifier) + ".*";
                if (found)
                    addSourceColumns(*found);
                else
                    shape.known = false, flat.push_back(CFlatItem{});
            }
            continue;
        }
        CEmitted r = Emit(*item.expr, scope);
        std::string value = AsValue(r);
        if (core.distinct && IsTextLike(r.type) && !r.noCase) value += " COLLATE NOCASE";
        std::string name;
        if (!item.alias.empty()) {
            name = item.alias;
            value += " AS " + QuoteSqlName(name);
        } else if (item.expr->kind == ExprKind::Column) {
            name = item.expr->text;
        } else {
            // Access names computed columns Expr1000, Expr1001 ...
            name = "Expr" + std::to_string(exprNumber++);
            value += " AS " + QuoteSqlName(name);
        }
        items += value;
        shape.columns.push_back({name, r.condition ? AccType::Bool : r.type});
        CFlatItem f;
        f.resolved = true;
        f.value = r;
        f.value.sql = AsValue(r);
        f.value.condition = false;
        f.alias = item.alias;
        flat.push_back(f);
    }

    CheckAccessRules(core, orderBy, scope);

    std::string rest, fromClause, whereCondition;
    if (!from.empty()) fromClause = " FROM " + from;
    if (core.where) whereCondition = AsCondition(Emit(*core.where, scope, true));
    rest = fromClause + (whereCondition.empty() ? "" : " WHERE " + whereCondition);
    if (!core.groupBy.empty()) {
        rest += " GROUP BY ";
        for (size_t i = 0; i < core.groupBy.size(); ++i) {
            CEmitted r = Emit(*core.groupBy[i], scope);
            std::string term = AsValue(r);
            if (IsTextLike(r.type) && !r.noCase && core.groupBy[i]->kind != ExprKind::Number)
                term += " COLLATE NOCASE";
            rest += (i ? ", " : "") + term;
        }
    }
    if (core.having) rest += " HAVING " + AsCondition(Emit(*core.having, scope, true));

    // ORDER BY: the terms as written for the statement itself, and resolved
    // to expressions for the ranking that keeps TOP's ties.
    std::string order;
    std::vector<std::string> keys;
    std::vector<bool> descending;
    bool unique = false;
    for (size_t i = 0; i < orderBy.size(); ++i) {
        const CExpr& e = *orderBy[i].expr;
        std::string term;
        CEmitted key;
        if (IsPosition(e)) {
            size_t position = std::strtoul(e.text.c_str(), nullptr, 10);
            if (position < 1 || position > flat.size())
                throw CSqlTranslateError("Syntax error in ORDER BY clause.");
            const CFlatItem& f = flat[position - 1];
            term = e.text;
            if (f.resolved) {
                key = f.value;
            } else if (core.hasTop) {
                Unsupported("TOP with ORDER BY a position inside * of a table of unknown columns");
            }
        } else {
            const CFlatItem* aliased = nullptr;
            if (e.kind == ExprKind::Column && e.qualifier.empty())
                for (const auto& f : flat)
                    if (f.resolved && !f.alias.empty() && SameName(f.alias, e.text)) aliased = &f;
            if (aliased) {
                key = aliased->value;
                term = QuoteSqlName(aliased->alias);
            } else {
                key = Emit(e, scope);
                key.sql = AsValue(key);
                key.condition = false;
                term = key.sql;
            }
            if (IsTextLike(key.type) && !key.noCase) term += " COLLATE NOCASE";
        }
        std::string keySql = key.sql;
        if (!keySql.empty() && IsTextLike(key.type) && !key.noCase) keySql += " COLLATE NOCASE";
        order += (i ? ", " : "") + term + (orderBy[i].descending ? " DESC" : "");
        keys.push_back(keySql);
        descending.push_back(orderBy[i].descending);
        if (key.uniqueKey) unique = true;
    }

    std::string head = std::string("SELECT ") + (core.distinct ? "DISTINCT " : "");
    std::string sql = head + items + rest;
    if (!order.empty()) sql += " ORDER BY " + order;
    if (!core.hasTop) return sql;
    std::string n = FormatNumberLiteral(core.topValue);
    if (orderBy.empty() || unique) {
        // Without an order, or ordered by the issue key, no two rows tie.
        if (!core.topPercent) return sql + " LIMIT " + n;
        return sql + " LIMIT (SELECT acc_toppercent(count(*), " + n + ") FROM (" + head + items +
               rest + "))";
    }
    // Access keeps every row that ties with the last one on the ORDER BY
    // values. With one key on plain rows, keep the rows whose key does not
    // come after the n-th row's key: two scans, no sort of the whole table.
    bool aggregate = !core.groupBy.empty() || core.having != nullptr;
    for (const auto& item : core.items)
        if (item.expr && HasAggregate(*item.expr)) aggregate = true;
    bool volatileKey = false;
    for (const auto& k : keys)
        for (const char* f : {"acc_rnd(", "acc_now(", "acc_date(", "acc_time(", "acc_timer("})
            if (k.find(f) != std::string::npos) volatileKey = true;
    if (!core.topPercent && keys.size() == 1 && !core.distinct && !aggregate && !volatileKey) {
        const std::string& k = keys[0];
        std::string offset = " LIMIT 1 OFFSET " + FormatNumberLiteral(core.topValue - 1);
        std::string nth = "(SELECT " + k + rest + " ORDER BY " + k +
                          (descending[0] ? " DESC" : "") + offset + ")";
        std::string keep;
        if (core.topValue < 1) {
            keep = "0";
        } else if (descending[0]) {
            // Nulls sort last: a null n-th key (or fewer than n rows) keeps all.
            keep = "(" + nth + " IS NULL OR " + k + " >= " + nth + ")";
        } else {
            // Nulls sort first and always come within the n-th key.
            keep = "(NOT EXISTS (SELECT 1" + rest + offset + ") OR " + k + " IS NULL OR " + k +
                   " <= " + nth + ")";
        }
        std::string where = whereCondition.empty() ? keep : "(" + whereCondition + ") AND " + keep;
        return head + items + fromClause + " WHERE " + where + " ORDER BY " + order;
    }
    // Otherwise count the rows ranked within n and take that many.
    std::string window, source;
    if (core.distinct) {
        // Rank the distinct rows, so the keys join the distinct list.
        std::string distinctKeys;
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string alias = QuoteSqlName("_k" + std::to_string(i + 1));
            distinctKeys += ", " + keys[i] + " AS " + alias;
            window += (i ? ", " : "") + alias + (descending[i] ? " DESC" : "");
        }
        source = " FROM (SELECT DISTINCT " + items + distinctKeys + rest + ")";
    } else {
        for (size_t i = 0; i < keys.size(); ++i)
            window += (i ? ", " : "") + keys[i] + (descending[i] ? " DESC" : "");
        source = rest;
    }
    std::string ranked = "SELECT rank() OVER (ORDER BY " + window + ") AS \"_r\"";
    if (core.topPercent) ranked += ", count(*) OVER () AS \"_n\"";
    ranked += source;
    std::string keep =
        core.topPercent ? "(\"_r\" - 1) * 100 < " + n + " * \"_n\"" : "\"_r\" <= " + n;
    sql += " LIMIT (SELECT count(*) FROM (" + ranked + ") WHERE " + keep + ")";
    return sql;
}

bool CAccessEmitter::IsLocalColumn(const CExpr& e, const CScope& scope) const {
    for (const auto& src : scope.sources) {
        if (!e.qualifier.empty()) {
            if (SameName(src.key, e.qualifier)) return true;
            continue;
        }
        if (!src.known) return true;
        for (const auto& c : src.columns)
            if (SameName(c.name, e.text)) return true;
    }
    return false;
}

// Access refuses what SQLite would answer with an arbitrary row: a field of
// an aggregate query that is neither grouped nor aggregated.
void CAccessEmitter::CheckGrouped(const CExpr& e, const CExpr& item, const CScope& scope,
                                  const std::vector<std::string>& grouped) {
    switch (e.kind) {
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Date:
        case ExprKind::Null:
        case ExprKind::Boolean:
        case ExprKind::Parameter:
        case ExprKind::Subquery:
        case ExprKind::Exists:
            return;
        default:
            break;
    }
    if (e.kind == ExprKind::Call && IsAggregateName(e.text)) return;
    std::string sql = Lower(AsValue(Emit(e, scope)));
    for (const auto& g : grouped)
        if (g == sql) return;
    if (e.kind == ExprKind::Column) {
        if (IsLocalColumn(e, scope))
            throw CSqlTranslateError(
                "You tried to execute a query that does not include the specified expression '" +
                Excerpt(item) + "' as part of an aggregate function.");
        return;
    }
    for (const auto& a : e.args) CheckGrouped(*a, item, scope, grouped);
}

void CAccessEmitter::CheckAccessRules(const CSelectCore& core,
                                      const std::vector<COrderTerm>& orderBy, const CScope& scope) {
    struct CQualifyGuard {
        bool& flag;
        bool saved;
        ~CQualifyGuard() { flag = saved; }
    } guard{m_qualifyColumns, m_qualifyColumns};
    m_qualifyColumns = true;
    auto isAlias = [&](const CExpr& e) {
        if (e.kind != ExprKind::Column || !e.qualifier.empty()) return false;
        for (const auto& item : core.items)
            if (!item.alias.empty() && SameName(item.alias, e.text)) return true;
        return false;
    };
    bool aggregate = !core.groupBy.empty() || core.having != nullptr;
    for (const auto& item : core.items)
        if (item.expr && HasAggregate(*item.expr)) aggregate = true;
    if (aggregate) {
        std::vector<std::string> grouped;
        for (const auto& g : core.groupBy) grouped.push_back(Lower(AsValue(Emit(*g, scope))));
        for (const auto& item : core.items) {
            if (!item.expr) throw CSqlTranslateError("Cannot group on fields selected with '*'.");
            CheckGrouped(*item.expr, *item.expr, scope, grouped);
        }
        if (core.having) CheckGrouped(*core.having, *core.having, scope, grouped);
        for (const auto& term : orderBy)
            if (!IsPosition(*term.expr) && !isAlias(*term.expr))
                CheckGrouped(*term.expr, *term.expr, scope, grouped);
    }
    if (core.distinct) {
        std::vector<std::string> selected;
        for (const auto& item : core.items) {
            if (!item.expr) return;  // * holds every field
            selected.push_back(Lower(AsValue(Emit(*item.expr, scope))));
        }
        for (const auto& term : orderBy) {
            if (IsPosition(*term.expr) || isAlias(*term.expr)) continue;
            std::string sql = Lower(AsValue(Emit(*term.expr, scope)));
            bool found = false;
            for (const auto& s : selected) found = found || s == sql;
            if (!found)
                throw CSqlTranslateError("ORDER BY clause (" + Excerpt(*term.expr) +
                                         ") conflicts with DISTINCT.");
        }
    }
}

// ---- expressions ---------------------------------------------------------------

std::string CAccessEmitter::EmitSubquery(const CSelectStmt& stmt, const CScope& scope,
                                         CShape& shape) {
    return EmitSelectStmt(stmt, &scope, shape, false);
}

CAccessEmitter::CEmitted CAccessEmitter::EmitColumn(const CExpr& e, const CScope& scope) {
    CEmitted r;
    r.column = true;
    r.sql = e.qualifier.empty() ? QuoteSqlName(e.text)
                                : QuoteSqlName(e.qualifier) + "." + QuoteSqlName(e.text);
    for (const CScope* s = &scope; s; s = s->outer) {
        bool anyUnknown = false;
        for (const auto& src : s->sources) {
            if (!e.qualifier.empty() && !SameName(src.key, e.qualifier)) continue;
            for (const auto& c : src.columns) {
                if (!SameName(c.name, e.text)) continue;
                if (m_qualifyColumns && s == &scope)
                    r.sql =
                        (src.key.empty() ? "" : QuoteSqlName(src.key) + ".") + QuoteSqlName(c.name);
                r.type = c.type;
                r.noCase = src.drawTable && (c.type == AccType::Text || c.type == AccType::Date);
                r.uniqueKey =
                    s == &scope && src.drawTable && s->singleTable && SameName(c.name, "QS");
                return r;
            }
            if (!src.known) anyUnknown = true;
            if (!e.qualifier.empty()) return r;
        }
        if (anyUnknown) {
            // A field of the one table whose columns are not known.
            if (m_qualifyColumns && s == &scope && scope.sources.size() == 1 &&
                !scope.sources[0].key.empty())
                r.sql = QuoteSqlName(scope.sources[0].key) + "." + QuoteSqlName(e.text);
            return r;
        }
    }
    return r;
}

CAccessEmitter::CEmitted CAccessEmitter::Emit(const CExpr& e, const CScope& scope,
                                              bool wantCondition) {
    CEmitted r;
    switch (e.kind) {
        case ExprKind::Number:
            r.sql = e.text;
            r.type =
                e.text.find_first_of(".eE") == std::string::npos ? AccType::Integer : AccType::Real;
            return r;
        case ExprKind::String:
            r.sql = QuoteSqlText(e.text);
            r.type = AccType::Text;
            return r;
        case ExprKind::Date:
            r.sql = QuoteSqlText(e.text);
            r.type = AccType::Date;
            return r;
        case ExprKind::Null:
            r.sql = "NULL";
            r.type = AccType::Null;
            return r;
        case ExprKind::Boolean:
            r.sql = e.number ? "-1" : "0";
            r.type = AccType::Bool;
            return r;
        case ExprKind::Parameter:
            r.sql = "?" + std::to_string(e.number);
            return r;
        case ExprKind::Column:
            return EmitColumn(e, scope);
        case ExprKind::Unary: {
            if (e.text == "NOT") {
                CEmitted a = Emit(*e.args[0], scope, wantCondition);
                if (a.type == AccType::Bool) {
                    r.sql = "(NOT " + AsCondition(a) + ")";
                    r.type = AccType::Bool;
                    r.condition = true;
                } else {
                    // Not on a number flips its bits, as in VBA (Not 0 = -1).
                    r.sql = "acc_not(" + AsValue(a) + ")";
                    r.type = AccType::Integer;
                }
                return r;
            }
            CEmitted a = Emit(*e.args[0], scope);
            if (e.text == "+") {
                a.column = false;
                a.uniqueKey = false;
                return a;
            }
            if (IsNumeric(a.type) || a.type == AccType::Null) {
                r.sql = "(- " + AsValue(a) + ")";
                r.type = a.type == AccType::Bool ? AccType::Integer : a.type;
            } else {
                r.sql = "acc_neg(" + AsValue(a) + ")";
                r.type = AccType::Real;
            }
            return r;
        }
        case ExprKind::Binary:
            return EmitBinary(e, scope, wantCondition);
        case ExprKind::Compare:
            return EmitComparison(e, scope);
        case ExprKind::Like: {
            std::string a = AsValue(Emit(*e.args[0], scope)), b = AsValue(Emit(*e.args[1], scope));
            r.sql = std::string(e.negated ? "(NOT " : "(") + "acc_like(" + a + ", " + b + "))";
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::Between: {
            CEmitted x = Emit(*e.args[0], scope);
            CEmitted lo = EmitDateOperand(*e.args[1], scope, x.type);
            CEmitted hi = EmitDateOperand(*e.args[2], scope, x.type);
            std::string xs = AsValue(x), los = AsValue(lo), his = AsValue(hi);
            auto numericOperand = [](const CEmitted& v) {
                return v.condition || IsNumeric(v.type);
            };
            if (numericOperand(x) || numericOperand(lo) || numericOperand(hi)) {
                xs = AsComparedWithNumber(x);
                los = AsComparedWithNumber(lo);
                his = AsComparedWithNumber(hi);
            }
            if (x.type == AccType::Date) {
                if (IsNumeric(lo.type)) los = "acc_cdate(" + los + ")";
                if (IsNumeric(hi.type)) his = "acc_cdate(" + his + ")";
            }
            bool numeric = IsNumeric(x.type) && IsNumeric(lo.type) && IsNumeric(hi.type);
            r.sql = "(" + xs + (numeric ? "" : " COLLATE NOCASE") + (e.negated ? " NOT" : "") +
                    " BETWEEN " + los + " AND " + his + ")";
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::InList: {
            CEmitted x = Emit(*e.args[0], scope);
            std::vector<CEmitted> values;
            bool anyNumber = x.condition || IsNumeric(x.type);
            for (size_t i = 1; i < e.args.size(); ++i) {
                values.push_back(EmitDateOperand(*e.args[i], scope, x.type));
                anyNumber = anyNumber || values.back().condition || IsNumeric(values.back().type);
            }
            std::string list;
            for (size_t i = 0; i < values.size(); ++i) {
                const CEmitted& v = values[i];
                std::string vs = anyNumber ? AsComparedWithNumber(v) : AsValue(v);
                if (x.type == AccType::Date && IsNumeric(v.type)) vs = "acc_cdate(" + vs + ")";
                list += (i ? ", " : "") + vs;
            }
            std::string xs = anyNumber ? AsComparedWithNumber(x) : AsValue(x);
            r.sql = "(" + xs + (IsNumeric(x.type) ? "" : " COLLATE NOCASE") +
                    (e.negated ? " NOT" : "") + " IN (" + list + "))";
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::InSelect: {
            CEmitted x = Emit(*e.args[0], scope);
            CShape shape;
            std::string sub = EmitSubquery(*e.select, scope, shape);
            r.sql = "(" + AsValue(x) + (IsNumeric(x.type) ? "" : " COLLATE NOCASE") +
                    (e.negated ? " NOT" : "") + " IN (" + sub + "))";
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::IsNull: {
            r.sql = "(" + AsValue(Emit(*e.args[0], scope)) +
                    (e.negated ? " IS NOT NULL)" : " IS NULL)");
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::Exists: {
            CShape shape;
            r.sql = "(EXISTS (" + EmitSubquery(*e.select, scope, shape) + "))";
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::Quantified: {
            // x = ANY (s) is x IN (s) and x <> ALL (s) is x NOT IN (s); the
            // other comparisons with ANY, SOME and ALL are not translated.
            bool any = e.qualifier == "ANY";
            if (!((any && e.text == "=") || (!any && e.text == "<>")))
                Unsupported("comparisons with ANY, SOME or ALL other than = ANY and <> ALL");
            CEmitted x = Emit(*e.args[0], scope);
            CShape shape;
            std::string sub = EmitSubquery(*e.select, scope, shape);
            r.sql = "(" + AsValue(x) + (IsNumeric(x.type) ? "" : " COLLATE NOCASE") +
                    (any ? "" : " NOT") + " IN (" + sub + "))";
            r.type = AccType::Bool;
            r.condition = true;
            return r;
        }
        case ExprKind::Subquery: {
            CShape shape;
            r.sql = "(" + EmitSubquery(*e.select, scope, shape) + ")";
            r.type = shape.columns.empty() ? AccType::Unknown : shape.columns[0].type;
            return r;
        }
        case ExprKind::Call:
            return EmitCall(e, scope);
    }
    return r;
}

// A text literal compared with a date is read as a date, as Access does:
// rq = '2024/1/8' finds the draw of 2024-01-08.
CAccessEmitter::CEmitted CAccessEmitter::EmitDateOperand(const CExpr& e, const CScope& scope,
                                                         AccType otherType) {
    if (otherType == AccType::Date && e.kind == ExprKind::String) {
        CAccDate date;
        if (ParseDateText(e.text, date)) {
            CEmitted r;
            r.sql = QuoteSqlText(DateText(date));
            r.type = AccType::Date;
            return r;
        }
    }
    return Emit(e, scope);
}

CAccessEmitter::CEmitted CAccessEmitter::EmitComparison(const CExpr& e, const CScope& scope) {
    CEmitted a = Emit(*e.args[0], scope);
    CEmitted b = EmitDateOperand(*e.args[1], scope, a.type);
    if (b.type == AccType::Date && e.args[0]->kind == ExprKind::String)
        a = EmitDateOperand(*e.args[0], scope, b.type);
    std::string as = AsValue(a), bs = AsValue(b);
    AccType ta = a.condition ? AccType::Bool : a.type, tb = b.condition ? AccType::Bool : b.type;
    // Dates are ISO texts: a number on the other side is a date serial.
    if (ta == AccType::Date && IsNumeric(tb)) bs = "acc_cdate(" + bs + ")", tb = AccType::Date;
    if (tb == AccType::Date && IsNumeric(ta)) as = "acc_cdate(" + as + ")", ta = AccType::Date;
    if (IsNumeric(ta) && !IsNumeric(tb)) bs = AsComparedWithNumber(b);
    if (IsNumeric(tb) && !IsNumeric(ta)) as = AsComparedWithNumber(a);
    bool numeric = IsNumeric(ta) && IsNumeric(tb);
    CEmitted r;
    r.sql = "(" + as + (numeric ? "" : " COLLATE NOCASE") + " " + e.text + " " + bs + ")";
    r.type = AccType::Bool;
    r.condition = true;
    return r;
}

CAccessEmitter::CEmitted CAccessEmitter::EmitLogical(const CExpr& e, const CScope& scope,
                                                     bool wantCondition) {
    CEmitted a = Emit(*e.args[0], scope, wantCondition);
    CEmitted b = Emit(*e.args[1], scope, wantCondition);
    bool boolA = a.type == AccType::Bool, boolB = b.type == AccType::Bool;
    CEmitted r;
    const std::string& op = e.text;
    if (op == "AND" || op == "OR") {
        // Access's And and Or work on the bits of numbers; with a True (-1)
        // or False (0) on either side that is the same as the logical
        // operator as far as a condition is concerned.
        if ((boolA && boolB) || (wantCondition && (boolA || boolB))) {
            r.sql = "(" + AsCondition(a) + " " + op + " " + AsCondition(b) + ")";
            r.type = AccType::Bool;
            r.condition = true;
        } else {
            r.sql = std::string(op == "AND" ? "acc_and(" : "acc_or(") + AsValue(a) + ", " +
                    AsValue(b) + ")";
            r.type = AccType::Integer;
        }
        return r;
    }
    if (boolA && boolB) {
        r.type = AccType::Bool;
        r.condition = true;
        if (op == "XOR")
            r.sql = "(" + AsValue(a) + " <> " + AsValue(b) + ")";
        else if (op == "EQV")
            r.sql = "(" + AsValue(a) + " = " + AsValue(b) + ")";
        else
            r.sql = "((NOT " + AsCondition(a) + ") OR " + AsCondition(b) + ")";
        return r;
    }
    r.sql = "acc_" + Lower(op) + "(" + AsValue(a) + ", " + AsValue(b) + ")";
    r.type = AccType::Integer;
    return r;
}

CAccessEmitter::CEmitted CAccessEmitter::EmitBinary(const CExpr& e, const CScope& scope,
                                                    bool wantCondition) {
    const std::string& op = e.text;
    if (op == "AND" || op == "OR" || op == "XOR" || op == "EQV" || op == "IMP")
        return EmitLogical(e, scope, wantCondition);
    CEmitted a = Emit(*e.args[0], scope), b = Emit(*e.args[1], scope);
    std::string as = AsValue(a), bs = AsValue(b);
    AccType ta = a.condition ? AccType::Bool : a.type, tb = b.condition ? AccType::Bool : b.type;
    CEmitted r;
    bool numbers = IsNumeric(ta) && IsNumeric(tb);
    AccType numberType =
        (ta == AccType::Real || tb == AccType::Real) ? AccType::Real : AccType::Integer;
    if (op == "+") {
        if (ta == AccType::Text && tb == AccType::Text) {
            r.sql = "(" + as + " || " + bs + ")";
            r.type = AccType::Text;
        } else if (numbers) {
            r.sql = "(" + as + " + " + bs + ")";
            r.type = numberType;
        } else if (ta == AccType::Date && IsNumeric(tb)) {
            r.sql = "acc_dateplus(" + as + ", " + bs + ")";
            r.type = AccType::Date;
        } else if (IsNumeric(ta) && tb == AccType::Date) {
            r.sql = "acc_dateplus(" + bs + ", " + as + ")";
            r.type = AccType::Date;
        } else {
            // Decided on the values: texts join, numbers add, Null spreads.
            r.sql = "acc_plus(" + as + ", " + bs + ")";
        }
    } else if (op == "-") {
        if (numbers) {
            r.sql = "(" + as + " - " + bs + ")";
            r.type = numberType;
        } else if (ta == AccType::Date && tb == AccType::Date) {
            r.sql = "acc_datesub(" + as + ", " + bs + ")";
            r.type = AccType::Real;
        } else if (ta == AccType::Date && IsNumeric(tb)) {
            r.sql = "acc_dateplus(" + as + ", (- " + bs + "))";
            r.type = AccType::Date;
        } else {
            r.sql = "acc_minus(" + as + ", " + bs + ")";
        }
    } else if (op == "*") {
        if (numbers) {
            r.sql = "(" + as + " * " + bs + ")";
            r.type = numberType;
        } else {
            r.sql = "acc_mul(" + as + ", " + bs + ")";
            r.type = AccType::Real;
        }
    } else if (op == "/") {
        // Always a floating division, and an error for a zero divisor.
        r.sql = "acc_div(" + as + ", " + bs + ")";
        r.type = AccType::Real;
    } else if (op == "\\") {
        r.sql = "acc_idiv(" + as + ", " + bs + ")";
        r.type = AccType::Integer;
    } else if (op == "MOD") {
        r.sql = "acc_mod(" + as + ", " + bs + ")";
        r.type = AccType::Integer;
    } else if (op == "^") {
        r.sql = "acc_pow(" + as + ", " + bs + ")";
        r.type = AccType::Real;
    } else if (op == "&") {
        r.sql = "acc_cat(" + as + ", " + bs + ")";
        r.type = AccType::Text;
    }
    return r;
}

CAccessEmitter::CEmitted CAccessEmitter::EmitCall(const CExpr& e, const CScope& scope) {
    std::string name = e.text;
    if (!name.empty() && name.back() == '$') name.pop_back();
    const std::string upper = Upper(name);
    const size_t n = e.args.size();
    auto wrongArgs = [&]() -> CSqlTranslateError {
        return CSqlTranslateError(
            "Wrong number of arguments used with function in query expression '" + Excerpt(e) +
            "'.");
    };
    auto value = [&](size_t i) { return AsValue(Emit(*e.args[i], scope)); };
    CEmitted r;
    bool aggregate = upper == "COUNT" || upper == "SUM" || upper == "AVG" || upper == "MIN" ||
                     upper == "MAX" || upper == "FIRST" || upper == "LAST" || upper == "STDEV" ||
                     upper == "STDEVP" || upper == "VAR" || upper == "VARP";
    if ((e.star && upper != "COUNT") || (e.distinct && !aggregate))
        throw CSqlTranslateError("Syntax error (missing operator) in query expression '" +
                                 Excerpt(e) + "'.");
    if (aggregate) {
        if (upper == "COUNT" && e.star) {
            r.sql = "count(*)";
            r.type = AccType::Integer;
            return r;
        }
        if (n != 1) throw wrongArgs();
        CEmitted a = Emit(*e.args[0], scope);
        std::string arg = (e.distinct ? "DISTINCT " : "") + AsValue(a);
        AccType ta = a.condition ? AccType::Bool : a.type;
        if (upper == "COUNT") {
            r.sql = "count(" + arg + ")";
            r.type = AccType::Integer;
        } else if (upper == "SUM") {
            r.sql = "sum(" + arg + ")";
            r.type =
                (ta == AccType::Integer || ta == AccType::Bool) ? AccType::Integer : AccType::Real;
        } else if (upper == "AVG") {
            r.sql = "avg(" + arg + ")";
            r.type = AccType::Real;
        } else if (upper == "MIN" || upper == "MAX") {
            r.sql = Lower(upper) + "(" + arg + ")";
            r.type = ta;
        } else if (upper == "FIRST" || upper == "LAST") {
            r.sql = "acc_" + Lower(upper) + "(" + arg + ")";
            r.type = ta;
        } else {
            r.sql = "acc_" + Lower(upper) + "(" + arg + ")";
            r.type = AccType::Real;
        }
        return r;
    }
    if (upper == "IIF") {
        if (n != 3) throw wrongArgs();
        std::string c = AsCondition(Emit(*e.args[0], scope, true));
        CEmitted a = Emit(*e.args[1], scope), b = Emit(*e.args[2], scope);
        r.sql = "(CASE WHEN " + c + " THEN " + AsValue(a) + " ELSE " + AsValue(b) + " END)";
        r.type = Unify(a.condition ? AccType::Bool : a.type, b.condition ? AccType::Bool : b.type);
        return r;
    }
    if (upper == "SWITCH") {
        if (n < 2 || n % 2 != 0) throw wrongArgs();
        r.sql = "(CASE";
        AccType t = AccType::Null;
        for (size_t i = 0; i < n; i += 2) {
            CEmitted v = Emit(*e.args[i + 1], scope);
            r.sql += " WHEN " + AsCondition(Emit(*e.args[i], scope, true)) + " THEN " + AsValue(v);
            t = Unify(t, v.condition ? AccType::Bool : v.type);
        }
        r.sql += " END)";
        r.type = t;
        return r;
    }
    if (upper == "CHOOSE") {
        if (n < 2) throw wrongArgs();
        // A fractional index counts by its whole part.
        r.sql = "(CASE acc_fix(" + value(0) + ")";
        AccType t = AccType::Null;
        for (size_t i = 1; i < n; ++i) {
            CEmitted v = Emit(*e.args[i], scope);
            r.sql += " WHEN " + std::to_string(i) + " THEN " + AsValue(v);
            t = Unify(t, v.condition ? AccType::Bool : v.type);
        }
        r.sql += " END)";
        r.type = t;
        return r;
    }
    if (upper == "NZ") {
        if (n < 1 || n > 2) throw wrongArgs();
        CEmitted a = Emit(*e.args[0], scope);
        if (n == 2) {
            CEmitted b = Emit(*e.args[1], scope);
            r.sql = "COALESCE(" + AsValue(a) + ", " + AsValue(b) + ")";
            r.type =
                Unify(a.condition ? AccType::Bool : a.type, b.condition ? AccType::Bool : b.type);
        } else {
            r.sql = "COALESCE(" + AsValue(a) + ", '')";
        }
        return r;
    }
    if (upper == "ISNULL") {
        if (n != 1) throw wrongArgs();
        r.sql = "(" + value(0) + " IS NULL)";
        r.type = AccType::Bool;
        r.condition = true;
        return r;
    }
    const CAccessFunction* f = FindAccessFunction(name);
    if (!f) throw CSqlTranslateError("Undefined function '" + e.text + "' in expression.");
    if (static_cast<int>(n) < f->minArgs || static_cast<int>(n) > f->maxArgs) throw wrongArgs();
    r.sql = std::string(f->sqlName) + "(";
    for (size_t i = 0; i < n; ++i) r.sql += (i ? ", " : "") + value(i);
    r.sql += ")";
    r.type = f->result;
    return r;
}

}  // namespace kestova
