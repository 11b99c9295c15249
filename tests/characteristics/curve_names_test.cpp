// Short names of simulation records and the I-V parameter display chosen by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characteristics/curve_names.h"
#include "characteristics/iv_panel.h"
#include "model/ids_ivpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

// The cases below fill these fields by position, so their order matters. After the test's name
// come eight integers, which go one by one into a record, and then the expected text. {"Batch", 2,
// 1, 3, 10, ...} means number 2, one batch parameter, step 3 of 10.
struct NameCase {
    const char* name;
    int number, batchparameters, batchstep, batchsteps, deffilebatch, fitparameters, fitstep, fitsteps;
    const char* expected;
};

class ShortNames : public ::testing::TestWithParam<NameCase> {};

// Every field not set here keeps its default, so the name may depend only on these eight values.
TEST_P(ShortNames, FollowTheKindOfRun) {
    const NameCase c = GetParam();
    SimulationRecord r;
    r.simulationnumber = c.number;
    r.numberofbatchparameters = c.batchparameters;
    r.batchstepnumber = c.batchstep;
    r.batchtotalnumberofsteps = c.batchsteps;
    r.deffilebatch = c.deffilebatch;
    r.numberoffitparameters = c.fitparameters;
    r.fitstepnumber = c.fitstep;
    r.fittotalnumberofsteps = c.fitsteps;
    EXPECT_EQ(c.expected, MakeShortcurvename(r));
}

// A batch step is printed as stored (3 gives "step 3/10"), but a fit step counts from zero and is
// printed one higher (0 gives "step 1/25"). A definition-file batch is named as a batch even with
// zero batch parameters. When batch and fit fields are both set, the batch wins: "step 1/4", not
// "step 8/9".
INSTANTIATE_TEST_SUITE_P(Cases, ShortNames,
                         ::testing::Values(NameCase{"SingleShot", 4, 0, 0, 0, 0, 0, 0, 0, "Singleshot 4"},
                                           NameCase{"Batch", 2, 1, 3, 10, 0, 0, 0, 0, "Batch 2: step 3/10"},
                                           NameCase{"CurveFit", 1, 0, 0, 0, 0, 2, 0, 25, "CurveFit 1: step 1/25"},
                                           NameCase{"DefinitionFileBatch", 5, 0, 2, 3, 1, 0, 0, 0, "Batch 5: step 2/3"},
                                           NameCase{"BatchBeforeFit", 6, 2, 1, 4, 0, 3, 7, 9, "Batch 6: step 1/4"},
                                           NameCase{"Negative", -3, 0, 0, 0, 0, 0, 0, 0, "Singleshot -3"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

class ParameterDisplay : public programtest::ProgramTest {
protected:
    // The current-record pointer does not own its record, so it is cleared before the list that
    // does own it is destroyed.
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        programtest::ProgramTest::TearDown();
    }
    // Adds a record at the tail of the global list and makes it the current one. The list owns the
    // record. The returned reference stays good while more records are appended, because each is a
    // separate heap object, and ends with the reset in TearDown.
    SimulationRecord& Append(int number) {
        auto r = std::make_unique<SimulationRecord>();
        r->simulationnumber = number;
        // Taken before the moves below, which leave r empty.
        SimulationRecord* raw = r.get();
        if (!pointer_naar_eerste) {
            pointer_naar_eerste = std::move(r);
        } else {
            SimulationRecord* last = pointer_naar_eerste.get();
            while (last->next) last = last->next.get();
            last->next = std::move(r);
        }
        pointer_naar_huidige = raw;
        return *raw;
    }
    // Adds the name as both label and value, then looks up its index and selects it. After several
    // calls the last name listed is therefore the selected one.
    void List(const std::string& name) {
        ui::InsertListItem(ivpanelhandle, IVPANEL_SIMULATED_CURVES, -1, name, name);
        int index = -1;
        ui::GetIndexFromValue(ivpanelhandle, IVPANEL_SIMULATED_CURVES, index, name);
        ui::SetCtrlIndex(ivpanelhandle, IVPANEL_SIMULATED_CURVES, index);
    }
    int Visible(int control) {
        // Starts at -1 so that a query which leaves v unwritten matches neither 0 nor 1.
        int v = -1;
        ui::GetCtrlAttributeInt(ivpanelhandle, control, ui::ATTR_VISIBLE, v);
        return v;
    }
    double Value(int control) {
        double v = 0.0;
        ui::GetCtrlVal(ivpanelhandle, control, v);
        return v;
    }
    // Calls the callback directly with a commit event, so these tests do not rely on its lookup by
    // name.
    int Select() {
        return SelectSimulatedIVParameters(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // The controls that are shown or hidden with the chosen record: four values, their four
    // extrapolation indicators and the frame. The curve list is left out because it can stay
    // visible while all of these are hidden.
    static constexpr int kDisplay[] = {IVPANEL_VOC,
                                       IVPANEL_JSC,
                                       IVPANEL_FF,
                                       IVPANEL_ETA,
                                       IVPANEL_VOC_EXTRAPOLATED,
                                       IVPANEL_JSC_EXTRAPOLATED,
                                       IVPANEL_FF_EXTRAPOLATED,
                                       IVPANEL_ETA_EXTRAPOLATED,
                                       IVPANEL_PARAMETERS_FRAME};
};

TEST_F(ParameterDisplay, EmptyListHidesEverything) {
    EXPECT_EQ(0, Select());
    EXPECT_EQ(0, Visible(IVPANEL_SIMULATED_CURVES));
    for (int c : kDisplay) EXPECT_EQ(0, Visible(c)) << c;
}

// The two records hold different Voc values (0.5 and 0.7), so the value read back tells which one
// was shown.
TEST_F(ParameterDisplay, ChosenNameShowsItsRecord) {
    SimulationRecord& first = Append(1);
    first.ivparameters.Voc = 0.5;
    first.ivparameters.Vocvalid = 1;
    SimulationRecord& second = Append(2);
    IVParameterSet& p = second.ivparameters;
    p.Voc = 0.7;
    p.Jsc = 30.0;
    p.FF = 80.0;
    p.eta = 18.0;
    p.Vocvalid = p.Jscvalid = p.FFvalid = p.etavalid = 1;
    // The flag sets the indicator's value, not its visibility: with all four parameters valid, all
    // four indicators appear, though only Jsc is extrapolated.
    p.Jscextrapolated = 1;
    p.collectionefficiency = 1;
    List("Singleshot 1");
    List("Singleshot 2");
    Select();
    EXPECT_EQ(1, Visible(IVPANEL_SIMULATED_CURVES));
    for (int c : kDisplay) EXPECT_EQ(1, Visible(c)) << c;
    EXPECT_EQ(0.7, Value(IVPANEL_VOC));
    EXPECT_EQ(18.0, Value(IVPANEL_ETA));
    int indicator = 0;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_JSC_EXTRAPOLATED, indicator);
    EXPECT_EQ(1, indicator);
    std::string label;
    ui::GetCtrlAttributeString(ivpanelhandle, IVPANEL_ETA, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ("collection efficiency (%)", label);
}

// The valid flags decide what is visible, not what is written. Voc has no valid flag here, yet its
// hidden control still receives 0.4.
TEST_F(ParameterDisplay, OnlyJscShowsOnlyItsControlsButWritesAllValues) {
    SimulationRecord& r = Append(1);
    r.ivparameters.Jsc = 3.0;
    r.ivparameters.Voc = 0.4;
    r.ivparameters.Jscvalid = 1;
    // The value 1 gives the "collection efficiency (%)" label; 2 gives the fallback text checked
    // below. The label is set although eta is not valid.
    r.ivparameters.collectionefficiency = 2;
    List("Singleshot 1");
    Select();
    EXPECT_EQ(1, Visible(IVPANEL_JSC));
    EXPECT_EQ(1, Visible(IVPANEL_JSC_EXTRAPOLATED));
    EXPECT_EQ(1, Visible(IVPANEL_PARAMETERS_FRAME));
    EXPECT_EQ(0, Visible(IVPANEL_VOC));
    EXPECT_EQ(0, Visible(IVPANEL_ETA_EXTRAPOLATED));
    EXPECT_EQ(0.4, Value(IVPANEL_VOC));
    std::string label;
    ui::GetCtrlAttributeString(ivpanelhandle, IVPANEL_ETA, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ("unknown generation_or_illumination", label);
}

TEST_F(ParameterDisplay, UnknownNameOrNothingDeterminedHidesTheDisplayButNotTheList) {
    SimulationRecord& r = Append(1);
    r.ivparameters.Voc = 0.4;
    // A marker that differs from the record's 0.4. With no valid flag at all nothing is written,
    // so 9.0 must survive, unlike the case with one valid flag.
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_VOC, 9.0);
    List("Singleshot 1");
    Select();
    EXPECT_EQ(1, Visible(IVPANEL_SIMULATED_CURVES));
    for (int c : kDisplay) EXPECT_EQ(0, Visible(c)) << c;
    EXPECT_EQ(9.0, Value(IVPANEL_VOC));  // kept
    // No record has number 7, so the selected name matches nothing.
    List("Singleshot 7");
    Select();
    EXPECT_EQ(1, Visible(IVPANEL_SIMULATED_CURVES));
    EXPECT_EQ(0, Visible(IVPANEL_PARAMETERS_FRAME));
}

TEST_F(ParameterDisplay, OtherEventsChangeNothing) {
    // The list is empty, so a commit would hide this control. Its staying visible shows that the
    // other event was ignored.
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::ATTR_VISIBLE, 1);
    EXPECT_EQ(
        0, SelectSimulatedIVParameters(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::EVENT_COMMIT + 1, nullptr, 0, 0));
    EXPECT_EQ(1, Visible(IVPANEL_SIMULATED_CURVES));
}

TEST_F(ParameterDisplay, TheListCallsItsCallbackByName) {
    // Must come before the lookup: the control stores only the callback's name, which is then
    // resolved to the function.
    RegisterIVParameterDisplayCallbacks();
    std::string name;
    ui::GetCtrlAttributeString(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::ATTR_CALLBACK_NAME, name);
    EXPECT_EQ(SelectSimulatedIVParameters, ui::FindControlCallback(name));
}

// ---------------------------------------------------------------------------------------------
// Last-curve note and text box lines
// ---------------------------------------------------------------------------------------------

std::string Text(int panel, int control) {
    std::string s;
    ui::GetCtrlVal(panel, control, s);
    return s;
}

TEST_F(ParameterDisplay, IlluminationNotesFollowTheSideAndTheDarkness) {
    // The note on the I-V panel takes its text colour from kl.
    kl = 0x123456;
    wp.illuminatedfrom = 1;
    IlluminationMessage(ivpanelhandle, 0);
    EXPECT_EQ("last curve, <-light", Text(ivpanelhandle, IVPANEL_LAST_CURVE));
    EXPECT_EQ("<-light", Text(ebpanelhandle, 5));
    int colour = 0;
    ui::GetCtrlAttributeInt(ivpanelhandle, IVPANEL_LAST_CURVE, ui::ATTR_TEXT_COLOR, colour);
    EXPECT_EQ(0x123456, colour);
    wp.illuminatedfrom = 0;
    IlluminationMessage(ivpanelhandle, 0);
    EXPECT_EQ("last curve, light->", Text(ivpanelhandle, IVPANEL_LAST_CURVE));
    // With panel 0 the I-V note keeps its previous text, while the other panel is still updated.
    // The dark flag takes precedence over the illuminated side.
    IlluminationMessage(0, 1);
    EXPECT_EQ("dark", Text(ebpanelhandle, 5));
    EXPECT_EQ("last curve, light->", Text(ivpanelhandle, IVPANEL_LAST_CURVE));
}

TEST_F(ParameterDisplay, TextBoxLineGrowsTheBox) {
    ui::ResetTextBox(ebpanelhandle, 8, "");
    ChangeTextBoxLine(ebpanelhandle, 8, 2, "third");
    int lines = 0;
    ui::GetNumTextBoxLines(ebpanelhandle, 8, lines);
    EXPECT_EQ(3, lines);
    std::string line;
    ui::GetTextBoxLine(ebpanelhandle, 8, 2, line);
    EXPECT_EQ("third", line);
    ui::GetTextBoxLine(ebpanelhandle, 8, 0, line);
    EXPECT_EQ("", line);
    ChangeTextBoxLine(ebpanelhandle, 8, 0, "first");
    ui::GetNumTextBoxLines(ebpanelhandle, 8, lines);
    EXPECT_EQ(3, lines);
}

}  // namespace
