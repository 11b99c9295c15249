#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/comma_locale.h"
#include "ui/format.h"

namespace {

using ui::FmtArg;

// ---- output ------------------------------------------------------------------------------------

struct FmtCase {
    const char* format;
    std::vector<FmtArg> args;
    const char* expected;
};

void PrintTo(const FmtCase& c, std::ostream* os) { *os << c.format; }

class FmtTable : public ::testing::TestWithParam<FmtCase> {};

TEST_P(FmtTable, Formats) {
    const FmtCase& c = GetParam();
    std::string out = "previous";
    int n = ui::FmtV(out, c.format, c.args);
    EXPECT_GE(n, 0) << c.format;
    EXPECT_EQ(out, c.expected) << c.format;
}

const int kSeven[7] = {1, 2, 3, 4, 5, 6, 7};

INSTANTIATE_TEST_SUITE_P(
    Output, FmtTable,
    ::testing::Values(
        // reals: fixed point, scientific with exponent digits, widths that widen but never cut
        FmtCase{"%s<%f[w9p3e2]", {1e-19}, "1.000e-19"}, FmtCase{"%s<%f[w9p2e2]", {1.0}, " 1.00e+00"},
        FmtCase{"%s<%f[w9p2e2]", {-2.5e-7}, "-2.50e-07"}, FmtCase{"%s<%f[w8p2e2]", {1.5e200}, "1.50e+200"},
        FmtCase{"%s<%f[w12e2p3]", {1e-300}, "  1.000e-300"}, FmtCase{"%s<%f[e3]", {2.0}, "2.000000e+000"},
        FmtCase{"%s<%f[e2w20p12]", {1.5}, "  1.500000000000e+00"}, FmtCase{"%s<%f[p2e2]", {0.0}, "0.00e+00"},
        FmtCase{"%s<%f[w8p2]", {300.0}, "  300.00"}, FmtCase{"%s<%f", {0.0}, "0.000000"},
        FmtCase{"%s<%f", {3}, "3.000000"},
        FmtCase{"%s<%f[p3]", {-2.0005}, "-2.001"},  // stored as -2.000500000000000167
        FmtCase{"%s<%f[w3p0]", {10.0}, " 10"}, FmtCase{"%s<%f[w4p2]", {123.456}, "123.46"},
        FmtCase{"%s<%f[w*p*]", {10, 3, 2.5}, "     2.500"}, FmtCase{"%s<%f[e2w*p*]", {12, 2, 1234.5}, "    1.23e+03"},
        FmtCase{"%s<%f[p*w*]", {1, 6, 2.25}, "   2.2"},  // stars in the order they are written
        // integers
        FmtCase{"%s<%i", {42}, "42"}, FmtCase{"%s<%d", {-7}, "-7"}, FmtCase{"%s<%i[w5]", {42}, "   42"},
        FmtCase{"%s<%i[w2]", {-10}, "-10"}, FmtCase{"%s<%i[w2p0]", {7}, "07"}, FmtCase{"%s<%i[w2p0]", {123}, "123"},
        FmtCase{"%s<%i[w3p0]", {-5}, "-05"}, FmtCase{"%s<%i[w4]", {2024L}, "2024"},
        FmtCase{"%s<%i", {4000000000UL}, "4000000000"}, FmtCase{"%s<%x[w6]", {0x00FF00}, "00FF00"},
        FmtCase{"%s<%x[w6]", {0xAB12CD}, "AB12CD"}, FmtCase{"%s<%x", {255}, "FF"},
        FmtCase{"%s<stack = %7i[w2]", {std::span<const int>(kSeven)}, "stack =  1 2 3 4 5 6 7"},
        // text and characters
        FmtCase{"%s<%s / %s", {"a", "b"}, "a / b"}, FmtCase{"%s<%s[q]", {"quoted"}, "quoted"},
        FmtCase{"%s<[%s[w5]]", {"ab"}, "[ab   ]"}, FmtCase{"%s<%c%c", {'o', 'k'}, "ok"},
        FmtCase{"%s<%s :\t", {"x"}, "x :\t"},
        // escapes
        FmtCase{"%s<a %< b %> c %% d %[Acceptor%]", {}, "a < b > c % d [Acceptor]"},
        FmtCase{"%s<%> last saved: %i[w2p0]-%i[w2p0]-%i[w4]", {3, 9, 2024}, "> last saved: 03-09-2024"},
        // the target: emptied, exact width (padded or cut), appended
        FmtCase{"%s<", {}, ""}, FmtCase{"%s[w10]<abc", {}, "abc       "}, FmtCase{"%s[w5]<abcdefgh", {}, "abcde"},
        FmtCase{"%s[w*q]<%s", {4, "abcdef"}, "abcd"}, FmtCase{"%s[qw*]<Layer %i", {9, 12}, "Layer 12 "},
        FmtCase{"%s[a]<%i[w2]\t", {5}, "previous 5\t"}, FmtCase{"%s[aq]<\n%s[q]", {"x"}, "previous\nx"},
        FmtCase{"%s[aw*]<from \"%s[q]\"", {10, "f.grd"}, "previousfrom \"f.gr"},
        // no target field: the whole format is output
        FmtCase{"%i-%i", {1, 2}, "1-2"}),
    veldotest::PrintedCaseName());

TEST(Fmt, FaultsAreReported) {
    std::string out;
    EXPECT_EQ(ui::FmtV(out, "%s<%q", {}), -1);
    EXPECT_EQ(ui::FmtV(out, "%s<%i %i", {1}), -1);    // missing argument
    EXPECT_EQ(out, "1 ");                             // what came before the fault
    EXPECT_EQ(ui::FmtV(out, "%s<%f[w", {1.0}), -1);   // open modifier list
    EXPECT_EQ(ui::FmtV(out, "%s<100%", {}), -1);      // lone percent
    EXPECT_EQ(ui::FmtV(out, "%s<%i", {"text"}), -1);  // text for a number
    EXPECT_EQ(ui::FmtV(out, "%s<%i %f", {1, 2.0}), 2);
    // A real with no character code is a fault, not a stray byte.
    EXPECT_EQ(ui::FmtV(out, "%s<%c", {std::nan("")}), -1);
    EXPECT_EQ(ui::FmtV(out, "%s<%c", {1e300}), -1);
    EXPECT_EQ(ui::FmtV(out, "%s<%c", {65.0}), 1);
    EXPECT_EQ(out, "A");
}

TEST(Fmt, TemplatesAndArgumentKinds) {
    std::string s;
    EXPECT_EQ(ui::Fmt(s, "%s<%s %s %i %f[p1]", std::string("a"), "b", short(3), 1.25f), 4);
    EXPECT_EQ(s, "a b 3 1.2");  // 1.25 rounds to even
    char name[8] = "cell";
    EXPECT_EQ(ui::Format("%s<%s", name), "cell");
    std::vector<double> v = {1.0, 2.0};
    EXPECT_EQ(ui::Format("%2f[p1w4]", v), " 1.0 2.0");
}

// ---- scanning ----------------------------------------------------------------------------------

struct ScanRealCase {
    const char* source;
    const char* format;
    int count;
    double expected;  // the target starts at 99
};

void PrintTo(const ScanRealCase& c, std::ostream* os) { *os << c.format << " on " << c.source; }

class ScanRealTable : public ::testing::TestWithParam<ScanRealCase> {};

TEST_P(ScanRealTable, ReadsOneNumber) {
    const ScanRealCase& c = GetParam();
    double v = 99;
    EXPECT_EQ(ui::Scan(c.source, c.format, &v), c.count) << c.source << " | " << c.format;
    if (std::isinf(c.expected))
        EXPECT_EQ(v, c.expected);
    else
        EXPECT_DOUBLE_EQ(v, c.expected) << c.source << " | " << c.format;
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Scan, ScanRealTable,
    ::testing::Values(
        // the number after the first colon
        ScanRealCase{"Rs [Ohm.m2] : 2.5e-4", "%s>%s[xdt58]%f", 1, 2.5e-4},
        ScanRealCase{"Rs [Ohm.m2] : 2.5e-4", "%s>%s[dxt58]%f", 1, 2.5e-4},
        ScanRealCase{"Rs [Ohm.m2]", "%s>%s[xdt58]%f", 0, 99}, ScanRealCase{"Rs : none", "%s>%s[xdt58]%f", 0, 99},
        // the first character that can begin a number: here the point of "Ohm.m2"
        ScanRealCase{"Rs [Ohm.m2] : 2.5e-4", "%s>%s[dt#]%f", 0, 99},
        ScanRealCase{"Temperature : 300.00 K", "%s>%s[dt#]%f", 1, 300},
        ScanRealCase{"Voltage : -0.25 V", "%s>%s[dt#]%f", 1, -0.25}, ScanRealCase{"1.5", "%s>%s[dt#]%f", 1, 1.5},
        // number forms
        ScanRealCase{"500;0.25", "%s>%f", 1, 500}, ScanRealCase{" \t-1.5E+3x", "%s>%f", 1, -1500},
        ScanRealCase{"+.5", "%s>%f", 1, 0.5}, ScanRealCase{"7.", "%s>%f", 1, 7}, ScanRealCase{"1e", "%s>%f", 1, 1},
        ScanRealCase{"2e-3.5", "%s>%f", 1, 2e-3}, ScanRealCase{"1e999", "%s>%f", 1, kInf},
        ScanRealCase{"-1e999", "%s>%f", 1, -kInf}, ScanRealCase{"1e-999", "%s>%f", 1, 0},
        ScanRealCase{"0.000001e-320", "%s>%f", 1, 0}, ScanRealCase{"abc", "%s>%f", 0, 99},
        ScanRealCase{"-", "%s>%f", 0, 99}, ScanRealCase{".", "%s>%f", 0, 99}, ScanRealCase{"nan", "%s>%f", 0, 99},
        ScanRealCase{"", "%s>%f", 0, 99}, ScanRealCase{"12345", "%s>%f[w3]", 1, 123},
        // a literal must match
        ScanRealCase{"(3.5)", "%s>(%f)", 1, 3.5}, ScanRealCase{"[3.5]", "%s>(%f)", 0, 99},
        ScanRealCase{"2.5", "%f", 1, 2.5}),
    veldotest::PrintedCaseName());  // without "%s>"

TEST(Scan, IntegersAndPairs) {
    int i = -1;
    EXPECT_EQ(ui::Scan("IV_points : 100", "%s>%s[dt#]%i", &i), 1);
    EXPECT_EQ(i, 100);
    EXPECT_EQ(ui::Scan("points : 2.9", "%s>%s[dt#]%i", &i), 1);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ui::Scan("points : 1e30", "%s>%s[dt#]%i", &i), 0);  // beyond an int: unchanged
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ui::Scan("Mott-Schottky 3", "%s>%s[dt#]%i", &i), 0);  // stops at the hyphen
    EXPECT_EQ(i, 2);

    double v = -1;
    EXPECT_EQ(ui::Scan("value of parameter 2 : 0.125", "%s>%s[dt#]%i%s[dt#]%f", &i, &v), 2);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(v, 0.125);

    double a = 7, b = 7;
    EXPECT_EQ(ui::Scan("500;0.25", "%s>%f%f", &a, &b), 1);
    EXPECT_EQ(a, 500);
    EXPECT_EQ(b, 7);

    float f = 0;
    long l = 0;
    EXPECT_EQ(ui::Scan("(1.5; -3)", "%s>(%f; %i)", &f, &l), 2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(l, -3);
}

TEST(Scan, ArrayStopsAtFirstNonNumber) {
    std::array<double, 9> x;
    x.fill(-1);
    EXPECT_EQ(ui::Scan("law : 1 2.5 -3 unit 4", "%s>%s[dt#]%9f", std::span<double>(x)), 1);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[1], 2.5);
    EXPECT_EQ(x[2], -3);
    for (size_t k = 3; k < x.size(); ++k) EXPECT_EQ(x[k], -1) << k;

    // Nine numbers, then the text up to a tab or "[", leading blanks and tabs skipped.
    std::string file = "old";
    EXPECT_EQ(ui::Scan("p : 1 2 3 4 5 6 7 8 9 \t my grading.grd\t[rest]", "%s>%s[dt#]%9f%s[t9t91]",
                       std::span<double>(x), &file),
              2);
    EXPECT_EQ(x[8], 9);
    EXPECT_EQ(file, "my grading.grd");
    EXPECT_EQ(ui::Scan("p : 1 2 3 4 5 6 7 8 9 name[x]", "%s>%s[dt#]%9f%s[t9t91]", std::span<double>(x), &file), 2);
    EXPECT_EQ(file, "name");
    // Eight numbers: the array is filled in part and the scan ends there.
    file = "old";
    EXPECT_EQ(ui::Scan("p : 1 2 3 4 5 6 7 8 name", "%s>%s[dt#]%9f%s[t9t91]", std::span<double>(x), &file), 1);
    EXPECT_EQ(file, "old");

    std::array<int, 3> n = {0, 0, 0};
    EXPECT_EQ(ui::Scan("4 5 6 7", "%s>%3i", std::span<int>(n)), 1);
    EXPECT_EQ(n, (std::array<int, 3>{4, 5, 6}));
    std::array<double, 2> small = {0, 0};  // a shorter array than the count is never overrun
    EXPECT_EQ(ui::Scan("1 2 3", "%s>%9f", std::span<double>(small)), 1);
    EXPECT_EQ(small[1], 2);
}

struct ScanTextCase {
    const char* source;
    const char* format;
    int count;
    const char* expected;  // the target starts as "old"
};

void PrintTo(const ScanTextCase& c, std::ostream* os) { *os << c.format << " on " << c.source; }

class ScanTextTable : public ::testing::TestWithParam<ScanTextCase> {};

TEST_P(ScanTextTable, ReadsText) {
    const ScanTextCase& c = GetParam();
    std::string s = "old";
    EXPECT_EQ(ui::Scan(c.source, c.format, &s), c.count) << c.source << " | " << c.format;
    EXPECT_EQ(s, c.expected) << c.source << " | " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Scan, ScanTextTable,
    ::testing::Values(
        ScanTextCase{"absorptionfile pure A material (y=0) : my file.abs", "%s>%s[xdt58]%s[t0]", 1, "my file.abs"},
        ScanTextCase{"name : a: b  ", "%s>%s[xdt58]%s[t0]", 1, "a: b  "},
        ScanTextCase{"name without colon", "%s>%s[xdt58]%s[t0]", 0, "old"},
        ScanTextCase{"name : ", "%s>%s[xdt58]%s[t0]", 0, "old"},
        ScanTextCase{"name : 0123456789", "%s>%s[xdt58]%s[w4t10q]", 1, "0123"},
        ScanTextCase{"Mott-Schottky 3", "%s>%s[t#]", 1, "Mott"}, ScanTextCase{"gamma : 1", "%s>%s[t58]", 1, "gamma "},
        ScanTextCase{"  word rest", "%s>%s", 1, "word"}, ScanTextCase{"one\ttwo", "%s>%s[d]%s", 1, "two"},
        ScanTextCase{"abcdefgh", "%s>%s[dw3]%s", 1, "defgh"}, ScanTextCase{"key=value", "%s>%s[xdt61]%s", 1, "value"},
        ScanTextCase{"key=value", "%s>%s[dt61]%s", 1, "=value"},  // without x the terminator stays
        ScanTextCase{"a%b<c>", "%s>a%%%s[t60]", 1, "b"}, ScanTextCase{"", "%s>%s[t0]", 0, "old"}),
    veldotest::PrintedCaseName());

TEST(Scan, RemarkAfterCommentCharacter) {
    std::string remark;
    EXPECT_EQ(ui::Scan("*  a remark,  with blanks ", "%s>%c[d]%s[w*t-q]", 80, &remark), 1);
    EXPECT_EQ(remark, "a remark,  with blanks ");
    EXPECT_EQ(ui::Scan("*0123456789", "%s>%c[d]%s[w*t-q]", 5, &remark), 1);
    EXPECT_EQ(remark, "01234");
    char c = 0;
    EXPECT_EQ(ui::Scan("xy", "%s>%c[d]%c", &c), 1);
    EXPECT_EQ(c, 'y');
}

TEST(Scan, FixedBufferIsCutAndTerminated) {
    char buf[4] = {'z', 'z', 'z', 'z'};
    EXPECT_EQ(ui::Scan("abcdef", "%s>%s", std::span<char>(buf)), 1);
    EXPECT_STREQ(buf, "abc");
}

TEST(Scan, FaultsAreReported) {
    double v = 0;
    std::string s;
    EXPECT_EQ(ui::Scan("1", "%s>%q", &v), -1);
    EXPECT_EQ(ui::Scan("1", "%s>%f", &s), -1);        // text target for a number
    EXPECT_EQ(ui::Scan("1", "%s>%s", &v), -1);        // number target for a text
    EXPECT_EQ(ui::Scan("1", "%s>%f%f", &v), -1);      // missing target
    EXPECT_EQ(ui::Scan("1", "%s>%s[t999]", &s), -1);  // no such character code
    EXPECT_EQ(ui::Scan("1", "%s>%s[w*]", &s), -1);    // missing width
}

// ---- the "C" numeric locale, whatever the process's locale ----------------------------------

using testsupport::CommaLocale;

TEST_F(CommaLocale, NumbersKeepThePoint) {
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    EXPECT_EQ(ui::Format("%s<%f[p2] %f[w9p2e2]", 2.5, 1.0), "2.50  1.00e+00");
    double v = 0;
    EXPECT_EQ(ui::Scan("x : 2.75", "%s>%s[xdt58]%f", &v), 1);
    EXPECT_EQ(v, 2.75);
}

}  // namespace

// ---- every message text of the program ----------------------------------------------------------

namespace messages {

// The C++ escape sequences of a string literal's body.
std::string Unescape(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out.push_back(body[i]);
            continue;
        }
        const char c = body[++i];
        if (c == 'n') out.push_back('\n');
        else if (c == 't') out.push_back('\t');
        else if (c == 'r') out.push_back('\r');
        else if (c == 'x') {
            int v = 0;
            while (i + 1 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i + 1])))
                v = v * 16 + std::stoi(std::string(1, body[++i]), nullptr, 16);
            out.push_back(static_cast<char>(v));
        } else out.push_back(c);
    }
    return out;
}

// The format texts given as literals to ui::Format, ui::Fmt and ui::FmtFile in one source file,
// with the place of each.
std::vector<std::pair<std::string, std::string>> FormatsIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::pair<std::string, std::string>> found;
    for (const char* call : {"ui::Format(", "ui::Fmt(", "ui::FmtFile("}) {
        const bool skipFirst = std::string(call) != "ui::Format(";
        for (std::size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
            std::size_t i = at + std::strlen(call);
            if (skipFirst) {  // the target or the file handle
                int depth = 0;
                for (; i < s.size(); ++i) {
                    const char c = s[i];
                    if (c == '(' || c == '[' || c == '{') ++depth;
                    else if (c == ')' || c == ']' || c == '}') {
                        if (depth-- == 0) break;
                    } else if (c == ',' && depth == 0) break;
                    else if (c == '"')
                        for (++i; i < s.size() && s[i] != '"'; ++i) i += s[i] == '\\';
                }
                ++i;
            }
            std::string text;
            bool any = false;
            for (;;) {
                while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
                if (i >= s.size() || s[i] != '"') break;
                std::size_t end = i + 1;
                while (end < s.size() && s[end] != '"') end += s[end] == '\\' ? 2 : 1;
                text += Unescape(s.substr(i + 1, end - i - 1));
                any = true;
                i = end + 1;
            }
            if (any)
                found.emplace_back(file.filename().string() + ":" +
                                       std::to_string(std::count(s.begin(), s.begin() + static_cast<long>(at), '\n') + 1),
                                   text);
        }
    }
    return found;
}

// Sample arguments for the conversions of a format, read as the C library would read them, so that
// a conversion the formatter does not know still asks for its argument and is found.
struct Samples {
    std::vector<ui::FmtArg> args;
    std::vector<std::string> texts;  // the sample texts, to be found in the output
    int conversions = 0;
};
Samples SamplesFor(const std::string& f) {
    static const std::vector<int> ints(64, 7);
    static const std::vector<double> reals(64, 2.5);
    Samples out;
    std::size_t i = 0;
    if (f.rfind("%s", 0) == 0) {  // a target field "%s<" or "%s[...]<", its "w*" taking a width
        std::size_t p = 2;
        if (p < f.size() && f[p] == '[') p = f.find(']', p) + 1;
        if (p < f.size() && f[p] == '<') {
            i = p + 1;
            if (f.find('*') < p) out.args.emplace_back(40);
        }
    }
    for (; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (++i >= f.size()) break;
        if (std::strchr("<>%[]", f[i])) continue;
        int repeat = 0;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) repeat = repeat * 10 + (f[i++] - '0');
        // C-style flags, widths and lengths are read over (the formatter must not meet them).
        while (i < f.size() && std::strchr("-+ #.0123456789lhzjtL", f[i])) ++i;
        if (i >= f.size()) break;
        const char c = f[i];
        std::size_t close = i + 1 < f.size() && f[i + 1] == '[' ? f.find(']', i) : std::string::npos;
        if (close != std::string::npos)
            for (std::size_t k = i + 1; k < close; ++k)
                if (f[k] == '*') out.args.emplace_back(5);
        ++out.conversions;
        if (c == 's') {
            const std::string t = "<S" + std::to_string(out.conversions) + ">";
            out.texts.push_back(t);
            out.args.emplace_back(std::string_view(out.texts.back()));
        } else if (c == 'c') {
            out.args.emplace_back('c');
        } else if (std::strchr("diuxX", c)) {
            if (repeat > 1) out.args.emplace_back(std::span<const int>(ints.data(), static_cast<std::size_t>(repeat)));
            else out.args.emplace_back(7);
        } else {
            if (repeat > 1)
                out.args.emplace_back(std::span<const double>(reals.data(), static_cast<std::size_t>(repeat)));
            else out.args.emplace_back(2.5);
        }
    }
    return out;
}

}  // namespace messages

// Every message and line format of the program, formatted with sample values: no conversion is
// refused and each sample text shows.
TEST(ProgramFormats, LoseNoText) {
    namespace fs = std::filesystem;
    std::size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VELDO_SOURCE_DIR)) {
        const fs::path& p = entry.path();
        const std::string rel = fs::relative(p, VELDO_SOURCE_DIR).generic_string();
        if (rel.rfind("build", 0) == 0 || rel.rfind("tests/", 0) == 0 || rel.rfind(".", 0) == 0) continue;
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        for (const auto& [where, format] : messages::FormatsIn(p)) {
            SCOPED_TRACE(where + ": " + format);
            messages::Samples s = messages::SamplesFor(format);
            // The texts moved while the vector grew: point the arguments at their final place.
            std::size_t t = 0;
            for (ui::FmtArg& a : s.args)
                if (std::holds_alternative<std::string_view>(a)) a = std::string_view(s.texts[t++]);
            std::string out;
            EXPECT_EQ(s.conversions, ui::FmtV(out, format, s.args)) << out;
            for (const std::string& text : s.texts) EXPECT_NE(out.find(text), std::string::npos) << out;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100u);  // the walk found the program's sources
}

// %g and %e write as the C library does (the message of a C-V at frequency 0 stopped at its %g).
TEST(ProgramFormats, GeneralAndScientificNotation) {
    EXPECT_EQ("f = 0 Hz, 1e+06 Hz, 2.5e-07", ui::Format("f = %g Hz, %g Hz, %g", 0.0, 1e6, 2.5e-7));
    EXPECT_EQ("1.500000e+03 and 3", ui::Format("%e and %g", 1500.0, 3));
    EXPECT_EQ("12.35", ui::Format("%g[p4]", 12.3456));
    EXPECT_EQ("The frequency of the working point (0 Hz) must be positive",
              ui::Format("%s<The frequency of the working point (%g Hz) must be positive", 0.0));
}
