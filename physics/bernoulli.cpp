#include "physics/bernoulli.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/same_bits.h"
#include "physics/vector_clones.h"

namespace {

// Break points of B(x). The two inner ones are where the series 1 - x/2 and x / (exp(x) - 1)
// meet to the last digits; the outer ones where the exponential no longer shows in a double.
constexpr double kBernLeftCut = -37.4295;
constexpr double kBernSeriesLow = -6.67569999502574e-10;
constexpr double kBernSeriesHigh = 2.5999200004478915e-06;
constexpr double kBernTail = 37.4295;
constexpr double kBernZero = 46.7449;

// Break points of dB/dx.
constexpr double kDerivMinusOne = -41.1467;
constexpr double kDerivLeftTail = -37.4295;
constexpr double kDerivSeriesLow = -0.00080011;
constexpr double kDerivSeriesHigh = 9e-05;
constexpr double kDerivTail = 37.4295;
constexpr double kDerivZero = 52.2919;

// expm1 of one argument, formed at most once: B(x), B(-x), B'(x) and B'(-x) of an interval share
// expm1(x) and expm1(-x) wherever their pieces use them (|x| < 1 in the derivative).
class Expm1Of {
public:
    explicit Expm1Of(double x) : x_(x) {}
    double operator()() {
        if (!done_) {
            m_ = std::expm1(x_);
            done_ = true;
        }
        return m_;
    }

private:
    double x_;
    double m_ = 0.0;
    bool done_ = false;
};

// A value as the quotient num / den that forms it; where a piece forms its value without a
// division, den is 1 (num / 1 is num exactly). The divisions of an interval's four values are then
// done two at a time.
struct Quotient {
    double num;
    double den;
};

// B(x), with expm1(x) from `mx`.
[[gnu::always_inline]] inline Quotient BernWith(double x, Expm1Of& mx) {
    if (x <= kBernLeftCut) return {-x, 1.0};
    if (x < kBernSeriesLow) return {x, mx()};
    if (x <= kBernSeriesHigh) return {1.0 - x / 2.0, 1.0};
    if (x < kBernTail) return {x, mx()};  // x exp(-x) / (1 - exp(-x)), without its cancellation
    if (x < kBernZero) return {x * std::exp(-x), 1.0};
    if (x >= kBernZero) return {0.0, 1.0};
    return {x, 1.0};  // not a number
}

// dB/dx, with expm1(x) from `mx` and expm1(-x) from `mnx`.
[[gnu::always_inline]] inline Quotient Bern_derivWith(double x, Expm1Of& mx, Expm1Of& mnx) {
    // dB/dx = ((e - 1) - x e) / (e - 1)^2 with e = exp(x). Within an argument of 1 of zero the
    // numerator cancels; there it is written with m = e - 1 from expm1, which keeps the
    // cancellation down to the rounding of the argument. Further out the plain forms are exact
    // to rounding. One exponential per call either way.
    if (x <= kDerivMinusOne) return {-1.0, 1.0};
    if (x <= kDerivLeftTail) {
        const double e = std::exp(x);  // the denominator is 1 to double precision
        return {(e - 1.0) - x * e, 1.0};
    }
    if (x < -1.0) {
        const double e = std::exp(x);
        return {(e - 1.0) - x * e, (1.0 - e) * (1.0 - e)};
    }
    if (x < kDerivSeriesLow) {
        const double m = mx();
        return {(m - x) - x * m, m * m};
    }
    if (x <= kDerivSeriesHigh) return {x / 6.0 - 0.5, 1.0};
    if (x < 1.0) {
        // With e = exp(-x): (e - e^2 - x e) / (1 - e)^2 = -e (m + x) / m^2, m = e - 1.
        const double m = mnx();
        return {-(1.0 + m) * (m + x), m * m};
    }
    if (x < kDerivTail) {
        const double e = std::exp(-x);
        return {e - e * e - x * e, (1.0 - e) * (1.0 - e)};
    }
    if (x < kDerivZero) {
        const double e = std::exp(-x);
        return {e - x * e - e * e, 1.0};
    }
    if (x >= kDerivZero) return {0.0, 1.0};
    return {x, 1.0};  // not a number
}

// Pairs of doubles, each lane divided as a division of doubles divides.
typedef double Pair __attribute__((vector_size(16)));

// B and B' of an interval's argument d and of its reverse dRev (= -d exactly), from at most two
// expm1 and two paired divisions: the same values as Bern and Bern_deriv of each.
[[gnu::always_inline]] inline void BernoulliOfInterval(double d, double dRev, double& B, double& BRev, double& dB,
                                                       double& dBRev) {
    Quotient b, bRev, db, dbRev;
    const double a = std::fabs(d);
    if (a > -kDerivSeriesLow && a < 1.0 && dRev == -d) {
        // The common interval, whose four values each take one of the two expm1 by the pieces
        // above: B(x) = x / m(x) on both sides, B' by its m form on the negative side and by the
        // reverse's m on the positive side. The same operations as the pieces, without their tests.
        const double m = std::expm1(d), mRev = std::expm1(dRev);
        b = {d, m};
        bRev = {dRev, mRev};
        if (d > 0.0) {
            db = {-(1.0 + mRev) * (mRev + d), mRev * mRev};
            dbRev = {(mRev - dRev) - dRev * mRev, mRev * mRev};
        } else {
            db = {(m - d) - d * m, m * m};
            dbRev = {-(1.0 + m) * (m + dRev), m * m};
        }
    } else {
        Expm1Of m(d), mRev(dRev);
        b = BernWith(d, m);
        bRev = BernWith(dRev, mRev);
        db = Bern_derivWith(d, m, mRev);
        dbRev = Bern_derivWith(dRev, mRev, m);
    }
    const Pair values = Pair{b.num, bRev.num} / Pair{b.den, bRev.den};
    const Pair slopes = Pair{db.num, dbRev.num} / Pair{db.den, dbRev.den};
    B = values[0];
    BRev = values[1];
    dB = slopes[0];
    dBRev = slopes[1];
}

}  // namespace

double Bern(double x) {
    Expm1Of mx(x);
    const Quotient q = BernWith(x, mx);
    return q.num / q.den;
}

double Bern_deriv(double x) {
    Expm1Of mx(x), mnx(-x);
    const Quotient q = Bern_derivWith(x, mx, mnx);
    return q.num / q.den;
}

int sign(double x) {
    if (x > 0.0) return 1;
    if (x < 0.0) return -1;
    return 0;
}

namespace {

// The arrays of update_psivar; with `kept`, node i first looks at node from[i] of the kept arrays.
// kExponentials forms exp(+-psi), kBernoulli the intervals' values (each a function of its own
// arguments alone, so the two parts may be formed at different times).
template <bool kReuse, bool kExponentials = true, bool kBernoulli = true>
[[gnu::always_inline]] inline void FormPsiVariables(CalculationVariables& cv, const PsiVariables* kept,
                                                    const int* from) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const CalculationParameters* calc = cv.calcParas;
    // The band shifts, none for a state without a calculation set.
    static const CalculationVariables::PerNode kNoShift{};
    const double* thetaN = calc != nullptr ? calc->Ecshift_x.data() : kNoShift.data();
    const double* thetaP = calc != nullptr ? calc->Evshift_x.data() : kNoShift.data();
    const int keptN = kReuse ? std::clamp(kept->N, 0, MAX_NUM_MESHPOINTS) : 0;
    // The kept node of node i, -1 for none.
    const auto keptNode = [&](int i) {
        if constexpr (!kReuse) return -1;
        const int k = from[i];
        return k >= 0 && k < keptN ? k : -1;
    };
    const auto expOf = [&](int i) {
        const int k = keptNode(i);
        if (k >= 0 && SameBits(kept->psi[k], cv.psi[i])) {
            cv.exp_psi[i] = kept->exp_psi[k];
            cv.exp_min_psi[i] = kept->exp_min_psi[k];
        } else {
            cv.exp_psi[i] = std::exp(cv.psi[i]);
            cv.exp_min_psi[i] = std::exp(-cv.psi[i]);
        }
    };

    if constexpr (kExponentials) {
        expOf(0);
        for (int i = 1; i < N; ++i) expOf(i);
    }
    if constexpr (!kBernoulli) return;
    cv.Bern_n_plus[0] = 0.0;
    cv.Bern_n_min[0] = 0.0;
    cv.Bern_p_plus[0] = 0.0;
    cv.Bern_p_min[0] = 0.0;
    cv.Bern_deriv_n_plus[0] = 0.0;
    cv.Bern_deriv_n_min[0] = 0.0;
    cv.Bern_deriv_p_plus[0] = 0.0;
    cv.Bern_deriv_p_min[0] = 0.0;

    // A node's arguments, formed once: the right end of one interval is the left end of the next.
    double n_left = N > 0 ? cv.psi[0] + thetaN[0] : 0.0;
    double p_left = N > 0 ? cv.psi[0] + thetaP[0] : 0.0;
    for (int i = 1; i < N; ++i) {
        const double n_here = cv.psi[i] + thetaN[i];
        const double p_here = cv.psi[i] + thetaP[i];
        const double dn = n_here - n_left;
        const double dn_rev = n_left - n_here;
        const double dp = p_here - p_left;
        const double dp_rev = p_left - p_here;
        // The kept interval ending at the kept node, with its arguments formed as above.
        const int k = keptNode(i);
        double keptDn = 0.0, keptDnRev = 0.0, keptDp = 0.0, keptDpRev = 0.0;
        if (k >= 1) {
            const double kn_here = kept->psi[k] + kept->thetaN[k];
            const double kn_left = kept->psi[k - 1] + kept->thetaN[k - 1];
            const double kp_here = kept->psi[k] + kept->thetaP[k];
            const double kp_left = kept->psi[k - 1] + kept->thetaP[k - 1];
            keptDn = kn_here - kn_left;
            keptDnRev = kn_left - kn_here;
            keptDp = kp_here - kp_left;
            keptDpRev = kp_left - kp_here;
        }
        if (k >= 1 && SameBits(dn, keptDn) && SameBits(dn_rev, keptDnRev)) {
            cv.Bern_n_plus[i] = kept->Bn[k];
            cv.Bern_n_min[i] = kept->Bnr[k];
            cv.Bern_deriv_n_plus[i] = kept->dBn[k];
            cv.Bern_deriv_n_min[i] = kept->dBnr[k];
        } else {
            BernoulliOfInterval(dn, dn_rev, cv.Bern_n_plus[i], cv.Bern_n_min[i], cv.Bern_deriv_n_plus[i],
                                cv.Bern_deriv_n_min[i]);
        }
        if (dp == dn && dp_rev == dn_rev) {
            // Equal band shifts (none at all in most cells): the holes see the same arguments.
            cv.Bern_p_plus[i] = cv.Bern_n_plus[i];
            cv.Bern_p_min[i] = cv.Bern_n_min[i];
            cv.Bern_deriv_p_plus[i] = cv.Bern_deriv_n_plus[i];
            cv.Bern_deriv_p_min[i] = cv.Bern_deriv_n_min[i];
        } else if (k >= 1 && SameBits(dp, keptDp) && SameBits(dp_rev, keptDpRev)) {
            cv.Bern_p_plus[i] = kept->Bp[k];
            cv.Bern_p_min[i] = kept->Bpr[k];
            cv.Bern_deriv_p_plus[i] = kept->dBp[k];
            cv.Bern_deriv_p_min[i] = kept->dBpr[k];
        } else {
            BernoulliOfInterval(dp, dp_rev, cv.Bern_p_plus[i], cv.Bern_p_min[i], cv.Bern_deriv_p_plus[i],
                                cv.Bern_deriv_p_min[i]);
        }
        n_left = n_here;
        p_left = p_here;
    }
}

}  // namespace

VELDO_VECTOR_CLONES void update_psivar(CalculationVariables& cv) {
    FormPsiVariables<false>(cv, nullptr, nullptr);
    cv.bernoulliBehind = false;
}

VELDO_VECTOR_CLONES void UpdatePsiExponentials(CalculationVariables& cv) {
    FormPsiVariables<false, true, false>(cv, nullptr, nullptr);
}

VELDO_VECTOR_CLONES void UpdateBernoulliValues(CalculationVariables& cv) {
    FormPsiVariables<false, false, true>(cv, nullptr, nullptr);
    cv.bernoulliBehind = false;
}

void FormBernoulliValuesBehind(CalculationVariables& cv) {
    if (cv.bernoulliBehind) UpdateBernoulliValues(cv);
}

void update_psivar(CalculationVariables& cv, const PsiVariables& kept, const int* from) {
    FormPsiVariables<true>(cv, &kept, from);
    cv.bernoulliBehind = false;
}

void UpdatePsiExponentialsLeavingBernoulli(CalculationVariables& cv, const PsiVariables& kept, const int* from) {
    FormPsiVariables<true, true, false>(cv, &kept, from);
    cv.bernoulliBehind = true;
}

void KeepPsiVariables(const CalculationVariables& cv, PsiVariables& kept) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const CalculationParameters* calc = cv.calcParas;
    kept.N = N;
    std::copy_n(cv.psi.begin(), N, kept.psi.begin());
    if (calc != nullptr) {
        std::copy_n(calc->Ecshift_x.begin(), N, kept.thetaN.begin());
        std::copy_n(calc->Evshift_x.begin(), N, kept.thetaP.begin());
    } else {
        std::fill_n(kept.thetaN.begin(), N, 0.0);
        std::fill_n(kept.thetaP.begin(), N, 0.0);
    }
    std::copy_n(cv.exp_psi.begin(), N, kept.exp_psi.begin());
    std::copy_n(cv.exp_min_psi.begin(), N, kept.exp_min_psi.begin());
    std::copy_n(cv.Bern_n_plus.begin(), N, kept.Bn.begin());
    std::copy_n(cv.Bern_n_min.begin(), N, kept.Bnr.begin());
    std::copy_n(cv.Bern_deriv_n_plus.begin(), N, kept.dBn.begin());
    std::copy_n(cv.Bern_deriv_n_min.begin(), N, kept.dBnr.begin());
    std::copy_n(cv.Bern_p_plus.begin(), N, kept.Bp.begin());
    std::copy_n(cv.Bern_p_min.begin(), N, kept.Bpr.begin());
    std::copy_n(cv.Bern_deriv_p_plus.begin(), N, kept.dBp.begin());
    std::copy_n(cv.Bern_deriv_p_min.begin(), N, kept.dBpr.begin());
}
