// Script values: numbers written as literals or as references to the script variables, and the
// storing of a number into a script variable named by the script.
#pragma once

#include <string>

struct ScriptState;

// The number that `text` stands for: a slot's scalar ("xvalue"), index ("yindex"), vector element
// ("zvector[2]", "zvector[last]", "zvector[yvalue]"), "mode", "loopcounter", "maxiteration",
// "looperror", a vector's length ("nx") or a number at the start of the text. Errors are reported
// quoting `line` and give -1; a number that is not finite (1e400, inf, nan, or a variable holding
// one) is such an error. `ok` (when given) tells the caller whether a number was read: it is false
// after a reported error and for an empty text (-1, not reported).
double ScriptValueToNumerical(const std::string& text, ScriptState* state, const std::string& line, bool* ok = nullptr);

// Stores `number` into the script variable that `target` names (the value of a get line whose
// argument is `argument`): a slot's scalar, index, vector element (index -1 appends), the whole
// vector (the number is put in front), "mode", "loopcounter", "maxiteration" or a vector's length
// ("nx", the vector resized). Errors are reported and store nothing (-1); negative mode, loop
// counter and maximum of iterations are stored with a warning (0).
int PostProcesValue(double number, const std::string& target, ScriptState* state, const std::string& argument);

// A decimal integer (optionally signed) at the very start of `text`; false when there is none.
// Values beyond an int are clamped to INT_MAX (out of any vector's range).
bool LeadingInteger(const std::string& text, long long& number);

// `number` truncated toward zero into `result`; false when it is not a number or beyond an int.
bool TruncateToInt(double number, int& result);

// Largest length a script vector may be given.
inline constexpr int MAX_SCRIPT_VECTOR_LENGTH = 10000000;
