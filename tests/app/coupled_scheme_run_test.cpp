// A p absorber (1.979 eV), an n window (2.203 eV) with a donor interface defect at their junction
// and an n+ top layer at 372.7 K, lit from the back: under the fully coupled scheme the short circuit,
// with the whole light switched on from the dark state, failed (neither the coupled iteration nor the
// Gummel iterations before the coupling reached it, in one step or in the light ramp), so the lit
// sweep gave no point, while the Gummel scheme converges there; under Gummel iterations before the
// coupling it failed as well, which had none of the other schemes' retries. The cell runs in-process through
// its scripts (no script or definition-file line chooses the scheme: it is set on the input set
// once the definition file is loaded), lit around the short circuit under both schemes. Both must
// give every point; the schemes solve the same equations, so their currents agree, and every lit
// point is recombination minus generation (the current counts as consumed).
// A second cell, an n absorber (1.18 eV, ND 7.4e14 cm^-3, two donor levels) under a p window
// (3.39 eV, NA 1.4e18 cm^-3, a neutral level) with a fixed front contact, carries only a dark current
// of rounding size near 0 V; there the coupled iteration ended on states whose current disagreed
// with the balance of their own terms, which the sweep refuses, and the dark sweep was cut a few
// steps from 0 V. Under both schemes every point must be computed, with the same current within
// the tolerances of the current test.
// A third cell, an n absorber (1.10 eV, ND 7.3e14 cm^-3) between windows of 3.46 and 3.12 eV whose
// valence bands lie 2.7 eV below the absorber's, at 376.3 K: the coupled iteration's step was cut to
// nothing at every step by carrier updates many times their variables, and every other way of
// solving failed as well (the Gummel scheme fails there too), so the dark sweep was cut at 0.06 V.
// Every point must be computed, the current must be the recombination (the balance, in the dark)
// and rise as a diode's between the ideal diffusion law and the recombination law of the depleted
// region.
// A fourth cell at 242.7 K, a p window (3.16 eV) on an n absorber (1.95 eV, ND 1.8e14 cm^-3, two
// levels) whose valence band lies 1.8 eV above both neighbours', then n+ layers and a fixed front
// contact, lit from the right: the absorber's holes have no exit but their recombination, and the
// hole run of the Gummel scheme jumped by its clamp to and fro over the level that balances it at
// one node of the box, a thousand steps long, whichever way the light was switched on (at once, in
// steps, under either scheme), so the lit short circuit had no point. Only a failed carrier run made
// once more, closing in on that level, carries it, and only where the light switches on no other
// way. The short circuit must be computed, its current must be the balance of recombination and
// generation, and it may not exceed the photon current of the light.
// A fifth cell, an n absorber (1.115 eV, 0.31 um) under a p window (1.785 eV) with an acceptor
// interface defect and a back contact of work function 4.46 eV, in the dark at 300 K: under Gummel
// iterations before the coupling the coupled iteration failed at the switch-over from 0.78 V on, and
// the scheme had no other way, so the dark sweep was cut there while the Gummel scheme and the fully
// coupled one both complete it. Every point must be computed under it, its current the
// recombination (in the dark) and rising with the forward bias.
// A sixth cell, a p absorber (1.69 eV, 1.1 um) without any bulk recombination under a 15 nm n buffer
// and a 20 nm n window, in the dark at 300 K: its forward current is the electrons that cross the
// absorber to the back contact, below 1e-6 mA/cm2 at 0.72 V. More than half the mesh's nodes lie in
// the two thin n layers, where the electron fluxes are so large that a node's current is rounding (0
// or a quantum of some 1e-5 mA/cm2); their median, zero, was written as the point's current
// (1.6e-29 mA/cm2 at 0.72 V between 3.6e-7 and 1.7e-6 at its neighbours) without a message. Every
// point must be the balance (the back contact's minority current) and rise as a diode's.
// A seventh cell, an n absorber (1.156 eV, 4.4 um, ND 1.4e16 cm^-3) under two p windows (2.33 and
// 1.72 eV) with a donor interface defect at the junction, in the dark at 264.4 K: near 0 V its
// currents lie many orders below the absolute current tolerance of the iterations; the node totals
// scatter by some 1e-9 mA/cm2 about a balance of 1e-15, and their median, one of those quanta, was
// refused against the balance at the current check's floor of 1e-15, so the dark sweep was cut at
// -0.02 V. Every point must be computed, and its current must be negligible.
// An eighth cell, a p absorber (1.85 eV, 12 um, NA 5.5e14 cm^-3, two neutral levels) under an n+
// window (3.11 eV) with a fixed front contact, in the dark at 393 K near 1.1 V: under the Gummel
// scheme some solves ran to the outer limit while their adaptive mesh swung between two node
// counts and the state came back with it, the same two outer iterations again and again (hundreds
// of them at several times the cost of a converging solve) before the walk's retries could start.
// Such a run is ended as soon as it has cycled ten times; the sweep must still give every point,
// its current the recombination and rising as a diode's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "characteristics/bias_steps.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/input_set.h"
#include "script/interpreter.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "tests/support/program_run.h"
#include "tests/support/rescues_since.h"
#include "tests/support/run_modes.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// The cells' definition files in tests/app/cells: the first four as the header tells them, then
// each with its own description.
const char* const kInterfaceDefectCell = "interface_defect.def";
const char* const kDarkCell = "dark.def";
const char* const kBlockedHoleCell = "blocked_hole.def";
const char* const kHoleBoxCell = "hole_box.def";

// A nearly dead cell (convergence-cells/c0197): three layers, an absorber compensated by donor defects
// (both contacts then take holes as their minority carriers), an acceptor interface defect, 349.1 K;
// 0.0024 of 39 mA/cm2 is collected under light.
const char* const kNearlyDeadCell = "nearly_dead.def";

// Auger recombination at high injection (convergence-cells/f0052): a p absorber of 0.65 um with
// Cn = Cp = 3.4e-31 cm^6/s and an n window, flat-band contacts, 300 K, no defects.
const char* const kAugerCell = "auger.def";

// The fifth to eighth cells of the header, and a cell whose window cools (its tests tell it).
const char* const kSwitchOverCell = "switch_over.def";
const char* const kRoundingQuantaCell = "rounding_quanta.def";
const char* const kNegligibleDarkCurrentCell = "negligible_dark_current.def";
const char* const kCyclingMeshCell = "cycling_mesh.def";
const char* const kCooledWindowCell = "cooled_window.def";

// A compensated absorber behind a large conduction-band offset (convergence-cells/f0019): a p absorber
// of 1.42 um (1.99 eV, NA 3.4e14 cm^-3) turned n by a donor defect of 2.8e16 cm^-3, an n window whose
// conduction band lies 0.80 eV above it, flat-band contacts, 300 K. Its lit short circuit failed, so
// the lit sweep had no point; the damped potential update solves it.
const char* const kCompensatedBehindOffsetCell = "compensated_behind_offset.def";

// A cell whose Gummel iterations step to and fro between two states: an n absorber (Nd 1.4e14 cm^-3)
// under two p windows (1.3e16 and 3.2e18 cm^-3) with a donor and an acceptor defect in the outer one,
// a flat-band back contact and a front contact of work function 6.43 eV, 219.7 K. Under light, at
// the short circuit, two states 4.5 kT apart at a few nodes followed each other on a fixed mesh
// until the current test began averaging.
const char* const kAlternatingCell = "alternating.def";

// A p window (2.40 eV, NA 4.9e17 cm^-3), an n absorber (0.93 eV, ND 2.2e14 cm^-3) whose valence band
// lies 1.98 eV above the window's, and a thin n layer with an interface defect at the absorber's
// far side. In the dark at forward bias the holes cross from the window into the absorber, where
// they are a minority some 18 kT below the electrons' level, and recombine at the far interface.
const char* const kHolesOverAValenceStepCell = "holes_over_a_valence_step.def";

struct SweepCase {
    const char* name;
    const char* definition;
    double T;  // K
};

constexpr int kPoints = 3;  // -0.1, 0 and 0.1 V

// The lit sweep around the short circuit.
std::string SweepLines(const SweepCase& c, int scheme) {
    const std::string name = std::string(c.name) + "_" + std::to_string(scheme);
    return "action workingpoint.temperature " + std::to_string(c.T) +
           "\naction workingpoint.voltage 0\naction illumination.fromleft\naction illumination_specified\n"
           "action spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\naction spectrumcutoff.off\n"
           "action iv.startV -0.1\naction iv.stopV 0.1\naction iv.increment 0.1\naction iv.points " +
           std::to_string(kPoints) +
           "\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
           "action light\ncalculate\nsave result.iv " +
           name + "_light.iv\n";
}

class CoupledSchemeRun : public programrun::ProgramDirectory {
protected:
    void SetUp() override {
        programrun::ProgramDirectory::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ui::ResetModel();
        ui::SetProjectDirForTests(dir_.string());
        SetVELDODirectories(dir_.string());
        previousDir_ = ui::GetDir();
        ui::SetDir(VELDO_DIRECTORY);
        SetDefaultValues();
        Initialise();
        started_ = true;
    }
    void TearDown() override {
        if (started_) Terminate();
        programtest::ResetRunModes();  // the scripts' error handling and display modes
        ui::ResetModel();
        // Out of the program directory before it is removed: the cases after this one run in the
        // same process.
        if (!previousDir_.empty()) ui::SetDir(previousDir_);
        programrun::ProgramDirectory::TearDown();
    }
    // Loads the definition file `cell` of the test cells (tests/app/cells), sets the scheme and runs
    // the script lines; returns the count of failed script lines.
    int RunUnder(const char* cell, const std::string& lines, int scheme) {
        fs::copy_file(fs::path(VELDO_SOURCE_DIR) / "tests" / "app" / "cells" / cell, dir_ / "def" / "cell.def",
                      fs::copy_options::overwrite_existing);
        programrun::WriteAll(dir_ / "script" / "load.script",
                             "set errorhandling.overwritefile\nset errorhandling.outputlist.truncate\n"
                             "set script_display_mode.fully_suppressed\nload definition cell.def\n");
        programrun::WriteAll(dir_ / "script" / "sweep.script", lines);
        int running = 1;
        std::string load = "load.script", sweep = "sweep.script";
        int failed = RunScriptFile(load, &running);
        parameterset1.convParas.couplingscheme = scheme;
        running = 1;
        failed += RunScriptFile(sweep, &running);
        return failed;
    }
    programrun::Block Read(const std::string& file, const char* kind) {
        const auto blocks = programrun::ReadBlocks(programrun::ReadAll(dir_ / "results" / file));
        return blocks.count(kind) == 1 ? blocks.at(kind) : programrun::Block{};
    }
    bool started_ = false;
    std::string previousDir_;
};

// The script lines of the lit short circuit alone at the temperature `T` (K), lit from `side` ("left"
// or "right"), its I-V results saved to `file`.
std::string LitShortCircuitLines(const char* T, const char* side, const std::string& file) {
    return std::string("action workingpoint.temperature ") + T +
           "\naction workingpoint.voltage 0\naction illumination.from" + side +
           "\naction illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
           "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.02\n"
           "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
           "action qe.doqe 0\naction light\ncalculate\nsave result.iv " +
           file + "\n";
}

// The lit results hold the short circuit, balanced: its current is the recombination less the
// generation, and it delivers no more than the generation.
void ExpectABalancedShortCircuit(const programrun::Block& a) {
    ASSERT_FALSE(a.rows.empty());
    ASSERT_GE(a.rows[0].size(), 4u);
    const double V = a.rows[0][0], J = a.rows[0][1], recombination = a.rows[0][2], generation = a.rows[0][3];
    EXPECT_NEAR(0.0, V, 1e-9);
    EXPECT_GT(generation, 0.0);
    EXPECT_NEAR(J, recombination - generation, 1e-3 * generation);
    EXPECT_LE(std::fabs(J), generation);
}

TEST_F(CoupledSchemeRun, LightSwitchedOnOverAnInterfaceDefectAgreesWithTheGummelScheme) {
    const SweepCase c{"interfacedefect", kInterfaceDefectCell, 372.7};
    for (int scheme : {11, 13, 14})
        EXPECT_EQ(0, RunUnder(c.definition, SweepLines(c, scheme), scheme)) << "scheme " << scheme;
    const programrun::Block a = Read(std::string(c.name) + "_11_light.iv", "light");
    for (const char* other : {"_13_light.iv", "_14_light.iv"}) {
        SCOPED_TRACE(other);
        const programrun::Block b = Read(std::string(c.name) + other, "light");
        ASSERT_EQ(static_cast<std::size_t>(kPoints), a.rows.size());
        ASSERT_EQ(static_cast<std::size_t>(kPoints), b.rows.size());
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            ASSERT_EQ(a.rows[i][0], b.rows[i][0]);
            ASSERT_GE(b.rows[i].size(), 4u);
            const double J = b.rows[i][1], recombination = b.rows[i][2], generation = b.rows[i][3];
            EXPECT_GT(generation, 0.0) << "at " << b.rows[i][0] << " V";
            EXPECT_NEAR(J, a.rows[i][1], 1e-4 * std::fabs(a.rows[i][1])) << "at " << a.rows[i][0] << " V";
            EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "at " << b.rows[i][0] << " V";
        }
    }
}

TEST_F(CoupledSchemeRun, DarkCurrentOfRoundingSizeIsComputedAtEveryPoint) {
    constexpr int kDarkPoints = 17;  // -0.2 V to 0.12 V in steps of 0.02 V
    for (int scheme : {11, 13}) {
        const std::string lines =
            "action workingpoint.temperature 359.9\naction workingpoint.voltage 0\naction iv.startV -0.2\n"
            "action iv.stopV 0.12\naction iv.increment 0.02\naction iv.points 17\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv dark_" +
            std::to_string(scheme) + ".iv\n";
        EXPECT_EQ(0, RunUnder(kDarkCell, lines, scheme)) << "scheme " << scheme;
    }
    const programrun::Block a = Read("dark_11.iv", "dark"), b = Read("dark_13.iv", "dark");
    ASSERT_EQ(static_cast<std::size_t>(kDarkPoints), a.rows.size());
    ASSERT_EQ(static_cast<std::size_t>(kDarkPoints), b.rows.size());
    const ConvergenceParameters& s = parameterset1.convParas;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        ASSERT_EQ(a.rows[i][0], b.rows[i][0]);
        const double tolerance = std::max(s.termination_J_rel * std::fabs(a.rows[i][1]), s.termination_J_abs);
        EXPECT_NEAR(b.rows[i][1], a.rows[i][1], tolerance) << "at " << a.rows[i][0] << " V";
    }
}

TEST_F(CoupledSchemeRun, DarkSweepBehindLargeValenceBandStepsIsComputedAtEveryPoint) {
    constexpr int kPointsHere = 6;          // 0 V to 0.1 V in steps of 0.02 V
    constexpr double kTemperature = 376.3;  // K
    const std::string lines =
        "action workingpoint.temperature 376.3\naction workingpoint.voltage 0\naction iv.startV 0\n"
        "action iv.stopV 0.1\naction iv.increment 0.02\naction iv.points 6\naction iv.continueafterVoc\n"
        "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
        "save result.iv blocked_13.iv\n";
    EXPECT_EQ(0, RunUnder(kBlockedHoleCell, lines, 13));
    const programrun::Block b = Read("blocked_13.iv", "dark");
    ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
    const double kT = 8.617333e-5 * kTemperature;  // eV
    // J(V) / J(V1) of a diode J0 (e^(V / n kT) - 1) with ideality n.
    const auto ratio = [kT](double V, double V1, double n) {
        return std::expm1(V / (n * kT)) / std::expm1(V1 / (n * kT));
    };
    ASSERT_GE(b.rows[1].size(), 3u);
    const double V1 = b.rows[1][0], J1 = b.rows[1][1];
    ASSERT_GT(J1, 0.0);
    for (std::size_t i = 1; i < b.rows.size(); ++i) {
        ASSERT_GE(b.rows[i].size(), 3u);
        const double V = b.rows[i][0], J = b.rows[i][1], recombination = b.rows[i][2];
        EXPECT_NEAR(0.02 * static_cast<double>(i), V, 1e-9);
        EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
        if (i > 1) {
            EXPECT_GE(J / J1, ratio(V, V1, 2.0)) << "at " << V << " V";
            EXPECT_LE(J / J1, ratio(V, V1, 1.0)) << "at " << V << " V";
        }
    }
}

TEST_F(CoupledSchemeRun, NegligibleDarkCurrentIsComputedAtEveryPoint) {
    constexpr int kPointsHere = 6;  // -0.1 V to 0 V in steps of 0.02 V
    for (int scheme : {11, 13}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string name = "negligible_" + std::to_string(scheme) + ".iv";
        const std::string lines =
            "action workingpoint.temperature 264.4\naction workingpoint.voltage 0\naction iv.startV -0.1\n"
            "action iv.stopV 0\naction iv.increment 0.02\naction iv.points 6\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv " + name + "\n";
        EXPECT_EQ(0, RunUnder(kNegligibleDarkCurrentCell, lines, scheme));
        const programrun::Block b = Read(name, "dark");
        ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
        // Zero to the iterations' absolute current tolerance, and off the equilibrium (written as
        // zero) the recombination of the state's own terms (its balance, in the dark).
        const double negligible = parameterset1.convParas.termination_J_abs / 64.0;
        for (const auto& row : b.rows) {
            ASSERT_GE(row.size(), 3u);
            const double V = row[0], J = row[1], recombination = row[2];
            EXPECT_LE(std::fabs(J), negligible) << "at " << V << " V";
            if (std::fabs(V) > 1e-9) {
                EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
            }
        }
    }
}

TEST_F(CoupledSchemeRun, OuterRunCyclingWithItsMeshEndsAndTheSweepGoesOn) {
    constexpr double kTemperature = 393.0;  // K
    // The run's mesh goes to and fro: the refinements are held to adding nodes (or, where that
    // does not settle it, the run ends as cycling) and the sweep goes on.
    const long cyclingBefore = RunsEndedCycling() + RefinementsHeldForChurn();
    const std::string lines =
        "action workingpoint.temperature 393.0\naction workingpoint.voltage 0\naction iv.startV 1.06\n"
        "action iv.stopV 1.1\naction iv.increment 0.02\naction iv.points 3\naction iv.continueafterVoc\n"
        "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
        "save result.iv cycling_11.iv\n";
    EXPECT_EQ(0, RunUnder(kCyclingMeshCell, lines, 11));
    EXPECT_GT(RunsEndedCycling() + RefinementsHeldForChurn(), cyclingBefore);
    const programrun::Block b = Read("cycling_11.iv", "dark");
    ASSERT_EQ(3u, b.rows.size());
    const double kT = 8.617333e-5 * kTemperature;  // eV
    // J(V) / J(V1) of a diode J0 (e^(V / n kT) - 1) with ideality n: at this injection (some
    // mA/cm2 through an absorber of 5.5e14 cm^-3) the rise is below the ideal law's, and above
    // none at all.
    const auto ratio = [kT](double V, double V1, double n) {
        return std::expm1(V / (n * kT)) / std::expm1(V1 / (n * kT));
    };
    ASSERT_GE(b.rows[0].size(), 3u);
    const double V1 = b.rows[0][0], J1 = b.rows[0][1];
    ASSERT_GT(J1, 0.0);
    double last = 0.0;
    for (const auto& row : b.rows) {
        ASSERT_GE(row.size(), 3u);
        const double V = row[0], J = row[1], recombination = row[2];
        EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
        EXPECT_GT(J, last) << "at " << V << " V";
        last = J;
        if (V > V1 + 1e-9) {
            EXPECT_LE(J / J1, ratio(V, V1, 1.0)) << "at " << V << " V";
        }
    }
}

TEST_F(CoupledSchemeRun, LitShortCircuitOfABoxedMinorityIsComputed) {
    const std::string lines =
        "action workingpoint.temperature 242.7\naction workingpoint.voltage 0\naction illumination.fromright\n"
        "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
        "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.1\n"
        "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
        "action qe.doqe 0\naction light\ncalculate\nsave result.iv box_light.iv\n";
    EXPECT_EQ(0, RunUnder(kHoleBoxCell, lines, 11));
    const programrun::Block a = Read("box_light.iv", "light");
    ASSERT_FALSE(a.rows.empty());
    EXPECT_NEAR(0.0, a.rows[0][0], 1e-9);
    for (const auto& row : a.rows) {
        ASSERT_GE(row.size(), 4u);
        const double V = row[0], J = row[1], recombination = row[2], generation = row[3];
        EXPECT_GT(generation, 0.0) << "at " << V << " V";
        EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "at " << V << " V";
        EXPECT_LE(std::fabs(J), generation) << "at " << V << " V";
    }
}

// The lit sweep of a nearly dead cell around the short circuit, -0.1 to 0.1 V, and its reverse side
// alone: the Gummel iterations stopped with every step below their tolerances while the total
// current of one part of the cell differed from that of another by more than the current itself
// (0.003 against 0.002 mA/cm2), and the point was stored: -0.005 mA/cm2 at -0.02 V where the
// reverse side alone and the fully coupled scheme give -0.0023. Such a state is refused now, and the
// sweep finds the solution by its other means: both schemes and the reverse side alone agree within
// 1 % at every point, and the open-circuit voltage (0.10 V) lies beyond the sweep under both.
TEST_F(CoupledSchemeRun, NearlyDeadCellGivesOneCurveUnderBothSchemesAndAlone) {
    const auto lines = [](const char* name, double from, double to, int points) {
        return std::string(
                   "action workingpoint.temperature 349.1\naction workingpoint.voltage 0\n"
                   "action illumination.fromright\naction illumination_specified\naction spectrum_defined.fromfile\n"
                   "action spectrumfile AM1_5G 1 sun.spe\naction spectrumcutoff.off\naction iv.startV ") +
               std::to_string(from) + "\naction iv.stopV " + std::to_string(to) + "\naction iv.points " +
               std::to_string(points) +
               "\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
               "action light\ncalculate\nsave result.iv " + name + ".iv\n";
    };
    EXPECT_EQ(0, RunUnder(kNearlyDeadCell, lines("dead_11", -0.1, 0.1, 11), 11));
    EXPECT_EQ(0, RunUnder(kNearlyDeadCell, lines("dead_13", -0.1, 0.1, 11), 13));
    EXPECT_EQ(0, RunUnder(kNearlyDeadCell, lines("dead_reverse", -0.1, -0.02, 5), 11));
    const programrun::Block a = Read("dead_11.iv", "light");
    const programrun::Block b = Read("dead_13.iv", "light");
    const programrun::Block r = Read("dead_reverse.iv", "light");
    ASSERT_EQ(11u, a.rows.size());
    ASSERT_EQ(11u, b.rows.size());
    ASSERT_EQ(5u, r.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const double V = a.rows[i][0], J = a.rows[i][1];
        ASSERT_NEAR(V, b.rows[i][0], 1e-9);
        EXPECT_LT(J, 0.0) << "at " << V << " V";
        EXPECT_NEAR(J, b.rows[i][1], 0.01 * std::fabs(b.rows[i][1])) << "at " << V << " V";
        for (const auto& row : r.rows)
            if (std::fabs(row[0] - V) < 1e-9) {
                EXPECT_NEAR(J, row[1], 0.01 * std::fabs(row[1])) << "at " << V << " V";
            }
    }
}

// Auger recombination at high injection, 0.9 to 1.08 V (4 points) in the dark and under light, under both
// schemes: the Auger rate rises steeply towards the absorber's last node, and the recombination
// columns weighed that node's half interval otherwise than the continuity equations do (the stored
// total current missed a quarter of the Auger current). The total current is the recombination
// columns less the generation within 1e-6 at every point.
TEST_F(CoupledSchemeRun, AugerAtHighInjectionIsInTheTotalCurrent) {
    for (int scheme : {11, 13}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string name = "auger_" + std::to_string(scheme);
        const std::string lines =
            "action workingpoint.temperature 300\naction workingpoint.voltage 0\naction illumination.fromright\n"
            "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
            "action spectrumcutoff.off\naction iv.startV 0.9\naction iv.stopV 1.08\naction iv.points 4\n"
            "action iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
            "action dark\ncalculate\nsave result.iv " + name + "_dark.iv\naction light\ncalculate\nsave result.iv " +
            name + "_light.iv\n";
        EXPECT_EQ(0, RunUnder(kAugerCell, lines, scheme));
        for (const char* kind : {"dark", "light"}) {
            const programrun::Block b = Read(name + "_" + kind + ".iv", kind);
            ASSERT_EQ(4u, b.rows.size()) << kind;
            for (const auto& row : b.rows) {
                ASSERT_GE(row.size(), 11u);
                const double V = row[0], J = row[1], recombination = row[2], generation = row[3], auger = row[10];
                EXPECT_GT(auger, 1e-3 * J) << kind << " at " << V << " V";
                EXPECT_NEAR(J, recombination - generation, 1e-6 * std::fabs(J)) << kind << " at " << V << " V";
            }
        }
    }
}

TEST_F(CoupledSchemeRun, GummelIterationsBeforeTheCouplingGoOnWhereTheCouplingFails) {
    constexpr int kPointsHere = 3;  // 0.76 V to 0.80 V
    const std::string lines =
        "action workingpoint.temperature 300.0\naction workingpoint.voltage 0\naction iv.startV 0.76\n"
        "action iv.stopV 0.80\naction iv.increment 0.02\naction iv.points 3\naction iv.continueafterVoc\n"
        "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
        "save result.iv switch_14.iv\n";
    EXPECT_EQ(0, RunUnder(kSwitchOverCell, lines, 14));
    const programrun::Block b = Read("switch_14.iv", "dark");
    ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
        ASSERT_GE(b.rows[i].size(), 3u);
        const double V = b.rows[i][0], J = b.rows[i][1], recombination = b.rows[i][2];
        EXPECT_NEAR(0.76 + 0.02 * static_cast<double>(i), V, 1e-9);
        EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
        if (i > 0) {
            EXPECT_GT(J, b.rows[i - 1][1]) << "at " << V << " V";  // a forward diode's current rises
        }
    }
}

TEST_F(CoupledSchemeRun, DarkCurrentBelowTheThinLayersRoundingIsTheBalanceAtEveryPoint) {
    constexpr int kPointsHere = 5;          // 0.68 V to 0.76 V in steps of 0.02 V
    constexpr double kTemperature = 300.0;  // K
    const double kT = 8.617333e-5 * kTemperature;  // eV
    for (int scheme : {11, 13, 14}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string file = "quanta_" + std::to_string(scheme) + ".iv";
        const std::string lines =
            "action workingpoint.temperature 300.0\naction workingpoint.voltage 0\naction iv.startV 0.68\n"
            "action iv.stopV 0.76\naction iv.increment 0.02\naction iv.points 5\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv " +
            file + "\n";
        EXPECT_EQ(0, RunUnder(kRoundingQuantaCell, lines, scheme));
        const programrun::Block b = Read(file, "dark");
        ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            ASSERT_GE(b.rows[i].size(), 3u);
            const double V = b.rows[i][0], J = b.rows[i][1], balance = b.rows[i][2];
            EXPECT_NEAR(0.68 + 0.02 * static_cast<double>(i), V, 1e-9);
            EXPECT_GT(balance, 1e-8) << "at " << V << " V";
            EXPECT_NEAR(J, balance, 1e-3 * balance) << "at " << V << " V";
            if (i > 0) {
                // One step of a diode J0 (e^(V / n kT) - 1) of ideality n between 1 and 2.
                const double ratio = J / b.rows[i - 1][1], dV = V - b.rows[i - 1][0];
                EXPECT_GE(ratio, std::exp(dV / (2.0 * kT))) << "at " << V << " V";
                EXPECT_LE(ratio, std::exp(dV / kT)) << "at " << V << " V";
            }
        }
    }
}

// The lit short circuit of kCompensatedBehindOffsetCell under each scheme: balanced (the current is
// the recombination less the generation), a delivered current no larger than the generation, and
// one answer from the three schemes.
TEST_F(CoupledSchemeRun, LitShortCircuitOfACompensatedAbsorberBehindALargeOffsetIsComputed) {
    const auto lines = [](int scheme) {
        return "action workingpoint.temperature 300.0\naction workingpoint.voltage 0\naction illumination.fromleft\n"
               "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
               "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.1\n"
               "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
               "action qe.doqe 0\naction light\ncalculate\nsave result.iv offset_" +
               std::to_string(scheme) + ".iv\n";
    };
    std::vector<double> currents;
    for (const int scheme : {11, 13, 14}) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(0, RunUnder(kCompensatedBehindOffsetCell, lines(scheme), scheme));
        const programrun::Block a = Read("offset_" + std::to_string(scheme) + ".iv", "light");
        ASSERT_FALSE(a.rows.empty());
        for (const auto& row : a.rows) {
            ASSERT_GE(row.size(), 4u);
            const double V = row[0], J = row[1], recombination = row[2], generation = row[3];
            EXPECT_NEAR(0.0, V, 1e-9);
            EXPECT_GT(generation, 0.0);
            EXPECT_LT(J, 0.0);
            EXPECT_NEAR(J, recombination - generation, 1e-3 * generation);
            EXPECT_LE(std::fabs(J), generation);
        }
        currents.push_back(a.rows[0][1]);
    }
    for (const double J : currents) EXPECT_NEAR(currents[0], J, 1e-2 * std::fabs(currents[0]));
}

// The lit short circuit and the next point of kAlternatingCell: its Gummel runs halve their outer
// iterations once they step between two states, and end where the current test finds the state;
// each point is its own balance, and the fully coupled scheme, which takes another road, gives the
// same currents.
TEST_F(CoupledSchemeRun, GummelRunsSteppingBetweenTwoStatesFindTheStateBetweenThem) {
    const auto lines = [](int scheme) {
        return "action workingpoint.temperature 219.7\naction workingpoint.voltage 0\naction illumination.fromleft\n"
               "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
               "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0.02\naction iv.increment 0.02\n"
               "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
               "action qe.doqe 0\naction light\ncalculate\nsave result.iv alternating_" +
               std::to_string(scheme) + ".iv\n";
    };
    const long halvedBefore = AlternationsDamped();
    EXPECT_EQ(0, RunUnder(kAlternatingCell, lines(11), 11));
    EXPECT_GT(AlternationsDamped(), halvedBefore) << "the case no longer steps between two states";
    EXPECT_EQ(0, RunUnder(kAlternatingCell, lines(13), 13));
    const programrun::Block gummel = Read("alternating_11.iv", "light"), coupled = Read("alternating_13.iv", "light");
    ASSERT_EQ(gummel.rows.size(), 2u);
    ASSERT_EQ(coupled.rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        for (const auto* b : {&gummel, &coupled}) {
            const auto& row = b->rows[i];
            ASSERT_GE(row.size(), 4u);
            const double J = row[1], recombination = row[2], generation = row[3];
            EXPECT_GT(generation, 0.0);
            EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "at " << row[0] << " V";
        }
        EXPECT_NEAR(gummel.rows[i][0], coupled.rows[i][0], 1e-9);
        EXPECT_NEAR(gummel.rows[i][1], coupled.rows[i][1], 1e-2 * std::fabs(coupled.rows[i][1]))
            << "at " << gummel.rows[i][0] << " V";
    }
}

// The dark forward current of kHolesOverAValenceStepCell is the absorber's interface recombination
// (1e-8 to 1e-7 mA/cm2 from -0.62 V to -0.66 V). Most nodes round it away: the window's neutral
// nodes hold their hole fluxes to a quantum of about the current, the absorber's holes next to the
// step, 18 kT below the electrons' level, theirs to a quantum of their own, and the n layer's
// electron fluxes round to zero; only the window's depletion nodes resolve it. The median of the
// node currents lay outside the precision of the resolving nodes, and the state was refused at
// -0.62 V under every scheme. Every
// node agrees with the balance of the state's own terms within its precision: the points must be
// that balance, and follow the diode law of holes injected into an n-type region, whose ideality
// is 1 in low injection (a tenth more allows for the voltage the window and the steps take).
TEST_F(CoupledSchemeRun, DarkCurrentThatFewNodesResolveIsTheBalanceWhereEveryNodeAgrees) {
    constexpr int kPointsHere = 3;          // -0.66 V to -0.62 V in steps of 0.02 V
    constexpr double kTemperature = 386.9;  // K
    const double kT = 8.617333e-5 * kTemperature;  // eV
    for (int scheme : {11, 13}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string file = "valence_step_" + std::to_string(scheme) + ".iv";
        const std::string lines =
            "action workingpoint.temperature 386.9\naction workingpoint.voltage 0\naction iv.startV -0.66\n"
            "action iv.stopV -0.62\naction iv.increment 0.02\naction iv.points 3\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv " +
            file + "\n";
        EXPECT_EQ(0, RunUnder(kHolesOverAValenceStepCell, lines, scheme));
        const programrun::Block b = Read(file, "dark");
        ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            ASSERT_GE(b.rows[i].size(), 3u);
            // Forward bias is negative here; the current enters the left contact.
            const double V = b.rows[i][0], J = -b.rows[i][1], recombination = b.rows[i][2];
            EXPECT_GT(recombination, 1e-9) << "at " << V << " V";
            EXPECT_NEAR(J, recombination, 1e-3 * recombination) << "at " << V << " V";
            if (i > 0) {
                const double ratio = J / -b.rows[i - 1][1], dV = std::fabs(V - b.rows[i - 1][0]);
                EXPECT_NEAR(0.02, dV, 1e-9);
                EXPECT_LE(ratio, std::exp(dV / kT)) << "at " << V << " V";
                EXPECT_GE(ratio, std::exp(dV / (1.1 * kT))) << "at " << V << " V";
            }
        }
    }
}

// A p absorber (1.971 eV, NA 4e15 cm^-3) with a neutral interface defect under an n buffer, an n
// window whose conduction band lies 0.69 eV below the buffer's and 0.75 eV below that of the n+ top
// layer, at 264.3 K, lit from the right. The window has no recombination and no level at its
// interfaces, so the electrons the light generates in it leave only by emission over those two
// steps; at 264.3 K these carry 0.008 mA/cm2 even at the conduction band's effective density of
// states, a seventh of the 0.055 mA/cm2 the whole light generates there. Under the whole light the
// cell has no steady state within the model's Boltzmann statistics: the light is refused at once,
// with the reason, and no lit point is written. Under a hundredth of the
// light the steps carry the window's generation, and the short circuit is computed: its current is
// the balance of recombination and generation and at most the photon current.
TEST_F(CoupledSchemeRun, CooledCellWhoseWindowShutsInTheLightsElectronsIsRefusedUnderTheWholeLight) {
    const auto lines = [](const char* name, double nd) {
        return "action workingpoint.temperature 264.3\naction workingpoint.voltage 0\naction illumination.fromright\n"
               "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
               "action spectrumcutoff.off\naction intensity.ND " +
               std::to_string(nd) +
               "\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.1\naction iv.points 2\n"
               "action iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
               "action light\ncalculate\nsave result.iv " +
               name + ".iv\n";
    };
    for (const int scheme : {11, 13, 14}) {
        SCOPED_TRACE(scheme);
        ui::Headless()->clearTranscript();
        EXPECT_GT(RunUnder(kCooledWindowCell, lines("cooled_full", 0.0), scheme), 0);
        std::string said;
        for (const std::string& line : ui::Headless()->transcript()) said += line + "\n";
        EXPECT_NE(said.find("The electrons that the light generates in 'n-window3' cannot leave"), std::string::npos)
            << said;
        EXPECT_NE(said.find("conduction band steps 0.69 eV and 0.75 eV"), std::string::npos) << said;
        EXPECT_NE(said.find("no steady state under this light"), std::string::npos) << said;
        EXPECT_TRUE(Read("cooled_full.iv", "light").rows.empty());
    }
    // The refusal comes before any solve, whatever the scheme; the dimmed light is solved under one.
    EXPECT_EQ(0, RunUnder(kCooledWindowCell, lines("cooled_dim", 2.0), 11));
    ExpectABalancedShortCircuit(Read("cooled_dim.iv", "light"));
}

// A p-i-n cell whose absorber holds its holes behind valence-band steps of 1.4 eV towards the p layer
// and 1.7 eV towards the n layer, at 247 K, lit from the right: its lit short circuit is solved by
// the search along a drifting region (the absorber's hole level floats, and each outer iteration of
// the Gummel scheme shifts the region by a step that shrinks as one over the iteration count). Each
// trial of the search ran its Gummel solve to the limit of a thousand outer iterations to learn which
// way the region still drifted, some 6000 Newton steps a trial; a trial whose shifts shrink too
// slowly to converge within that limit now ends as soon as they show it. The short circuit is
// balanced (the current is the recombination less the generation) and costs well under the 228 000
// Newton steps it took when every trial ran to its limit.
const char* const kSealedAbsorberCell = "sealed_absorber.def";

TEST_F(CoupledSchemeRun, SearchTrialsWhoseRegionShiftsOnEndBeforeTheirLimit) {
    const long endedBefore = SearchTrialsEndedEarly();
    const long workBefore = SolverWork();
    EXPECT_EQ(0, RunUnder(kSealedAbsorberCell, LitShortCircuitLines("247.4", "right", "sealed.iv"), 13));
    const long work = SolverWork() - workBefore;
    EXPECT_GT(SearchTrialsEndedEarly(), endedBefore);
    EXPECT_LT(work, 120000);
    ExpectABalancedShortCircuit(Read("sealed.iv", "light"));
}

// A p-i-n cell at 252 K whose absorber holds its holes behind valence-band steps of 0.93 eV towards
// the p layer and 0.31 eV towards the n layer, lit from the left: its lit short circuit is found by
// the search along a drifting region alone. The retry before that search, second carrier runs under
// the Gummel scheme, ended its Gummel solves at their limit on the same drift, and the light's
// retries reached their bound (200 000 Newton steps) before the search came: the light was given up.
// Where a drift at the limit was met, the search now comes in place of the second runs alone (it
// makes them as well); the short circuit is balanced.
const char* const kDriftBeforeSecondRunsCell = "drift_before_second_runs.def";

TEST_F(CoupledSchemeRun, TheLightsSearchAlongADriftComesBeforeSecondRunsAlone) {
    const testsupport::RescuesSince rescues;
    EXPECT_EQ(0, RunUnder(kDriftBeforeSecondRunsCell, LitShortCircuitLines("252.3", "left", "drifting.iv"), 11));
    EXPECT_EQ(1, rescues(LastTry::DriftingRegionSearch));
    EXPECT_EQ(0, rescues(LastTry::LightSecondCarrierRuns));
    ExpectABalancedShortCircuit(Read("drifting.iv", "light"));
}

}  // namespace
