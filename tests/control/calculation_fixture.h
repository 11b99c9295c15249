// A two-layer silicon cell (p 1 um NA 1e16 cm^-3, n 1 um ND 1e17 cm^-3, K 1e-10 cm3/s) committed as the active
// cell, the action panel set for a calculation (fixed mesh, 5 points, no sweep, no pause) and the
// fake diode solver installed, whose light scale is the generation of the state against the full
// generation of the cell under the working point's light.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characteristics/equilibrium.h"
#include "control/calculate.h"
#include "control/run_controls.h"
#include "control/simulate.h"
#include "model/calculation_variables.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_numericalpanel.h"
#include "tests/characteristics/sweep_fixture.h"
#include "tests/control/control_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/fake_diode_solver.h"
#include "ui/headless.h"

namespace controltest {

// Trailing blanks of a fixed-width text cut off.
inline std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Empties the four solver states a calculation leaves behind.
inline void ResetSolverStates() {
    for (CalculationVariables* cv : {&currentCalcVars, &evenwichtcv, &kortsluitcv, &werkpuntcv})
        InitialiseCalculationVariables(cv);
}

// The fake diode, which can also fail the potential solve and notes the energy-band panel's
// state line and status at every steady-state solve.
class NotingFake : public fakesolver::FakeDiodeSolver {
public:
    bool failPotential = false;
    std::vector<std::string> lines, statuses;
    std::function<void()> onSolve;  // runs at every steady-state solve
    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        const int r = FakeDiodeSolver::PotentialSolve(cv, equilibrium, steps);
        if (!failPotential) return r;
        cv.iter_psi = -1;
        return -1;
    }
    int SteadyStateSolve(CalculationVariables& cv) override {
        std::string line, status;
        ui::GetCtrlVal(ebpanelhandle, EBPANEL_POINT_STATUS, line);
        ui::GetCtrlVal(ebpanelhandle, 4, status);
        lines.push_back(Trimmed(line));
        statuses.push_back(status);
        if (onSolve) onSolve();
        return FakeDiodeSolver::SteadyStateSolve(cv);
    }
};

// Cell R1 (a p 1 um NA 1e16 / n 1 um ND 1e17 cm^-3 silicon diode with selective contacts) for the
// real solver, lit by the constant generation model: `photonFlux` photons per cm2 and s spread over
// its 2 um, `idealCurrent` (mA/cm2) the ideal photocurrent the action panel shows for it.
inline void LoadLitCellR1(double photonFlux, double idealCurrent) {
    auto input = devicetest::FlatBandInput({sweeptest::Silicon(0.0, 1e22), sweeptest::Silicon(1e23, 0.0)}, 300.0,
                                           devicetest::ContactSpec{0, 0.0, 1e5}, devicetest::ContactSpec{0, 1e5, 0.0});
    parameterset1_to_2(&zonnecel, input.get());
    parameterset1.convParas = input->convParas;
    ErrorMessageMode = 0;
    SuppressDisplayUpdating = 0;
    workpointFromPreviousBatch = 0;
    ActualModelParameters[ModelNumberToActualParametersIndex(21)].values[0] = photonFlux;
    for (auto [control, value] : {std::pair{ACTIEPANEL_DARK, 0}, std::pair{ACTIEPANEL_GENERATION_MODE, 1},
                                  std::pair{ACTIEPANEL_GENERATION_SOURCE, 0}, std::pair{ACTIEPANEL_LIGHT_RAMP_STEPS, 5},
                                  std::pair{ACTIEPANEL_PAUSE, 0}})
        ASSERT_GE(ui::SetCtrlVal(actiepanelhandle, control, value), 0) << control;
    wp.generationfromfile = 0;
    ASSERT_GE(ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IDEAL_CURRENT, idealCurrent), 0);
}

class CalculationTest : public ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        auto input = devicetest::FlatBandInput({sweeptest::Silicon(0.0, 1e22), sweeptest::Silicon(1e23, 0.0)}, 300.0);
        parameterset1_to_2(&zonnecel, input.get());
        parameterset1.convParas = input->convParas;
        zonnecel.signV = 1;
        zonnecel.signJ = 1;
        ErrorMessageMode = 0;
        SuppressDisplayUpdating = 0;
        workpointFromPreviousBatch = 0;
        kleurindex = 0;
        JShortCircuit = 0.0;
        JWorkingPoint = 0.0;
        CONVERGENTIEFALING = 0;
        ui::SetFixedClock({2018, 6, 5, 9, 7, 2});
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
        SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 0);
        SetI(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
        for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
            SetI(actiepanelhandle, c, 0);
        installed = std::make_unique<fakesolver::FakeDiodeSolver::Installed>(fake);
        // The full generation of the cell under the light: a lit calculation at 0 V with one
        // solve under full light leaves it in G(x).
        Lit(0.0);
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        fake.Gfull = generatieparameters.G[0];
        ASSERT_GT(fake.Gfull, 0.0);
        fake.log.clear();
        fake.lines.clear();
        fake.statuses.clear();
        fake.evaluations = 0;
        fake.steadyCalls = 0;
        kleurindex = 0;
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        installed.reset();
        ResetSolverStates();
        SuppressDisplayUpdating = 0;
        workpointFromPreviousBatch = 0;
        ControlTest::TearDown();
    }

    void Lit(double V) {
        SetI(actiepanelhandle, ACTIEPANEL_DARK, 0);
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, V);
    }
    void Dark(double V) {
        SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, V);
    }
    void RequestIV(double start, double stop, double step) {
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_IV_START, start);
        Set(actiepanelhandle, ACTIEPANEL_IV_STOP, stop);
        Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, step);
        SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, static_cast<int>(std::lround((stop - start) / step)) + 1);
    }

    // Steady-state solves in order: voltage and light scale.
    std::vector<double> SolvedVoltages() const {
        std::vector<double> v;
        for (const auto& s : fake.log)
            if (!s.potentialOnly) v.push_back(s.V);
        return v;
    }
    std::vector<double> SolvedScales() const {
        std::vector<double> g;
        for (const auto& s : fake.log)
            if (!s.potentialOnly) g.push_back(s.g);
        return g;
    }
    int PotentialSolves() const {
        int n = 0;
        for (const auto& s : fake.log) n += s.potentialOnly ? 1 : 0;
        return n;
    }
    static std::string StateLine(int panel, int control) {
        std::string s;
        ui::GetCtrlVal(panel, control, s);
        return Trimmed(s);
    }
    // Answers the next pause with a commit of `control` on `panel`.
    static void Answer(int panel, int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    std::vector<std::string> Popups() const { return ui::Headless()->transcript(); }
    static std::string Status() {
        std::string s;
        ui::GetCtrlVal(ebpanelhandle, 4, s);
        return s;
    }
    static int Dimmed(int panel, int control) {
        int d = -1;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, d);
        return d;
    }

    NotingFake fake;
    std::unique_ptr<fakesolver::FakeDiodeSolver::Installed> installed;
};

}  // namespace controltest
