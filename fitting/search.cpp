// The line search and the simplex search of a curve-fitting run.
#include "fitting/search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "fitting/master_slave.h"
#include "model/curve_fitter.h"
#include "solver/matrix_kit.h"

namespace {

constexpr double kGolden = 1.61803399;
constexpr double kGoldenLong = 0.61803399;
constexpr double kGoldenShort = 0.38196601;
// This and the next two are weights of the worst vertex in ExpandSimplex. A negative weight puts
// the new point beyond the centroid of the other vertices, a weight between 0 and 1 puts it
// between the worst vertex and that centroid.
constexpr double kReflect = -1.0;
constexpr double kExpand = -2.0;
constexpr double kContract = 0.5;
constexpr double kShrink = 0.5;
constexpr double kParabolaFloor = 1e-15;
constexpr double kEndTolerance = 1e-7;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

double ValueAt(const CurveFitter& cf, int p, int iteration) { return cf.running.parameter[At(p)][At(iteration)]; }
double TotalAt(const CurveFitter& cf, int iteration) { return cf.running.ChiSqTotal[At(iteration)]; }

// The line-search abscissa of an iteration: fit parameter 0 clamped into its range, normalised.
double Abscissa(const CurveFitter& cf, int iteration) {
    double v = ValueAt(cf, 0, iteration);
    coerce(v, cf.minimum[0], cf.maximum[0]);
    return NormaliseCFParameter(cf, 0, v);
}

// Writes the line-search abscissa x of trial i: clamped into 0 to 1, taken back to a value and
// constrained into the range.
void WriteAbscissa(CurveFitter& cf, int i, double x) {
    coerce(x, 0.0, 1.0);
    const double value = ConstrainCFParameterInRange(cf, 0, DeNormaliseCFParameter(cf, 0, x));
    ReplaceCFRunningParameterAndAllItsSlaves(cf, 0, i, value);
}

// Proposes trial i from the triple `s` of trial numbers and returns the state under which its
// result is judged. After the first step LineSearchChecks has sorted the triple by abscissa, so a,
// b and c are the lower, middle and upper point.
int LineSearchStep(CurveFitter& cf, int i, std::vector<int>& s, int state) {
    const int a = s[0], b = s[1];
    const double xa = Abscissa(cf, a), xb = Abscissa(cf, b);
    const double fa = TotalAt(cf, a), fb = TotalAt(cf, b);
    double xc = 0.0, fc = 0.0;
    // On trial 2 the third point is the one being proposed and has no total yet.
    if (i >= 3) {
        xc = Abscissa(cf, s[2]);
        fc = TotalAt(cf, s[2]);
    }
    double x = 0.0;
    int next = CF_STATE_LINE_NEW_POINT;
    switch (state) {
        case CF_STATE_LINE_STARTED:
            // Steps on in the downhill direction. With xa = 0.5 and xb = 0.6, a lower total at xb
            // gives x = 0.762, otherwise x = 0.338; trial 2 takes its place at the matching end of
            // the triple.
            if (fb < fa) {
                x = xb + kGolden * (xb - xa);
                s = {0, 1, 2};
            } else {
                x = xa + kGolden * (xa - xb);
                s = {2, 0, 1};
            }
            break;
        case CF_STATE_LINE_EXTEND: x = fc <= fa ? xc + kGolden * (xc - xb) : xa + kGolden * (xa - xb); break;
        case CF_STATE_LINE_PARABOLA: {
            x = ParabolicMinimum(xa, xb, xc, fa, fb, fc);
            // A bracket is accepted only when the middle point is lowest and the vertex lies
            // within 0 to 1, which the clamping of a copy tells.
            double clamped = x;
            const bool changed = coerce(clamped, 0.0, 1.0) != 0;
            if (fb < fa && fb < fc && !changed) next = CF_STATE_LINE_BRACKETED;
            break;
        }
        case CF_STATE_LINE_BRACKETED:
        case CF_STATE_LINE_GOLDEN:
            // Divides the longer part of the bracket, nearer to the middle point. For 0.2, 0.6 and
            // 0.8 this is 0.618 * 0.6 + 0.382 * 0.2 = 0.447.
            x = std::fabs(xb - xa) >= std::fabs(xc - xb) ? kGoldenLong * xb + kGoldenShort * xa
                                                         : kGoldenLong * xb + kGoldenShort * xc;
            next = CF_STATE_LINE_GOLDEN;
            break;
        default: return CF_STATE_NO_VALUES;
    }
    WriteAbscissa(cf, i, x);
    return next;
}

// The vertices of the simplex in the order of `s`, their totals, and their coordinates.
void ReadSimplex(const CurveFitter& cf, int k, const std::vector<int>& s, std::vector<double>& f,
                 std::vector<std::vector<double>>& x) {
    f.assign(At(k + 1), 0.0);
    x.assign(At(k + 1), std::vector<double>(At(k), 0.0));
    for (int j = 0; j <= k; ++j) {
        f[At(j)] = TotalAt(cf, s[At(j)]);
        for (int q = 0; q < k; ++q) {
            const int p = cf.independent[At(q)];
            x[At(j)][At(q)] = NormaliseCFParameter(cf, p, ValueAt(cf, p, s[At(j)]));
        }
    }
}

int SimplexStep(CurveFitter& cf, int k, int i, std::vector<int>& s, int state, int& shrinkcounter) {
    if (state < CF_STATE_REFLECT || state > CF_STATE_SHRINK) return CF_STATE_NO_VALUES;
    std::vector<double> f;
    std::vector<std::vector<double>> x;
    ReadSimplex(cf, k, s, f, x);
    // Sorting is left out while shrinking, since `shrinkcounter` counts positions in `s` and a
    // reordering would make it point at another vertex.
    if (state != CF_STATE_SHRINK) {
        // Worst vertex first, best last; equal totals keep their order.
        for (int j1 = 0; j1 < k; ++j1)
            for (int j2 = j1 + 1; j2 <= k; ++j2)
                if (f[At(j1)] < f[At(j2)]) {
                    std::swap(s[At(j1)], s[At(j2)]);
                    std::swap(f[At(j1)], f[At(j2)]);
                    std::swap(x[At(j1)], x[At(j2)]);
                }
    }
    std::vector<double> point(At(k), 0.0);
    int next = 0;
    switch (state) {
        case CF_STATE_REFLECT:
            ExpandSimplex(point.data(), x, k, kReflect);
            next = CF_STATE_REFLECTED_RUN;
            break;
        case CF_STATE_EXPAND:
            ExpandSimplex(point.data(), x, k, kExpand);
            next = CF_STATE_EXPANDED_RUN;
            break;
        case CF_STATE_CONTRACT:
            ExpandSimplex(point.data(), x, k, kContract);
            next = CF_STATE_CONTRACTED_RUN;
            break;
        default:
            ContractSimplexAlongAnEdge(point.data(), x, k, shrinkcounter, kShrink);
            // The slot names trial i before it has run; the run stores its total before the
            // simplex is read again.
            s[At(shrinkcounter)] = i;
            ++shrinkcounter;
            next = CF_STATE_SHRUNK_RUN;
            break;
    }
    for (int q = 0; q < k; ++q) {
        const int p = cf.independent[At(q)];
        // A reflected or expanded point may leave the range, say at 1.1 in normalised terms; the
        // constraint then puts it on the bound.
        const double value = ConstrainCFParameterInRange(cf, p, DeNormaliseCFParameter(cf, p, point[At(q)]));
        ReplaceCFRunningParameterAndAllItsSlaves(cf, p, i, value);
    }
    return next;
}

// Judges trial i: sorts the triple by abscissa, works out in which interval the new point fell,
// and rebuilds the triple where that point is taken in. The state returned chooses the next move
// of LineSearchStep.
int LineSearchChecks(CurveFitter& cf, int i, std::vector<int>& s, int state) {
    const int sNew = i;
    const double xs = Abscissa(cf, sNew), fs = TotalAt(cf, sNew);
    int a = s[0], b = s[1], c = i > 1 ? s[2] : 0;
    if (i > 1) {
        auto order = [&cf](int& lo, int& hi) {
            if (Abscissa(cf, hi) < Abscissa(cf, lo)) std::swap(lo, hi);
        };
        order(a, b);
        order(a, c);
        order(b, c);
        s = {a, b, c};
    }
    const double xa = Abscissa(cf, a), xb = Abscissa(cf, b);
    const double fa = TotalAt(cf, a), fb = TotalAt(cf, b);
    const double xc = i > 1 ? Abscissa(cf, c) : 0.0, fc = i > 1 ? TotalAt(cf, c) : 0.0;
    switch (state) {
        case CF_STATE_LINE_NEW_POINT:
            if (i == 2) return fb < fa && fb < fc ? CF_STATE_LINE_BRACKETED : CF_STATE_LINE_PARABOLA;
            // The new point fell between the middle and the upper one. Whichever of the new and
            // the middle point is not above its neighbours becomes the middle of a bracket.
            if ((xs - xb) * (xs - xc) <= 0.0) {
                if (fs <= fb && fs <= fc) {
                    s = {b, sNew, c};
                    return CF_STATE_LINE_BRACKETED;
                }
                if (fb <= fa && fb <= fs) {
                    s = {a, b, sNew};
                    return CF_STATE_LINE_BRACKETED;
                }
                s = {b, sNew, c};
                return CF_STATE_LINE_EXTEND;
            }
            if ((xs - xa) * (xs - xb) <= 0.0) {
                if (fs <= fa && fs <= fb) {
                    s = {a, sNew, b};
                    return CF_STATE_LINE_BRACKETED;
                }
                if (fb <= fs && fb <= fc) {
                    s = {sNew, b, c};
                    return CF_STATE_LINE_BRACKETED;
                }
                s = {a, sNew, b};
                return CF_STATE_LINE_EXTEND;
            }
            // Beyond the upper point but short of 1. A point exactly at 1 makes the product 0 and
            // is left to the tolerance test further down; the lower end works likewise.
            if ((xs - xc) * (xs - 1.0) < 0.0) {
                if (fs < fc) {
                    s = {b, c, sNew};
                    return CF_STATE_LINE_EXTEND;
                }
                return CF_STATE_LINE_PARABOLA;
            }
            if ((xs - xa) * xs < 0.0) {
                if (fs < fa) {
                    s = {sNew, a, b};
                    return CF_STATE_LINE_EXTEND;
                }
                return CF_STATE_LINE_PARABOLA;
            }
            if (std::fabs(xs - 1.0) < kEndTolerance) {
                s = {b, c, sNew};
                return CF_STATE_LINE_PARABOLA;
            }
            if (std::fabs(xs) < kEndTolerance) {
                s = {sNew, a, b};
                return CF_STATE_LINE_PARABOLA;
            }
            return CF_STATE_LINE_EXTEND;
        case CF_STATE_LINE_BRACKETED: return CF_STATE_LINE_GOLDEN;
        case CF_STATE_LINE_GOLDEN:
            // Keeps the lowest point in the middle. With 0.2, 0.6, 0.8 and a new point at 0.447, a
            // total not above that at 0.6 gives 0.2, 0.447, 0.6, and a higher one gives 0.447,
            // 0.6, 0.8.
            if ((xs - xa) * (xs - xb) < 0.0) {
                s = fs <= fb ? std::vector<int>{a, sNew, b} : std::vector<int>{sNew, b, c};
            } else if ((xs - xb) * (xs - xc) <= 0.0) {
                s = fs <= fb ? std::vector<int>{b, sNew, c} : std::vector<int>{a, b, sNew};
            }
            return CF_STATE_LINE_GOLDEN;
        default: return 0;
    }
}

// Relies on the order that SimplexStep left in `s`: after its sort, slot 0 holds the worst vertex,
// slot 1 the next worst and slot k the best.
int SimplexChecks(const CurveFitter& cf, int k, int i, std::vector<int>& s, int state, double& reflectedtotal,
                  int& reflectediteration, int& shrinkcounter) {
    const double fs = TotalAt(cf, i);
    switch (state) {
        case CF_STATE_SIMPLEX_READY: return CF_STATE_REFLECT;
        case CF_STATE_REFLECTED_RUN:
            // With totals 9, 5 and 2 in the simplex, a reflected total of 1 leads to an expansion,
            // 4 replaces the 9 and reflects again, and 7 leads to a contraction.
            if (fs < TotalAt(cf, s[At(k)])) {
                // Remembered rather than put into the simplex, so that the expansion still starts
                // from the same worst vertex and the two totals can then be compared.
                reflectedtotal = fs;
                reflectediteration = i;
                return CF_STATE_EXPAND;
            }
            if (fs < TotalAt(cf, s[1])) {
                s[0] = i;
                return CF_STATE_REFLECT;
            }
            return CF_STATE_CONTRACT;
        case CF_STATE_EXPANDED_RUN: s[0] = reflectedtotal <= fs ? reflectediteration : i; return CF_STATE_REFLECT;
        case CF_STATE_CONTRACTED_RUN:
            if (TotalAt(cf, s[0]) <= fs) {
                shrinkcounter = 0;
                return CF_STATE_SHRINK;
            }
            s[0] = i;
            return CF_STATE_REFLECT;
        case CF_STATE_SHRUNK_RUN: return shrinkcounter < k - 1 ? CF_STATE_SHRINK : CF_STATE_REFLECT;
        default: return 0;
    }
}

}  // namespace

// The start simplex consists of trials 0 to k, which the run makes one by one. The line search has
// two such trials; its third slot is for trial 2.
CurveFitSearch StartCurveFitSearch(int nindependent) {
    CurveFitSearch search;
    if (nindependent == 1) {
        search.kind = CF_LINE_SEARCH;
        search.simplex = {0, 1, 2};
    } else if (nindependent > 1) {
        search.kind = CF_SIMPLEX_SEARCH;
        for (int j = 0; j <= nindependent; ++j) search.simplex.push_back(j);
    }
    return search;
}

int NewCurveFittingParameterSet(CurveFitter& curvefit, int nparameters, int nindependent, int iteration, int kind,
                                std::vector<int>& simplex, int state, int& shrinkcounter) {
    const CurveFitRunState& r = curvefit.running;
    const int i = iteration;
    if (i > 0 && r.ChiSqTotal[At(i - 1)] <= curvefit.chisqstop) return CF_STATE_STOP_CHISQ;
    if (i > 0 && r.stepsize <= curvefit.stepstop) return CF_STATE_STOP_STEP;
    // The histories keep the length they had at the reset, whatever `maxsteps` says now.
    if (i >= curvefit.maxsteps || i >= static_cast<int>(r.ChiSqTotal.size())) return CF_STATE_STOP_ITERATIONS;
    if (i == 0) return CF_STATE_START;
    if (i <= nindependent) {
        for (int p = 0; p < nparameters; ++p) {
            // One start point per independent parameter: trial i steps number i - 1 by
            // `maxstepsize`, and the others get a step of 0. With two, trial 1 moves the first and
            // trial 2 the second.
            const double step = p == curvefit.independent[At(i - 1)] ? curvefit.maxstepsize : 0.0;
            IncrementIndependentParameterWithItsSlaves(curvefit, p, 0, step, i);
        }
        if (i < nindependent) return CF_STATE_INITIAL;
        return nindependent == 1 ? CF_STATE_LINE_STARTED : CF_STATE_SIMPLEX_READY;
    }
    if (kind == CF_LINE_SEARCH) return LineSearchStep(curvefit, i, simplex, state);
    if (kind == CF_SIMPLEX_SEARCH) return SimplexStep(curvefit, nindependent, i, simplex, state, shrinkcounter);
    return CF_STATE_NO_VALUES;
}

int CF_AlgorithmChecks(CurveFitter& curvefit, int nparameters, int nindependent, int iteration, int kind,
                       std::vector<int>& simplex, int state, double& reflectedtotal, int& reflectediteration,
                       int& shrinkcounter) {
    (void)nparameters;
    if (kind == CF_LINE_SEARCH) return LineSearchChecks(curvefit, iteration, simplex, state);
    if (kind == CF_SIMPLEX_SEARCH)
        return SimplexChecks(curvefit, nindependent, iteration, simplex, state, reflectedtotal, reflectediteration,
                             shrinkcounter);
    return 0;
}

// Gives the vertex of the parabola through three points. For (0, 0.25), (0.4, 0.01) and (1, 0.25),
// r = -0.096, q = 0.144 and x = 0.4 + 0.1 = 0.5. The vertex may be a maximum, so the caller checks
// that the middle total is lowest.
double ParabolicMinimum(double xa, double xb, double xc, double fa, double fb, double fc) {
    const double r = (xb - xa) * (fb - fc);
    const double q = (xb - xc) * (fb - fa);
    double d = r - q;
    if (std::fabs(d) < kParabolaFloor) d = r > q ? kParabolaFloor : -kParabolaFloor;
    return xb - 0.5 * ((xb - xa) * r - (xb - xc) * q) / d;
}

// Needs the worst vertex first, as vertex 0 is left out of the centroid. With the worst at 0.2 and
// the centroid at 0.5, factors -1, -2 and 0.5 give 0.8, 1.1 and 0.35.
void ExpandSimplex(double* newpoint, const std::vector<std::vector<double>>& vertices, int nindependent,
                   double factor) {
    for (int k = 0; k < nindependent; ++k) {
        double sum = 0.0;
        for (int j = 1; j <= nindependent; ++j) sum += vertices[At(j)][At(k)];
        newpoint[k] = factor * vertices[0][At(k)] + (1.0 - factor) * sum / nindependent;
    }
}

// Needs the best vertex last. Factor 0.5 moves a vertex at 0.2 halfway to a best one at 0.6, to
// 0.4.
void ContractSimplexAlongAnEdge(double* newpoint, const std::vector<std::vector<double>>& vertices, int nindependent,
                                int vertex, double factor) {
    const std::vector<double>& best = vertices[At(nindependent)];
    for (int k = 0; k < nindependent; ++k)
        newpoint[k] = best[At(k)] + factor * (vertices[At(vertex)][At(k)] - best[At(k)]);
}

// Maps the range onto 0 to 1 so that steps of different parameters are comparable. On the
// logarithmic scale 1e16 in 1e14 to 1e18 gives 0.5. The bounds must differ, and a logarithmic
// parameter needs positive bounds and values.
double NormaliseCFParameter(const CurveFitter& curvefit, int p, double value) {
    const double lo = curvefit.minimum[At(p)], hi = curvefit.maximum[At(p)];
    if (curvefit.logarithmic[At(p)] == 0) return (value - lo) / (hi - lo);
    return std::log(value / lo) / std::log(hi / lo);
}

// Inverse of NormaliseCFParameter: 0.5 in a logarithmic 1e14 to 1e18 gives 1e14 * sqrt(1e4) =
// 1e16, and 0.25 in a linear 2 to 6 gives 3.
double DeNormaliseCFParameter(const CurveFitter& curvefit, int p, double normalised) {
    const double lo = curvefit.minimum[At(p)], hi = curvefit.maximum[At(p)];
    if (curvefit.logarithmic[At(p)] == 0) return (1.0 - normalised) * lo + normalised * hi;
    return lo * std::pow(hi / lo, normalised);
}

double ConstrainCFParameterInRange(const CurveFitter& curvefit, int p, double value) {
    const double lo = curvefit.minimum[At(p)], hi = curvefit.maximum[At(p)];
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

double MaxRelativeParameterChange(const CurveFitter& curvefit, int iteration) {
    // Trial 0 has no predecessor to differ from, so it gets the full step size.
    if (iteration <= 0) return curvefit.maxstepsize;
    // Starts just above 0, so a `stepstop` of 0 does not end a run whose parameters did not move.
    double largest = 1e-99;
    for (int p = 0; p < curvefit.nparameters; ++p) {
        const double change = std::fabs(NormaliseCFParameter(curvefit, p, ValueAt(curvefit, p, iteration)) -
                                        NormaliseCFParameter(curvefit, p, ValueAt(curvefit, p, iteration - 1)));
        largest = std::max(largest, change);
    }
    return largest;
}
