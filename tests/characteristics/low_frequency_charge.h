// The low-frequency capacitance of a solved state against the derivative of a charge taken from
// two steady states 10 mV on either side: the charge on the left of node l (its permittivity
// times the field of the interval before it, by Gauss's law from a neutral left contact).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/run_flags.h"
#include "solver/current_extraction.h"
#include "solver/solved_state.h"
#include "ui/analysis.h"

namespace lowfrequency {

struct Comparison {
    bool solved = false;
    double Cac = 0.0;  // F/m2, the small-signal solve
    double Cdc = 0.0;  // F/m2, dQ/dV
    double G = 0.0;    // S/m2, dJ/dV of the two steady states
    int failedAt = 0;  // the step that failed: 1 to 3 the steady states, 4 the small-signal solve
};

// The charge per area on the left of node l, C/m2.
inline double ChargeLeftOf(const CalculationVariables& cv, int l) {
    const CalculationParameters& c = *cv.calcParas;
    const double eps = 0.5 * (c.Eps_x[l - 1] + c.Eps_x[l]) * 8.854e-12;
    return eps * c.kTq * (cv.psi[l] - cv.psi[l - 1]) / (cv.mesh.h[l - 1] * schaal.length);
}

// From the solved state at V: the steady states at V + 10 mV and V - 10 mV give G and dQ/dV; back at V,
// the small-signal solve at an angular frequency 1e-3 of G / C gives C. The mesh stays as it is.
inline Comparison AtBias(CalculationVariables& cv, double V, int l) {
    Comparison r;
    const double dV = 0.01;
    cv.calcParas->convParas.recalculate_mesh = 0;
    volgende_iv_punt(&cv, V, V + dV, 1);
    r.failedAt = 1;
    if (CONVERGENTIEFALING != 0) return r;
    extraheer_stroom(&cv, -2);
    const double Jup = cv.J_median, Qup = ChargeLeftOf(cv, l);
    volgende_iv_punt(&cv, V + dV, V - dV, 2);
    r.failedAt = 2;
    if (CONVERGENTIEFALING != 0) return r;
    extraheer_stroom(&cv, -2);
    const double Jdown = cv.J_median, Qdown = ChargeLeftOf(cv, l);
    volgende_iv_punt(&cv, V - dV, V, 1);
    r.failedAt = 3;
    if (CONVERGENTIEFALING != 0) return r;
    r.G = std::fabs(10.0 * (Jup - Jdown) / (2.0 * dV));  // mA/cm2 -> A/m2
    r.Cdc = std::fabs(Qup - Qdown) / (2.0 * dV);
    amplitude = 1.0;
    omega_us = std::clamp(1e-3 * r.G / r.Cdc, 1e-3, 1e3);
    omega = omega_us * schaal.time;
    if (calculate_small_signal_ac(cv, 0) != 0) {
        r.failedAt = 4;
        return r;
    }
    const int N = cv.mesh.N;
    std::vector<double> work(static_cast<std::size_t>(N));
    double im = 0.0;
    ui::Median(del_j_tot_im.data(), N, im, work.data());
    r.Cac = std::fabs(im / (amplitude * cv.calcParas->kTq * omega_us));
    r.failedAt = 0;
    r.solved = true;
    return r;
}

}  // namespace lowfrequency
