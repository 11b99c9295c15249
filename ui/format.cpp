// The format language: formatting into text (FmtV) and scanning text (ScanV).
//
// Numbers go through std::to_chars / std::from_chars only, so the process locale never changes
// a decimal point.
#include "ui/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace ui {
namespace {

// Turns arguments into text and text into values, both steered by one percent-style format
// language. FmtV and ScanV look for a leading target or source field, then walk the format from
// left to right and parse each conversion into a Field for the output or scanning code to act on.
// Formatter and Scanner keep the place in the argument list, so values and "*" widths are used up
// in the order the format asks for them. Output is gathered apart before the target changes, while
// scanning writes each target at once and leaves earlier ones filled when it stops.
constexpr int kMaxWidth = 1 << 16;  // widths, counts and precisions are clamped
// Bounds the buffers of formatReal and formatGeneral, which are sized from the precision.
constexpr int kMaxPrecision = 400;

// One conversion "%[count]c[modifiers]" or the target field "%s[modifiers]<" / "%s[...]>".
struct Field {
    // How many values of an array argument the conversion handles, or how many numbers a discarded
    // scan field skips. A scalar argument is handled once, whatever the count.
    int repeat = 1;
    char conv = 0;
    int width = -1;  // -1: none
    // Set for "w*": the width then comes from the argument list when the conversion runs, not from
    // the format.
    bool widthStar = false;
    int precision = -1;  // -1: none
    bool precisionStar = false;
    bool starWidthFirst = true;  // order of "w*" and "p*" in the modifiers
    int expDigits = -1;          // -1: fixed-point notation
    bool append = false;
    bool discard = false;
    bool consume = false;  // "x": the terminator is consumed too
    // Set by any "t" modifier, even one that adds no terminator, because its presence alone lets a
    // scanned text field run past white space.
    bool hasTerminator = false;
    bool stopAtNumber = false;  // "t#"
    std::string terminators;    // "tNN"; "t0" (end of text) and "t-" (rest with blanks) add none
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Looks at a single character, so a lone '-' or '.' also ends a "t#" field.
bool startsNumber(char c) { return isDigit(c) || c == '+' || c == '-' || c == '.'; }

// Reads an unsigned decimal number at format[pos]; saturates at kMaxWidth.
int readCount(std::string_view f, size_t& pos) {
    long long v = 0;
    while (pos < f.size() && isDigit(f[pos])) {
        // Clamping after each digit keeps v small enough for the next multiplication, while pos
        // still moves past the whole number.
        v = std::min<long long>(v * 10 + (f[pos] - '0'), kMaxWidth);
        ++pos;
    }
    return static_cast<int>(v);
}

// Parses the bracketed modifiers at format[pos] (pos at '['), if any. False on a malformed list.
bool parseModifiers(std::string_view f, size_t& pos, Field& field) {
    // A missing list is no error: the field keeps its defaults and pos stays where it is.
    if (pos >= f.size() || f[pos] != '[') return true;
    size_t end = f.find(']', pos);
    if (end == std::string_view::npos) return false;
    std::string_view m = f.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    size_t i = 0;
    while (i < m.size()) {
        char letter = m[i++];
        switch (letter) {
            case 'w':
                if (i < m.size() && m[i] == '*') {
                    field.widthStar = true;
                    // The first star seen decides the order. In "p*w*" the flag is already false
                    // here and stays so, and the precision is taken before the width.
                    if (!field.precisionStar) field.starWidthFirst = true;
                    ++i;
                } else if (i < m.size() && isDigit(m[i])) {
                    field.width = readCount(m, i);
                } else {
                    return false;
                }
                break;
            case 'p':
                if (i < m.size() && m[i] == '*') {
                    field.precisionStar = true;
                    if (!field.widthStar) field.starWidthFirst = false;
                    ++i;
                } else if (i < m.size() && isDigit(m[i])) {
                    field.precision = readCount(m, i);
                } else {
                    return false;
                }
                break;
            // "e" without digits asks for two exponent digits; any value from 0 up switches
            // formatReal to scientific notation.
            case 'e': field.expDigits = (i < m.size() && isDigit(m[i])) ? readCount(m, i) : 2; break;
            case 't':
                field.hasTerminator = true;
                if (i < m.size() && m[i] == '#') {
                    field.stopAtNumber = true;
                    ++i;
                } else if (i < m.size() && m[i] == '-') {
                    ++i;
                } else if (i < m.size() && isDigit(m[i])) {
                    int code = readCount(m, i);
                    if (code > 255) return false;
                    // Several "t" modifiers add up: "t44t59" stops at a comma or a semicolon. Code
                    // 0 adds nothing, so "t0" alone runs to the end of the text.
                    if (code != 0) field.terminators.push_back(static_cast<char>(code));
                } else {
                    return false;
                }
                break;
            case 'a': field.append = true; break;
            case 'd': field.discard = true; break;
            case 'x': field.consume = true; break;
            case 'q': break;  // no effect
            case ' ': break;
            default: return false;
        }
    }
    return true;
}

// Parses "%[count]c[modifiers]" with pos just behind the '%'. False on a malformed conversion.
bool parseConversion(std::string_view f, size_t& pos, Field& field) {
    if (pos < f.size() && isDigit(f[pos])) {
        // A count of 0 is raised to 1, so a conversion asks for at least one value.
        field.repeat = std::max(1, readCount(f, pos));
    }
    if (pos >= f.size()) return false;
    char c = f[pos++];
    // "%d" is folded into "%i" here; the later code knows only 'i'.
    if (c == 'd') c = 'i';
    if (c != 's' && c != 'c' && c != 'i' && c != 'x' && c != 'f' && c != 'g' && c != 'e') return false;
    field.conv = c;
    return parseModifiers(f, pos, field);
}

// The target field "%s[...]<" (output) or "%s[...]>" (scan) at the start of a format, if present.
// On success `pos` is behind the '<' or '>'.
bool parseTargetField(std::string_view f, char arrow, Field& field, size_t& pos) {
    if (f.size() < 3 || f[0] != '%' || f[1] != 's') return false;
    size_t p = 2;
    // Parsing goes into a local field, so the caller's field and pos are untouched unless the
    // whole target field is right.
    Field s;
    s.conv = 's';
    if (p < f.size() && f[p] == '[') {
        size_t end = f.find(']', p);
        // Without the arrow right behind the bracket this is an ordinary first conversion such as
        // "%s[w5]", which the caller then handles as part of the body.
        if (end == std::string_view::npos || end + 1 >= f.size() || f[end + 1] != arrow) return false;
        if (!parseModifiers(f, p, s)) return false;
    }
    if (p >= f.size() || f[p] != arrow) return false;
    field = s;
    pos = p + 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Output

std::optional<int> argAsInt(const FmtArg& a) {
    // Narrows a number to int for widths, precisions and character codes. A double loses its
    // fraction, so 7.9 gives 7; text, arrays, non-finite values and values outside int give
    // nothing.
    return std::visit(
        [](const auto& v) -> std::optional<int> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
                if (!std::isfinite(v) || v > INT_MAX || v < INT_MIN) return std::nullopt;
                return static_cast<int>(v);
            } else if constexpr (std::is_integral_v<T>) {
                if constexpr (std::is_signed_v<T>) {
                    if (v > INT_MAX || v < INT_MIN) return std::nullopt;
                } else {
                    if (v > static_cast<T>(INT_MAX)) return std::nullopt;
                }
                return static_cast<int>(v);
            } else {
                return std::nullopt;
            }
        },
        a);
}

std::string formatUnsigned(unsigned long long v, int base) {
    // Enough for the two bases in use: a 64-bit value has at most 20 decimal or 16 hexadecimal
    // digits.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string s(buf, r.ptr);
    // to_chars writes hexadecimal letters in lower case; 32 is the distance to the capitals in
    // ASCII.
    if (base == 16)
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'a' && c <= 'f') ? char(c - 32) : c; });
    return s;
}

// Right-aligns `text` in `width` characters; a field is never cut.
void padLeft(std::string& text, int width, char fill = ' ') {
    if (width > 0 && static_cast<size_t>(width) > text.size())
        text.insert(0, static_cast<size_t>(width) - text.size(), fill);
}

// Integer conversions %i and %x of one value given as sign and magnitude (or, for %x, the bits).
std::string formatInteger(const Field& field, bool negative, unsigned long long magnitude, int width, int precision) {
    if (field.conv == 'x') {
        std::string digits = formatUnsigned(magnitude, 16);
        // Hexadecimal is filled with zeros, not blanks: 255 in width 4 gives "00FF".
        padLeft(digits, width, '0');
        return digits;
    }
    std::string digits = formatUnsigned(magnitude, 10);
    if (precision == 0 && width > 0) {
        // "p0": zero-filled to the width, the sign in front of the zeros.
        int room = width - (negative ? 1 : 0);
        // For -5 in width 4 the room is 3: the digits become "005" and then "-005". Adding the
        // sign before filling would leave it behind the zeros.
        padLeft(digits, room, '0');
        if (negative) digits.insert(0, 1, '-');
        return digits;
    }
    if (negative) digits.insert(0, 1, '-');
    // The sign is already in place, so the blanks go in front of it: -5 in width 4 gives "  -5". A
    // precision other than 0 has no effect on integers.
    padLeft(digits, width);
    return digits;
}

// Fixed-point or scientific notation, "C" locale, right-aligned in the width.
std::string formatReal(double v, int width, int precision, int expDigits) {
    if (precision < 0) precision = 6;
    precision = std::min(precision, kMaxPrecision);
    // The largest double has 309 digits before the point. The 340 extra places cover these, the
    // sign, the point and an exponent, so to_chars has room and r.ec need not be tested.
    std::string buf(static_cast<size_t>(precision) + 340, '\0');
    auto fmt = expDigits >= 0 ? std::chars_format::scientific : std::chars_format::fixed;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, precision);
    std::string s(buf.data(), r.ptr);
    if (expDigits >= 0 && std::isfinite(v)) {
        // to_chars writes at least two exponent digits; bring them to the asked count (never cut).
        size_t e = s.find('e');
        if (e != std::string::npos && e + 2 <= s.size()) {
            // Skips the 'e' and the exponent's sign. 1234.5 with precision 2 and three exponent
            // digits arrives as "1.23e+03"; "03" is stripped to "3", filled to "003", and the
            // result is "1.23e+003".
            std::string digits = s.substr(e + 2);
            size_t nz = digits.find_first_not_of('0');
            // An exponent of all zeros keeps one zero, so that there are digits to fill up.
            digits = nz == std::string::npos ? "0" : digits.substr(nz);
            padLeft(digits, std::max(expDigits, 1), '0');
            s = s.substr(0, e + 2) + digits;
        }
    }
    padLeft(s, width);
    return s;
}

// %g and %e as the C library writes them ("C" locale): six significant digits in the shorter of
// fixed and scientific notation, or scientific notation with six decimals; the precision modifier
// sets the digits.
std::string formatGeneral(double v, const Field& field) {
    const int precision = std::min(field.precision < 0 ? 6 : field.precision, kMaxPrecision);
    std::string buf(static_cast<size_t>(precision) + 340, '\0');
    const auto fmt = field.conv == 'g' ? std::chars_format::general : std::chars_format::scientific;
    // For %g the precision counts significant digits, of which there must be at least one; for %e
    // it counts decimals and may be 0.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, field.conv == 'g' ? std::max(precision, 1) : precision);
    std::string s(buf.data(), r.ptr);
    padLeft(s, field.width);
    return s;
}

// Text in a field: left-aligned, padded with blanks and cut to exactly the width.
std::string fitText(std::string text, int width) {
    // Both pads and cuts: in width 4 "ab" becomes "ab  " and "abcdef" becomes "abcd". Width 0
    // gives empty text, a negative width leaves the text alone.
    if (width >= 0) text.resize(static_cast<size_t>(width), ' ');
    return text;
}

struct Formatter {
    const std::vector<FmtArg>& args;
    // Index of the next unused argument. It only moves forward, so each argument is used once.
    size_t next = 0;

    // Null means the arguments are used up, which the callers turn into a failed format.
    const FmtArg* take() { return next < args.size() ? &args[next++] : nullptr; }

    // Resolves "w*" and "p*" from the arguments, in the order they appear in the modifiers.
    bool resolveStars(Field& field) {
        auto takeInt = [&](int& out) {
            const FmtArg* a = take();
            if (!a) return false;
            auto v = argAsInt(*a);
            if (!v) return false;
            // A negative star value becomes 0, not "none": for text that means an empty field, for
            // numbers no padding.
            out = std::clamp(*v, 0, kMaxWidth);
            return true;
        };
        if (field.widthStar && field.precisionStar) {
            // && evaluates its left side first, and this fixes which argument becomes the width
            // and which the precision.
            if (field.starWidthFirst) return takeInt(field.width) && takeInt(field.precision);
            return takeInt(field.precision) && takeInt(field.width);
        }
        if (field.widthStar) return takeInt(field.width);
        if (field.precisionStar) return takeInt(field.precision);
        return true;
    }

    // Formats one scalar argument by the conversion.
    std::optional<std::string> one(const Field& field, const FmtArg& a) {
        return std::visit(
            [&](const auto& v) -> std::optional<std::string> {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::span<const int>> || std::is_same_v<T, std::span<const double>>) {
                    // conversion() splits arrays into single values before it calls this method,
                    // so a whole array has no text form here.
                    return std::nullopt;
                } else if constexpr (std::is_same_v<T, std::string_view>) {
                    if (field.conv == 's') return fitText(std::string(v), field.width);
                    if (field.conv == 'c')
                        return fitText(v.empty() ? std::string() : std::string(1, v[0]), field.width);
                    return std::nullopt;
                } else if constexpr (std::is_same_v<T, double>) {
                    switch (field.conv) {
                        case 'g':
                        case 'e': return formatGeneral(v, field);
                        case 'f': return formatReal(v, field.width, field.precision, field.expDigits);
                        // The number is made without a width and fitted afterwards, because %s
                        // aligns left and cuts while %f aligns right and never cuts.
                        case 's': return fitText(formatReal(v, -1, field.precision, field.expDigits), field.width);
                        case 'i':
                        case 'x': {
                            // Stays below 2^63, about 9.22e18, past which the cast to long long
                            // would be undefined. Infinities and NaN have no integer form either.
                            if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return std::nullopt;
                            long long t = static_cast<long long>(v);
                            unsigned long long bits = static_cast<unsigned long long>(t);
                            // A negative double is written through a 32-bit unsigned value, so
                            // -1.0 gives FFFFFFFF, the same as an int of -1.
                            if (field.conv == 'x')
                                return formatInteger(field, false, t < 0 ? static_cast<unsigned>(t) : bits, field.width,
                                                     field.precision);
                            return formatInteger(field, t < 0, t < 0 ? 0ULL - bits : bits, field.width,
                                                 field.precision);
                        }
                        case 'c': {
                            auto code = argAsInt(FmtArg(v));
                            if (!code) return std::nullopt;
                            return fitText(std::string(1, static_cast<char>(*code)), field.width);
                        }
                    }
                    return std::nullopt;
                } else {
                    // Integers and char.
                    switch (field.conv) {
                        case 'g':
                        case 'e': return formatGeneral(static_cast<double>(v), field);
                        case 'f':
                            return formatReal(static_cast<double>(v), field.width, field.precision, field.expDigits);
                        case 'c': return fitText(std::string(1, static_cast<char>(v)), field.width);
                        case 's':
                        case 'i':
                        case 'x': {
                            bool negative = false;
                            unsigned long long magnitude = 0;
                            if constexpr (std::is_signed_v<T>) {
                                long long w = v;
                                negative = w < 0;
                                if (field.conv == 'x') {
                                    // Hexadecimal writes the bits of the value's own width.
                                    magnitude = static_cast<std::make_unsigned_t<T>>(v);
                                    negative = false;
                                } else {
                                    // Negating in unsigned arithmetic also works for the most
                                    // negative value, whose magnitude does not fit the signed
                                    // type.
                                    magnitude = negative ? 0ULL - static_cast<unsigned long long>(w)
                                                         : static_cast<unsigned long long>(w);
                                }
                            } else {
                                magnitude = v;
                            }
                            if (field.conv == 's') {
                                // A bare %i field gives the plain digits with their sign; fitText
                                // then applies the width of the %s, aligned left.
                                Field plain;
                                plain.conv = 'i';
                                return fitText(formatInteger(plain, negative, magnitude, -1, -1), field.width);
                            }
                            return formatInteger(field, negative, magnitude, field.width, field.precision);
                        }
                    }
                    return std::nullopt;
                }
            },
            a);
    }

    // Formats a conversion with its argument(s); repeated conversions take a span.
    std::optional<std::string> conversion(Field& field) {
        // Star values come before the value itself: "%i[w*]" with the arguments 5 and 42 gives "
        // 42".
        if (!resolveStars(field)) return std::nullopt;
        const FmtArg* a = take();
        if (!a) return std::nullopt;
        auto each = [&](auto values) -> std::optional<std::string> {
            std::string out;
            // An array shorter than the count gives only as many fields as it has elements; an
            // empty one gives empty text without failing.
            size_t n = std::min<size_t>(static_cast<size_t>(field.repeat), values.size());
            for (size_t k = 0; k < n; ++k) {
                // The width holds for each element: "%3i[w4]" with 1, 2 and 3 gives "   1   2
                // 3". One element that cannot be converted fails the whole conversion.
                auto s = one(field, FmtArg(values[k]));
                if (!s) return std::nullopt;
                out += *s;
            }
            return out;
        };
        if (const auto* ints = std::get_if<std::span<const int>>(a)) return each(*ints);
        if (const auto* reals = std::get_if<std::span<const double>>(a)) return each(*reals);
        return one(field, *a);
    }
};

// Formats the body of an output format (behind the target field) into `out`.
int formatBody(std::string_view f, size_t pos, Formatter& fm, std::string& out) {
    int done = 0;
    while (pos < f.size()) {
        char c = f[pos++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (pos >= f.size()) return -1;
        char n = f[pos];
        // These characters have a meaning in the format, so a '%' in front makes them plain text.
        // No argument is used and the count stays.
        if (n == '<' || n == '>' || n == '%' || n == '[' || n == ']') {
            out.push_back(n);
            ++pos;
            continue;
        }
        Field field;
        if (!parseConversion(f, pos, field)) return -1;
        auto text = fm.conversion(field);
        // out keeps what was formatted before the failure, and FmtV still stores it in the target.
        if (!text) return -1;
        out += *text;
        // Counts conversions, not values: an array written by one conversion adds 1.
        ++done;
    }
    return done;
}

// ---------------------------------------------------------------------------------------------
// Scanning

// Length of the number at the front of `s` (0 if none): optional sign, digits with an optional
// point (at least one digit), optional exponent. The value is set when a number is there.
size_t readNumber(std::string_view s, double& value) {
    size_t i = 0;
    bool negative = false;
    // The sign is handled apart because from_chars does not accept a leading '+'.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t mantissaStart = i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    // A sign or a point alone is no number. "5." and ".5" both are.
    if (intDigits + fracDigits == 0) return 0;
    size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is tried with a second index, and i follows only if a digit is found. In
        // "3em" the number is therefore "3", and the "em" stays for the rest of the format.
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) {
                // The cap keeps a very long exponent from overflowing; the value is needed only
                // for its sign and rough size below.
                exponent = std::min<long long>(exponent * 10 + (s[j] - '0'), 1000000000LL);
                ++j;
            }
            if (expNegative) exponent = -exponent;
            i = j;
        }
    }
    double v = 0;
    auto r = std::from_chars(s.data() + mantissaStart, s.data() + i, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity for a too large number, zero for a too small one.
        std::string_view m = s.substr(mantissaStart, mantissaEnd - mantissaStart);
        long long lead = 0;  // decimal exponent of the first non-zero digit
        bool found = false;
        long long index = 0;
        for (char c : m) {
            if (c == '.') continue;
            if (c != '0') {
                found = true;
                break;
            }
            ++index;
        }
        // from_chars does not say which end of the range was passed, so the size of the leading
        // digit decides. For "0.001e400" there is one integer digit and three zeros come first: 1
        // - 1 - 3 + 400 = 397, thus infinity. "1e-400" gives -400, thus zero.
        lead = static_cast<long long>(intDigits) - 1 - index + exponent;
        v = (found && lead > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    value = negative ? -v : v;
    return i;
}

// Stops after 16 digits, which fill the 64 bits exactly. Neither a sign nor a "0x" prefix is
// understood: "0x1F" reads as 0 with length 1.
size_t readHex(std::string_view s, unsigned long long& value) {
    size_t i = 0;
    unsigned long long v = 0;
    while (i < s.size() && i < 16 && std::isxdigit(static_cast<unsigned char>(s[i]))) {
        char c = s[i];
        // The lower-case letters lie above the capitals in ASCII, so one comparison with 'a' tells
        // the two apart.
        int d = isDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
        v = v * 16 + static_cast<unsigned>(d);
        ++i;
    }
    value = v;
    return i;
}

struct Scanner {
    std::string_view src;
    const std::vector<ScanArg>& targets;
    // Place in the source. Fields and literals move it forward, and what they leave is where the
    // next one starts.
    size_t sp = 0;
    size_t next = 0;

    void skipBlanks() {
        while (sp < src.size() && isBlank(src[sp])) ++sp;
    }
    void skipSpace() {
        while (sp < src.size() && isSpace(src[sp])) ++sp;
    }
    const ScanArg* take() { return next < targets.size() ? &targets[next++] : nullptr; }

    // A star width may be given as an int or as a pointer to one, read at this moment; it can thus
    // be a variable filled by an earlier field of the same scan. A negative value counts as 0.
    bool takeWidth(int& out) {
        const ScanArg* a = take();
        if (!a) return false;
        if (const int* v = std::get_if<int>(a))
            out = *v;
        else if (int* const* p = std::get_if<int*>(a); p && *p)
            out = **p;
        else
            return false;
        out = std::max(out, 0);
        return true;
    }
};

enum class Step {
    Filled,      // a target was filled; go on
    Skipped,     // a discarded field; go on
    FilledStop,  // an array was filled in part; it counts, and the scan ends
    Stop,        // nothing there: the target is unchanged and the scan ends
    Fault        // malformed format or unsuitable target
};

// Stores a scanned number into a scalar target.
bool storeNumber(const ScanArg& t, double v) {
    // Cuts the fraction toward zero and compares before the cast, since casting a double outside
    // the target's range is undefined. 3.9 gives 3 and -3.9 gives -3; NaN and infinities are
    // refused.
    auto toInteger = [&](long long lo, long long hi, long long& out) {
        if (!std::isfinite(v)) return false;
        double tr = std::trunc(v);
        if (tr < static_cast<double>(lo) || tr > static_cast<double>(hi)) return false;
        out = static_cast<long long>(tr);
        return true;
    };
    if (double* const* d = std::get_if<double*>(&t); d && *d) {
        **d = v;
        return true;
    }
    if (float* const* f = std::get_if<float*>(&t); f && *f) {
        **f = static_cast<float>(v);
        return true;
    }
    long long n = 0;
    if (int* const* ip = std::get_if<int*>(&t); ip && *ip) {
        // On refusal the caller's variable keeps its old value.
        if (!toInteger(INT_MIN, INT_MAX, n)) return false;
        **ip = static_cast<int>(n);
        return true;
    }
    if (long* const* lp = std::get_if<long*>(&t); lp && *lp) {
        // 2^63 is not exactly representable; keep one step inside.
        if (!toInteger(-9223372036854774784LL, 9223372036854774784LL, n)) return false;
        **lp = static_cast<long>(n);
        return true;
    }
    return false;
}

// Lets scanNumbers reject an unsuitable target as a format fault before any source text is used.
bool isNumberTarget(const ScanArg& t) {
    return std::holds_alternative<double*>(t) || std::holds_alternative<float*>(t) || std::holds_alternative<int*>(t) ||
           std::holds_alternative<long*>(t) || std::holds_alternative<std::span<double>>(t) ||
           std::holds_alternative<std::span<int>>(t);
}

Step scanText(Scanner& sc, Field& field) {
    int width = field.width;
    // The width argument stands before the target in the list, so it has to be taken first.
    if (field.widthStar && !sc.takeWidth(width)) return Step::Fault;
    const ScanArg* target = nullptr;
    if (!field.discard) {
        // The target is checked before the source is looked at, so a wrong argument list is
        // reported even when no text is left.
        target = sc.take();
        if (!target) return Step::Fault;
        if (!std::holds_alternative<std::string*>(*target) && !std::holds_alternative<std::span<char>>(*target))
            return Step::Fault;
    }
    sc.skipBlanks();
    // At the end of the source the target keeps its old value. A discarded field has nothing to
    // fill and counts as skipped.
    if (!field.discard && sc.sp >= sc.src.size()) return Step::Stop;
    size_t limit = sc.src.size();
    // The width counts from the first character behind the skipped blanks.
    if (width >= 0) limit = std::min(limit, sc.sp + static_cast<size_t>(width));
    size_t e = sc.sp;
    bool atTerminator = false;
    while (e < limit) {
        char c = sc.src[e];
        // Without a "t" modifier a field is one word; "t0" and "t-" alone take the rest.
        bool stop = !field.hasTerminator
                        ? isSpace(c)
                        : (field.stopAtNumber && startsNumber(c)) || field.terminators.find(c) != std::string::npos;
        if (stop) {
            atTerminator = true;
            break;
        }
        ++e;
    }
    std::string_view text = sc.src.substr(sc.sp, e - sc.sp);
    sc.sp = e;
    // Only a terminator that was really met is consumed, not one lying just behind the width. With
    // "%s[xt44]%i" and "ab,12" the text is "ab", the comma is passed over and 12 is read next.
    if (field.consume && atTerminator) ++sc.sp;
    if (field.discard) return Step::Skipped;
    if (std::string* const* s = std::get_if<std::string*>(target)) {
        if (!*s) return Step::Fault;
        (*s)->assign(text);
    } else {
        std::span<char> buf = std::get<std::span<char>>(*target);
        if (buf.empty()) return Step::Fault;
        // One place is kept for the closing zero, so longer text is cut: a buffer of 4 takes three
        // characters.
        size_t n = std::min(text.size(), buf.size() - 1);
        std::copy_n(text.data(), n, buf.data());
        buf[n] = '\0';
    }
    return Step::Filled;
}

Step scanChar(Scanner& sc, Field& field) {
    const ScanArg* target = nullptr;
    if (!field.discard) {
        target = sc.take();
        if (!target) return Step::Fault;
    }
    // Blanks are not skipped for %c; a blank is a character like any other.
    if (sc.sp >= sc.src.size()) return Step::Stop;
    char c = sc.src[sc.sp++];
    if (field.discard) return Step::Skipped;
    if (char* const* p = std::get_if<char*>(target); p && *p)
        **p = c;
    else if (int* const* ip = std::get_if<int*>(target); ip && *ip)
        **ip = static_cast<unsigned char>(c);
    else if (std::string* const* s = std::get_if<std::string*>(target); s && *s)
        (*s)->assign(1, c);
    else
        return Step::Fault;
    return Step::Filled;
}

// %f, %i and %x, possibly repeated into an array. Stops the scan at the first non-number.
Step scanNumbers(Scanner& sc, Field& field) {
    int width = field.width;
    if (field.widthStar && !sc.takeWidth(width)) return Step::Fault;
    const ScanArg* target = nullptr;
    if (!field.discard) {
        target = sc.take();
        if (!target || !isNumberTarget(*target)) return Step::Fault;
    }
    // For a discarded field this is all that limits the loop; with a target the array size limits
    // it too, so nothing is written past the end.
    size_t count = static_cast<size_t>(field.repeat);
    if (target) {
        if (const auto* sd = std::get_if<std::span<double>>(target))
            count = std::min(count, sd->size());
        else if (const auto* si = std::get_if<std::span<int>>(target))
            count = std::min(count, si->size());
        else
            count = 1;
    }
    size_t read = 0;
    for (; read < count; ++read) {
        sc.skipSpace();
        std::string_view rest = sc.src.substr(sc.sp);
        // The width holds for each number, after the white space: "12345" read by "%3i[w2]" into
        // an array gives 12, 34 and 5.
        if (width >= 0) rest = rest.substr(0, static_cast<size_t>(width));
        double v = 0;
        size_t len;
        if (field.conv == 'x') {
            unsigned long long h = 0;
            len = readHex(rest, h);
            v = static_cast<double>(h);
        } else {
            len = readNumber(rest, v);
        }
        if (len == 0) break;
        if (target) {
            bool ok;
            if (auto* sd = std::get_if<std::span<double>>(target)) {
                (*sd)[read] = v;
                ok = true;
            } else if (auto* si = std::get_if<std::span<int>>(target)) {
                int n = 0;
                // Goes through a local int so that the range check is shared with scalar targets
                // and a refused value leaves the element unchanged.
                ok = storeNumber(ScanArg(&n), v);
                if (ok) (*si)[read] = n;
            } else {
                ok = storeNumber(*target, v);
            }
            if (!ok) break;  // out of the target's range: left unchanged
        }
        // Reached only once the number is stored or discarded; a refused number stays in the
        // source.
        sc.sp += len;
    }
    // Not one number was taken, so the field does not count. An array without elements ends here
    // too.
    if (read == 0) return Step::Stop;
    // For "1 2 x" and "%5f" with room for five numbers, two are stored; the field counts as
    // filled, but the scan ends at the "x".
    if (read < count) return field.discard ? Step::Stop : Step::FilledStop;
    return field.discard ? Step::Skipped : Step::Filled;
}

}  // namespace

int FmtV(std::string& target, std::string_view format, const std::vector<FmtArg>& args) {
    Field targetField;
    size_t pos = 0;
    // Without a target field the format is all body: it starts at 0, with no overall width and the
    // target replaced.
    if (!parseTargetField(format, '<', targetField, pos)) {
        targetField = Field{};
        pos = 0;
    }
    Formatter fm{args};
    int width = targetField.width;
    int done = 0;
    if (targetField.widthStar) {
        const FmtArg* a = fm.take();
        // The target's own star width is the first argument taken, ahead of those of the body. If
        // it is missing or not an int, the body is not formatted.
        auto w = a ? argAsInt(*a) : std::nullopt;
        if (!w)
            done = -1;
        else
            width = std::clamp(*w, 0, kMaxWidth);
    }
    std::string out;
    if (done == 0) done = formatBody(format, pos, fm, out);
    // The width holds for the whole text: shorter output is filled with blanks, longer output is
    // cut.
    if (width >= 0) out.resize(static_cast<size_t>(width), ' ');
    // The target changes only now, when out is complete, so a text argument may be a view of the
    // target itself.
    if (targetField.append)
        target += out;
    else
        target = std::move(out);
    return done;
}

int ScanV(std::string_view source, std::string_view format, const std::vector<ScanArg>& targets) {
    Field sourceField;
    size_t pos = 0;
    if (!parseTargetField(format, '>', sourceField, pos)) pos = 0;
    Scanner sc{source, targets};
    if (sourceField.widthStar && !sc.takeWidth(sourceField.width)) return -1;
    // Narrowing the view is enough: the scanning functions take its end as the end of the source.
    if (sourceField.width >= 0) sc.src = sc.src.substr(0, static_cast<size_t>(sourceField.width));
    int filled = 0;
    while (pos < format.size()) {
        char c = format[pos++];
        if (c == '%') {
            if (pos >= format.size()) return -1;
            char n = format[pos];
            if (n == '<' || n == '>' || n == '%' || n == '[' || n == ']') {
                ++pos;
                // An escaped character is not a conversion; it falls through to the literal
                // comparison below.
                c = n;
            } else {
                Field field;
                if (!parseConversion(format, pos, field)) return -1;
                Step step;
                if (field.conv == 's')
                    step = scanText(sc, field);
                else if (field.conv == 'c')
                    step = scanChar(sc, field);
                else
                    step = scanNumbers(sc, field);
                // -1 is kept for a bad format or target. Source text that merely does not fit ends
                // the scan with the count so far, which may be 0.
                if (step == Step::Fault) return -1;
                if (step == Step::FilledStop) return filled + 1;
                if (step == Step::Stop) return filled;
                if (step == Step::Filled) ++filled;
                continue;
            }
        }
        // A literal: a blank matches any run of white space, another character itself.
        if (isSpace(c)) {
            // Matches no white space as well, so "a b" in the format also accepts "ab".
            sc.skipSpace();
            continue;
        }
        // Literals are compared exactly, including case. With "x=%i" and "x=12" two characters are
        // passed here before the number is read; with "y=12" the scan ends at once and returns 0.
        if (sc.sp < sc.src.size() && sc.src[sc.sp] == c) {
            ++sc.sp;
            continue;
        }
        return filled;
    }
    return filled;
}

}  // namespace ui
