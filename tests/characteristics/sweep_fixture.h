// A two-layer cell (p 1 um NA 1e16 cm^-3, n 1 um ND 1e17 cm^-3) with its calculation set, mesh and
// state, the program's panels, a simulation record, and the fake diode solver installed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_sweep.h"
#include "control/workpoint_panel.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "solver/solver_state.h"
#include "tests/support/device_fixture.h"
#include "tests/support/fake_diode_solver.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace sweeptest {

inline devicetest::LayerSpec Silicon(double Nd, double Na) {
    devicetest::LayerSpec s;
    s.d = 1e-6;
    s.Nd = Nd;
    s.Na = Na;
    s.K = 1e-16;
    return s;
}

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_unique<devicetest::Device>(
            devicetest::FlatBandInput({Silicon(0.0, 1e22), Silicon(1e23, 0.0)}, 300.0));
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        ErrorMessageMode = 0;
        ASSERT_EQ(0, device->Build(300.0));
        savedCell = parameterset1.cellParas;
        parameterset1.cellParas.numberoflayers = 0;  // no absorption to lay out: the light is the fake's
        wp = WorkPoint{};
        wp.dark = 0;
        wp.P_incident = 1000.0;
        wp.generationspecified = 0;
        zonnecel.signV = 1;
        zonnecel.signJ = 1;
        pausestatus = 0;
        SuppressDisplayUpdating = 0;
        CONVERGENTIEFALING = 0;  // a test before may have left a refused point's failure
        cv().Va = 0.0;
        cv().iter_all = 3;
        CopyCalculationVariables(&kortsluitcv, &cv());
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        pointer_naar_huidige->simulationnumber = 1;
        installed = std::make_unique<fakesolver::FakeDiodeSolver::Installed>(fake);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        installed.reset();
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        parameterset1.cellParas = savedCell;
        pausestatus = 0;
        InitialiseCalculationVariables(&kortsluitcv);
        InitialiseCalculationVariables(&werkpuntcv);
        ui::ResetModel();
    }
    CalculationVariables& cv() { return *device->cv; }

    // A request of the I-V sweep.
    void Request(double start, double stop, int n) {
        actie = MeasurementRequests{};
        actie[REQUEST_IV].enabled = 1;
        actie[REQUEST_IV].start = start;
        actie[REQUEST_IV].stop = stop;
        actie[REQUEST_IV].npoints = n;
    }
    // Puts the live state at V (as the starting-point search would) and the working-point state at W.
    void LiveAt(double V) {
        cv().Va = V;
        cv().iter_all = 3;
        CONVERGENTIEFALING = 0;
    }
    void WorkingPointAt(double W) {
        wp.V = W;
        CopyCalculationVariables(&werkpuntcv, &cv());
        werkpuntcv.Va = W;
    }
    std::vector<double> SolvedVoltages() const {
        std::vector<double> v;
        for (const auto& s : fake.log)
            if (!s.potentialOnly) v.push_back(s.V);
        return v;
    }
    std::vector<std::string> Popups() const { return ui::Headless()->transcript(); }
    const SimulationRecord& Record() const { return *pointer_naar_huidige; }

    std::unique_ptr<devicetest::Device> device;
    fakesolver::FakeDiodeSolver fake;
    std::unique_ptr<fakesolver::FakeDiodeSolver::Installed> installed;
    CellDefinition savedCell;
};

inline void ExpectVoltages(const std::vector<double>& expected, const std::vector<double>& actual) {
    ASSERT_EQ(expected.size(), actual.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 1e-12) << i;
}

// The solves of a walk under one scheme from `from` to `to` that fails at `to` every time: the
// step, and after each failure a try from the last solved voltage over half the remaining way, then
// the step's end again, until the fourth halving (1/16 of the step) has failed too, or a step below
// 0.1 mV, which is not halved any more. A failed try at `to` takes `solves` solves, the last try
// `lastSolves`. Returns the voltage of the state kept before the last halving, from which the next
// scheme goes on.
inline double HalvedTries(std::vector<double>& v, double from, double to, int solves, int lastSolves) {
    double start = from, kept = from, h = to - from;
    for (int halvings = 0;;) {
        const double next = std::fabs(to - start) <= std::fabs(h) + 1e-9 ? to : start + h;
        if (halvings < 4) kept = start;
        const bool last = halvings == 4 || std::fabs(next - start) < 1e-4;
        if (next != to) {  // a try short of `to` converges
            v.push_back(next);
            start = next;
            continue;
        }
        v.insert(v.end(), last ? lastSolves : solves, to);
        if (last) return kept;
        h = 0.5 * (to - start);
        ++halvings;
    }
}

// The solves of a failed try at `to` under a scheme: one under the Gummel schemes; under the fully
// coupled scheme two, the last try four.
struct TrySolves {
    int solves, last;
};
inline constexpr TrySolves kGummelTry{1, 1}, kCoupledTry{2, 4};

// The solves of a step from `from` to `to` that fails at `to` every time, whose walk tries `schemes`
// in turn, each in halves from the state the one before it kept before its last halving, then the
// first (the chosen one) from the starting estimates of the two other variants in turn, as long as
// the state kept lies at least 0.1 mV before `to`.
inline std::vector<double> FailingWalk(double from, double to, std::initializer_list<TrySolves> schemes) {
    std::vector<double> v;
    double kept = from;
    for (const TrySolves& t : schemes) kept = HalvedTries(v, kept, to, t.solves, t.last);
    const TrySolves chosen = *schemes.begin();
    for (int estimate = 0; estimate < 2 && std::fabs(to - kept) >= 1e-4; ++estimate)
        kept = HalvedTries(v, kept, to, chosen.solves, chosen.last);
    return v;
}

// The solves of a step from `from` to `to` that fails at `to` every time under the Gummel scheme:
// its tries in halves; the walk then goes on from the state kept before the fourth halving (1/8 of
// the step before `to`) with Gummel iterations before the coupling, in halves again; and then from
// the state that walk kept before its last halving under the fully coupled scheme, whose failed
// solve is made again with Gummel iterations before the coupling (its last try twice more: Gummel
// iterations to their end, and the coupled iteration with each carrier on its own clamp); then under
// the Gummel scheme again from the starting estimates of variants 20 and 1 in turn, each walk from
// the state the one before it kept before its last halving, as long as that lies at least 0.1 mV
// before `to`.
inline std::vector<double> FailingStep(double from, double to) {
    return FailingWalk(from, to, {kGummelTry, kGummelTry, kCoupledTry});
}

// The solves of a step from `from` to `to` that fails at `to` every time under the fully coupled
// scheme: its tries in halves, each failed solve made again with Gummel iterations before the
// coupling (the last try twice more); then from the state kept before the fourth halving under the
// Gummel scheme and under Gummel iterations before the coupling, in halves again; then under the
// fully coupled scheme from the starting estimates of the two other variants in turn, as FailingStep.
inline std::vector<double> FailingCoupledStep(double from, double to) {
    return FailingWalk(from, to, {kCoupledTry, kGummelTry, kGummelTry});
}

// The solves of the walk to a point that fails at `to` every time, made once more from the branch's
// start `known` in the sweep's steps `step` under each scheme of the Gummel scheme's other family in
// turn: with Gummel iterations before the coupling, then under the fully coupled scheme. In each,
// the steps before `to` converge, and the one to `to` fails with every retry a failing step has
// under that scheme (a point that fails under it is tried again under the other two).
inline std::vector<double> WalkedAnew(double known, double to, double step) {
    std::vector<double> v;
    const int steps = std::max(1, static_cast<int>(std::lround(std::fabs(to - known) / std::fabs(step))));
    for (const bool coupled : {false, true}) {
        for (int k = 1; k < steps; ++k) v.push_back(known + (to - known) * k / steps);
        const double last = steps > 1 ? known + (to - known) * (steps - 1) / steps : known;
        const std::vector<double> tries = coupled ? FailingCoupledStep(last, to) : FailingStep(last, to);
        v.insert(v.end(), tries.begin(), tries.end());
    }
    return v;
}

// The voltages of `parts` one after the other.
inline std::vector<double> Joined(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace sweeptest
