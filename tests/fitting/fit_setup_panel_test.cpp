// The curve-fitting set-up panel: the fit parameters rebuilt from the batch set-up, their start
// values, the measurement rows, the stop criteria and the set-up button of the action panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fitting/master_slave_panel.h"
#include "fitting/measurements.h"
#include "fitting/measurements_panel.h"
#include "fitting/setup_panel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_curvefittingpanel.h"
#include "model/ids_curvefittingselectmeasurementtypepanel.h"
#include "model/run_flags.h"
#include "tests/fitting/fit_setup_fixture.h"

namespace {

using fitsetuptest::At;
using Row = BatchParameter;

// Drives the curve-fitting panel without a screen and compares what its controls show with the
// records behind them. Most tests fill the global batch set-up or fitter record first and then
// call UpdateCurveFitting, which carries that data into the fitter and onto the panel. They then
// set a control, call its callback with a panel event and read back both sides. Order matters,
// because a callback works on what the last update put in the rows. The fixture resets the shared
// globals around each test, so a test only has to undo the hooks it installs itself.
class FitSetupPanel : public fitsetuptest::FitSetupTest {};

// Type codes run from 1 to 20 in pairs, the odd code dark and the even one illuminated. Pair 3
// gives 2 x 3 + 1 = 7 for the dark measurement and 8 for the illuminated one, both with
// characteristic 2.
TEST(FitTypes, CharacteristicAndIlluminationOfEveryCode) {
    // The characteristic of each pair: I-V 1, C-V 2 (C, G, Mott-Schottky), C-f 3 (C, G, G/f, Z), QE 0.
    const int characteristic[10] = {1, 2, 2, 2, 3, 3, 3, 3, 0, 0};
    for (int pair = 0; pair < 10; ++pair)
        for (int light = 0; light < 2; ++light) {
            const int code = 2 * pair + 1 + light;
            EXPECT_EQ(characteristic[pair], CurveFitMeasurementTypeToSimulationMeasurementType(code)) << code;
            // The illumination argument alone decides the member of the pair: 7 and 8 both give 7
            // for 0 and 8 for 1, so asking for the state a code already has changes nothing.
            EXPECT_EQ(2 * pair + 1, CurveFitTypeWithIllumination(code, 0)) << code;
            EXPECT_EQ(2 * pair + 2, CurveFitTypeWithIllumination(code, 1)) << code;
        }
    // Codes just outside 1 to 20 and far from it have no characteristic, which is reported as -1,
    // and the illumination switch hands them back unchanged instead of turning them into a
    // neighbouring valid code.
    for (const int code : {-1, 0, 21, 1000}) {
        EXPECT_EQ(-1, CurveFitMeasurementTypeToSimulationMeasurementType(code)) << code;
        EXPECT_EQ(code, CurveFitTypeWithIllumination(code, 1)) << code;
    }
    EXPECT_TRUE(ValidMaxSteps(1) && ValidMaxSteps(10000) && ValidMaxStepSize(1.0) && ValidMaxStepSize(1e-9));
    // NaN compares false with everything, so a range test written as two rejections would let it
    // through; it has to be refused like 0 and 1e9.
    EXPECT_FALSE(ValidMaxSteps(0) || ValidMaxSteps(-5) || ValidMaxSteps(1e9) || ValidMaxSteps(NAN));
    // The step size is a fraction of the normalised range: 0 is excluded and 1 is included.
    EXPECT_FALSE(ValidMaxStepSize(0.0) || ValidMaxStepSize(-0.1) || ValidMaxStepSize(1.5));
}

// A batch row becomes a fit parameter when its values are numbers on a scale. The lower and upper
// bounds are the extremes of the range or list, whatever order they were entered in, and the start
// value is the middle: (1 + 2) / 2 = 1.5 on a linear scale, sqrt(1e14 x 1e18) = 1e16 on a
// logarithmic one.
TEST_F(FitSetupPanel, FitParametersFromTheBatchRows) {
    struct Case {
        const char* what;
        int bp1;
        double start, stop;
        int log;
        std::vector<double> list;
        bool files;
        int bp2;  // 0: the default
        int fitted;
        double minimum, maximum, startvalue;
        const char* caption;
    };
    const Case cases[] = {
        {"range 2..1 linear", 10, 2.0, 1.0, 0, {}, false, 0, 1, 1.0, 2.0, 1.5, "Linear"},
        {"range 1e14..1e18 log", 10, 1e14, 1e18, 1, {}, false, 0, 1, 1e14, 1e18, 1e16, "Log."},
        {"list 3, 1, 2", 10, 0.0, 0.0, 0, {3.0, 1.0, 2.0}, false, 0, 1, 1.0, 3.0, 2.0, "Linear"},
        {"file names", 20, 0.0, 0.0, 0, {}, true, 307, 0, 0, 0, 0, ""},
        {"on/off choice", 20, 0.0, 1.0, 0, {}, false, 301, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // BatchRow only ever raises the row count and initialises its own row, so a fresh set-up
        // keeps one case from leaking into the next.
        theBatch = BatchSetup{};
        Row& bp = BatchRow(0, c.bp1);
        // The level-2 code must be settled before the values are filled in, as it decides what
        // kind of value the row holds.
        if (c.bp2 != 0) SettleBatchCodes(bp, 2, c.bp2);
        bp.startvalue = c.start;
        bp.stopvalue = c.stop;
        SetBatchLog(0, c.log);
        if (!c.list.empty()) {
            bp.fromlist = 1;
            bp.valuelist = c.list;
            // The list and its count are separate fields and have to agree; the count is not
            // derived from the vector here.
            bp.nparameters = static_cast<int>(c.list.size());
        }
        if (c.files) {
            bp.fromlist = 1;
            bp.filenamevalues = 1;
            bp.valuelistChartype = {"a.spe"};
            bp.nfilenames = 1;
        }
        UpdateCurveFitting(theBatch);
        const CurveFitter& cf = theCurveFitter;
        ASSERT_EQ(c.fitted, cf.nparameters) << c.what;
        // With no parameter to fit, the panel shows its notice in place of the parameter rows.
        EXPECT_EQ(c.fitted == 0, Shown(CURVEFITTINGPANEL_NOTICE)) << c.what;
        EXPECT_EQ(c.fitted == 1, Shown(ParControl(0, CFPAR_START))) << c.what;
        if (c.fitted == 0) continue;
        EXPECT_EQ(c.minimum, cf.minimum[0]) << c.what;
        EXPECT_EQ(c.maximum, cf.maximum[0]) << c.what;
        EXPECT_EQ(c.minimum, Number(ParControl(0, CFPAR_MIN))) << c.what;
        EXPECT_EQ(c.maximum, Number(ParControl(0, CFPAR_MAX))) << c.what;
        EXPECT_EQ(c.caption, Caption(ParControl(0, CFPAR_LINLOG))) << c.what;
        EXPECT_EQ(c.log, cf.logarithmic[0]) << c.what;
        // The tolerance is relative, since at 1e16 neighbouring doubles lie 2 apart and an
        // absolute 1e-12 would demand exact equality.
        EXPECT_NEAR(c.startvalue, cf.startvalue[0], 1e-12 * c.startvalue) << c.what;
        EXPECT_NEAR(c.startvalue, Number(ParControl(0, CFPAR_START)), 1e-12 * c.startvalue) << c.what;
        EXPECT_EQ(0, Number(ParControl(0, CFPAR_ACTUAL))) << c.what;
        EXPECT_EQ(0, cf.batchindex[0]) << c.what;
        // The fitter keeps its own copy of the row's four codes, which ties the fit parameter to
        // the quantity it varies.
        EXPECT_EQ((std::array<int, 4>{bp.BP1, bp.BP2, bp.BP3, bp.BP4}), cf.BP_constant[0]) << c.what;
        EXPECT_FALSE(Shown(ParControl(1, CFPAR_START))) << c.what;
    }
}

// Fit parameters are packed from index 0 while batchindex remembers the row each came from: batch
// row 0 is skipped, so batch row 1 becomes fit parameter 0 with batchindex 1.
TEST_F(FitSetupPanel, RowsThatCannotBeFittedLeaveNoGap) {
    Row& files = BatchRow(0, 20);
    SettleBatchCodes(files, 2, 307);
    files.fromlist = files.filenamevalues = 1;
    BatchRow(1, 10);
    UpdateCurveFitting(theBatch);
    ASSERT_EQ(1, theCurveFitter.nparameters);
    EXPECT_EQ(1, theCurveFitter.batchindex[0]);
    EXPECT_FALSE(Shown(CURVEFITTINGPANEL_NOTICE));
}

// Present values are read from the action panel. One outside the range is put on the nearer bound,
// here 5 on 2, with a warning colour and its switch cleared; one inside is taken as it is.
TEST_F(FitSetupPanel, AllActualTakesThePresentValuesWithinTheRange) {
    // V with the present value 5 outside [1, 2]; T with 300 K inside [250, 350].
    Row& v = BatchRow(0, 17);
    v.startvalue = 1.0, v.stopvalue = 2.0;
    Row& t = BatchRow(1, 10);
    t.startvalue = 250.0, t.stopvalue = 350.0;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_VOLTAGE, 5.0);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, 300.0);
    UpdateCurveFitting(theBatch);
    ASSERT_EQ(2, theCurveFitter.nparameters);
    // Called directly because this event is a left click, while the Commit helper sends a commit.
    EXPECT_EQ(0, SetAllActual(Panel(), CURVEFITTINGPANEL_SET_ALL_ACTUAL, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(2.0, Number(ParControl(0, CFPAR_START)));
    EXPECT_EQ(WARNING_COLOR, Attr(ParControl(0, CFPAR_START), ui::ATTR_TEXT_BGCOLOR));
    EXPECT_EQ(0, Number(ParControl(0, CFPAR_ACTUAL)));
    EXPECT_EQ(1, theCurveFitter.startisactual[0]);  // the flag keeps what was asked
    EXPECT_EQ(300.0, Number(ParControl(1, CFPAR_START)));
    EXPECT_EQ(0xFFFFFF, Attr(ParControl(1, CFPAR_START), ui::ATTR_TEXT_BGCOLOR));
    EXPECT_EQ(1, Number(ParControl(1, CFPAR_ACTUAL)));
    Commit(SetNoneActual, CURVEFITTINGPANEL_SET_NONE_ACTUAL);
    // Without the present value the start returns to the middle of the range, (1 + 2) / 2 = 1.5.
    // For T the middle is 300 as well, so there only the cleared switch shows the change.
    EXPECT_EQ(1.5, Number(ParControl(0, CFPAR_START)));
    EXPECT_EQ(300.0, Number(ParControl(1, CFPAR_START)));
    EXPECT_EQ(0, Number(ParControl(1, CFPAR_ACTUAL)));
    // A start value typed outside the range is put on the bound it passed.
    ui::SetCtrlVal(Panel(), ParControl(1, CFPAR_START), 1000.0);
    EXPECT_EQ(0, Commit(IsStartValueInRange, ParControl(1, CFPAR_START)));
    EXPECT_EQ(350.0, Number(ParControl(1, CFPAR_START)));
    // The callback looks up the row from the control it is given; the minimum field is no start
    // value, and -2 says so.
    EXPECT_EQ(-2, Commit(IsStartValueInRange, ParControl(1, CFPAR_MIN)));
}

// The scale is held in three places, the fitter, the batch record and the switch on the batch
// panel, and one press must change all of them.
TEST_F(FitSetupPanel, LinLogToggleFollowsIntoTheBatchPanelRow) {
    BatchRow(0, 20);  // a row that is not fitted: the fitted row's batch index is 1
    theBatch.bp[0].fromlist = theBatch.bp[0].filenamevalues = 1;
    Row& t = BatchRow(1, 10);
    t.startvalue = 100.0, t.stopvalue = 400.0;
    UpdateCurveFitting(theBatch);
    ASSERT_EQ(1, theCurveFitter.batchindex[0]);
    const int button = ParControl(0, CFPAR_LINLOG);
    // Fit row 0 belongs to batch row 1, so using the fit row as the batch row would change the
    // wrong switch.
    const int batchSwitch = batchControls[1][BATCHCOL_LOG];
    // The row starts linear, so three presses give logarithmic, linear and logarithmic again.
    for (const int expected : {1, 0, 1}) {
        EXPECT_EQ(0, Commit(LinLogToggleCurvefitParameter, button));
        EXPECT_EQ(expected == 1 ? "Log." : "Linear", Caption(button));
        int shown = -1;
        ui::GetCtrlVal(batchpanelhandle, batchSwitch, shown);
        EXPECT_EQ(expected, shown);
        EXPECT_EQ(expected, theBatch.bp[1].logarithmic);
        EXPECT_EQ(expected, theCurveFitter.logarithmic[0]);
        // 250 is the linear middle of 100 and 400. A recomputed logarithmic start would be
        // sqrt(100 x 400) = 200, so the check tells the two apart.
        EXPECT_EQ(250.0, Number(ParControl(0, CFPAR_START)));  // not recomputed
    }
    EXPECT_EQ(-2, Commit(LinLogToggleCurvefitParameter, ParControl(0, CFPAR_START)));
}

// One button per row both removes and adds, according to its caption. Rows in use say "Remove",
// the first free row says "Add" and the rows below it are hidden.
TEST_F(FitSetupPanel, RemoveAndAddMeasurements) {
    CurveFitter& cf = theCurveFitter;
    for (int i = 0; i < 3; ++i) cf.measurement[At(i)].file = std::string(1, static_cast<char>('a' + i)) + ".iv";
    cf.nmeasurements = 3;
    UpdateCurveFitting(theBatch);
    EXPECT_EQ("Add", Caption(MeasControl(3, CFMEAS_BUTTON)));
    EXPECT_TRUE(Shown(MeasControl(3, CFMEAS_BUTTON)));
    EXPECT_FALSE(Shown(MeasControl(4, CFMEAS_BUTTON)));
    // Removing measurement 0 moves 1 and 2 up.
    EXPECT_EQ(0, Commit(AddCurveFitMeasurement, MeasControl(0, CFMEAS_BUTTON)));
    EXPECT_EQ(2, cf.nmeasurements);
    EXPECT_EQ("b.iv", cf.measurement[0].file);
    EXPECT_EQ("c.iv", cf.measurement[1].file);
    EXPECT_EQ("b.iv", Text(MeasControl(0, CFMEAS_FILE)));
    EXPECT_EQ("Add", Caption(MeasControl(2, CFMEAS_BUTTON)));
    EXPECT_FALSE(Shown(MeasControl(2, CFMEAS_FILE)));
    EXPECT_FALSE(Shown(MeasControl(3, CFMEAS_BUTTON)));
    // Adding in row 2 shows the old measurement 2 again.
    EXPECT_EQ(0, Commit(AddCurveFitMeasurement, MeasControl(2, CFMEAS_BUTTON)));
    EXPECT_EQ(3, cf.nmeasurements);
    EXPECT_EQ("c.iv", Text(MeasControl(2, CFMEAS_FILE)));
    EXPECT_EQ("Remove", Caption(MeasControl(2, CFMEAS_BUTTON)));
    EXPECT_EQ("Add", Caption(MeasControl(3, CFMEAS_BUTTON)));
    EXPECT_EQ(-2, Commit(AddCurveFitMeasurement, MeasControl(0, CFMEAS_FILE)));
}

// With all nine rows in use there is no free row to carry an "Add" button.
TEST_F(FitSetupPanel, NineMeasurementsHideTheAddButton) {
    theCurveFitter.nmeasurements = 9;
    UpdateCurveFitting(theBatch);
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) EXPECT_EQ("Remove", Caption(MeasControl(r, CFMEAS_BUTTON))) << r;
    // A tenth cannot be added, whatever the caption says.
    ui::SetCtrlAttribute(Panel(), MeasControl(8, CFMEAS_BUTTON), ui::ATTR_LABEL_TEXT, std::string("Add"));
    // The limit is checked against the count as well as through the caption: -5 reports a full
    // list and nothing is changed.
    EXPECT_EQ(-5, Commit(AddCurveFitMeasurement, MeasControl(8, CFMEAS_BUTTON)));
    EXPECT_EQ(9, theCurveFitter.nmeasurements);
    ui::SetCtrlAttribute(Panel(), MeasControl(8, CFMEAS_BUTTON), ui::ATTR_LABEL_TEXT, std::string("Remove"));
    // Removing from the middle leaves rows 0 to 7 in use, so the last row becomes the free one and
    // offers "Add" again.
    EXPECT_EQ(0, Commit(AddCurveFitMeasurement, MeasControl(4, CFMEAS_BUTTON)));
    EXPECT_EQ(8, theCurveFitter.nmeasurements);
    EXPECT_EQ("Add", Caption(MeasControl(8, CFMEAS_BUTTON)));
    EXPECT_TRUE(Shown(MeasControl(8, CFMEAS_BUTTON)));
}

// The switch moves the type within its pair, 7 to 8 and back, and the type text stays "M-S"
// because it names the pair and not the illumination.
TEST_F(FitSetupPanel, IlluminationSwitchesBetweenThePairsCodes) {
    CurveFitMeasurement& m = theCurveFitter.measurement[0];
    m.type = 7;  // dark Mott-Schottky
    theCurveFitter.nmeasurements = 1;
    UpdateCurveFitting(theBatch);
    const int light = MeasControl(0, CFMEAS_LIGHT);
    // Setting a control does not run its callback, so the value is written first and the commit
    // follows.
    ui::SetCtrlVal(Panel(), light, 1);
    EXPECT_EQ(0, Commit(CurveFitIllumination, light));
    EXPECT_EQ(8, m.type);
    EXPECT_EQ(1, m.illumination);
    EXPECT_EQ("M-S", Text(MeasControl(0, CFMEAS_TYPE)));
    ui::SetCtrlVal(Panel(), light, 0);
    Commit(CurveFitIllumination, light);
    EXPECT_EQ(7, m.type);
    // A row never given a type keeps it.
    m.type = -1;
    ui::SetCtrlVal(Panel(), light, 1);
    Commit(CurveFitIllumination, light);
    EXPECT_EQ(-1, m.type);
}

// Codes 3 and 5 both belong to characteristic 2 and code 1 to characteristic 1. Showing row 2
// therefore switches row 0 off, in the record and on the panel, and leaves row 1 alone.
TEST_F(FitSetupPanel, OneShownMeasurementPerCharacteristic) {
    CurveFitter& cf = theCurveFitter;
    const int types[3] = {3, 1, 5};  // C (V), I(V), G (V)
    for (int i = 0; i < 3; ++i) cf.measurement[At(i)].type = types[i], cf.measurement[At(i)].show = i < 2 ? 1 : 0;
    cf.nmeasurements = 3;
    UpdateCurveFitting(theBatch);
    ui::SetCtrlVal(Panel(), MeasControl(2, CFMEAS_SHOW), 1);
    EXPECT_EQ(0, Commit(ShowCurveFitMeasurement, MeasControl(2, CFMEAS_SHOW)));
    EXPECT_EQ(1, cf.measurement[2].show);
    EXPECT_EQ(0, cf.measurement[0].show);
    EXPECT_EQ(0, Number(MeasControl(0, CFMEAS_SHOW)));
    EXPECT_EQ(1, cf.measurement[1].show);
    EXPECT_EQ(1, Number(MeasControl(1, CFMEAS_SHOW)));
}

// A value out of range is replaced by the nearest allowed one and marked with the warning colour.
// The valid 40 comes after three rejected step counts, so it also shows that the colour is taken
// away again.
TEST_F(FitSetupPanel, StopCriteriaAreHeldToTheirRanges) {
    struct Case {
        int control;
        double typed, kept;
        bool warned;
    };
    const Case cases[] = {
        {CURVEFITTINGPANEL_MAXSTEPS, 0, 1, true},        {CURVEFITTINGPANEL_MAXSTEPS, -5, 1, true},
        {CURVEFITTINGPANEL_MAXSTEPS, 1e9, 10000, true},  {CURVEFITTINGPANEL_MAXSTEPS, 40, 40, false},
        {CURVEFITTINGPANEL_MAXSTEPSIZE, 5.0, 1.0, true}, {CURVEFITTINGPANEL_MAXSTEPSIZE, 0.25, 0.25, false},
    };
    for (const Case& c : cases) {
        if (c.control == CURVEFITTINGPANEL_MAXSTEPS)
            ui::SetCtrlVal(Panel(), c.control, static_cast<int>(c.typed));
        else
            ui::SetCtrlVal(Panel(), c.control, c.typed);
        EXPECT_EQ(0, Commit(CurveFitNumerical, c.control));
        EXPECT_EQ(c.kept, Number(c.control)) << c.typed;
        EXPECT_EQ(c.warned, Attr(c.control, ui::ATTR_TEXT_BGCOLOR) == WARNING_COLOR) << c.typed;
        if (c.control == CURVEFITTINGPANEL_MAXSTEPS)
            EXPECT_EQ(c.kept, theCurveFitter.maxsteps) << c.typed;
        else
            EXPECT_EQ(c.kept, theCurveFitter.maxstepsize) << c.typed;
    }
    // A step size of 0 or below is no step: a small positive one is taken.
    ui::SetCtrlVal(Panel(), CURVEFITTINGPANEL_MAXSTEPSIZE, -0.1);
    Commit(CurveFitNumerical, CURVEFITTINGPANEL_MAXSTEPSIZE);
    // The range is open at 0, so there is no nearest allowed value to compare with; the test asks
    // only that the replacement is valid.
    EXPECT_TRUE(ValidMaxStepSize(theCurveFitter.maxstepsize));
    ui::SetCtrlVal(Panel(), CURVEFITTINGPANEL_CHISQSTOP, 3e-6);
    Commit(CurveFitNumerical, CURVEFITTINGPANEL_CHISQSTOP);
    EXPECT_EQ(3e-6, theCurveFitter.chisqstop);
}

// Cancelling gives -3 and leaves the type as it was, while -2 means that the control is not a
// select button.
TEST_F(FitSetupPanel, TypePopupCancelledChangesNothing) {
    theCurveFitter.nmeasurements = 1;
    theCurveFitter.measurement[0].type = 3;
    UpdateCurveFitting(theBatch);
    ui::HeadlessBackend::UserAction cancel;
    cancel.panel = curvefittingselectmeasurementtypepanelhandle;
    cancel.control = CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_CANCEL;
    // The popup takes its answer from a queue while the callback is still running, so the action
    // must be queued before the commit.
    ui::Headless()->pushUserAction(cancel);
    EXPECT_EQ(-3, Commit(SelectCurveFitMeasurement, MeasControl(0, CFMEAS_SELECT)));
    EXPECT_EQ(3, theCurveFitter.measurement[0].type);
    EXPECT_EQ(-2, Commit(SelectCurveFitMeasurement, MeasControl(0, CFMEAS_FILE)));
}

// Choosing a type and a file replaces the row as a whole: type, illumination, file and data are
// filled in, and the earlier fixed and show settings are dropped.
TEST_F(FitSetupPanel, ChoosingTypeAndFileFillsTheRow) {
    // The hooks are global and registering replaces them, so they are kept here and put back after
    // the callback; later tests would otherwise run with this test's hooks.
    const MeasurementDisplayHooks hooks = measurementDisplayHooks;
    RegisterMeasurementCallbacks();  // the file dialog of the fitter's rows
    const std::string cv = Write("measurements/light.cv", "VELDO\n-0.5 10\n0 20\n0.5 40\n");
    CurveFitMeasurement& m = theCurveFitter.measurement[1];
    // Both flags are set beforehand so that their reset to 0 can be seen.
    m.fixed = 1;
    m.show = 1;
    theCurveFitter.nmeasurements = 2;
    UpdateCurveFitting(theBatch);
    ui::HeadlessBackend::UserAction accept;
    accept.panel = curvefittingselectmeasurementtypepanelhandle;
    accept.control = CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_ACCEPT;
    ui::Headless()->pushUserAction(accept);
    // Code 4 is 2 x 1 + 2, the illuminated member of pair 1, so the light switch must come on
    // without being touched.
    ui::SetCtrlVal(curvefittingselectmeasurementtypepanelhandle, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE, 4);
    ui::Headless()->pushFile(ui::FILE_EXISTING, cv);
    EXPECT_EQ(0, Commit(SelectCurveFitMeasurement, MeasControl(1, CFMEAS_SELECT)));
    selectCurveFitMeasurementFile = nullptr;
    measurementDisplayHooks = hooks;
    EXPECT_EQ(4, m.type);  // C (V), illuminated
    EXPECT_EQ(cv, m.file);
    EXPECT_EQ(cv, Text(MeasControl(1, CFMEAS_FILE)));
    EXPECT_EQ("C (V)", Text(MeasControl(1, CFMEAS_TYPE)));
    EXPECT_EQ(1, m.illumination);
    EXPECT_EQ(1, Number(MeasControl(1, CFMEAS_LIGHT)));
    EXPECT_EQ(0, m.fixed);
    EXPECT_EQ(0, m.show);
    EXPECT_FALSE(Shown(MeasControl(1, 8)));  // no fixed-parameter ring
    // The header line is not counted: three data lines give three points.
    EXPECT_EQ(3, m.npoints);
    EXPECT_EQ(3u, m.xdata.size());
}

// Events go through the dispatcher here, so the callbacks have to be registered first; calling
// them directly would not test that the buttons are connected.
TEST_F(FitSetupPanel, TheActionPanelButtonOpensTheSetUpAndCloseReturns) {
    RegisterCurveFitterCallbacks();
    BatchRow(0, 10);
    auto shown = [](int panel) {
        ui::Value v;
        ui::GetPanelAttribute(panel, ui::PATTR_VISIBLE, v);
        // The attribute comes back as a variant, and std::get throws if it holds anything but an
        // int.
        return std::get<int>(v) != 0;
    };
    // The action panel is shown first, as its hiding could not be observed otherwise.
    ui::DisplayPanel(actiepanelhandle);
    ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_CURVEFIT_SETUP, ui::EVENT_COMMIT);
    // The test never calls UpdateCurveFitting, so this one parameter shows that opening the set-up
    // rebuilds the list from the batch rows.
    EXPECT_EQ(1, theCurveFitter.nparameters);
    EXPECT_TRUE(shown(curvefittingpanelhandle));
    EXPECT_FALSE(shown(actiepanelhandle));
    ui::DispatchControlEvent(curvefittingpanelhandle, CURVEFITTINGPANEL_CLOSE, ui::EVENT_COMMIT);
    EXPECT_FALSE(shown(curvefittingpanelhandle));
    EXPECT_TRUE(shown(actiepanelhandle));
}

}  // namespace
