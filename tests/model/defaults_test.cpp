/*
 * Checks the default settings of the program in two steps: first the values that SetDefaultValues
 * writes into the global DefaultParameters and NW records and into the panel tables, then how
 * these reach the user interface. The first tests need no panels and call SetDefaultValues
 * themselves. The later ones run on the ProgramTest fixture and read controls back through their
 * panel handles. Since the records are global, a test first clears or alters what it wants to see
 * written, so that values left by an earlier test cannot satisfy it.
 */
#include "model/defaults.h"

#include <string>

#include <gtest/gtest.h>

#include "model/directories.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

TEST(Defaults, EveryConvergenceDefaultHolds) {
    DefaultParameters = {};
    SetDefaultValues();
    const ConvergenceParameters& c = DefaultParameters.convergence;
    // Each row pairs a field's name with its actual and expected value, so that one loop can check
    // them all and a failure still names the field. A new convergence setting needs a row here or
    // in the integer table below.
    const std::pair<const char*, std::pair<double, double>> reals[] = {
        {"clamp_psi", {c.clamp_psi, 0.5}},
        {"clamp_p", {c.clamp_p, 0.5}},
        {"clamp_n", {c.clamp_n, 0.5}},
        {"clamp_start", {c.clamp_start, 10.0}},
        {"termination_psi", {c.termination_psi, 0.001}},
        {"termination_Fn", {c.termination_Fn, 0.001}},
        {"termination_Fp", {c.termination_Fp, 0.001}},
        {"termination_Ft", {c.termination_Ft, 1e-9}},
        {"termination_J_abs", {c.termination_J_abs, 1e-6}},
        {"termination_J_rel", {c.termination_J_rel, 1e-5}},
        {"currentcheck_abs", {c.currentcheck_abs, 1e-15}},
        {"currentcheck_rel", {c.currentcheck_rel, 1e-6}},
        {"termination_Meta_full", {c.termination_Meta_full, 0.001}},
        {"clamp_meta", {c.clamp_meta, 0.01}},
        {"widthtail", {c.widthtail, 7.0}},
        {"widthgauss", {c.widthgauss, 6.0}},
        {"damping_psi", {c.damping_psi, 1.0}},
        {"damping_n", {c.damping_n, 1.0}},
        {"damping_p", {c.damping_p, 1.0}},
        {"backtrack_alpha", {c.backtrack_alpha, 1e-4}},
        {"backtrack_minlambda", {c.backtrack_minlambda, 0.001}},
        {"backtrack_lowfactor", {c.backtrack_lowfactor, 0.2}},
        {"backtrack_highfactor", {c.backtrack_highfactor, 0.7}},
        {"uv_alpha", {c.uv_alpha, 1.0}},
        {"uv_beta", {c.uv_beta, 1.0}},
        {"uv_gamma", {c.uv_gamma, 1.0}},
        {"maxrecordvoltage", {c.maxrecordvoltage, 2.0}},
        {"minrecordvoltagestep", {c.minrecordvoltagestep, 0.02}},
        {"tunnelenergylimit", {c.tunnelenergylimit, 2.0}},
        {"max_ratio", {c.max_ratio, 1.6}},
        {"min_ratio", {c.min_ratio, 1.05}},
        {"generation_limit", {c.generation_limit, 1.0}},
        {"recombination_limit", {c.recombination_limit, 0.001}},
    };
    // Exact comparison is intended: a default stored from the same literal has the same bits, so
    // no tolerance is needed.
    for (const auto& [name, v] : reals) EXPECT_EQ(v.first, v.second) << name;
    const std::pair<const char*, std::pair<int, int>> ints[] = {
        {"maxiter", {c.maxiter, 1000}},
        {"useinterfacecharge", {c.useinterfacecharge, 1}},
        {"maxmetaiter_full", {c.maxmetaiter_full, 250}},
        {"usemetaclamping", {c.usemetaclamping, 0}},
        {"defectdiscretisations", {c.defectdiscretisations, 7}},
        {"TunnelMassChoice", {c.TunnelMassChoice, 0}},
        {"allowedtunnelpaths", {c.allowedtunnelpaths, 2}},
        {"TunnelBtoB_allowed", {c.TunnelBtoB_allowed, 0}},
        {"Tunneliface_allowed", {c.Tunneliface_allowed, 0}},
        {"Tunnelintraband_allowed", {c.Tunnelintraband_allowed, 0}},
        {"Tunnelcontact_allowed", {c.Tunnelcontact_allowed, 0}},
        {"maxiter_beforecoupling", {c.maxiter_beforecoupling, 10}},
        {"maxiter_equilibrium", {c.maxiter_equilibrium, 1000}},
        {"maxiter_psi", {c.maxiter_psi, 1000}},
        {"maxiter_n", {c.maxiter_n, 1000}},
        {"maxiter_p", {c.maxiter_p, 1000}},
        {"maxiter_Ft", {c.maxiter_Ft, 50}},
        {"couplingscheme", {c.couplingscheme, 11}},
        {"couplingscheme_used", {c.couplingscheme_used, 11}},
        {"clampingmode", {c.clampingmode, 1}},
        {"clamp_rampsteps", {c.clamp_rampsteps, 10}},
        {"exceed_psi", {c.exceed_psi, 2}},
        {"exceed_n", {c.exceed_n, 2}},
        {"exceed_p", {c.exceed_p, 2}},
        {"exceed_coupled", {c.exceed_coupled, 2}},
        {"sparsesolver_n", {c.sparsesolver_n, 1}},
        {"sparsesolver_p", {c.sparsesolver_p, 1}},
        {"usebacktracking", {c.usebacktracking, 0}},
        {"maxbacktracksteps", {c.maxbacktracksteps, 20}},
        {"uv_style", {c.uv_style, 1}},  // new-style offsets (see model/defaults.cpp)
        {"changeofreferences", {c.changeofreferences, 1}},
        {"flatbandwithdefectcharge", {c.flatbandwithdefectcharge, 1}},
        {"commondensityscale", {c.commondensityscale, 0}},
        {"allowpreviousworkpoint", {c.allowpreviousworkpoint, 1}},
        {"recalculate_mesh", {c.recalculate_mesh, 1}},
        {"maxmeshchanges", {c.maxmeshchanges, 10}},
        {"meshatgenerationpoints", {c.meshatgenerationpoints, 1}},
    };
    for (const auto& [name, v] : ints) EXPECT_EQ(v.first, v.second) << name;
}

TEST(Defaults, GenerationDefaultsAndFlags) {
    // Clearing the record sets the three AtDefaults flags to 0, so finding them at 1 shows that
    // SetDefaultValues raised them.
    DefaultParameters = {};
    SetDefaultValues();
    const DefaultParametersRecord& d = DefaultParameters;
    EXPECT_EQ(d.side, 1);
    EXPECT_EQ(d.spectrumcutoff, 0);
    EXPECT_EQ(d.shortlambda, 200.0);
    EXPECT_EQ(d.longlambda, 2000.0);
    EXPECT_EQ(d.QEmode, 1);
    EXPECT_EQ(d.transmissionND, 1.0);
    EXPECT_EQ(d.incidentpower, 1.0);
    EXPECT_EQ(d.numberofphotons, 3e22);
    EXPECT_EQ(d.allAtDefaults, 1);
    EXPECT_EQ(d.nwAtDefaults, 1);
    EXPECT_EQ(d.convergenceAtDefaults, 1);
}

TEST(Defaults, NWDefaultsAreCopiedIntoNW) {
    NW = {};
    // 5 differs from the default of -1, so the check on layer fails if NW is not overwritten.
    NW.layer = 5;
    SetDefaultValues();
    // Both records go through the same checks, since NW is the working copy and must start out
    // equal to the defaults.
    for (const NWAnalysisSettings* nw : {&DefaultParameters.nw, &NW}) {
        EXPECT_EQ(nw->side, 0);
        EXPECT_EQ(nw->layer, -1);
        EXPECT_EQ(nw->points, 3);
        EXPECT_EQ(nw->order_middle, 2);
        EXPECT_EQ(nw->order_edge, 1);
        EXPECT_EQ(nw->defect, 0);
        EXPECT_EQ(nw->level, 0);
        EXPECT_EQ(nw->ehType, 1);
        EXPECT_EQ(nw->constant_epsilon, 10.0);
        EXPECT_EQ(nw->numEpsPoints, 1000);
        EXPECT_EQ(nw->readFromFile, 0);
        EXPECT_EQ(nw->epsilonMode, 0);
        EXPECT_EQ(nw->smoothEpsilon, 0);
        // The size must match numEpsPoints. It is asserted first because the loop takes its bound
        // from epsValue.
        ASSERT_EQ(nw->epsValue.size(), 1000u);
        // The value list is filled with constant_epsilon, 10.0, while the positions all stay at 0.
        for (size_t i = 0; i < nw->epsValue.size(); ++i) {
            ASSERT_EQ(nw->epsValue[i], 10.0) << i;
            ASSERT_EQ(nw->epsPosition[i], 0.0) << i;
        }
    }
}

// NWLayerControls holds control numbers and NWColorAttribute the attribute that carries the colour
// for each column. The two share their column index, so reordering the columns of one requires the
// same change in the other.
TEST(Defaults, NWPanelTables) {
    SetDefaultValues();
    const int rows[7][5] = {{64, 39, 24, 45, 58}, {63, 38, 52, 44, 57}, {62, 37, 51, 43, 56}, {61, 36, 50, 42, 55},
                            {60, 35, 49, 41, 54}, {59, 34, 48, 40, 53}, {17, 33, 47, 18, 14}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(NWLayerControls[r][c], rows[r][c]) << r << "," << c;
    const int attributes[5] = {680, 640, 680, 640, 680};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(NWColorAttribute[c], attributes[c]);
}

using ConvergenceReset = programtest::ProgramTest;

TEST_F(ConvergenceReset, CopiesDefaultsAndBringsPanelsInLine) {
    // This is a copy, so the changes below leave the defaults intact for the reset to draw on.
    ConvergenceParameters settings = DefaultParameters.convergence;
    settings.clamp_psi = 0.7;
    settings.maxiter = 500;
    settings.couplingscheme_used = 13;
    // All three flags are lowered to see which ones the reset raises again.
    DefaultParameters.allAtDefaults = 0;
    DefaultParameters.convergenceAtDefaults = 0;
    DefaultParameters.nwAtDefaults = 0;
    // The two controls are put in the opposite state to the one expected after the reset, so an
    // untouched panel fails the checks.
    ui::SetCtrlAttribute(numericalpanelhandle, 68, ui::ATTR_DIMMED, 0);
    ui::SetCtrlVal(morenumericalpanelhandle, 45, 0);
    // These differ from the NW defaults 0, 0 and 1. The reset is expected to show the current NW
    // values on the analysis panel, not to restore their defaults.
    NW.defect = 2;
    NW.level = 1;
    NW.ehType = -1;

    InitialiseConvergenceParameters(settings);

    EXPECT_EQ(settings.clamp_psi, 0.5);
    EXPECT_EQ(settings.maxiter, 1000);
    EXPECT_EQ(settings.couplingscheme_used, 11);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 1);
    EXPECT_EQ(DefaultParameters.convergenceAtDefaults, 1);
    // Only the convergence settings were reset, so the NW flag must stay lowered; raising it would
    // claim defaults while NW.defect is still 2.
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 0);

    int value = -1;
    ui::GetCtrlAttributeInt(numericalpanelhandle, 68, ui::ATTR_DIMMED, value);
    EXPECT_EQ(value, 1);
    ui::GetCtrlVal(morenumericalpanelhandle, 45, value);
    EXPECT_EQ(value, 1);
    ui::GetCtrlVal(NWanalysispanelhandle, 26, value);
    EXPECT_EQ(value, 2);
    ui::GetCtrlVal(NWanalysispanelhandle, 15, value);
    EXPECT_EQ(value, 1);
    ui::GetCtrlVal(NWanalysispanelhandle, 21, value);
    EXPECT_EQ(value, -1);
    for (int col = 0; col < 3; ++col) {
        // Cleared on every pass, otherwise a failed read would leave the previous column's colour
        // in place and pass.
        value = -1;
        ui::GetCtrlAttributeInt(NWanalysispanelhandle, NWLayerControls[0][col], NWColorAttribute[col], value);
        EXPECT_EQ(value, 0xFF0000) << col;
    }
}

TEST_F(ConvergenceReset, PanelControlsStartAtTheRecordDefaults) {
    // The calculation reads these settings from the numerical settings panel; before the panel is
    // first refreshed they must hold the defaults of the record.
    const ConvergenceParameters& c = DefaultParameters.convergence;
    // Integer and real settings share one table as doubles; the small integers convert exactly, so
    // the equality check below still holds. Control numbers here must follow the layout of the
    // numerical settings panel.
    const std::pair<int, double> controls[] = {
        {19, c.recalculate_mesh},
        {61, c.maxmeshchanges},
        {63, c.max_ratio},
        {60, c.min_ratio},
        {59, c.generation_limit},
        {16, c.recombination_limit},
        {34, c.allowpreviousworkpoint},
        {25, c.maxrecordvoltage},
        {24, c.minrecordvoltagestep},
        {49, c.tunnelenergylimit},
    };
    for (const auto& [control, expected] : controls) {
        // None of the expected defaults is -1, so a control that could not be read fails the
        // comparison as well as the status check.
        double value = -1.0;
        EXPECT_GE(ui::GetCtrlVal(numericalpanelhandle, control, value), 0) << control;
        EXPECT_EQ(value, expected) << "control " << control;
    }
}

}  // namespace
