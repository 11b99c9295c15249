// Shared set-up of the tests of the calculation control: the panels loaded with their model rings,
// the model table and the program's defaults, and the globals that the tests change put back.
#pragma once

#include <gtest/gtest.h>

#include "control/requests.h"
#include "control/workpoint_panel.h"
#include "datafiles/workpoint_files.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/defaults.h"
#include "model/generation_parameters.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "optics/model_table_panel.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace controltest {

// Gives each test the same starting point: panels loaded and filled, then the global cell, working
// points, modes, batch, fitter and record list set to known values. The tear-down empties most of
// these again and resets the panel model, because the globals outlive a test. Derived fixtures
// call this set-up first and put their own settings on top. The static helpers read and write
// panel controls and report a failing control by its number.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the later steps and the tests need the panels; a fatal failure in
        // the loading ends the set-up here.
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        SetDefaultValues();
        InitialiseModelParameters();
        FillStartUpModelRings();
        ui::SetFixedClock({2026, 7, 5, 14, 7, 9});
        zonnecel.signV = 1;
        zonnecel.signJ = 1;
        wp = WorkPoint{};
        InitialiseWorkPoint(&wp);
        // Copied after the initialisation, so both working points start out equal.
        secondwp = wp;
        pausestatus = 0;
        MIS_mode = 0;
        Calculationmode = 0;
        Rfront = 0.0;
        Tfront = 1.0;
        actie = {};
        theBatch = BatchSetup{};
        theCurveFitter = CurveFitter{};
        parameterset1.deffilename.clear();
        // The first pointer owns the chain of records and the current one merely points into it,
        // so both are cleared together; otherwise the second would dangle.
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        SingleShotSimulationNumber = 0;
        BatchSimulationNumber = 0;
        CurveFitSimulationNumber = 0;
    }
    void TearDown() override {
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        zonnecel = CellDefinition{};
        parameterset1 = InputParameters{};
        theBatch = BatchSetup{};
        theCurveFitter = CurveFitter{};
        actie = {};
        pausestatus = 0;
        MIS_mode = 0;
        Calculationmode = -1;
        Rfront = 0.0;
        Tfront = 1.0;
        ui::SetFixedClock({});
        ui::ResetModel();
    }

    // A failing assertion leaves only this helper, not the calling test, which runs on with the
    // control unset.
    static void Set(int panel, int control, double v) { ASSERT_GE(ui::SetCtrlVal(panel, control, v), 0) << control; }
    static void SetI(int panel, int control, int v) { ASSERT_GE(ui::SetCtrlVal(panel, control, v), 0) << control; }
    static double Dbl(int panel, int control) {
        double v = 0.0;
        // A fatal assertion needs a void function, so a failed read is noted and the test goes on.
        EXPECT_GE(ui::GetCtrlVal(panel, control, v), 0) << control;
        return v;
    }
    static int Int(int panel, int control) {
        int v = 0;
        EXPECT_GE(ui::GetCtrlVal(panel, control, v), 0) << control;
        return v;
    }
    static void ShowReferences(bool shown) {
        for (int c : {CELLPANEL_VOLTAGE_APPLIED_TO, CELLPANEL_REFERENCE_SYSTEM, CELLPANEL_REFERENCES})
            ui::SetCtrlAttribute(cellpanelhandle, c, ui::ATTR_VISIBLE, shown ? 1 : 0);
    }
};

}  // namespace controltest
