// Solved cells for the small-signal tests: a cell built from uniform layers, solved in equilibrium
// and stepped through the DC road to a bias, one small-signal point on its state, and the DC
// derivatives of its current and of its free carriers from two converged states at V +- dV.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/run_flags.h"
#include "solver/current_extraction.h"
#include "solver/reference_densities.h"
#include "tests/support/device_fixture.h"
#include "ui/analysis.h"

namespace actest {

constexpr double kQ = 1.602e-19;
constexpr double kEps0 = 8.854e-12;
constexpr double kTq = 0.0259;
constexpr double kPi = 3.141592653589793;

// One small-signal point: conductance (mS/cm2) and capacitance (nF/cm2), from the median and from
// the mean of the total small-signal current over the nodes.
struct Admittance {
    int result = -1;
    double G = 0.0, C = 0.0;          // from the median
    double Gmean = 0.0, Cmean = 0.0;  // from the mean
};

inline Admittance SmallSignalPoint(CalculationVariables& cv, double f) {
    amplitude = 1.0;
    omega_us = 2.0 * kPi * f;
    omega = omega_us * schaal.time;
    Admittance y;
    y.result = calculate_small_signal_ac(cv, 0);
    if (y.result != 0) return y;
    const int N = cv.mesh.N;
    double re = 0.0, im = 0.0;
    ui::Median(del_j_tot_re.data(), N, re);
    ui::Median(del_j_tot_im.data(), N, im);
    const double mre = std::accumulate(del_j_tot_re.begin(), del_j_tot_re.begin() + N, 0.0) / N;
    const double mim = std::accumulate(del_j_tot_im.begin(), del_j_tot_im.begin() + N, 0.0) / N;
    const double scale = amplitude * cv.calcParas->kTq;
    // A/m2 per V: 0.1 mS/cm2; F/m2: 1e5 nF/cm2.
    y.G = 0.1 * re / scale;
    y.Gmean = 0.1 * mre / scale;
    y.C = 1e5 * im / (scale * omega_us);
    y.Cmean = 1e5 * mim / (scale * omega_us);
    return y;
}

// Free electrons and holes of the whole device per area (m^-2), by the trapezoidal rule per layer.
struct Carriers {
    double N = 0.0, P = 0.0;
};

inline Carriers FreeCarriers(const CalculationVariables& cv) {
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& m = cv.mesh;
    Carriers total;
    for (int l = 0; l < calc.numberoflayers; ++l) {
        const double unit = schaal.density[l];
        const auto n = [&](int i) { return unit * calc.n0_x[i] * cv.exp_psi[i] * (cv.u[i] + cv.an); };
        const auto p = [&](int i) { return unit * calc.p0_x[i] * cv.exp_min_psi[i] * (cv.v[i] + cv.ap); };
        for (int i = m.firstPoint[l]; i < m.lastPoint[l]; ++i) {
            const double h = m.x_m[i + 1] - m.x_m[i];
            total.N += 0.5 * h * (n(i) + n(i + 1));
            total.P += 0.5 * h * (p(i) + p(i + 1));
        }
    }
    return total;
}

// A cell and its state, moved along the DC road.
struct SolvedCell {
    std::unique_ptr<devicetest::Device> dev;
    bool ok = false;

    explicit SolvedCell(std::unique_ptr<InputParameters> input, int useinterfacecharge = 1) {
        dev = std::make_unique<devicetest::Device>(std::move(input));
        dev->input->convParas.useinterfacecharge = useinterfacecharge;
        MIS_mode = 0;
        if (dev->Build() != 0) return;
        ConvergenceParameters& s = dev->calc->convParas;
        s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-9;
        s.uv_style = UV_NEW_STYLE;
        equilibrium(*dev->cv);
        if (dev->cv->iter_all < 0) return;
        dev->cv->gp = dev->gen.get();
        ok = true;
    }
    CalculationVariables& cv() { return *dev->cv; }

    // Steps from the present bias to V (V) in steps of at most 0.1 V. False when a step failed.
    bool MoveTo(double V) {
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(V - cv().Va) / 0.1 - 1e-9)));
        volgende_iv_punt(&cv(), cv().Va, V, steps);
        return CONVERGENTIEFALING == 0;
    }
    // Current of the present state, mA/cm2.
    double Current() {
        extraheer_stroom(&cv(), -2);
        return cv().J_median;
    }
};

// Central differences from the converged states at V - dV and V + dV, both on the mesh of the
// state solved at V (the small-signal system linearises the DC rows of that mesh; a refinement
// between the two states would add the change of the discretisation to the difference); the
// state is left at V.
struct Derivatives {
    bool ok = false;
    double dJ = 0.0;   // dJ/dV, mS/cm2
    double qdN = 0.0;  // q dN/dV of the device's electrons, nF/cm2
    double qdP = 0.0;  // q dP/dV of its holes, nF/cm2
};

inline Derivatives CentralDifferences(SolvedCell& cell, double V, double dV) {
    Derivatives d;
    if (!cell.MoveTo(V)) return d;
    // The mesh of the state at V, held while the two neighbours are solved.
    struct FixedMesh {
        int& adaptive;
        int kept;
        explicit FixedMesh(int& a) : adaptive(a), kept(a) { adaptive = 0; }
        ~FixedMesh() { adaptive = kept; }
    } fixed(cell.cv().calcParas->convParas.recalculate_mesh);
    if (!cell.MoveTo(V - dV)) return d;
    const double J1 = cell.Current();
    const Carriers c1 = FreeCarriers(cell.cv());
    if (!cell.MoveTo(V + dV)) return d;
    const double J2 = cell.Current();
    const Carriers c2 = FreeCarriers(cell.cv());
    if (!cell.MoveTo(V)) return d;
    d.ok = true;
    d.dJ = (J2 - J1) / (2.0 * dV);
    d.qdN = 1e5 * kQ * (c2.N - c1.N) / (2.0 * dV);
    d.qdP = 1e5 * kQ * (c2.P - c1.P) / (2.0 * dV);
    return d;
}

}  // namespace actest
