// The script command "math".
#include "script/math_command.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "characteristics/iv_parameters_panel.h"
#include "model/error_log.h"
#include "model/simulation_record.h"
#include "script/math_routines.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "ui/analysis.h"
#include "ui/format.h"

namespace {

constexpr const char* MATH_TITLE = "Error whilst processing math command in script:";
// One reason text serves several refusals: a word no pattern row begins, slot letters that
// checkMathValue turns down, an unknown suffix of a fill, and a step target that names nothing.
constexpr const char* NOT_RECOGNISED = "Command not recognised";
constexpr const char* MATH_ERROR = "Mathematical error\n(e.g. divide by zero, log of non-positive value ...)";
// Stored where a division has a zero denominator, so the rest of a vector keeps its results and
// its length.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Vector = std::vector<double>;

// How many slot letters and value words an operation takes (by the beginning of its word).
struct OperandPattern {
    int letters = -1;  // -1: no operation begins so
    int words = 0;
};

// One row of the operand table. The keyword list does not own its array; the array lives as long
// as the static table that is initialised with it, so a row should not be built from temporaries
// and kept.
struct PatternRow {
    std::initializer_list<const char*> keywords;
    OperandPattern pattern;
};

// Gives the operand pattern of the first row that holds a keyword `op` begins with.
// ProcessMathCommand needs it before anything runs, because it decides whether the value text is
// all slot letters or letters followed by numbers.
OperandPattern PatternOf(const std::string& op) {
    // Keywords are prefixes, so "sum" also covers "sumofsq", "av" covers "averageofsq" and
    // "filllogarithmic" covers its suffixed forms. Run spells some words with capitals
    // ("fillLinear"), so both places match one word only if the comparison ignores case. A new
    // operation needs a row here as well as a branch in Run.
    static const PatternRow rows[] = {
        {{"parallel"}, {6, 3}},
        {{"series"}, {6, 1}},
        {{"vectorscale", "vectoroffset", "scalarscale", "scalaroffset"}, {2, 1}},
        {{"Chi_sq"}, {5, 0}},
        {{"interpolate", "extract"}, {4, 0}},
        {{"add",         "multiply",  "subtract",       "divide",         "power",
          "push",        "vectoradd", "vectormultiply", "vectorsubtract", "vectordivide",
          "vectorpower", "scalaradd", "scalarmultiply", "scalarsubtract", "scalardivide",
          "scalarpower", "integrate", "differentiate",  "closestindex",   "constant"},
         {3, 0}},
        {{"characteristic"}, {3, 0}},
        {{"exp",
          "log",
          "vectorexp",
          "vectorlog",
          "scalarexp",
          "scalarlog",
          "vectorreciproque",
          "vectorabs",
          "vectorchange_sign",
          "min",
          "max",
          "abs",
          "reciproque",
          "change_sign",
          "scalarabs",
          "scalarreciproque",
          "scalarchange_sign",
          "sum",
          "product",
          "av",
          "median",
          "geometricaverage",
          "linear"},
         {2, 0}},
        {{"rangeLin", "rangeLog", "increment", "decrement"}, {1, 0}},
        {{"filllinear", "filllogarithmic", "filllogarithmicperdecade"}, {1, 3}},
        {{"fillconstant", "force_in_range"}, {1, 2}},
    };
    for (const PatternRow& row : rows)
        for (const char* keyword : row.keywords)
            if (BeginsWithKeyword(op, keyword)) return row.pattern;
    // The default pattern has letters -1, which the caller takes as an unknown operation.
    return {};
}

char Letter(int slot) { return SCRname[static_cast<std::size_t>(slot)][0]; }

std::string UnequalLengths(int first, int second) {
    return std::string("Vectors ") + Letter(first) + " and " + Letter(second) + " don't have equal length";
}

std::string ZeroLength(int slot) { return std::string("Vector ") + Letter(slot) + " not defined or of zero length"; }

std::string TooManyPoints() {
    return ui::Format("Too many points: a vector can hold at most %i elements", MAX_SCRIPT_VECTOR_LENGTH);
}

// A number of points that stays within a vector's capacity: false for a larger one.
bool WithinCapacity(double points) { return !(points > MAX_SCRIPT_VECTOR_LENGTH); }

// A count taken from a number: truncated toward zero, at least 2 (also for not a number).
bool CountOf(double number, int& count) {
    // Not a number passes this test, since its comparison is false, and is caught on the next
    // line. Infinity is refused here, before the conversion to int.
    if (!WithinCapacity(number)) return false;
    // The minimum of 2 keeps the divisor count - 1 of the evenly spaced fills above zero. For
    // example, 7.9 gives 7, while 1 and -4 both give 2.
    count = std::isnan(number) || number < 2.0 ? 2 : static_cast<int>(number);
    return true;
}

// One math line on the script state.
class MathLine {
public:
    // Both arguments are kept as references, so the state and the operation word must outlive the
    // object; ProcessMathCommand keeps it local for that reason.
    MathLine(ScriptState& s, const std::string& op) : s_(s), op_(op) {}

    // Runs the operation on the slots S and numbers a, b, c; returns the reason of a failure,
    // empty on success.
    std::string Run(const std::array<int, 6>& S, double a, double b, double c);
    // The index steps of increment and decrement on the operand text.
    std::string Step(const std::string& operand, int step);

private:
    bool B(const char* keyword) const { return BeginsWithKeyword(op_, keyword); }
    bool Holds(const char* keyword) const { return FindKeywordNoCase(op_, keyword) >= 0; }
    // True only when the keyword stands behind the first character, so it picks out a suffix such
    // as "num" or "incr" and not the operation word itself.
    bool After(const char* keyword) const { return FindKeywordNoCase(op_, keyword) > 0; }

    // One slot number addresses separate stores: a vector with its length, a scalar and an index.
    // The operation decides which one is meant, so "add" and "scalaradd" with the same letters
    // touch different data.
    Vector& vec(int slot) { return s_.svector[static_cast<std::size_t>(slot)]; }
    int n(int slot) const { return s_.dimension[static_cast<std::size_t>(slot)]; }
    double& sc(int slot) { return s_.value[static_cast<std::size_t>(slot)]; }
    // Replaces a slot's vector and keeps `dimension` equal to its size, which the length checks
    // and the pointer-based routines depend on. The size is read before the move empties `v`. As
    // the result arrives complete, the target slot may also be one of the sources.
    void Store(int slot, Vector v) {
        s_.dimension[static_cast<std::size_t>(slot)] = static_cast<int>(v.size());
        vec(slot) = std::move(v);
    }
    // Applies `f` to a slot's elements and returns a new vector of the same length; the source
    // stays as it is until the caller stores the result.
    template <class F>
    Vector Map(int slot, F f) {
        Vector out(vec(slot).size());
        std::transform(vec(slot).begin(), vec(slot).end(), out.begin(), f);
        return out;
    }

    std::string Fill(int S0, double a, double b, double c);
    std::string PerDecade(int S0, double a, double b, double c);
    std::string Combination(const std::array<int, 6>& S, double a, double b, double c);
    std::string Characteristics(const std::array<int, 6>& S);
    std::string Interpolation(const std::array<int, 6>& S);

    ScriptState& s_;
    const std::string& op_;
};

// S[0] is the target and the later slots are sources, except for the in-place operations, which
// read S[0] too. Numbers that the pattern does not ask for arrive as 0. The tests run from top to
// bottom on prefixes, so where one word begins another, their order or an extra guard matters.
std::string MathLine::Run(const std::array<int, 6>& S, double a, double b, double c) {
    const int S0 = S[0], S1 = S[1], S2 = S[2], S3 = S[3];
    // Combines two vectors element by element, S1 as the left operand and S2 as the right one.
    // Unequal lengths are refused before anything is stored, so the target then keeps its old
    // content.
    const auto elementwise = [&](auto f) -> std::string {
        if (n(S2) != n(S1)) return UnequalLengths(S2, S1);
        Vector out(vec(S1).size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = f(vec(S1)[i], vec(S2)[i]);
        Store(S0, std::move(out));
        return {};
    };
    if (B("add") || B("vectoradd")) return elementwise([](double x, double y) { return x + y; });
    // The comma form used throughout assigns first and then returns an empty string, which means
    // success.
    if (B("scalaradd")) return sc(S0) = sc(S1) + sc(S2), std::string();
    if (B("multiply") || B("vectormultiply")) return elementwise([](double x, double y) { return x * y; });
    if (B("scalarmultiply")) return sc(S0) = sc(S1) * sc(S2), std::string();
    if (B("subtract") || B("vectorsubtract")) return elementwise([](double x, double y) { return x - y; });
    if (B("scalarsubtract")) return sc(S0) = sc(S1) - sc(S2), std::string();
    // A zero denominator does not stop the division: {6, 1} / {2, 0} stores {3, NaN} and then
    // reports the mathematical error. A length mismatch keeps its own message and stores nothing.
    if (B("divide") || B("vectordivide")) {
        bool zero = false;
        std::string why = elementwise([&zero](double x, double y) {
            if (y != 0.0) return x / y;
            zero = true;
            return kNaN;
        });
        return zero && why.empty() ? MATH_ERROR : why;
    }
    if (B("scalardivide")) {
        // The target becomes not a number before the error is returned, in line with the vector
        // form.
        if (sc(S2) == 0.0) return sc(S0) = kNaN, MATH_ERROR;
        return sc(S0) = sc(S1) / sc(S2), std::string();
    }
    if (B("push")) {
        // The lengths are added as double, so the sum cannot overflow an int before it is compared
        // with the capacity.
        if (!WithinCapacity(static_cast<double>(n(S1)) + n(S2))) return TooManyPoints();
        // Appends to a copy, so S2 or the target may be the same slot as S1.
        Vector out = vec(S1);
        out.insert(out.end(), vec(S2).begin(), vec(S2).end());
        return Store(S0, std::move(out)), std::string();
    }
    if (B("power") || B("vectorpower")) {
        // The exponent is the scalar of slot S2, not a vector as in "vectoradd" or
        // "vectormultiply".
        const double p = sc(S2);
        return Store(S0, Map(S1, [p](double x) { return std::pow(x, p); })), std::string();
    }
    if (B("scalarpower")) return sc(S0) = std::pow(sc(S1), sc(S2)), std::string();
    // Takes the length from the vector in S1 and the value from the scalar in S2.
    if (B("constant")) return Store(S0, Vector(vec(S1).size(), sc(S2))), std::string();
    if (B("linear")) {
        Vector out(vec(S1).size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<double>(i);
        return Store(S0, std::move(out)), std::string();
    }
    if (B("rangeLin")) {
        Vector& v = vec(S0);
        const int m = n(S0);
        // Respaces the inner elements between the first and last, which stay put. With 5 elements
        // from 0 to 8 the inner ones become 2, 4 and 6. Below 3 elements the loop does not run, so
        // an empty vector is never read.
        for (int i = 1; i < m - 1; ++i) v[i] = v[0] + i * (v[m - 1] - v[0]) / (m - 1.0);
        return {};
    }
    if (B("rangeLog")) {
        Vector& v = vec(S0);
        const int m = n(S0);
        // Unlike "rangeLin", the end elements are read before the loop, so an empty vector has to
        // be refused first.
        if (m < 1) return ZeroLength(S0);
        if (v[0] <= 0.0 || v[m - 1] <= 0.0) return MATH_ERROR;
        // Equal ratios between neighbours: 4 elements from 1 to 1000 get 10 and 100 inside. The
        // ends must be positive for the ratio and its power to make sense.
        for (int i = 1; i < m - 1; ++i) v[i] = v[0] * std::pow(v[m - 1] / v[0], i / (m - 1.0));
        return {};
    }
    if (B("fillConstant")) {
        int count = 0;
        // The first number is the value and the second the count, unlike the other fills, where
        // the count or step comes third.
        if (!CountOf(b, count)) return TooManyPoints();
        return Store(S0, Vector(static_cast<std::size_t>(count), a)), std::string();
    }
    if (B("vectorscale")) return Store(S0, Map(S1, [a](double x) { return a * x; })), std::string();
    if (B("vectoroffset")) return Store(S0, Map(S1, [a](double x) { return a + x; })), std::string();
    if (B("scalarscale")) return sc(S0) = a * sc(S1), std::string();
    if (B("scalaroffset")) return sc(S0) = a + sc(S1), std::string();
    if (B("force")) {
        // The bounds may come in either order: with 3 and 1 they are swapped, and a scalar of 5
        // becomes 3.
        if (b < a) std::swap(a, b);
        if (sc(S0) < a) sc(S0) = a;
        if (sc(S0) > b) sc(S0) = b;
        return {};
    }
    if (B("fillLinear") || B("fillLogarithmic")) return Fill(S0, a, b, c);
    if (B("exp") || B("vectorexp")) return Store(S0, Map(S1, [](double x) { return std::exp(x); })), std::string();
    if (B("scalarexp")) return sc(S0) = std::exp(sc(S1)), std::string();
    if (B("log") || B("vectorlog")) return Store(S0, Map(S1, [](double x) { return std::log(x); })), std::string();
    if (B("scalarlog")) return sc(S0) = std::log(sc(S1)), std::string();
    if (B("interpolate")) return Interpolation(S);
    if (B("characteristics")) return Characteristics(S);
    if (B("series") || B("parallel")) return Combination(S, a, b, c);
    // The result goes to the index of slot S0, not to its scalar, so "extract" can use it directly
    // as a range bound.
    if (B("closestindex"))
        return s_.index[static_cast<std::size_t>(S0)] = MathClosestIndex(sc(S1), vec(S2).data(), n(S2)), std::string();
    if (B("scalarabs")) return sc(S0) = std::fabs(sc(S1)), std::string();
    if (B("scalarchange_sign")) return sc(S0) = -sc(S1), std::string();
    if (B("vectorabs") || B("abs")) return Store(S0, Map(S1, [](double x) { return std::fabs(x); })), std::string();
    if (B("vectorchange_sign") || B("change_sign"))
        return Store(S0, Map(S1, [](double x) { return -x; })), std::string();
    // A zero operand gives not a number and still counts as success, while "scalardivide" reports
    // an error.
    if (B("scalarreciproque")) return sc(S0) = sc(S1) == 0.0 ? kNaN : 1.0 / sc(S1), std::string();
    if (B("vectorreciproque") || B("reciproque"))
        return Store(S0, Map(S1, [](double x) { return x == 0.0 ? kNaN : 1.0 / x; })), std::string();
    // The branches from here to "geometricav" reduce vectors to one scalar in S0; those after it
    // build vectors again.
    const Vector& v1 = vec(S1);
    if (B("min")) {
        // The start value is also the answer for an empty vector; "max" does the same with -1e60.
        double m = 1e60;
        for (double x : v1)
            if (x < m) m = x;
        return sc(S0) = m, std::string();
    }
    if (B("max")) {
        double m = -1e60;
        for (double x : v1)
            if (x > m) m = x;
        return sc(S0) = m, std::string();
    }
    // One pass gathers what sum, sumofsq, product, av, averageofsq and geometricav need.
    double sum = 0.0, squares = 0.0, product = 1.0;
    for (double x : v1) {
        sum += x;
        squares += x * x;
        product *= x;
    }
    // "sumofsq" also begins with "sum", so it must be kept out here or it would return the plain
    // sum. The "av" test below guards "averageofsq" in the same way.
    if (B("sum") && !Holds("sumo")) return sc(S0) = sum, std::string();
    if (B("sumofsq")) return sc(S0) = squares, std::string();
    if (B("Chi_sq")) {
        // S1 and S2 form one pair of vectors, S3 and S[4] the other. Lengths must agree within a
        // pair, but the two pairs may differ in length.
        if (n(S2) != n(S1)) return UnequalLengths(S2, S1);
        if (n(S[4]) != n(S3)) return UnequalLengths(S[4], S3);
        const bool logarithmic = B("Chi_sq_log") || B("Chi_sqare_log");
        const auto f = logarithmic ? Chi_square_log : Chi_square;
        return sc(S0) = f(vec(S1).data(), vec(S2).data(), n(S1), vec(S3).data(), vec(S[4]).data(), n(S3)),
               std::string();
    }
    if (B("product")) return sc(S0) = product, std::string();
    if (B("av") && !Holds("averageofsq")) return sc(S0) = sum / n(S1), std::string();
    if (B("median")) {
        if (n(S1) < 1) return ZeroLength(S1);
        double median = 0.0;
        ui::Median(v1.data(), n(S1), median);
        return sc(S0) = median, std::string();
    }
    if (B("averageofsq")) return sc(S0) = squares / n(S1), std::string();
    // The n-th root of the product: 2 and 8 give 16 to the power 1/2, which is 4.
    if (B("geometricav")) return sc(S0) = std::pow(product, 1.0 / n(S1)), std::string();
    if (B("integrate") || B("differentiate")) {
        if (n(S2) != n(S1)) return UnequalLengths(S2, S1);
        // A separate buffer lets the target be one of the two sources, which the routine still
        // reads while it writes.
        Vector out(vec(S1).size());
        if (B("integrate"))
            MathIntegrate(out.data(), vec(S1).data(), vec(S2).data(), n(S1));
        else
            MathDifferentiate(out.data(), vec(S1).data(), vec(S2).data(), n(S1));
        return Store(S0, std::move(out)), std::string();
    }
    if (B("extract")) {
        // The range bounds are the indexes of slots S2 and S3, in either order, and both ends
        // belong to the range. For a vector of 5 elements, indexes 3 and 1 give elements 1 to 3,
        // and 2 and 9 give elements 2 to 4.
        int first = s_.index[static_cast<std::size_t>(S2)];
        int last = s_.index[static_cast<std::size_t>(S3)];
        if (last < first) std::swap(first, last);
        first = std::max(first, 0);
        last = std::min(last, n(S1) - 1);
        // A range that lies wholly beyond one end of the vector leaves nothing.
        Vector out;
        // The extra 1 is there because assign stops before its end iterator. An empty vector has
        // last = -1 and so skips the copy.
        if (last >= first) out.assign(vec(S1).begin() + first, vec(S1).begin() + last + 1);
        return Store(S0, std::move(out)), std::string();
    }
    // Reached by a word that the pattern table accepts but no test above takes, such as a bare
    // "characteristic", since Run asks for "characteristics".
    return NOT_RECOGNISED;
}

// The operands mix kinds: S1 and S3 are vectors of equal length, while S2 supplies the scalar
// position handed to the routine. The scalar of S0 receives the result.
std::string MathLine::Interpolation(const std::array<int, 6>& S) {
    const int S0 = S[0], S1 = S[1], S2 = S[2], S3 = S[3];
    if (n(S3) != n(S1)) return UnequalLengths(S3, S1);
    if (n(S1) < 1) return ZeroLength(S1);
    // Plain "interpolate" keeps this default; only the three named suffixes replace it.
    auto f = MathInterpolate;
    if (B("interpolate.linlog"))
        f = MathInterpolate_linlog;
    else if (B("interpolate.loglin"))
        f = MathInterpolate_loglin;
    else if (B("interpolate.loglog"))
        f = MathInterpolate_loglog;
    sc(S0) = f(vec(S1).data(), sc(S2), vec(S3).data(), n(S1));
    return {};
}

// Builds a vector from `a` to `b`. The suffix of the operation word decides what `c` means: a
// number of points, a step, a factor or points per decade.
std::string MathLine::Fill(int S0, double a, double b, double c) {
    const bool linear = B("fillLinear");
    // A fixed number of points is the default when no suffix follows, and any word holding "num"
    // selects it too.
    if (linear && ((!Holds("fillLinear.")) || B("fillLinear.fixednumberofpoints") || After("num"))) {
        int count = 0;
        if (!CountOf(c, count)) return TooManyPoints();
        Vector out(static_cast<std::size_t>(count));
        // From 0 to 10 with 5 points this gives 0, 2.5, 5, 7.5 and 10.
        for (int i = 0; i < count; ++i) out[i] = a + (b - a) * i / (count - 1.0);
        return Store(S0, std::move(out)), std::string();
    }
    // Shared by the step and factor fills. The point count arrives as a double, so a huge or
    // infinite one is refused before the conversion to int.
    const auto byStep = [&](double points, auto element) -> std::string {
        if (!WithinCapacity(points)) return TooManyPoints();
        const int count = std::isnan(points) || points < 2.0 ? 2 : static_cast<int>(points);
        Vector out(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) out[i] = element(i);
        // The count is rounded up, so the last element may pass `b` and is then set to `b`; one
        // that falls short is left alone.
        double& end = out.back();
        if ((a < b && end > b) || (a >= b && end < b)) end = b;
        return Store(S0, std::move(out)), std::string();
    };
    // From 0 to 1 with step 0.3 the count is ceil(3.33) + 1 = 5, giving 0, 0.3, 0.6, 0.9 and 1.2,
    // the last cut to 1. The count uses the size of the step but the elements use its sign, so a
    // falling range needs a negative step. A zero step between different bounds gives an infinite
    // count and is refused.
    if (linear && After("incr"))
        return byStep(a == b ? 2.0 : std::ceil(std::fabs((b - a) / c)) + 1.0, [&](int i) { return a + i * c; });
    if (linear) return NOT_RECOGNISED;
    // Plain "fillLogarithmic" means a fixed number of points; a following "p" (per decade) or "."
    // (a suffix) leads on to the branches below unless the word holds "num".
    if ((!Holds("fillLogarithmicp") && !Holds("fillLogarithmic.")) || After("num")) {
        int count = 0;
        if (!CountOf(c, count)) return TooManyPoints();
        // The vector takes its new length before the bounds are judged.
        const std::size_t k = static_cast<std::size_t>(S0);
        // resize keeps old elements up to the new length and pads with zeros, so after a refused
        // bound the slot holds those, with `dimension` still matching.
        s_.svector[k].resize(static_cast<std::size_t>(count), 0.0);
        s_.dimension[k] = count;
        if (a <= 0.0 || b <= 0.0) return MATH_ERROR;
        for (int i = 0; i < count; ++i) s_.svector[k][i] = a * std::pow(b / a, i / (count - 1.0));
        return {};
    }
    if (After("mul")) {
        if (a <= 0.0 || b <= 0.0) return MATH_ERROR;
        // From 1 to 50 with factor 10 the count is ceil(1.70) + 1 = 3, giving 1, 10 and 100, the
        // last cut to 50. A falling range needs a factor between 0 and 1.
        return byStep(a == b ? 2.0 : std::ceil(std::log(b / a) / std::log(c)) + 1.0,
                      [&](int i) { return a * std::pow(c, i); });
    }
    if (After("dec") || B("fillLogarithmicperd")) return PerDecade(S0, a, b, c);
    return NOT_RECOGNISED;
}

// Lays a logarithmic grid of `k` points per decade over the whole decades around the bounds, mixes
// in the exact bounds, sorts, and cuts out the part between them. For 2 to 50 with k = 3 the
// result is 2, 2.15, 4.64, 10, 21.5, 46.4 and 50.
std::string MathLine::PerDecade(int S0, double a, double b, double c) {
    int k = 0;
    if (!CountOf(c, k)) return TooManyPoints();
    if (a <= 0.0 || b <= 0.0) return MATH_ERROR;
    // Ordered bounds make the result ascend even when the script gives the larger one first.
    if (b < a) std::swap(a, b);
    const double first = std::floor(std::log10(a)), last = std::ceil(std::log10(b));
    const double lo = std::pow(10.0, first), hi = std::pow(10.0, last);
    // k points per decade plus the closing grid point, plus two places for the bounds. For 2 to 50
    // with k = 3 there are 2 decades, so 3 * 2 + 3 = 9 entries.
    const double points = std::trunc(k * (last - first) + 3.0);
    if (!WithinCapacity(points)) return TooManyPoints();
    const int N = static_cast<int>(points);
    Vector T(static_cast<std::size_t>(N));
    for (int i = 1; i <= N - 2; ++i) T[i] = lo * std::pow(hi / lo, (i - 1) / (N - 3.0));
    // The grid occupies entries 1 to N - 2, with `lo` and `hi` at its ends. These are moved to the
    // outermost entries so that `a` and `b` can take their places without losing a grid point.
    T[0] = lo;
    T[1] = a;
    T[N - 1] = hi;
    T[N - 2] = b;
    // The bounds were put in at fixed places, so only sorting brings them between their
    // neighbours; the two scans below rely on that order.
    std::sort(T.begin(), T.end());
    // Skips entries below `a` and repeats of it, so that a bound lying on the grid appears once.
    // The scan from the other end does the same for `b`.
    int s = 0;
    while (s < N - 1 && (T[s] < a || (T[s] == a && T[s + 1] == a))) ++s;
    int e = N - 1;
    while (e > 0 && (T[e] > b || (T[e] == b && T[e - 1] == b))) --e;
    // With equal bounds the scans cross. For a = b = 5 and k = 2 the sorted entries are 1, 3.16,
    // 5, 5 and 10, so s = 3 and e = 2; swapped, they keep the two fives.
    if (s >= e) std::swap(s, e);
    return Store(S0, Vector(T.begin() + s, T.begin() + e + 1)), std::string();
}

// Combines two curves, held in S[2] with S[3] and in S[4] with S[5], into a new one stored in S[0]
// and S[1]. `a` is the number of points; `b` and `c` are passed on for the parallel case only.
std::string MathLine::Combination(const std::array<int, 6>& S, double a, double b, double c) {
    std::string why;
    if (n(S[2]) != n(S[3])) why = UnequalLengths(S[2], S[3]);
    // When both pairs mismatch, this message replaces the first one.
    if (n(S[4]) != n(S[5])) why = UnequalLengths(S[4], S[5]);
    if (!why.empty()) return why;
    const bool series = B("series");
    // A count below the minimum, 0 for series and 3 for parallel, selects the default of 101
    // points.
    if (a < (series ? 0.0 : 3.0)) a = 101.0;
    if (!WithinCapacity(a)) return TooManyPoints();
    const int m = static_cast<int>(a);
    // The results get their own buffers, so S[0] or S[1] may also be an input slot; nothing is
    // stored until the routine has finished.
    Vector V(static_cast<std::size_t>(m)), J(static_cast<std::size_t>(m));
    if (series)
        MathSeries(V.data(), J.data(), m, vec(S[2]).data(), vec(S[3]).data(), n(S[2]), vec(S[4]).data(),
                   vec(S[5]).data(), n(S[4]));
    else
        MathParallel(V.data(), J.data(), m, vec(S[2]).data(), vec(S[3]).data(), n(S[2]), vec(S[4]).data(),
                     vec(S[5]).data(), n(S[4]), b, c);
    Store(S[0], std::move(V));
    Store(S[1], std::move(J));
    s_.name[static_cast<std::size_t>(S[0])] = series ? "Vseries (V)" : "Vpar (V)";
    s_.name[static_cast<std::size_t>(S[1])] = series ? "Jseries (mA/cm\xB2)" : "Jpar (mA/cm\xB2)";
    return {};
}

// Computes the full parameter set from the two vectors and then stores the part that the suffix
// names, as a scalar for a single parameter or as a vector for ".all".
std::string MathLine::Characteristics(const std::array<int, 6>& S) {
    const int S0 = S[0], S1 = S[1], S2 = S[2];
    if (n(S1) != n(S2)) return UnequalLengths(S1, S2);
    IVParameterSet p;  // all six start at 0
    IVParameters(vec(S1).data(), vec(S2).data(), n(S1), IVPARAMETERS_SCRIPT, &p);
    if (B("characteristics.all")) {
        // The order is fixed, and scripts reach the values by position: index 0 is Voc and index 2
        // is FF.
        Store(S0, {p.Voc, p.Jsc, p.FF, p.eta, p.V_MPP, p.J_MPP});
        s_.name[static_cast<std::size_t>(S0)] = "cell parameters";
    } else if (B("characteristics.eta")) {
        sc(S0) = p.eta;
    } else if (B("characteristics.jsc")) {
        sc(S0) = p.Jsc;
    } else if (B("characteristics.voc")) {
        sc(S0) = p.Voc;
    } else if (B("characteristics.ff")) {
        sc(S0) = p.FF;
    } else if (B("characteristics.vmpp")) {
        sc(S0) = p.V_MPP;
    } else if (B("characteristics.jmpp")) {
        sc(S0) = p.J_MPP;
    }
    return {};
}

// Adds `step`, which is 1 or -1, to a slot's index or to one of the script's integer settings. The
// setting names are tested before the form of a letter followed by "ind", because their first
// letter may itself name a slot.
std::string MathLine::Step(const std::string& operand, int step) {
    // An empty operand counts as no slot and ends as not recognised.
    const int slot = operand.empty() ? -1 : GetSCRmode(operand[0]);
    if (operand.size() == 1 && slot >= 0) {
        s_.index[static_cast<std::size_t>(slot)] += step;
    } else if (BeginsWithKeyword(operand, "maxiteration")) {
        s_.maxiteration += step;
    } else if (BeginsWithKeyword(operand, "mode")) {
        s_.mode += step;
    } else if (BeginsWithKeyword(operand, "status")) {
        s_.status += step;
    } else if (BeginsWithKeyword(operand, "loopcounter")) {
        s_.loopcounter += step;
    } else if (slot >= 0 && FindKeywordNoCase(operand, "ind") == 1) {
        s_.index[static_cast<std::size_t>(slot)] += step;
    } else if (slot < 0) {
        return NOT_RECOGNISED;
    }
    return {};
}

}  // namespace

// Fills all four words whatever `count` says, reading them one after another from the front of the
// text.
void SplitInWords(int count, const std::string& text, std::string& word1, std::string& word2, std::string& word3,
                  std::string& word4) {
    (void)count;
    // A working copy, because reading consumes the text and the caller's string is const.
    std::string rest = text;
    for (std::string* word : {&word1, &word2, &word3, &word4}) ReadFirstWord(rest, word);
}

// Takes one math line through its stages: find the operand pattern, split the value into slot
// letters and numbers, turn the letters into slots, run the operation. A non-empty reason from any
// stage becomes one reported error and -1.
int ProcessMathCommand(const std::string& argument, const std::string& value, ScriptState* state,
                       const std::string& line) {
    ScriptState& s = *state;
    const auto fail = [&](const std::string& reason) {
        VELDOErrorMessage(MATH_TITLE, "math " + argument + " " + value + "\n" + reason);
        return -1;
    };
    const OperandPattern pattern = PatternOf(argument);
    if (pattern.letters < 0) return fail(NOT_RECOGNISED);
    MathLine math(s, argument);
    const bool step = BeginsWithKeyword(argument, "increment") || BeginsWithKeyword(argument, "decrement");
    // Without number words the whole value is the letters; otherwise only its first word is. For
    // "fillLinear" with the value "a 0 10 5" the letters are "a" and the numbers 0, 10 and 5.
    std::string letters = value;
    std::array<double, 3> numbers{};
    if (pattern.words > 0) {
        std::array<std::string, 4> words;
        SplitInWords(4, value, words[0], words[1], words[2], words[3]);
        letters = words[0];
        for (int i = 0; i < pattern.words; ++i)
            numbers[static_cast<std::size_t>(i)] =
                ScriptValueToNumerical(words[static_cast<std::size_t>(i) + 1], state, line);
    }
    std::array<int, 6> slots{};
    // Has to come before the letter check, since a target such as "maxiteration" is not a list of
    // slot letters.
    if (step) {
        // Increment and decrement name their target in the operand text itself.
        const std::string why = math.Step(value, BeginsWithKeyword(argument, "increment") ? 1 : -1);
        return why.empty() ? 0 : fail(why);
    }
    // The letters must fit the number the pattern asks for, because Run uses those slots without
    // checking them again.
    if (checkMathValue(letters, pattern.letters, slots.data()) != 1) return fail(NOT_RECOGNISED);
    const std::string why = math.Run(slots, numbers[0], numbers[1], numbers[2]);
    return why.empty() ? 0 : fail(why);
}
