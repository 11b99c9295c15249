#include "ac/small_signal_extraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "ac/tunnel_ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"

namespace {

constexpr double kElementaryCharge = 1.602e-19;    // C
constexpr double kVacuumPermittivity = 8.854e-12;  // F/m
constexpr double kDegreesPerRadian = 57.29577951308232;

// The bulk terms of the state, for the trapped-charge response when the caller has none: made once,
// of the mesh capacity.
ACTerms ownBulkTerms;

double Amplitude(double re, double im) { return std::sqrt(re * re + im * im); }
double Phase(double amplitude, double re, double im) {
    return amplitude == 0.0 ? 0.0 : kDegreesPerRadian * std::atan2(im, re);
}

// The nodes of each layer whose charge responses the last solve left pending.
std::array<LayerNodes, MAX_NUM_LAYERS> chargeNodes{};

// Turns the complex values the last solve left in the profiles into amplitudes and phases (degrees):
// the currents' amplitudes in mA/cm2, the potentials' in kT/q, the densities' in cm^-3.
void FormNodes(ACPlots& plots, int from, int to) {
    for (int i = from; i < to; ++i) {
        const auto current = [i](NodeArray& amp, NodeArray& phase) {
            const double re = amp[i], im = phase[i];
            amp[i] = 0.1 * Amplitude(re, im);
            phase[i] = Phase(amp[i], re, im);
        };
        current(plots.jn_amplitude, plots.jn_phase);
        current(plots.jp_amplitude, plots.jp_phase);
        current(plots.jdispl_amplitude, plots.jdispl_phase);
        current(plots.j_amplitude, plots.j_phase);
        const auto potential = [i](NodeArray& amp, NodeArray& phase) {
            const double re = amp[i], im = phase[i];
            amp[i] = Amplitude(re, im);
            phase[i] = Phase(amp[i], re, im);
        };
        potential(plots.Fn_amplitude, plots.Fn_phase);
        potential(plots.Fp_amplitude, plots.Fp_phase);
        potential(plots.psi_amplitude, plots.psi_phase);
    }
    constexpr double kDegrees = 57.2957795130823;
    const auto density = [](int i, NodeArray& amp, NodeArray& phase) {
        const std::complex<double> value(amp[i], phase[i]);
        amp[i] = std::abs(value);
        phase[i] = kDegrees * std::atan2(value.imag(), value.real());
    };
    for (const LayerNodes& nodes : chargeNodes)
        for (int i = std::max(nodes.first, from); i < nodes.first + nodes.count && i < to; ++i) {
            density(i, plots.n_amplitude, plots.n_phase);
            density(i, plots.p_amplitude, plots.p_phase);
            density(i, plots.rho_defect_amplitude, plots.rho_defect_phase);
            density(i, plots.rho_total_amplitude, plots.rho_total_phase);
        }
}

void FormACPlots(ACPlots& plots, int N) { FormNodes(plots, 0, N); }

// Before a solve of N nodes leaves its values: where its layers cover nodes 0 .. N-1 it overwrites
// every pending node below N, so only the pending nodes from N on are formed; else all of them.
void SettlePendingACPlots(const MeshData& mesh, int layers, int N) {
    const int pending = std::clamp(ACplots.pendingNodes, 0, MAX_NUM_MESHPOINTS);
    if (pending == 0) return;
    int next = 0;
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        if (nodes.count > 0 && nodes.first != next) break;
        next += nodes.count;
    }
    if (next != N) {
        CompleteACPlots();
        return;
    }
    ACplots.pendingNodes = 0;
    if (pending > N) FormNodes(ACplots, N, pending);
}

// Carrier currents of every node in solver units.
void CarrierCurrents(const CalculationVariables& cv, int first, int last) {
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const double a = amplitude;
    const double uoff = cv.an;
    const double voff = cv.ap;
    int regionFirst = 0, regionLast = -1;
    const std::array<const double*, 6> dev = SmallSignalDeviations(cv, regionFirst, regionLast);
    const bool deviated = regionFirst <= first && last <= regionLast;
    for (int i = first; i <= last; ++i) {
        const bool right = i < last;
        const bool left = i > first;
        const double w = right && left ? 0.5 : 1.0;
        double Rn = 0, Ln = 0, Rp = 0, Lp = 0, BnR = 0, BnL = 0, dBnR = 0, dBnL = 0, BpR = 0, BpL = 0, dBpR = 0,
               dBpL = 0, duR = 0, duL = 0, dvR = 0, dvL = 0, uR = 0, uL = 0, vR = 0, vL = 0;
        if (right) {
            Rn = w * 0.5 * (calc.Dn_x[i] + calc.Dn_x[i + 1]) * calc.n0_x[i] * cv.exp_psi[i] / mesh.h[i];
            Rp = w * 0.5 * (calc.Dp_x[i] + calc.Dp_x[i + 1]) * calc.p0_x[i] * cv.exp_min_psi[i] / mesh.h[i];
            BnR = cv.Bern_n_min[i + 1];
            dBnR = cv.Bern_deriv_n_min[i + 1];
            BpR = cv.Bern_p_plus[i + 1];
            dBpR = cv.Bern_deriv_p_plus[i + 1];
            duR = cv.u[i + 1] - cv.u[i];
            dvR = cv.v[i + 1] - cv.v[i];
            uR = cv.u[i + 1] + uoff;
            vR = cv.v[i + 1] + voff;
        }
        if (left) {
            Ln = w * 0.5 * (calc.Dn_x[i - 1] + calc.Dn_x[i]) * calc.n0_x[i] * cv.exp_psi[i] / mesh.h[i - 1];
            Lp = w * 0.5 * (calc.Dp_x[i - 1] + calc.Dp_x[i]) * calc.p0_x[i] * cv.exp_min_psi[i] / mesh.h[i - 1];
            BnL = cv.Bern_n_plus[i];
            dBnL = cv.Bern_deriv_n_plus[i];
            BpL = cv.Bern_p_min[i];
            dBpL = cv.Bern_deriv_p_min[i];
            duL = cv.u[i] - cv.u[i - 1];
            dvL = cv.v[i] - cv.v[i - 1];
            uL = cv.u[i - 1] + uoff;
            vL = cv.v[i - 1] + voff;
        }
        const double Gn = Rn * BnR * duR + Ln * BnL * duL;
        const double Gp = Rp * BpR * dvR + Lp * BpL * dvL;
        const double aR = -Rn * dBnR * duR;
        const double aL = -Ln * dBnL * duL;
        const double aC = Rn * (BnR + dBnR) * duR + Ln * (BnL + dBnL) * duL;
        const double bR = Rn * BnR * uR;
        const double bL = -Ln * BnL * uL;
        const double bC = (Ln * BnL - Rn * BnR) * (cv.u[i] + uoff);
        const double dR = -Rp * dBpR * dvR;
        const double dL = -Lp * dBpL * dvL;
        const double dC = Rp * (BpR + dBpR) * dvR + Lp * (BpL + dBpL) * dvL;
        const double eR = Rp * BpR * vR;
        const double eL = -Lp * BpL * vL;
        const double eC = (Lp * BpL - Rp * BpR) * (cv.v[i] + voff);

        // Real parts in the difference form; imaginary parts as direct sums (no excitation term).
        // The region between sub-cells stacked through a tunnel junction takes its nodes' deviations
        // from its rigid shift, which carries no current, the excitation's offset taken out.
        const double* Pr = deviated ? dev[0] : del_Psi_re.data();
        const double* Ur = deviated ? dev[1] : del_u_re.data();
        const double* Vr = deviated ? dev[2] : del_v_re.data();
        const double* Pi = deviated ? dev[3] : del_Psi_im.data();
        const double* Ui = deviated ? dev[4] : del_u_im.data();
        const double* Vi = deviated ? dev[5] : del_v_im.data();
        double jn_re = Gn * ((deviated ? 0.0 : a) + Ur[i] + Pr[i]);
        double jn_im = aC * Pi[i] + bC * Ui[i];
        double jp_re = Gp * (Vr[i] + Pr[i]);
        double jp_im = dC * Pi[i] + eC * Vi[i];
        if (left) {
            jn_re += bL * (Ur[i - 1] - Ur[i]) + aL * (Pr[i - 1] - Pr[i]);
            jn_im += aL * Pi[i - 1] + bL * Ui[i - 1];
            jp_re += eL * (Vr[i - 1] - Vr[i]) + dL * (Pr[i - 1] - Pr[i]);
            jp_im += dL * Pi[i - 1] + eL * Vi[i - 1];
        }
        if (right) {
            jn_re += bR * (Ur[i + 1] - Ur[i]) + aR * (Pr[i + 1] - Pr[i]);
            jn_im += aR * Pi[i + 1] + bR * Ui[i + 1];
            jp_re += eR * (Vr[i + 1] - Vr[i]) + dR * (Pr[i + 1] - Pr[i]);
            jp_im += dR * Pi[i + 1] + eR * Vi[i + 1];
        }
        if (i == 0 && right) {
            // The hole current of the left contact node is taken about node 1.
            jp_re = Gp * (del_v_re[1] + del_Psi_re[1]) + eC * (del_v_re[0] - del_v_re[1]) +
                    dC * (del_Psi_re[0] - del_Psi_re[1]);
        }
        del_jn_re[i] = jn_re;
        del_jn_im[i] = jn_im;
        del_jp_re[i] = jp_re;
        del_jp_im[i] = jp_im;
    }
}

// Displacement current of every node of one layer, A/m2.
void DisplacementCurrent(const CalculationVariables& cv, int first, int last) {
    const CalculationParameters& calc = *cv.calcParas;
    const double K = omega_us * (calc.kTq / schaal.length) * kVacuumPermittivity;
    const auto interval = [&](int i, double& re, double& im) {
        const double c = 0.5 * K * (calc.Eps_x[i] + calc.Eps_x[i + 1]) / cv.mesh.h[i];
        re = c * (del_Psi_im[i + 1] - del_Psi_im[i]);
        im = -c * (del_Psi_re[i + 1] - del_Psi_re[i]);
    };
    for (int i = first; i <= last; ++i) {
        double re = 0.0, im = 0.0;
        if (i < last && i > first) {
            double r1, i1, r2, i2;
            interval(i - 1, r1, i1);
            interval(i, r2, i2);
            re = 0.5 * (r1 + r2);
            im = 0.5 * (i1 + i2);
        } else if (i < last) {
            interval(i, re, im);
        } else if (i > first) {
            interval(i - 1, re, im);
        }
        J_displ_re[i] = re;
        J_displ_im[i] = im;
    }
}

}  // namespace

int extract_small_signal_ac_currents(CalculationVariables* cv, int redraw, const ACTerms* bulk) {
    if (VersieJac != 0) {
        VELDOErrorMessage("Watch out", "You are about to encounter an assert(0) in extract_small_signal_ac_currents");
        return -1;
    }
    if (cv->calcParas == nullptr) return 0;
    const CalculationParameters& calc = *cv->calcParas;
    const MeshData& mesh = cv->mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int K = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    const double a = amplitude;

    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        if (nodes.count == 0) continue;
        const int f = nodes.first;
        const int last = nodes.first + nodes.count - 1;
        CarrierCurrents(*cv, f, last);
        const double scale = (schaal.density[l] / schaal.length) * schaal.diffusion * kElementaryCharge;
        for (int i = f; i <= last; ++i) {
            del_jn_re[i] *= scale;
            del_jn_im[i] *= scale;
            del_jp_re[i] *= scale;
            del_jp_im[i] *= scale;
        }
        AddSmallSignalTunnelCurrents(f, last, scale);
        DisplacementCurrent(*cv, f, last);
    }

    for (int i = 0; i < N; ++i) {
        del_j_tot_re[i] = J_displ_re[i] + del_jp_re[i] + del_jn_re[i];
        del_j_tot_im[i] = teken_Jdisplacement * J_displ_im[i] + teken_Jp * del_jp_im[i] + teken_Jn * del_jn_im[i];
    }

    // The profiles keep the complex values (real part in the amplitude array, imaginary part in the
    // phase array) until they are first read: a sweep that reads none of them does not pay for the
    // eleven phases per node.
    SettlePendingACPlots(mesh, K, N);
    for (int i = 0; i < N; ++i) {
        ACplots.x_um[i] = mesh.x_um[i];
        const auto keep = [i](double re, double im, NodeArray& amp, NodeArray& phase) {
            amp[i] = re;
            phase[i] = im;
        };
        keep(del_jn_re[i], del_jn_im[i], ACplots.jn_amplitude, ACplots.jn_phase);
        keep(del_jp_re[i], del_jp_im[i], ACplots.jp_amplitude, ACplots.jp_phase);
        keep(J_displ_re[i], J_displ_im[i], ACplots.jdispl_amplitude, ACplots.jdispl_phase);
        keep(del_j_tot_re[i], J_displ_im[i] + del_jp_im[i] + del_jn_im[i], ACplots.j_amplitude, ACplots.j_phase);
        keep(a + del_u_re[i], del_u_im[i], ACplots.Fn_amplitude, ACplots.Fn_phase);
        keep(del_v_re[i], del_v_im[i], ACplots.Fp_amplitude, ACplots.Fp_phase);
        keep(del_Psi_re[i], del_Psi_im[i], ACplots.psi_amplitude, ACplots.psi_phase);
    }

    // Charge responses in cm^-3: a response changes n by n (dpsi + a + dFn) and p by -p (dpsi + dFp);
    // the trapped charge is in the layer's density unit.
    if (bulk == nullptr) {
        totale_acr_bijdrage_multilevel(*cv, ownBulkTerms);
        bulk = &ownBulkTerms;
    }
    const ACTerms& bulkTerms = *bulk;
    using C = std::complex<double>;
    const auto keep = [](int i, C value, NodeArray& amp, NodeArray& phase) {
        amp[i] = value.real();
        phase[i] = value.imag();
    };
    for (int l = 0; l < MAX_NUM_LAYERS; ++l) chargeNodes[l] = l < K ? NodesOfLayer(mesh, l) : LayerNodes{};
    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = chargeNodes[l];
        const double S = 1e-6 * schaal.density[l];
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            const C dpsi(del_Psi_re[i], del_Psi_im[i]);
            const C dFn(a + del_u_re[i], del_u_im[i]);
            const C dFp(del_v_re[i], del_v_im[i]);
            const auto& row = bulkTerms[i].m[0];
            const auto z = [](Complex v) { return C(v.re, v.im); };
            const C rhoDefect = S * (z(row[0]) * dpsi + z(row[1]) * dFn + z(row[2]) * dFp);
            const double n = S * calc.n0_x[i] * cv->exp_psi[i] * (cv->u[i] + cv->an);
            const double p = S * calc.p0_x[i] * cv->exp_min_psi[i] * (cv->v[i] + cv->ap);
            const C dn = n * (dpsi + dFn);
            const C dp = -p * (dpsi + dFp);
            keep(i, dn, ACplots.n_amplitude, ACplots.n_phase);
            keep(i, dp, ACplots.p_amplitude, ACplots.p_phase);
            keep(i, rhoDefect, ACplots.rho_defect_amplitude, ACplots.rho_defect_phase);
            keep(i, rhoDefect + dp - dn, ACplots.rho_total_amplitude, ACplots.rho_total_phase);
        }
    }
    ACplots.pendingNodes = N;
    formACPlots = FormACPlots;

    // Every small-signal solve ends here: from now on the small-signal arrays hold a solve.
    ACSolveMade = 1;
    if (SuppressDisplayUpdating == 0 && runHooks.smallSignal != nullptr) runHooks.smallSignal(N, redraw);
    return 0;
}
