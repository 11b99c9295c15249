// The status line's double click, the illumination notes, the button dimming, the busy state and
// the text-box line replacement.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "app/action_panel.h"
#include "characteristics/iv_panel.h"
#include "control/requests.h"
#include "control/set_problem.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

// Checks the status and button-dimming routines by setting the program's globals, calling one
// routine and reading the outcome back from the panels' controls. The inputs are shared state: the
// two cell records, the working point, the curve fitter, the file and display flags, and some
// control values that the routines themselves read. The fixture therefore puts the globals back to
// defaults before each test. Within a test, state carries over from one step to the next, so the
// order of the steps matters.
int checksOpened = 0;
// Counts left double clicks alone, so any other event that reaches the callback leaves the total
// unchanged.
int CountingCheck(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_LEFT_DOUBLE_CLICK) ++checksOpened;
    return 0;
}

class StatusRoutines : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function. The wrapper makes
        // this SetUp return as well, instead of going on without a working fixture.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        SuppressDisplayUpdating = 0;
        AllFilesFound = 1;
        zonnecel = CellDefinition{};
        current_cell = CellDefinition{};
        wp = WorkPoint{};
        theRecorder = Recorder{};
        theCurveFitter = CurveFitter{};
        checksOpened = 0;
    }
    void TearDown() override {
        SuppressDisplayUpdating = 0;
        AllFilesFound = 1;
        zonnecel = CellDefinition{};
        current_cell = CellDefinition{};
        wp = WorkPoint{};
        // Takes CountingCheck off this name again, since the first test registers it and the
        // registration is not tied to the fixture object.
        ui::RegisterControlCallback("CheckUnfoundFiles", nullptr);
        programtest::ProgramTest::TearDown();
    }
    std::string text(int panel, int control) {
        std::string t;
        ui::GetCtrlVal(panel, control, t);
        return t;
    }
    // The start value -1 differs from every colour, dimming and visibility value expected in these
    // tests, so a read that leaves v untouched fails the comparison.
    int attr(int panel, int control, int attribute) {
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, attribute, v);
        return v;
    }
};

TEST_F(StatusRoutines, UnfoundFilesOpenTheCheckOnADoubleClickUntilTheStatusChanges) {
    // The status routine has to reach the check through this registered name, which lets the test
    // put a counter in its place.
    ui::RegisterControlCallback("CheckUnfoundFiles", CountingCheck);
    StatusMessage(STATUS_UNFOUND_FILES);
    for (auto [panel, control] : {std::pair{actiepanelhandle, ACTIEPANEL_STATUS},
                                  {ebpanelhandle, EBPANEL_STATUS},
                                  {acpanelhandle, ACPANEL_STATUS}}) {
        EXPECT_EQ("Unfound files in problem\nDouble click to check / correct", text(panel, control));
        EXPECT_EQ(0xFF0000, attr(panel, control, ui::ATTR_TEXT_COLOR));
    }
    ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_STATUS, ui::EVENT_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(1, checksOpened);
    // Another status must undo the text, the colour and the double click together. The same event
    // is sent again below, and the count has to stay at 1.
    StatusMessage(STATUS_OK);
    EXPECT_EQ("OK", text(actiepanelhandle, ACTIEPANEL_STATUS));
    EXPECT_EQ(0, attr(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_TEXT_COLOR));
    ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_STATUS, ui::EVENT_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(1, checksOpened);
}

// The note is built from the light direction and one working point value chosen by panel: the
// frequency for C-V, the voltage for C-f and QE. A second argument of 1 means dark and leaves out
// both.
TEST_F(StatusRoutines, LastCurveNotes) {
    wp.illuminatedfrom = 0;
    wp.f = 1e6;
    IlluminationMessage(cvpanelhandle, 0);
    // The two spaces before 1.00e+06 belong to the expected text. In the voltage notes below the
    // minus sign takes the place of the second one.
    EXPECT_EQ("last curve, light-> ,  1.00e+06 Hz", text(cvpanelhandle, CVPANEL_LAST_CURVE));
    // The call for the C-V panel also writes the bare direction on the AC panel, while the QE call
    // below is checked on the EB panel.
    EXPECT_EQ("light->", text(acpanelhandle, ACPANEL_ILLUMINATION));

    wp.V = 0.5;
    // The displayed voltage carries the cell's sign: V = 0.5 with signV = -1 reads -0.500.
    zonnecel.signV = -1;
    IlluminationMessage(cfpanelhandle, 0);
    EXPECT_EQ("last curve, light-> , -0.500 Vdc", text(cfpanelhandle, CFPANEL_LAST_CURVE));

    // Only the direction changes here. V and signV still hold their earlier values, so the QE note
    // repeats -0.500, now with the unit V instead of Vdc.
    wp.illuminatedfrom = 1;
    IlluminationMessage(qepanelhandle, 0);
    EXPECT_EQ("last curve, <-light , -0.500 V", text(qepanelhandle, QEPANEL_LAST_CURVE));
    EXPECT_EQ("<-light", text(ebpanelhandle, EBPANEL_ILLUMINATION));

    IlluminationMessage(ivpanelhandle, 1);
    EXPECT_EQ("last curve, dark", text(ivpanelhandle, IVPANEL_LAST_CURVE));

    // A marker text shows whether the next call touches this field. With panel 0 the EB field is
    // written and the AC field must keep the marker.
    ui::SetCtrlVal(acpanelhandle, ACPANEL_ILLUMINATION, "before");
    IlluminationMessage(0, 1);
    EXPECT_EQ("dark", text(ebpanelhandle, EBPANEL_ILLUMINATION));
    EXPECT_EQ("before", text(acpanelhandle, ACPANEL_ILLUMINATION));
}

TEST_F(StatusRoutines, ChangeTextBoxLineGrowsAnEmptyBox) {
    const int box = ACTIEPANEL_STATUS;
    ui::ResetTextBox(actiepanelhandle, box, "");
    ChangeTextBoxLine(actiepanelhandle, box, 2, "date line");
    int lines = 0;
    ui::GetNumTextBoxLines(actiepanelhandle, box, lines);
    ASSERT_EQ(3, lines);
    std::string line;
    for (int i = 0; i < 2; ++i) {
        ui::GetTextBoxLine(actiepanelhandle, box, i, line);
        EXPECT_EQ("", line);
    }
    ui::GetTextBoxLine(actiepanelhandle, box, 2, line);
    EXPECT_EQ("date line", line);
    // Writing to a line that exists replaces it. If it were inserted instead, the count would
    // become 4.
    ChangeTextBoxLine(actiepanelhandle, box, 0, "first");
    ui::GetNumTextBoxLines(actiepanelhandle, box, lines);
    EXPECT_EQ(3, lines);
}

TEST_F(StatusRoutines, ButtonsFollowTheProblemAndTheBatch) {
    const int a = actiepanelhandle;
    // Missing files: the single shot dimmed, status 5.
    zonnecel.numberoflayers = 1;
    // The flag alone decides this case: the cell has a layer, so the missing files are what dims
    // the buttons.
    AllFilesFound = 0;
    DimUnDimActionButtons();
    EXPECT_EQ(1, attr(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::ATTR_DIMMED));
    EXPECT_EQ(1, attr(a, ACTIEPANEL_CALCULATE_BATCH, ui::ATTR_DIMMED));
    EXPECT_EQ(StatusText(STATUS_UNFOUND_FILES), text(a, ACTIEPANEL_STATUS));

    // No layer: status "Set Problem", the MIS mode off.
    AllFilesFound = 1;
    zonnecel.numberoflayers = 0;
    // Switched on beforehand, so that reading 0 afterwards proves the dimming routine cleared it.
    MIS_mode = 1;
    DimUnDimActionButtons();
    EXPECT_EQ(1, attr(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::ATTR_DIMMED));
    EXPECT_EQ(0, MIS_mode);
    EXPECT_EQ("Set Problem", text(a, ACTIEPANEL_STATUS));

    // A batch over three definition files: the batch enabled and "OK" though files are missing.
    AllFilesFound = 0;
    zonnecel.numberoflayers = 1;
    // With this switch on, the batch runs over the listed definition files, so the files missing
    // from the current problem no longer block it. The single shot still needs them and stays
    // dimmed.
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 1);
    ui::ClearListCtrl(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST);
    for (const char* f : {"a.def", "b.def", "c.def"})
        ui::InsertListItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, -1, f, ui::Value(std::string(f)));
    DimUnDimActionButtons();
    EXPECT_EQ(1, attr(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::ATTR_DIMMED));
    EXPECT_EQ(0, attr(a, ACTIEPANEL_CALCULATE_BATCH, ui::ATTR_DIMMED));
    EXPECT_EQ(1, attr(a, ACTIEPANEL_CALCULATE_RECORDING, ui::ATTR_DIMMED));
    EXPECT_EQ(1, attr(a, ACTIEPANEL_BATCH_SETTINGS, ui::ATTR_DIMMED));
    EXPECT_EQ("OK", text(a, ACTIEPANEL_STATUS));
    int count = 0;
    // The test never sets this number. The dimming routine has to fill it in from the three list
    // items.
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, count);
    EXPECT_EQ(3, count);

    // A problem without batch rows: no batch to run, but the batch panel opens to make one.
    AllFilesFound = 1;
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 0);
    // The visibility of the first row's control is what tells the routine whether the batch has a
    // row, so hiding it empties the batch.
    ui::SetCtrlAttribute(batchpanelhandle, BATCHPANEL_FIRST_ROW, ui::ATTR_VISIBLE, 0);
    DimUnDimActionButtons();
    EXPECT_EQ(1, attr(a, ACTIEPANEL_CALCULATE_BATCH, ui::ATTR_DIMMED));
    EXPECT_EQ(0, attr(a, ACTIEPANEL_BATCH_SETTINGS, ui::ATTR_DIMMED));
}

TEST_F(StatusRoutines, FitButtonNeedsAProblemABatchRowAFitParameterAndAMeasurement) {
    const int a = actiepanelhandle;
    struct Case {
        int layers, batchRow, parameters, measurements, dimmed;
    };
    // The first case has everything and enables the button. Each of the next four takes away one
    // requirement, and the last shows that counts above 1 serve as well as exactly 1.
    for (const Case c : {Case{1, 1, 1, 1, 0}, Case{1, 1, 0, 1, 1}, Case{1, 1, 1, 0, 1}, Case{1, 0, 1, 1, 1},
                         Case{0, 1, 1, 1, 1}, Case{1, 1, 2, 3, 0}}) {
        zonnecel.numberoflayers = c.layers;
        ui::SetCtrlAttribute(batchpanelhandle, BATCHPANEL_FIRST_ROW, ui::ATTR_VISIBLE, c.batchRow);
        theCurveFitter.nparameters = c.parameters;
        theCurveFitter.nmeasurements = c.measurements;
        DimUnDimActionButtons();
        // The streamed digits name the failing case: 1101, for example, is the one without a fit
        // parameter.
        EXPECT_EQ(c.dimmed, attr(a, ACTIEPANEL_CALCULATE_CURVEFIT, ui::ATTR_DIMMED))
            << c.layers << c.batchRow << c.parameters << c.measurements;
    }
}

TEST_F(StatusRoutines, ACellWithoutMISModeHidesAndClearsTheSwitch) {
    const int a = actiepanelhandle;
    zonnecel.numberoflayers = 2;
    // The layer count is set in both cell records, but the mu_n values that decide about the
    // switch are filled in current_cell only.
    current_cell.numberoflayers = 2;
    for (int i = 0; i < 2; ++i)
        current_cell.layer[static_cast<std::size_t>(i)].material.mu_n.left =
            current_cell.layer[static_cast<std::size_t>(i)].material.mu_n.right = 100.0;
    // Turned on first, so the 0 read below shows that hiding the switch also clears it.
    ui::SetCtrlVal(a, ACTIEPANEL_MIS_CV_ON, 1);
    DimUnDimActionButtons();
    EXPECT_EQ(0, attr(a, ACTIEPANEL_MIS_CV_ON, ui::ATTR_VISIBLE));
    int on = -1;
    ui::GetCtrlVal(a, ACTIEPANEL_MIS_CV_ON, on);
    EXPECT_EQ(0, on);
    // One layer with mu_n zero on both sides is enough to bring the switch and its label back. The
    // other layer keeps 100.
    current_cell.layer[0].material.mu_n.left = current_cell.layer[0].material.mu_n.right = 0.0;
    DimUnDimActionButtons();
    EXPECT_EQ(1, attr(a, ACTIEPANEL_MIS_CV_ON, ui::ATTR_VISIBLE));
    EXPECT_EQ(1, attr(a, ACTIEPANEL_MIS_LABEL, ui::ATTR_VISIBLE));
}

TEST_F(StatusRoutines, ABusyRunDimsAllButTheButtonsAndTheScriptMessage) {
    std::map<std::pair<int, int>, int> before;  // the buttons keep their own state
    for (int panel : {ebpanelhandle, acpanelhandle})
        for (int control : ui::PanelControls(panel)) before[{panel, control}] = attr(panel, control, ui::ATTR_DIMMED);
    SuppressDisplayUpdating = 1;
    // Some text has to stand here, or the empty string expected after the call would prove
    // nothing.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_POINT_STATUS, "step 3");
    DimScreenUpdatingPanels(2);
    EXPECT_EQ("executing a script", text(ebpanelhandle, EBPANEL_STATUS));
    EXPECT_EQ("executing a script", text(acpanelhandle, ACPANEL_STATUS));
    EXPECT_EQ("", text(ebpanelhandle, EBPANEL_POINT_STATUS));
    for (int panel : {ebpanelhandle, acpanelhandle})
        for (int control : ui::PanelControls(panel)) {
            // The later rules override the earlier ones: dimmed by default, a command button as
            // recorded before the call, and the script message always undimmed.
            int expected = 1;
            if (ControlIsCommandButton(panel, control) == 1) expected = before[{panel, control}];
            if (control == (panel == ebpanelhandle ? EBPANEL_SCRIPT_MESSAGE : ACPANEL_SCRIPT_MESSAGE)) expected = 0;
            EXPECT_EQ(expected, attr(panel, control, ui::ATTR_DIMMED)) << panel << " " << control;
        }
    // A code without a busy text leaves the status field empty while the display is still
    // suppressed.
    DimScreenUpdatingPanels(99);
    EXPECT_EQ("", text(ebpanelhandle, EBPANEL_STATUS));
    SuppressDisplayUpdating = 0;
    // The same code 2 now gives "OK", because the suppress flag and not the code decides whether
    // the panels count as busy.
    DimScreenUpdatingPanels(2);
    EXPECT_EQ("OK", text(ebpanelhandle, EBPANEL_STATUS));
    // Releasing the panels undims every control that is not a command button, whatever its state
    // was before the run.
    for (int panel : {ebpanelhandle, acpanelhandle})
        for (int control : ui::PanelControls(panel))
            if (ControlIsCommandButton(panel, control) == 0) {
                EXPECT_EQ(0, attr(panel, control, ui::ATTR_DIMMED));
            }
}

}  // namespace
