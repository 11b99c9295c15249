// The calculation state saved before and restored after batch, recording and fitting runs.
#include <gtest/gtest.h>

#include <string>

#include "control/calculation_state.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "tests/control/control_fixture.h"

namespace {

using controltest::ControlTest;

// Checks that a save, a change of everything and a restore bring the set-up back while the results
// stay. The first test gives the cell, the panels and the global settings distinct values, saves
// them, overwrites them as a run would and compares after the restore. The second looks only at
// the saved structure, to show where its two working points are read from. Both rely on the base
// fixture for loaded panels and an empty record list.
class CalcState : public ControlTest {};

TEST_F(CalcState, RestoreBringsBackProblemPanelsAndSettings) {
    const int a = actiepanelhandle;
    zonnecel.numberoflayers = 1;
    zonnecel.layer[0].material.d = 2.0;
    parameterset1.deffilename = "mine.def";
    // The same thickness is set in both descriptions of the cell, 2.0 here and 2e-6 there, a
    // factor 1e6 apart. Each is checked on its own, so a restore of just one of them would fail.
    parameterset1.cellParas.numberoflayers = 1;
    parameterset1.cellParas.layer[0].material.d = 2e-6;
    SetI(a, ACTIEPANEL_RS_ON, 1);
    Set(a, ACTIEPANEL_RS, 2.5);
    SetI(a, ACTIEPANEL_PAUSE, 1);
    Set(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, 280.0);
    Rfront = 0.3;
    Tfront = 0.7;
    generatieparameters.QEmode = 1;
    generatieparameters.numberofphotons = 3e22;
    generatieparameters.incidentpower = 1.0;
    IPV_Mode = 0;
    Generation_Mode = 1;
    secondGeneration_Mode = 1;
    SingleShotSimulationNumber = 1;
    actie[REQUEST_IV].enabled = 1;
    // A plain pointer to the first record, which the list itself owns; it serves at the end to
    // tell whether that record survived.
    SimulationRecord* kept = AppendSimulationRecord(nullptr, nullptr);

    CalculationState saved;
    SaveCurrentCalculationState(&saved);
    // The global was left at 0 by the set-up and only the panel switch was set to 1, so a 1 here
    // shows that the save reads the panel.
    EXPECT_EQ(1, saved.pausestatus);

    // What a run changes.
    zonnecel.layer[0].material.d = 5.0;
    parameterset1.cellParas.layer[0].material.d = 5e-6;
    parameterset1.deffilename = "other.def";
    Set(a, ACTIEPANEL_RS, 9.0);
    pausestatus = 0;
    SetI(a, ACTIEPANEL_PAUSE, 0);
    Set(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, 350.0);
    Rfront = 0.1;
    Tfront = 0.9;
    generatieparameters.QEmode = 0;
    generatieparameters.numberofphotons = 1e20;
    generatieparameters.incidentpower = 7.0;
    // A definition file with optical capture read by the batch switches the given generation off.
    IPV_Mode = 1;
    Generation_Mode = 0;
    secondGeneration_Mode = 0;
    // Stands for a result made by the run; it must still hang behind the first record after the
    // restore.
    AppendSimulationRecord(nullptr, nullptr);

    RestoreCalculationState(&saved);
    EXPECT_DOUBLE_EQ(2.0, zonnecel.layer[0].material.d);
    EXPECT_DOUBLE_EQ(2e-6, parameterset1.cellParas.layer[0].material.d);
    EXPECT_EQ("mine.def", parameterset1.deffilename);
    EXPECT_NEAR(2.5, Dbl(a, ACTIEPANEL_RS), 1e-12);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_RS_ON));
    EXPECT_DOUBLE_EQ(280.0, Dbl(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE));
    EXPECT_EQ(1, pausestatus);
    EXPECT_EQ(1, Int(a, ACTIEPANEL_PAUSE));
    EXPECT_EQ(1, generatieparameters.QEmode);
    EXPECT_DOUBLE_EQ(3e22, generatieparameters.numberofphotons);
    EXPECT_DOUBLE_EQ(1.0, generatieparameters.incidentpower);
    EXPECT_DOUBLE_EQ(0.3, Rfront);
    EXPECT_DOUBLE_EQ(0.7, Tfront);
    EXPECT_EQ(0, IPV_Mode);
    EXPECT_EQ(1, Generation_Mode);
    EXPECT_EQ(1, secondGeneration_Mode);
    // The base fixture does not reset these three, so they are cleared here to keep them from
    // leaking into later tests.
    IPV_Mode = Generation_Mode = secondGeneration_Mode = 0;
    EXPECT_DOUBLE_EQ(0.3, Dbl(cellpanelhandle, CELLPANEL_RFRONT));
    EXPECT_DOUBLE_EQ(0.7, Dbl(cellpanelhandle, CELLPANEL_TFRONT));
    std::string box;
    ui::GetCtrlVal(a, ACTIEPANEL_PROBLEM_FILE, box);
    EXPECT_EQ("mine.def", box);
    // The results of the run stay.
    ASSERT_EQ(kept, pointer_naar_eerste.get());
    ASSERT_NE(nullptr, kept->next);
    EXPECT_EQ(kept->next.get(), pointer_naar_huidige);
}

TEST_F(CalcState, SavedWorkPointsComeFromThePanels) {
    // 999 differs from both panel temperatures, so a save that took the global would show up at
    // once.
    wp.T = 999.0;  // the global is not the master copy
    Set(actiepanelhandle, ACTIEPANEL_TEMPERATURE, 310.0);
    Set(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, 290.0);
    CalculationState saved;
    SaveCurrentCalculationState(&saved);
    EXPECT_DOUBLE_EQ(310.0, saved.actionworkpoint.T);
    EXPECT_DOUBLE_EQ(290.0, saved.secondworkpoint.T);
}

}  // namespace
