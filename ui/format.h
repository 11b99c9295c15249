// The format language of text output and scanning.
//
// Output: the format begins with a target field, "%s<" (replace), "%s[a]<" (append), "%s[wN]<"
// (exactly N characters); then text and conversions %s %c %i %d %x %f %g %e with modifiers in
// brackets (w width, p precision, e exponent digits, a append, ...). "%<", "%>" and "%%" escape.
// Scanning: the format begins with "%s>"; then conversions with modifiers (d discard, tNN stop
// before character NN, t# stop before a number, t- rest of text, x consume terminator, wN at
// most N characters); "%9f" reads up to nine numbers into an array.
// Always the "C" numeric locale.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

// Spans serve repeated conversions such as "%7i[w2]" (seven integers of an array).
using FmtArg = std::variant<int, long, long long, unsigned, unsigned long, double, char, std::string_view,
                            std::span<const int>, std::span<const double>>;
// A plain int gives a "w*" width. A std::span<char> is a fixed text buffer for %s: the text is cut
// to fit and always ends with a NUL. "%9f" fills a std::span<double>, "%5i" a std::span<int>.
using ScanArg = std::variant<int*, long*, double*, float*, char*, std::string*, std::span<double>, std::span<int>, int,
                             std::span<char>>;

// Returns the number of conversions done, or -1 on a malformed format or a missing/unsuitable
// argument (the target then holds what was formatted before the fault).
int FmtV(std::string& target, std::string_view format, const std::vector<FmtArg>& args);
// Writes the formatted text to an open file (through WriteFile); the format may begin with "%s<"
// or not. Returns the number of conversions, or -1 on a malformed format or a failed write.
int FmtFileV(int fileHandle, std::string_view format, const std::vector<FmtArg>& args);
// Returns the number of targets filled (a target with no number in the text stays unchanged and
// scanning stops there), or -1 on a malformed format or a target of the wrong kind.
int ScanV(std::string_view source, std::string_view format, const std::vector<ScanArg>& targets);

namespace detail {
inline FmtArg toFmtArg(int v) { return v; }
inline FmtArg toFmtArg(long v) { return v; }
inline FmtArg toFmtArg(long long v) { return v; }
inline FmtArg toFmtArg(unsigned v) { return v; }
inline FmtArg toFmtArg(unsigned long v) { return v; }
inline FmtArg toFmtArg(double v) { return v; }
inline FmtArg toFmtArg(float v) { return static_cast<double>(v); }
inline FmtArg toFmtArg(char v) { return v; }
inline FmtArg toFmtArg(short v) { return static_cast<int>(v); }
inline FmtArg toFmtArg(bool v) { return static_cast<int>(v); }
inline FmtArg toFmtArg(const char* v) { return std::string_view(v ? v : ""); }
inline FmtArg toFmtArg(const std::string& v) { return std::string_view(v); }
inline FmtArg toFmtArg(std::string_view v) { return v; }
inline FmtArg toFmtArg(std::span<const int> v) { return v; }
inline FmtArg toFmtArg(std::span<const double> v) { return v; }
inline FmtArg toFmtArg(const std::vector<int>& v) { return std::span<const int>(v); }
inline FmtArg toFmtArg(const std::vector<double>& v) { return std::span<const double>(v); }
}  // namespace detail

// Fmt(target, "%s<%s %s", a, b): formats into target (replacing or appending as the format says).
template <typename... Args>
int Fmt(std::string& target, std::string_view format, const Args&... args) {
    return FmtV(target, format, std::vector<FmtArg>{detail::toFmtArg(args)...});
}
// Formats into a text and returns it (the target field may be left out).
template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    std::string out;
    FmtV(out, format, std::vector<FmtArg>{detail::toFmtArg(args)...});
    return out;
}
template <typename... Args>
int FmtFile(int fileHandle, std::string_view format, const Args&... args) {
    return FmtFileV(fileHandle, format, std::vector<FmtArg>{detail::toFmtArg(args)...});
}
// Scan(line, "%s>%s[dt#]%f", &value)
template <typename... Args>
int Scan(std::string_view source, std::string_view format, Args... targets) {
    return ScanV(source, format, std::vector<ScanArg>{ScanArg(targets)...});
}

}  // namespace ui
