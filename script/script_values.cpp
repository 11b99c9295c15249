/*
 * Translates between the texts of a script and the numbers in its variables, in both directions:
 * ScriptValueToNumerical reads and PostProcesValue stores. Both recognise a target by the same
 * forms, a slot letter followed by a keyword or a word matched by its beginning, and both leave
 * element indexes to ResolveIndex. An index may itself be a script value, so ResolveIndex calls
 * ScriptValueToNumerical again. Problems are reported where they are found, and the caller learns
 * of them from ok or from a result of -1.
 */
#include "script/script_values.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <string_view>

#include "model/error_log.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// Position of the first occurrence of `keyword` in `text`, blind to case; -1 when absent.
int FindKeyword(const std::string& text, const char* keyword) {
    return ui::FindPattern(text, 0, -1, keyword, false, false);
}

// The number at the start of `text` (after white space); false when there is none.
bool LeadingNumber(const std::string& text, double& number) { return ui::Scan(text, "%s>%f", &number) == 1; }

// The index text of an element form: what follows the first "[" up to the next white space.
std::string IndexText(const std::string& text) {
    // The closing bracket stays in the result: "zvector[2]" gives "2]". That does no harm, because
    // the readers of an index look only at its start. Searching for the first bracket keeps nested
    // forms whole, so "xvector[yvector[1]]" gives "yvector[1]]".
    const std::size_t open = text.find('[');
    std::string rest = open == std::string::npos ? std::string() : text.substr(open + 1);
    std::size_t end = 0;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    return rest.substr(0, end);
}

// Says where an index came from, which the callers need beyond its value: only an Integer, written
// as digits in the script, gets the out-of-range message, and only an Integer of -1 appends to a
// vector.
enum class IndexKind { Integer, Derived, Failed };

// Resolves an element index; `index` receives it (not yet checked against the vector).
IndexKind ResolveIndex(const std::string& indexText, int length, ScriptState* state, const std::string& line,
                       long long& index) {
    // Digits are tried first, so "2.7" is taken as the integer 2 and never reaches the general
    // reading below.
    if (LeadingInteger(indexText, index)) return IndexKind::Integer;
    if (BeginsWithKeyword(indexText, "last")) {
        // For an empty vector this is -1, but as a Derived index it is refused by the callers and
        // does not append.
        index = static_cast<long long>(length) - 1;
        return IndexKind::Derived;
    }
    bool ok = false;
    // The recursion ends because the index text is always shorter than the text it was cut from.
    // An unreadable index is reported inside this call, and the caller then adds its own message
    // about the vector value.
    const double v = ScriptValueToNumerical(indexText, state, line, &ok);
    int truncated = -1;
    if (!ok || !TruncateToInt(v, truncated)) {
        index = -1;
        return IndexKind::Failed;
    }
    index = truncated;
    return IndexKind::Derived;
}

// "value", "index" or "vector[" right after a first character.
bool KeywordAtOne(const std::string& text, const char* keyword) { return FindKeyword(text, keyword) == 1; }

void ReportValue(const char* title, const std::string& text) { VELDOErrorMessage(title, text); }

}  // namespace

// number is written only when at least one digit was found, so callers keep their starting value
// otherwise. What follows the digits is ignored: "+12]" gives 12, while "-" or "x1" gives false.
bool LeadingInteger(const std::string& text, long long& number) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == digits) return false;
    number = 0;
    const bool negative = text[0] == '-';
    for (std::size_t k = digits; k < i; ++k) {
        number = number * 10 + (text[k] - '0');
        // Clamping inside the loop also keeps the sum from overflowing, however many digits
        // follow: "99999999999" ends as 2147483647, and with a minus sign as -2147483647.
        if (number > INT_MAX) {  // beyond any vector: keep it out of range
            number = INT_MAX;
            break;
        }
    }
    if (negative) number = -number;
    return true;
}

bool TruncateToInt(double number, int& result) {
    if (!std::isfinite(number)) return false;
    const double t = std::trunc(number);
    // The range is compared as doubles before the cast, because casting a double outside the range
    // of int is undefined. Truncation comes first, so 2147483647.9 still fits and -3.9 gives -3.
    if (t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) return false;
    result = static_cast<int>(t);
    return true;
}

// The tests run from the special forms to the general one: slot letter with keyword, then whole
// words, then a plain number. A failing branch clears good, and the end of the function turns that
// into -1. Since -1 can also be a genuine value, a caller that accepts negative numbers must look
// at ok.
double ScriptValueToNumerical(const std::string& text, ScriptState* state, const std::string& line, bool* ok) {
    ScriptState& s = *state;
    bool good = true;
    double result = -1.0;
    // Worked out before the form is known; it matters only in the three slot forms, where -1 means
    // that the first character is no slot letter.
    const int slot = text.empty() ? -1 : GetSCRmode(text[0]);
    const auto badSlot = [&]() {
        ReportValue("Error in interpreting value of Set or Math command", "Command line: " + line);
        good = false;
    };
    if (KeywordAtOne(text, "value")) {
        if (slot < 0)
            badSlot();
        else
            result = s.value[static_cast<std::size_t>(slot)];
    } else if (KeywordAtOne(text, "index")) {
        if (slot < 0)
            badSlot();
        else
            result = s.index[static_cast<std::size_t>(slot)];
    } else if (KeywordAtOne(text, "vector[")) {
        if (slot < 0) {
            badSlot();
        } else {
            const auto k = static_cast<std::size_t>(slot);
            const int length = s.dimension[k];
            long long index = -1;
            const IndexKind kind = ResolveIndex(IndexText(text), length, state, line, index);
            // The bound is dimension, not the size of svector, so this access relies on the two
            // being equal.
            if (index >= 0 && index < length && kind != IndexKind::Failed) {
                result = s.svector[k][static_cast<std::size_t>(index)];
            } else if (kind == IndexKind::Integer) {
                // Only a literal index is quoted as a number. LeadingInteger has clamped it, so
                // the cast to int loses nothing.
                ReportValue("Error in interpreting value of Set or Math command",
                            ui::Format("Command line: %s\nIndex of scriptvariable %s out of range\n"
                                       "Index = %i; min = 0; max = %i",
                                       line, SCRname[k], static_cast<int>(index), length - 1));
                good = false;
            } else {
                ReportValue("Error in the interpretation of a vector-value",
                            "Command line: " + line + "\nvector-value not recognised: value = " + text);
                good = false;
            }
        }
    } else if (BeginsWithKeyword(text, "mode")) {
        result = s.mode;
    } else if (BeginsWithKeyword(text, "loopcounter")) {
        result = s.loopcounter;
    } else if (BeginsWithKeyword(text, "maxiteration")) {
        result = s.maxiteration;
    } else if (BeginsWithKeyword(text, "looperror")) {
        result = s.looperror;
    } else if (BeginsWithKeyword(text, "n")) {
        // Any remaining text that starts with n comes here, not just lengths: "nx" gives the
        // length of the x vector, while "nan" is refused because a is no slot letter.
        const int lengthSlot = text.size() > 1 ? GetSCRmode(text[1]) : -1;
        if (lengthSlot < 0) {
            ReportValue("Error in interpreting value of Set, Get or Math command", "Command line: " + line);
            good = false;
        } else {
            result = s.dimension[static_cast<std::size_t>(lengthSlot)];
        }
    } else if (text.empty()) {
        // Nothing is reported for an empty text, so a caller for whom a value is required has to
        // do it, as needNumber does for the set command.
        good = false;
    } else if (!LeadingNumber(text, result)) {
        ReportValue("Error in the value of Set, Get or Math command",
                    "Command line: " + line + "\nvalue not recognised: value = " + text);
        result = -1.0;
        good = false;
    }
    if (good && !std::isfinite(result)) {
        // 1e400, inf or nan, written or held by a variable: no setting takes it.
        ReportValue("Error in the value of Set, Get or Math command",
                    "Command line: " + line + "\nvalue is not a finite number: value = " + text);
        good = false;
    }
    // Covers the branches that had already put something into result, such as an infinite
    // variable.
    if (!good) result = -1.0;
    if (ok) *ok = good;
    return result;
}

// Uses the same forms as ScriptValueToNumerical, with two differences: a vector without brackets
// is a target here, and "looperror" is not, so it ends at the last message. The original line is
// not passed in; it is put together again from argument and target for the messages.
int PostProcesValue(double number, const std::string& target, ScriptState* state, const std::string& argument) {
    ScriptState& s = *state;
    const std::string line = "get " + argument + " " + target;
    const int slot = target.empty() ? -1 : GetSCRmode(target[0]);
    // Always gives -1, so that a branch can report and leave in one return statement.
    const auto fail = [&](const char* title, const std::string& reason) {
        VELDOErrorMessage(title, "Command line: " + line + reason);
        return -1;
    };
    const auto badSlot = [&]() { return fail("Error in interpreting value of Get command", ""); };
    const auto badNumber = [&]() {
        return fail("Error in the target of Get command", "\nthe number cannot be stored as a whole number");
    };
    int whole = 0;
    if (KeywordAtOne(target, "value")) {
        if (slot < 0) return badSlot();
        // Stored without a check that the number is finite; ScriptValueToNumerical refuses such a
        // value when a script reads it back.
        s.value[static_cast<std::size_t>(slot)] = number;
        return 0;
    }
    if (KeywordAtOne(target, "index")) {
        if (slot < 0) return badSlot();
        if (!TruncateToInt(number, whole)) return badNumber();
        s.index[static_cast<std::size_t>(slot)] = whole;
        return 0;
    }
    if (KeywordAtOne(target, "vector[")) {
        if (slot < 0) return badSlot();
        const auto k = static_cast<std::size_t>(slot);
        const int length = s.dimension[k];
        const std::string indexText = IndexText(target);
        long long index = -1;
        const IndexKind kind = ResolveIndex(indexText, length, state, line, index);
        // Only a literal -1 appends. "xvector[yvalue]" with yvalue at -1 is treated as an unusable
        // index, so a miscalculated index cannot make the vector grow.
        if (kind == IndexKind::Integer && index == -1) {
            if (length >= MAX_SCRIPT_VECTOR_LENGTH)
                return fail("Error in interpreting target of Get command", "\nthe target vector is full");
            // Resizing first keeps dimension and svector equal, and back() is then the new
            // element: a vector of 3 becomes 4 long with the number at index 3.
            ResizeScriptVector(s, slot, length + 1);
            s.svector[k].back() = number;
            return 0;
        }
        if (kind != IndexKind::Failed && index >= 0 && index < length) {
            s.svector[k][static_cast<std::size_t>(index)] = number;
            return 0;
        }
        if (kind == IndexKind::Integer)
            return fail("Error in interpreting target of Get command",
                        ui::Format("\nIndex of target xvector out of range\nIndex = %i; min = 0; max = %i",
                                   static_cast<int>(index), length - 1));
        return fail("Error in the interpretation of a vector-value",
                    "\nthe index of the target-vector is not recognised: value = " + indexText);
    }
    if (KeywordAtOne(target, "vector") && FindKeyword(target, "vector[") < 0) {
        if (slot < 0) return badSlot();
        const auto k = static_cast<std::size_t>(slot);
        if (s.dimension[k] >= MAX_SCRIPT_VECTOR_LENGTH)
            return fail("Error in interpreting target of Get command", "\nthe target vector is full");
        // Inserting in front moves the old elements up by one: 9 put into 1, 2 gives 9, 1, 2.
        // ResizeScriptVector is not involved, so dimension has to be raised by hand.
        s.svector[k].insert(s.svector[k].begin(), number);
        s.dimension[k] += 1;
        return 0;
    }
    const auto storeWarned = [&](int& field, const char* what) {
        if (!TruncateToInt(number, whole)) return badNumber();
        // The field is set before the sign is looked at, so the message for a negative number is a
        // warning and the result stays 0. A number that does not fit an int leaves the field
        // alone.
        field = whole;
        if (whole < 0)
            VELDOErrorMessage(
                "Warning in the target of Get command",
                ui::Format("Command line: %s\na negative %s parameter was passed: mode = %i", line, what, whole));
        return 0;
    };
    if (BeginsWithKeyword(target, "mode")) return storeWarned(s.mode, "mode");
    if (BeginsWithKeyword(target, "loopcounter")) return storeWarned(s.loopcounter, "loopcounter");
    if (BeginsWithKeyword(target, "maxiteration")) return storeWarned(s.maxiteration, "maxiteration");
    if (BeginsWithKeyword(target, "n")) {
        const int lengthSlot = target.size() > 1 ? GetSCRmode(target[1]) : -1;
        if (lengthSlot < 0) return badSlot();
        if (!TruncateToInt(number, whole)) return badNumber();
        // The sign is tested after truncation, so -0.5 counts as 0 and empties the vector. Both
        // limits are checked before resizing, which leaves the vector untouched on failure; a
        // shorter length drops elements from the end.
        if (whole < 0)
            return fail("Error in interpreting target of Get command",
                        ui::Format("\na vector cannot have a negative length: n = %i", whole));
        if (whole > MAX_SCRIPT_VECTOR_LENGTH)
            return fail("Error in interpreting target of Get command",
                        ui::Format("\na vector can hold at most %i elements: n = %i", MAX_SCRIPT_VECTOR_LENGTH, whole));
        ResizeScriptVector(s, lengthSlot, whole);
        return 0;
    }
    return fail("Error in the target of Get command", "\nTarget not recognised: target = " + target);
}
