// A fake DC solver for tests of the calculation's control code: every solve converges at once
// (unless told to fail), and a solved state carries the current of an ideal diode under a
// generation scaled by the state's G(x):
//   J = J0 (exp(V / (n 0.0259)) - 1) - g JL   (mA/cm2, the solver's sign convention)
// on every node, with chosen contact currents and uniform recombination rates per layer. Install
// it with FakeDiodeSolver::Installed, which removes it again at the end of its scope.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/capacities.h"
#include "model/generation_parameters.h"
#include "model/plot_arrays.h"
#include "solver/solve_hook.h"

namespace fakesolver {

class FakeDiodeSolver : public SolveHook {
public:
    // The diode, mA/cm2.
    double J0 = 1e-7;
    double n = 1.5;
    double JL = 30.0;
    // g = G[0] / Gfull of the state's generation (gp, else gpBias) when Gfull > 0, else 1.
    double Gfull = 0.0;
    // Outer iterations a converged solve reports.
    int iterations = 3;

    // Contact currents (mA/cm2) of the electrons and holes at the two contacts; without them every
    // node carries J as electron current and no hole current.
    bool contactCurrentsGiven = false;
    double leftJn = 0.0, leftJp = 0.0, rightJn = 0.0, rightJp = 0.0;
    // Uniform recombination rates per layer, 1/(m3 s): all mechanisms, and the three parts.
    std::array<double, MAX_NUM_LAYERS> bulkRate{}, SRHRate{}, radiativeRate{}, AugerRate{};
    // Recombination rate of each interface, 1/(m2 s), taken on the side of its left layer.
    std::array<double, MAX_NUM_INTERFACES> interfaceRate{};

    // A scripted failure of one steady-state solve, chosen by its call number (from 0) or by the
    // voltage of the state (within 1e-9 V).
    enum FailureKind { COUNT_MINUS_ONE, RESULT_MINUS_ONE };
    struct Failure {
        int call = -1;
        double V = std::numeric_limits<double>::quiet_NaN();
        FailureKind kind = COUNT_MINUS_ONE;
    };
    std::vector<Failure> failures;
    void FailAtVoltage(double V, FailureKind kind = COUNT_MINUS_ONE) { failures.push_back({-1, V, kind}); }
    void FailAtCall(int call, FailureKind kind = COUNT_MINUS_ONE) { failures.push_back({call, std::nan(""), kind}); }

    // Every solve in order.
    struct Solve {
        double V = 0.0;
        double g = 0.0;
        bool potentialOnly = false;
        bool failed = false;
    };
    std::vector<Solve> log;
    int steadyCalls = 0;
    int evaluations = 0;

    // The diode current of a state, mA/cm2.
    double Current(const CalculationVariables& cv) const {
        return J0 * (std::exp(cv.Va / (n * 0.0259)) - 1.0) - Scale(cv) * JL;
    }
    double Scale(const CalculationVariables& cv) const {
        const GenerationParameters* gp = cv.gp != nullptr ? cv.gp : cv.gpBias;
        return Gfull > 0.0 && gp != nullptr ? gp->G[0] / Gfull : 1.0;
    }

    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        (void)equilibrium;
        if (steps != nullptr) *steps = 1;
        log.push_back({cv.Va, Scale(cv), true, false});
        cv.iter_psi = 1;
        return 0;
    }

    // A solve that fails, for fakes that decide their own failures: counted and logged as one, its
    // state marked failed.
    int FailedSolve(CalculationVariables& cv) {
        ++steadyCalls;
        log.push_back({cv.Va, Scale(cv), false, true});
        cv.iter_all = -1;
        return 0;
    }

    int SteadyStateSolve(CalculationVariables& cv) override {
        const int call = steadyCalls++;
        log.push_back({cv.Va, Scale(cv), false, false});
        for (const Failure& f : failures) {
            if (f.call != call && !(std::fabs(f.V - cv.Va) < 1e-9)) continue;
            log.back().failed = true;
            if (f.kind == COUNT_MINUS_ONE) {
                cv.iter_all = -1;
                return 0;
            }
            cv.iter_all = iterations;
            return -1;
        }
        cv.iter_all = iterations;
        return 0;
    }

    void EvaluateSolvedState(CalculationVariables& cv) override {
        ++evaluations;
        const int N = cv.mesh.N;
        const double J = Current(cv);
        for (int k = 0; k < N; ++k) {
            j_tot[k] = J;
            j_n[k] = J;
            j_p[k] = 0.0;
        }
        if (contactCurrentsGiven && N > 1) {
            j_n[0] = leftJn;
            j_p[0] = leftJp;
            j_n[N - 1] = rightJn;
            j_p[N - 1] = rightJp;
        }
        cv.J_median = J;
        const int L = cv.calcParas->numberoflayers;
        const double t0 = schaal.length * schaal.length / schaal.diffusion;  // time unit
        for (int l = 0; l < L; ++l) {
            const double unit = schaal.density[l] / t0;  // 1/(m3 s) of a scaled rate of 1
            for (int k = cv.mesh.firstPoint[l]; k <= cv.mesh.lastPoint[l]; ++k) {
                cv.dc_total.rec[k] = bulkRate[l] / unit;
                cv.dc_SRH.rec[k] = SRHRate[l] / unit;
                cv.dc_radiative.rec[k] = radiativeRate[l] / unit;
                cv.dc_Auger.rec[k] = AugerRate[l] / unit;
            }
        }
        for (int j = 0; j + 1 < L; ++j) {
            cv.dc_interface.Un_left[j] = interfaceRate[j] / (schaal.density[j] * schaal.velocity);
            cv.dc_interface.Un_right[j] = 0.0;
        }
    }

    // Installs the fake for the life of the returned guard.
    struct Installed {
        explicit Installed(FakeDiodeSolver& fake) { solveHook = &fake; }
        ~Installed() { solveHook = nullptr; }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
};

}  // namespace fakesolver
