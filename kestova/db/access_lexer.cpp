// Access SQL tokenizer.
#include "kestova/db/access_lexer.h"

#include "kestova/db/access_dates.h"

namespace kestova {

namespace {

bool IsNameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the numeric literal (digits[.digits][E[+-]digits]) at pos, or 0.
size_t NumberLength(const std::string& s, size_t pos) {
    size_t i = pos;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        while (j < s.size() && IsDigit(s[j])) ++j;
        if (j > i + 1 || i > pos) i = j;
    }
    if (i == pos) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t digits = j;
        while (j < s.size() && IsDigit(s[j])) ++j;
        if (j > digits) i = j;
    }
    return i - pos;
}

}  // namespace

std::string SqlExcerpt(const std::string& sql, size_t begin, size_t end) {
    if (end > sql.size()) end = sql.size();
    if (begin > end) begin = end;
    std::string s = sql.substr(begin, end - begin);
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<CToken> TokenizeAccessSql(const std::string& s) {
    std::vector<CToken> tokens;
    size_t i = 0;
    auto push = [&](TokenKind kind, std::string text, size_t begin, size_t end) {
        tokens.push_back({kind, std::move(text), begin, end});
    };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        size_t begin = i;
        if (IsDigit(static_cast<char>(c)) ||
            (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]) &&
             (tokens.empty() ||
              (tokens.back().kind != TokenKind::Word &&
               tokens.back().kind != TokenKind::Bracketed && tokens.back().text != ")")))) {
            size_t n = NumberLength(s, i);
            if (n > 0 && !(i + n < s.size() && IsNameChar(static_cast<unsigned char>(s[i + n])))) {
                push(TokenKind::Number, s.substr(i, n), begin, i + n);
                i += n;
                continue;
            }
            // Not a number as a whole: a digit-first name such as 3d or 7xc.
        }
        if (IsNameChar(c)) {
            while (i < s.size() && IsNameChar(static_cast<unsigned char>(s[i]))) ++i;
            // Left$, Mid$ ...: the string-typed spellings of the functions.
            if (i < s.size() && s[i] == '$') {
                size_t j = i + 1;
                while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
                if (j < s.size() && s[j] == '(') ++i;
            }
            push(TokenKind::Word, s.substr(begin, i - begin), begin, i);
            continue;
        }
        if (c == '[' || c == '`') {
            char close = c == '[' ? ']' : '`';
            size_t e = s.find(close, i + 1);
            if (e == std::string::npos)
                throw CSqlTranslateError("Invalid bracketing of name '" +
                                         SqlExcerpt(s, i, s.size()) + "'.");
            std::string name = s.substr(i + 1, e - i - 1);
            if (name.empty() || name.find('[') != std::string::npos)
                throw CSqlTranslateError("Invalid bracketing of name '" + SqlExcerpt(s, i, e + 1) +
                                         "'.");
            push(TokenKind::Bracketed, name, begin, e + 1);
            i = e + 1;
            continue;
        }
        if (c == '\'' || c == '"') {
            char quote = static_cast<char>(c);
            std::string value;
            size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                if (s[j] == quote) {
                    if (j + 1 < s.size() && s[j + 1] == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += s[j++];
            }
            if (!closed)
                throw CSqlTranslateError("Syntax error in string in query expression '" +
                                         SqlExcerpt(s, i, s.size()) + "'.");
            push(TokenKind::String, value, begin, j + 1);
            i = j + 1;
            continue;
        }
        if (c == '#') {
            size_t e = s.find('#', i + 1);
            std::string excerpt = SqlExcerpt(s, i, e == std::string::npos ? s.size() : e + 1);
            CAccDate date;
            if (e == std::string::npos || !ParseDateText(s.substr(i + 1, e - i - 1), date))
                throw CSqlTranslateError("Syntax error in date in query expression '" + excerpt +
                                         "'.");
            push(TokenKind::Date, DateText(date), begin, e + 1);
            i = e + 1;
            continue;
        }
        if (c == '?') {
            push(TokenKind::Parameter, "?", begin, i + 1);
            ++i;
            continue;
        }
        if (c == '<' || c == '>') {
            if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) {
                push(TokenKind::Symbol, s.substr(i, 2), begin, i + 2);
                i += 2;
            } else {
                push(TokenKind::Symbol, std::string(1, static_cast<char>(c)), begin, i + 1);
                ++i;
            }
            continue;
        }
        if (c == '=' && i + 1 < s.size() && (s[i + 1] == '<' || s[i + 1] == '>')) {
            // "=<" and "=>" are read as "<=" and ">=", as Jet does.
            push(TokenKind::Symbol, std::string{s[i + 1], '='}, begin, i + 2);
            i += 2;
            continue;
        }
        static const std::string kSingles = "+-*/\\^&=(),.;!";
        if (kSingles.find(static_cast<char>(c)) != std::string::npos) {
            push(TokenKind::Symbol, std::string(1, static_cast<char>(c)), begin, i + 1);
            ++i;
            continue;
        }
        throw CSqlTranslateError("Syntax error (invalid character '" +
                                 std::string(1, static_cast<char>(c)) + "') in query expression '" +
                                 SqlExcerpt(s, i, s.size()) + "'.");
    }
    push(TokenKind::End, "", s.size(), s.size());
    return tokens;
}

}  // namespace kestova
