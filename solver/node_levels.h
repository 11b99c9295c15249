// The levels of a state's nodes kept aside by the outer iteration (its trials along a floating or
// drifting region, its alternation and cycle tests) and put back on the same mesh.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "model/calculation_variables.h"
#include "physics/bernoulli.h"

// Node k's carrier variables made anew from its quasi-Fermi levels.
inline void CarrierVariablesFromLevels(CalculationVariables& cv, int k) {
    cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
    cv.v[k] = std::exp(-cv.EFp[k]) - cv.ap;
}

// The levels of a state's nodes, kept aside and put back on the same mesh.
struct NodeLevels {
    std::array<double, MAX_NUM_MESHPOINTS> psi, u, v, EFn, EFp;
    void Keep(const CalculationVariables& cv, int N) {
        std::copy_n(cv.psi.begin(), N, psi.begin());
        std::copy_n(cv.u.begin(), N, u.begin());
        std::copy_n(cv.v.begin(), N, v.begin());
        std::copy_n(cv.EFn.begin(), N, EFn.begin());
        std::copy_n(cv.EFp.begin(), N, EFp.begin());
    }
    void PutBack(CalculationVariables& cv, int N) const {
        std::copy_n(psi.begin(), N, cv.psi.begin());
        std::copy_n(u.begin(), N, cv.u.begin());
        std::copy_n(v.begin(), N, cv.v.begin());
        std::copy_n(EFn.begin(), N, cv.EFn.begin());
        std::copy_n(EFp.begin(), N, cv.EFp.begin());
        update_psivar(cv);
    }
    // The largest change of the potential or a quasi-Fermi level between the state and these levels,
    // over N nodes.
    double LargestChange(const CalculationVariables& cv, int N) const {
        double largest = 0.0;
        for (int i = 0; i < N; ++i)
            largest = std::max(
                {largest, std::fabs(cv.psi[i] - psi[i]), std::fabs(cv.EFn[i] - EFn[i]), std::fabs(cv.EFp[i] - EFp[i])});
        return largest;
    }
    // Puts these levels back shifted rigidly by `d` along `t`: the potential down, both levels up,
    // the carrier variables made anew from the levels.
    void PutBackShifted(CalculationVariables& cv, int N, const double* t, double d) const {
        PutBackShifted(cv, N, t, t, t, d);
    }
    // The same with shares of its own for the potential and each level.
    void PutBackShifted(CalculationVariables& cv, int N, const double* tpsi, const double* tn, const double* tp,
                        double d) const {
        for (int k = 0; k < N; ++k) {
            cv.psi[k] = psi[k] - d * tpsi[k];
            cv.EFn[k] = EFn[k] + d * tn[k];
            cv.EFp[k] = EFp[k] + d * tp[k];
            CarrierVariablesFromLevels(cv, k);
        }
        update_psivar(cv);
    }
};
