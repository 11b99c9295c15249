// A two-layer cell (p 1 um NA 1e16 cm^-3, n 1 um ND 1e17 cm^-3) with its calculation set, mesh and
// state, the program's panels, a simulation record, and the fake diode solver installed.
#pragma once

#include <gtest/gtest.h>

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

// The solves of a step from `from` to `to` that fails at `to` every time: the step, and after each
// failure a try from the last solved voltage over half the remaining way, then the step's end
// again, until the fourth halving (1/16 of the step) has failed too. Under the Gummel scheme the
// walk then goes on with the coupled iteration from the state kept before the fourth halving (1/8
// of the step before `to`): the step's end, and again four halvings of the remaining way.
inline std::vector<double> FailingStep(double from, double to) {
    std::vector<double> v = {to};
    double h = to - from;
    for (int k = 0; k < 4; ++k) {
        h *= 0.5;
        v.push_back(to - h);
        v.push_back(to);
    }
    v.push_back(to);
    h = (to - from) / 8.0;
    for (int k = 0; k < 4; ++k) {
        h *= 0.5;
        v.push_back(to - h);
        v.push_back(to);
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
