// Access SQL tokenizer.
#include "kestova/db/access_lexer.h"

#include "kestova/db/access_dates.h"

namespace kestova {

namespace {

// Bytes 0x80 and above count as name characters, so each byte of a UTF-8 multibyte sequence stays
// inside a word instead of ending up as a stray character.
bool IsNameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the numeric literal (digits[.digits][E[+-]digits]) at pos, or 0.
size_t NumberLength(const std::string& s, size_t pos) {
    size_t i = pos;
    while (i < s.size() && IsDigit(s[i])) ++i;
    // A point joins the number only when a digit stands on at least one side of it: "3." and ".5"
    // both give 2, while a lone "." leaves i at pos and the length is 0.
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        while (j < s.size() && IsDigit(s[j])) ++j;
        if (j > i + 1 || i > pos) i = j;
    }
    if (i == pos) return 0;
    // The exponent is taken only when digits follow it: "1e5" gives 3, but "1e" stops at 1, and
    // the 'e' left behind then makes ReadNumber refuse the literal.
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

// Offsets are clamped, so a past-the-end or inverted range gives a shorter or empty excerpt rather
// than throwing. Line breaks and tabs become spaces and the outer spaces are trimmed, so the
// message stays on one line.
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

namespace {

using CTokens = std::vector<CToken>;

// Each reader takes the token starting at i, appends it and returns the
// offset after it.

// A number, unless it runs on into a name (3d, 7xc): then npos.
size_t ReadNumber(const std::string& s, size_t i, CTokens& tokens) {
    size_t n = NumberLength(s, i);
    // For "7xc", NumberLength gives 1 and 'x' is a name character, so this returns npos and the
    // caller reads all of "7xc" as one word.
    if (n == 0 || (i + n < s.size() && IsNameChar(static_cast<unsigned char>(s[i + n]))))
        return std::string::npos;
    tokens.push_back({TokenKind::Number, s.substr(i, n), i, i + n});
    return i + n;
}

size_t ReadWord(const std::string& s, size_t begin, CTokens& tokens) {
    size_t i = begin;
    while (i < s.size() && IsNameChar(static_cast<unsigned char>(s[i]))) ++i;
    // Left$, Mid$ ...: the string-typed spellings of the functions.
    if (i < s.size() && s[i] == '$') {
        size_t j = i + 1;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        // The '$' joins the word only when a '(' follows it after optional spaces or tabs: "Left$
        // (" yields "Left$", while a bare "x$" leaves the '$' to ReadSymbol, which rejects it.
        if (j < s.size() && s[j] == '(') ++i;
    }
    tokens.push_back({TokenKind::Word, s.substr(begin, i - begin), begin, i});
    return i;
}

// [name] or `name`.
size_t ReadBracketed(const std::string& s, size_t i, CTokens& tokens) {
    char close = s[i] == '[' ? ']' : '`';
    // The name runs to the first closing delimiter. The token text drops both delimiters, but
    // begin and end span them so error positions cover the source.
    size_t e = s.find(close, i + 1);
    if (e == std::string::npos)
        throw CSqlTranslateError("Invalid bracketing of name '" + SqlExcerpt(s, i, s.size()) +
                                 "'.");
    std::string name = s.substr(i + 1, e - i - 1);
    if (name.empty() || name.find('[') != std::string::npos)
        throw CSqlTranslateError("Invalid bracketing of name '" + SqlExcerpt(s, i, e + 1) + "'.");
    tokens.push_back({TokenKind::Bracketed, name, i, e + 1});
    return e + 1;
}

// 'text' or "text", the delimiter doubled inside.
size_t ReadQuoted(const std::string& s, size_t i, CTokens& tokens) {
    char quote = s[i];
    std::string value;
    size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == quote) {
            // A doubled delimiter stands for one quote character: 'it''s' yields it's. The token
            // holds the unescaped value, while begin and end span the quoted source.
            if (j + 1 < s.size() && s[j + 1] == quote) {
                value += quote;
                j += 2;
                continue;
            }
            tokens.push_back({TokenKind::String, value, i, j + 1});
            return j + 1;
        }
        value += s[j++];
    }
    throw CSqlTranslateError("Syntax error in string in query expression '" +
                             SqlExcerpt(s, i, s.size()) + "'.");
}

// #date#, read into ISO text at once.
size_t ReadDate(const std::string& s, size_t i, CTokens& tokens) {
    size_t e = s.find('#', i + 1);
    std::string excerpt = SqlExcerpt(s, i, e == std::string::npos ? s.size() : e + 1);
    CAccDate date;
    // Both a missing closing '#' and text that ParseDateText rejects end in the same message. The
    // excerpt runs to the end of the statement when no closing '#' exists.
    if (e == std::string::npos || !ParseDateText(s.substr(i + 1, e - i - 1), date))
        throw CSqlTranslateError("Syntax error in date in query expression '" + excerpt + "'.");
    tokens.push_back({TokenKind::Date, DateText(date), i, e + 1});
    return e + 1;
}

// ? and the operators; npos for a character that is none of them.
size_t ReadSymbol(const std::string& s, size_t i, CTokens& tokens) {
    char c = s[i];
    char next = i + 1 < s.size() ? s[i + 1] : '\0';
    auto push = [&](TokenKind kind, std::string text, size_t length) {
        tokens.push_back({kind, std::move(text), i, i + length});
        return i + length;
    };
    if (c == '?') return push(TokenKind::Parameter, "?", 1);
    // Two-character operators are tried before single ones, so "<=" and "<>" are never split into
    // "<" and "=" or ">".
    if ((c == '<' || c == '>') && (next == '=' || (c == '<' && next == '>')))
        return push(TokenKind::Symbol, s.substr(i, 2), 2);
    // "=<" and "=>" are read as "<=" and ">=", as Jet does.
    if (c == '=' && (next == '<' || next == '>'))
        return push(TokenKind::Symbol, std::string{next, '='}, 2);
    // The '.' and '!' symbols separate the parts of qualified names, and the parser receives them
    // like the arithmetic operators.
    static const std::string kSingles = "<>+-*/\\^&=(),.;!";
    if (kSingles.find(c) != std::string::npos) return push(TokenKind::Symbol, std::string(1, c), 1);
    return std::string::npos;
}

}  // namespace

std::vector<CToken> TokenizeAccessSql(const std::string& s) {
    CTokens tokens;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // .5 is a number except right after a name or ")", where the point
        // joins a table to its field.
        bool number = IsDigit(static_cast<char>(c)) ||
                      (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]) &&
                       (tokens.empty() ||
                        (tokens.back().kind != TokenKind::Word &&
                         tokens.back().kind != TokenKind::Bracketed && tokens.back().text != ")")));
        // When ReadNumber refuses, reading restarts at the same offset under the other rules, so a
        // digit-first run becomes a Word. A refused ".5x" falls through to ReadSymbol and becomes
        // a '.' symbol.
        size_t next = number ? ReadNumber(s, i, tokens) : std::string::npos;
        if (next == std::string::npos) {
            // Not a number as a whole: a digit-first name such as 3d or 7xc.
            if (IsNameChar(c))
                next = ReadWord(s, i, tokens);
            else if (c == '[' || c == '`')
                next = ReadBracketed(s, i, tokens);
            else if (c == '\'' || c == '"')
                next = ReadQuoted(s, i, tokens);
            else if (c == '#')
                next = ReadDate(s, i, tokens);
            else
                next = ReadSymbol(s, i, tokens);
        }
        // Only ReadSymbol can return npos here, and it does so for a character that no reader
        // accepts, such as '$' outside a function name or '{'.
        if (next == std::string::npos)
            throw CSqlTranslateError(
                "Syntax error (invalid character '" + std::string(1, static_cast<char>(c)) +
                "') in query expression '" + SqlExcerpt(s, i, s.size()) + "'.");
        i = next;
    }
    // The End token has empty text and sits at the statement length, so a parser can look past the
    // last real token without a bounds check.
    tokens.push_back({TokenKind::End, "", s.size(), s.size()});
    return tokens;
}

}  // namespace kestova
