// Access (VBA) Variant values as the registered functions see them, and the
// coercions they share: numbers read from text, the text of a number, and
// rounding half to even. Dates travel as ISO texts, Booleans as -1 and 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestova {

struct CAccDate;

// Static type of an Access expression, as far as the translator can tell.
enum class AccType { Unknown, Null, Text, Integer, Real, Date, Bool };

struct CAccValue {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;  // UTF-8

    static CAccValue Null() { return {}; }
    static CAccValue Int(int64_t v);
    static CAccValue Dbl(double v);
    static CAccValue Str(std::string v);
    bool IsNull() const { return kind == Kind::Null; }
    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    double AsDouble() const { return kind == Kind::Integer ? static_cast<double>(integer) : real; }
};

// VBA's run-time error texts.
extern const char* const kErrTypeMismatch;
extern const char* const kErrOverflow;
extern const char* const kErrInvalidCall;
extern const char* const kErrDivisionByZero;

// Reads a whole text as a number the way VBA's IsNumeric does: blanks around,
// a sign, digits, a decimal point, an exponent (E or D), or &H / &O forms.
bool ParseVbaNumber(std::string_view text, CAccValue& number);
// True for texts of the stored date forms "YYYY-MM-DD[ HH:MM:SS]" and "HH:MM:SS".
bool IsIsoDateText(std::string_view text);
// The number of a non-null value: numbers as they are, numeric texts read,
// stored date texts as their serial. False (Type mismatch) for other texts.
bool ToNumber(const CAccValue& value, CAccValue& number);
bool ToDouble(const CAccValue& value, double& out);
// CStr: numbers in the Jet form, texts as they are.
std::string ToText(const CAccValue& value);

double RoundHalfEven(double value);
// Rounds half to even into [minimum, maximum]; error text on failure.
bool ToWhole(const CAccValue& value, int64_t minimum, int64_t maximum, int64_t& out,
             const char*& error);

// UTF-8 helpers: characters, not bytes, as VBA's string functions count.
size_t Utf8Length(std::string_view text);
size_t Utf8Offset(std::string_view text, size_t characters);  // byte offset of a character index
uint32_t Utf8Decode(std::string_view text, size_t& pos);
void Utf8Append(std::string& out, uint32_t codePoint);
// The date of a value: a date text (ISO or the forms CDate reads), a number
// as a date serial, or a numeric text as its serial. False for anything else.
bool ValueToDate(const CAccValue& value, CAccDate& date);

}  // namespace kestova
