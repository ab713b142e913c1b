// Tokens of Access SQL: names (plain, [bracketed], digit-first such as 3d),
// numbers, 'text' and "text" literals, #date# literals (read into ISO text at
// once), ? parameters and operators including \ ^ & and <>.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kestova {

// A translation failure; what() is Jet's one-line description.
class CSqlTranslateError : public std::runtime_error {
public:
    explicit CSqlTranslateError(const std::string& description) : std::runtime_error(description) {}
};

enum class TokenKind { End, Word, Bracketed, Number, String, Date, Parameter, Symbol };

struct CToken {
    TokenKind kind = TokenKind::End;
    std::string text;  // name, literal value (dates as ISO text), or the operator
    size_t begin = 0;  // byte offsets into the statement
    size_t end = 0;
};

// Splits a UTF-8 statement into tokens ending with an End token; throws
// CSqlTranslateError for an unclosed literal, a bad date or a stray character.
std::vector<CToken> TokenizeAccessSql(const std::string& sql);

// The statement text between two offsets on one line, for error messages.
std::string SqlExcerpt(const std::string& sql, size_t begin, size_t end);

}  // namespace kestova
