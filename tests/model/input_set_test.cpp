// The input set and the reset of a display cell by way of a fresh input set.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datafiles/line_reader.h"
#include "model/directories.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

class InputSet : public programtest::ProgramTest {
protected:
    // The tests write into the global parameterset1, so its cell is put back to a blank one before
    // the base class takes its own state down. The two file names lie outside cellParas and need
    // their own clear.
    void TearDown() override {
        FreeCellDefinition(&parameterset1.cellParas);
        InitialiseCellDefinition(&parameterset1.cellParas);
        parameterset1.deffilename.clear();
        parameterset1.deffilepath.clear();
        ProgramTest::TearDown();
    }
    static std::string Remarks() {
        std::string text;
        ui::GetCtrlVal(cellpanelhandle, CELLPANEL_PROBLEM_FILE, text);
        return text;
    }
};

// Compares field by field with exact equality, because the convergence settings are expected to be
// plain copies and not recalculated values. A field added to ConvergenceParameters goes unnoticed
// here until it is added to this list.
bool SameConvergence(const ConvergenceParameters& a, const ConvergenceParameters& b) {
    return a.clamp_psi == b.clamp_psi && a.maxiter == b.maxiter && a.termination_Ft == b.termination_Ft &&
           a.couplingscheme == b.couplingscheme && a.defectdiscretisations == b.defectdiscretisations &&
           a.recalculate_mesh == b.recalculate_mesh && a.max_ratio == b.max_ratio && a.uv_style == b.uv_style;
}

TEST_F(InputSet, InitialiseGivesANewProblem) {
    auto set = std::make_unique<InputParameters>();
    set->deffilename = "cell.def";
    set->deffilepath = "/data/def/cell.def";
    set->convParas = DefaultParameters.convergence;
    // With maxiter moved off the copied defaults, the comparison further down can only hold if the
    // initialiser writes convParas again.
    set->convParas.maxiter = 3;
    set->cellParas.numberoflayers = 3;
    // NW and DefaultParameters are globals that are not passed to the initialiser, yet it has to
    // reset them along with the set.
    NW.layer = 4;
    NW.readFromFile = 1;
    DefaultParameters.nwAtDefaults = 0;
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_PROBLEM_FILE, "old");

    InitialiseInputParameters(set.get());
    EXPECT_EQ(set->deffilename, "");
    EXPECT_EQ(set->deffilepath, "");
    EXPECT_EQ(set->cellParas.numberoflayers, 0);
    EXPECT_EQ(set->cellParas.leftContact.Sn, 1e3);  // SI default
    EXPECT_TRUE(SameConvergence(set->convParas, DefaultParameters.convergence));
    EXPECT_EQ(NW.layer, DefaultParameters.nw.layer);
    EXPECT_EQ(NW.readFromFile, DefaultParameters.nw.readFromFile);
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 1);
    EXPECT_NE(Remarks().find("new problem"), std::string::npos);
    EXPECT_EQ(Remarks().find("old"), std::string::npos);
}

// The display cell is emptied and shown in display units; parameterset1 is not touched, but
// the remarks and the N(W) settings are reset.
TEST_F(InputSet, Parameterset2IsResetWithoutTouchingParameterset1) {
    // These are marker values: 42.0 differs from the default velocity both in m/s (1e3) and in
    // cm/s (1e5), so a stray reset of parameterset1 would show in either unit.
    parameterset1.deffilename = "kept.def";
    parameterset1.cellParas.numberoflayers = 2;
    parameterset1.cellParas.leftContact.Sn = 42.0;
    auto cell = std::make_unique<CellDefinition>();
    InitialiseCellDefinition(cell.get());
    cell->numberoflayers = 3;
    cell->layer[0].name = "absorber";
    NW.layer = 2;

    InitialiseParameterset2(cell.get());
    EXPECT_EQ(cell->numberoflayers, 0);
    EXPECT_EQ(cell->layer[0].name, "");
    EXPECT_EQ(cell->leftContact.Sn, 1e5);  // 1e3 m/s shown in cm/s
    // At the right contact the 1e3 m/s default belongs to Sp instead of Sn, and 1e3 times 100
    // gives 1e5 cm/s.
    EXPECT_EQ(cell->rightContact.Sp, 1e5);
    EXPECT_EQ(parameterset1.deffilename, "kept.def");
    EXPECT_EQ(parameterset1.cellParas.numberoflayers, 2);
    EXPECT_EQ(parameterset1.cellParas.leftContact.Sn, 42.0);
    EXPECT_EQ(NW.layer, DefaultParameters.nw.layer);
    EXPECT_NE(Remarks().find("new problem"), std::string::npos);
}

}  // namespace
