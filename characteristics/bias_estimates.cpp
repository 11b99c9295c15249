// The starting estimates of a voltage step: the state solved at V - dV moved towards the new bias V.
#include "characteristics/bias_estimates.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "characteristics/bias_steps.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "physics/bernoulli.h"
#include "solver/reference_densities.h"

namespace {

int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

// The potential of the right contact at bias V, in kT/q.
double RightContactPotential(const CalculationVariables& cv, double V) {
    const CalculationParameters& c = *cv.calcParas;
    return (c.Fi_m_left - c.Fi_m_right - V) / c.kT;
}

// Fraction of the way from the left to the right contact of node i.
double Fraction(const MeshData& m, int N, int i) { return (m.x[i] - m.x[0]) / (m.x[N - 1] - m.x[0]); }

// Steps 2 to 7 of variants 1 and 20: the electron level moved by the sign rule, new offsets, u.
void ShiftElectronLevel(CalculationVariables& cv, double V, double dV) {
    const int N = Nodes(cv);
    const double kTq = cv.calcParas->kTq;
    update_psivar(cv);
    std::array<double, MAX_NUM_MESHPOINTS> e;
    for (int i = 0; i < N; ++i) e[i] = std::log(cv.u[i] + cv.an);
    const double s = std::fabs(V / kTq);
    const double d = dV / kTq;
    const bool same = (V > 0.0 && dV > 0.0) || (V < 0.0 && dV < 0.0);
    const bool opposite = (V > 0.0 && dV < 0.0) || (V < 0.0 && dV > 0.0);
    for (int i = 0; i < N; ++i) {
        if (same && std::fabs(e[i]) < s) e[i] += d;
        if (opposite && std::fabs(e[i]) > s) e[i] += d;
    }
    SetVoltage(cv, V);
    Set_an_And_ap(cv, cv.an, cv.ap);
    for (int i = 0; i < N; ++i) {
        cv.u[i] = std::exp(e[i]) - cv.an;
        cv.EFn[i] = e[i];
    }
}

}  // namespace

void SetVoltage(CalculationVariables& cv, double V) {
    cv.Va = V;
    cv.Va_kT = V / cv.calcParas->kTq;
    cv.exp_Va = std::exp(cv.Va_kT);
}

OtherEstimates OtherEstimatesThan(int chosen) {
    if (chosen == 0) return {{20, 1}};
    if (chosen == 20) return {{1, 0}};
    return {{20, 0}};
}

void volgende_schatting_VELDO1(CalculationVariables* state, double V, double dV) {
    CalculationVariables& cv = *state;
    const int N = Nodes(cv);
    if (N == 0) return;
    cv.psi[0] = 0.0;
    cv.psi[N - 1] = RightContactPotential(cv, V);
    ShiftElectronLevel(cv, V, dV);
}

void volgende_schatting_VELDO20(CalculationVariables* state, double V, double dV) {
    CalculationVariables& cv = *state;
    const int N = Nodes(cv);
    if (N == 0) return;
    const double kT = cv.calcParas->kT;
    cv.psi[0] = 0.0;
    for (int i = 1; i < N; ++i) cv.psi[i] -= (dV / kT) * Fraction(cv.mesh, N, i);
    cv.psi[N - 1] = RightContactPotential(cv, V);
    ShiftElectronLevel(cv, V, dV);
}

namespace {

// Variant 0's estimate; with `bernoulliBehind` its Bernoulli values are left to the steady-state
// solve that follows (marked behind the potential), whose potential's run forms them at its end.
void MostRecentEstimate(CalculationVariables& cv, double V, double dV, bool bernoulliBehind) {
    const int N = Nodes(cv);
    SetVoltage(cv, V);
    double an = 0.0, ap = 0.0;
    Set_an_And_ap(cv, an, ap);
    cv.an = an;
    cv.ap = ap;
    if (N == 0) return;
    const double kTq = cv.calcParas->kTq;
    for (int i = 0; i < N; ++i) {
        const double r = (dV / kTq) * Fraction(cv.mesh, N, i);
        cv.psi[i] -= r;
        cv.EFn[i] += r;
        cv.EFp[i] += r;
        cv.u[i] = std::exp(cv.EFn[i]) - cv.an;
        cv.v[i] = std::exp(-cv.EFp[i]) - cv.ap;
    }
    cv.psi[0] = 0.0;
    cv.psi[N - 1] = RightContactPotential(cv, V);
    if (!bernoulliBehind) {
        update_psivar(cv);
        return;
    }
    UpdatePsiExponentials(cv);
    cv.bernoulliBehind = true;
}

}  // namespace

void volgende_schatting_VELDO_MOST_RECENT(CalculationVariables* state, double V, double dV) {
    MostRecentEstimate(*state, V, dV, false);
}

void EstimateBeforeSolve(CalculationVariables* cv, int variant, double V, double dV) {
    if (variant == 0)
        MostRecentEstimate(*cv, V, dV, true);
    else if (variant == 20)
        volgende_schatting_VELDO20(cv, V, dV);
    else
        volgende_schatting_VELDO1(cv, V, dV);
}

void volgende_schatting(CalculationVariables* cv, double V, double dV) {
    if (versieschatting == 0)
        volgende_schatting_VELDO_MOST_RECENT(cv, V, dV);
    else
        EstimateBeforeSolve(cv, versieschatting, V, dV);
}

