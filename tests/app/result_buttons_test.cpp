// The buttons between the panels: navigation, clear-all, quit, show and save, the initial-state
// working point and the information popup, each through the callback its resource binds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/started_program.h"
#include "app/result_buttons_panel.h"
#include "graphs/axes.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_infopanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

using programtest::StartedProgram;

// The value starts as an int, so std::get<int> has an int to read even if the call leaves it
// untouched. A panel whose attribute can't be read then counts as hidden.
bool Shown(int panel) {
    ui::Value v = 0;
    ui::GetPanelAttribute(panel, ui::PATTR_VISIBLE, v);
    return std::get<int>(v) != 0;
}

// Starts at -1, so a control that can't be read equals neither 0 nor 1 and fails whichever state
// the test expects.
int Dimmed(int panel, int control) {
    int d = -1;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, d);
    return d;
}

// Goes through the event dispatch instead of calling a routine directly, so a test also covers
// which callback is bound to the control. The tests expect 0 back.
int Press(int panel, int control) { return ui::DispatchControlEvent(panel, control, ui::EVENT_COMMIT); }

// Holds the address of the panel's global handle; the handle itself is read only when a test
// dereferences it.
struct Target {
    int* panel;
    const char* label;
};

// Every panel with navigation buttons and what each of them leads to.
TEST_F(StartedProgram, EveryNavigationButtonShowsItsTargetAndHidesItsPanel) {
    // The order must stay that of the buttons array below (eb, gen, iv, cv, ac, cf, qe), since
    // index k picks both the button and its target.
    const Target targets[] = {{&ebpanelhandle, "energy bands"},    {&generationpanelhandle, "generation-recombination"},
                              {&ivpanelhandle, "I-V panel"},       {&cvpanelhandle, "C-V panel"},
                              {&acpanelhandle, "ac energy bands"}, {&cfpanelhandle, "C-f panel"},
                              {&qepanelhandle, "QE panel"}};
    int checked = 0;
    // The action panel is a source here but not a target, so it is the one panel expected to have
    // all seven buttons.
    for (int* from : {&actiepanelhandle, &ebpanelhandle, &acpanelhandle, &ivpanelhandle, &cvpanelhandle, &cfpanelhandle,
                      &qepanelhandle, &generationpanelhandle}) {
        const NavigationButtons b = NavigationButtonsOf(*from);
        const int buttons[] = {b.eb, b.gen, b.iv, b.cv, b.ac, b.cf, b.qe};
        for (int k = 0; k < 7; ++k) {
            // A panel has no button to itself and its field holds 0. For the I-V panel that is k =
            // 2, leaving six buttons to press.
            if (*targets[k].panel == *from) {
                EXPECT_EQ(0, buttons[k]);
                continue;
            }
            SCOPED_TRACE(ui::GetPanelTitle(*from) + " -> " + targets[k].label);
            ASSERT_TRUE(ui::ControlExists(*from, buttons[k]));
            std::string label;
            ui::GetCtrlAttributeString(*from, buttons[k], ui::ATTR_LABEL_TEXT, label);
            EXPECT_EQ(targets[k].label, label);
            // With every top-level panel hidden first, a visible target can only come from this
            // press and not from an earlier round.
            for (int p : ui::TopLevelPanels()) ui::HidePanel(p);
            ui::DisplayPanel(*from);
            EXPECT_EQ(0, Press(*from, buttons[k]));
            EXPECT_TRUE(Shown(*targets[k].panel));
            EXPECT_FALSE(Shown(*from));
            ++checked;
        }
    }
    // The action panel gives 7 presses and the seven other panels 6 each, 49 in all. The count
    // fails if a changed table or skip rule leaves pairs untested.
    EXPECT_EQ(7 + 7 * 6, checked);
    // Back to the action panel from a result panel; its control 57 becomes usable.
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_AFTER_RESULTS, ui::ATTR_DIMMED, 1);
    // Hidden beforehand, and its control dimmed, so that both checks after the press show a change
    // the button made.
    ui::HidePanel(actiepanelhandle);
    ui::DisplayPanel(ivpanelhandle);
    EXPECT_EQ(0, Press(ivpanelhandle, 64));
    EXPECT_TRUE(Shown(actiepanelhandle));
    EXPECT_FALSE(Shown(ivpanelhandle));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_AFTER_RESULTS));
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

// Fills the program's global state with values that differ from the cleared ones, so ExpectCleared
// can tell a real reset from a state that was empty all along. What SetUp fills and what
// ExpectCleared checks must be kept in step.
class ClearAll : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        // Two results, counters, curves on the graphs and usable buttons, as after calculations.
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        // The first record owns the second through next, while pointer_naar_huidige only points at
        // it. Releasing the first frees both, so the other pointer has to be reset along with it.
        pointer_naar_eerste->next = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste->next.get();
        // A recording whose steps point into that list.
        resultsofrecording.steps.resize(2);
        // The count is kept apart from the vector's size, so clearing has to reset both;
        // ExpectCleared looks at each.
        resultsofrecording.stepcount = 2;
        resultsofrecording.firstrecord = pointer_naar_eerste.get();
        kleurindex = 3;
        SingleShotSimulationNumber = 2;
        BatchSimulationNumber = 4;
        CurveFitSimulationNumber = 5;
        f_tPlotMin = 0.1;
        f_tPlotMax = 0.9;
        const double x[] = {0.0, 1.0}, y[] = {1.0, 2.0};
        for (const auto& [panel, graph] : Graphs()) ui::PlotXY(*panel, graph, x, y, 2, ui::THIN_LINE, 0, 0, 0);
        for (int p : {actiepanelhandle, ebpanelhandle, acpanelhandle, ivpanelhandle, qepanelhandle,
                      generationpanelhandle, cvpanelhandle, cfpanelhandle})
            for (int c : Navigation(p)) ui::SetCtrlAttribute(p, c, ui::ATTR_DIMMED, 0);
        // The loop above has just made this control usable. Dimming it alone leaves a mixed
        // pattern on the C-V panel, which would show clearing that dims the whole row as well as
        // clearing that enables it.
        ui::SetCtrlAttribute(cvpanelhandle, 27, ui::ATTR_DIMMED, 1);  // the C-V and C-f panels keep theirs
        for (int c : {ACTIEPANEL_CLEAR, ACTIEPANEL_CLEAR_COMPANION, ACTIEPANEL_RECORDRESULTS, ACTIEPANEL_FITRESULTS})
            ui::SetCtrlAttribute(actiepanelhandle, c, ui::ATTR_DIMMED, 0);
        // Set the opposite way to the buttons above: this one starts dimmed and must be usable
        // after clearing.
        ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::ATTR_DIMMED, 1);
        ui::InsertListItem(ivpanelhandle, IVPANEL_SIMULATED_CURVES, -1, "Singleshot 1", "1");
        ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::ATTR_VISIBLE, 1);
        // One measured I-V curve on the graph.
        eerstemeting.listindex = 0;
        eerstemeting.type = MEAS_IV;
        eerstemeting.show = 1;
        eerstemeting.ivmeasdata = std::make_unique<IVMeasData>();
        // Set by hand, not returned by PlotXY, so no curve on the graph belongs to it; the test
        // only needs it replaced by MEAS_NOT_PLOTTED.
        eerstemeting.ivmeasdata->plothandle = 7;
        eerstemeting.ivmeasdata->V = {0.0, 0.5};
    }
    // eerstemeting is a global that outlives the fixture, and clearing keeps its data on purpose.
    // Without this the measurement would still be there after the test.
    void TearDown() override {
        eerstemeting.listindex = -1;
        eerstemeting.ivmeasdata.reset();
        StartedProgram::TearDown();
    }
    // Used by both SetUp and ExpectCleared, so each graph that gets a curve is also checked for
    // being empty. A graph added here is covered on both sides.
    static std::vector<std::pair<int*, int>> Graphs() {
        return {{&ebpanelhandle, 22},         {&ebpanelhandle, 10}, {&ebpanelhandle, 24}, {&ebpanelhandle, 25},
                {&acpanelhandle, 14},         {&acpanelhandle, 9},  {&acpanelhandle, 15}, {&acpanelhandle, 16},
                {&ivpanelhandle, 3},          {&ivpanelhandle, 26}, {&cvpanelhandle, 2},  {&cvpanelhandle, 9},
                {&cvpanelhandle, 12},         {&cvpanelhandle, 13}, {&cfpanelhandle, 10}, {&cfpanelhandle, 12},
                {&cfpanelhandle, 11},         {&cfpanelhandle, 13}, {&qepanelhandle, 2},  {&generationpanelhandle, 12},
                {&generationpanelhandle, 10}, {&ASpanelhandle, 5}};
    }
    // Drops the zero ids, which stand for buttons the panel doesn't have. The I-V panel, with no
    // button to itself, yields six.
    static std::vector<int> Navigation(int panel) {
        const NavigationButtons b = NavigationButtonsOf(panel);
        std::vector<int> ids;
        for (int c : {b.eb, b.gen, b.iv, b.cv, b.ac, b.cf, b.qe})
            if (c > 0) ids.push_back(c);
        return ids;
    }
    // Compares with the state SetUp left behind. A failed ASSERT in here returns from this helper
    // only, and the calling test carries on.
    void ExpectCleared() {
        EXPECT_EQ(nullptr, pointer_naar_eerste);
        EXPECT_EQ(nullptr, pointer_naar_huidige);
        // The recording is forgotten with the records it pointed to.
        EXPECT_EQ(nullptr, resultsofrecording.firstrecord);
        EXPECT_EQ(0, resultsofrecording.stepcount);
        EXPECT_TRUE(resultsofrecording.steps.empty());
        EXPECT_EQ(0, kleurindex);
        EXPECT_EQ(0, SingleShotSimulationNumber);
        EXPECT_EQ(0, BatchSimulationNumber);
        EXPECT_EQ(0, CurveFitSimulationNumber);
        for (const auto& [panel, graph] : Graphs())
            EXPECT_TRUE(ui::GetGraphPlots(*panel, graph).empty()) << ui::GetPanelTitle(*panel) << " " << graph;
        for (int c : {ACTIEPANEL_CLEAR, ACTIEPANEL_CLEAR_COMPANION, ACTIEPANEL_RECORDRESULTS, ACTIEPANEL_FITRESULTS})
            EXPECT_EQ(1, Dimmed(actiepanelhandle, c)) << c;
        // SetUp doesn't touch this control, so the check is on its state after clearing, not on a
        // change.
        EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_SET_PROBLEM));
        EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
        for (int p :
             {actiepanelhandle, ebpanelhandle, acpanelhandle, ivpanelhandle, qepanelhandle, generationpanelhandle})
            for (int c : Navigation(p)) EXPECT_EQ(1, Dimmed(p, c)) << ui::GetPanelTitle(p) << " " << c;
        EXPECT_EQ(1, Dimmed(ebpanelhandle, EBPANEL_RECORDRESULTS));
        // Control 27 must still be dimmed and the others still usable, the pattern SetUp made;
        // clearing leaves this row alone.
        for (int c : Navigation(cvpanelhandle)) EXPECT_EQ(c == 27 ? 1 : 0, Dimmed(cvpanelhandle, c)) << c;
        for (int c : Navigation(cfpanelhandle)) EXPECT_EQ(0, Dimmed(cfpanelhandle, c)) << c;
        // The minimum ends above the maximum, an inverted range in place of the 0.1 to 0.9 from
        // SetUp.
        EXPECT_EQ(1e30, f_tPlotMin);
        EXPECT_EQ(-1e30, f_tPlotMax);
        int count = -1;
        ui::GetNumListItems(ivpanelhandle, IVPANEL_SIMULATED_CURVES, count);
        EXPECT_EQ(0, count);
        // The measurement stays loaded, unplotted and not shown.
        EXPECT_EQ(0, eerstemeting.listindex);
        // Stops before the lines below would dereference a null pointer.
        ASSERT_NE(nullptr, eerstemeting.ivmeasdata);
        EXPECT_EQ(MEAS_NOT_PLOTTED, eerstemeting.ivmeasdata->plothandle);
        EXPECT_EQ(0, eerstemeting.show);
        EXPECT_EQ(2u, eerstemeting.ivmeasdata->V.size());
    }
};

TEST_F(ClearAll, ClearsTheResultsAndDimsTheButtonsThatLeadToThem) {
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_CLEAR));
    ExpectCleared();
    // This press meets a null record list, a forgotten recording and empty graphs.
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_CLEAR));  // twice is harmless
    ExpectCleared();
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

class Quit : public StartedProgram {};

TEST_F(Quit, NoKeepsEverythingAndYesEndsTheLoopWithZero) {
    // The answer is registered under this exact title, so it must match the question the program
    // asks.
    const std::string title = "Quit VELDO 3.3.07";
    ui::Headless()->setDefaultConfirm(title, 0);
    // Gives the refused quit something to lose; the record must still be there after the answer 0.
    pointer_naar_eerste = std::make_unique<SimulationRecord>();
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_QUIT));
    EXPECT_FALSE(ui::Headless()->quitRequested());
    EXPECT_NE(nullptr, pointer_naar_eerste);
    EXPECT_TRUE(ui::Headless()->failures().empty());  // the question came under its title
    ui::Headless()->setDefaultConfirm(title, 1);
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_QUIT));
    EXPECT_TRUE(ui::Headless()->quitRequested());
    EXPECT_EQ(0, ui::Headless()->quitCode());
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

class SaveOrShow : public StartedProgram {};

TEST_F(SaveOrShow, WithoutResultsEachWriterSaysSoInItsTurn) {
    // The action panel's save runs the four writers in the order I-V, C-V, C-f, QE.
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_SAVE_RESULTS));
    const std::vector<std::string> t = ui::Headless()->transcript();
    // Asserted because the next lines index t[0] to t[3].
    ASSERT_EQ(4u, t.size()) << ::testing::PrintToString(t);
    EXPECT_NE(std::string::npos, t[0].find("No IV-calculation")) << t[0];
    EXPECT_NE(std::string::npos, t[1].find("No CV-calculation")) << t[1];
    EXPECT_NE(std::string::npos, t[2].find("No C-f calculation")) << t[2];
    EXPECT_NE(std::string::npos, t[3].find("No QE calculation")) << t[3];
    // The show and save buttons of the characteristic panels reach their own writer; another
    // control bound to the routine does nothing there.
    struct Button {
        int* panel;
        int control;
        const char* says;
    };
    // The texts are matched as parts of the message, so a shortened one will do. Both buttons of
    // ASpanelhandle are expected to reach the C-f writer.
    for (const Button& b : {Button{&ivpanelhandle, 34, "No IV-calculation"}, Button{&ivpanelhandle, 58, "No IV-calc"},
                            Button{&cvpanelhandle, 16, "No CV-calculation"}, Button{&cvpanelhandle, 31, "No CV-calc"},
                            Button{&cfpanelhandle, 20, "No C-f"}, Button{&cfpanelhandle, 22, "No C-f"},
                            Button{&qepanelhandle, 16, "No QE"}, Button{&qepanelhandle, 19, "No QE"},
                            Button{&ASpanelhandle, 15, "No C-f"}, Button{&ASpanelhandle, 14, "No C-f"}}) {
        // Emptied for each button, so the single message expected below belongs to this press.
        ui::Headless()->clearTranscript();
        std::string bound;
        ui::GetCtrlAttributeString(*b.panel, b.control, ui::ATTR_CALLBACK_NAME, bound);
        EXPECT_EQ("bewaar", bound);
        EXPECT_EQ(0, Press(*b.panel, b.control));
        ASSERT_EQ(1u, ui::Headless()->transcript().size()) << b.control;
        EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find(b.says));
    }
    ui::Headless()->clearTranscript();
    // Called directly with the graph's id, since the point is how the routine treats a control
    // that is not one of its buttons.
    EXPECT_EQ(0, bewaar(ivpanelhandle, IVPANEL_GRAPH, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

class ModalPanels : public StartedProgram {};

TEST_F(ModalPanels, InitialStateWorkingPointAndInformationWaitForTheirCloseButtons) {
    // Queued before the press, because the panel waits for its close button and the press returns
    // only after that. Queued afterwards, the action would come too late.
    ui::Headless()->pushUserAction({secondwppanelhandle, SECONDWPPANEL_CLOSE, ui::EVENT_COMMIT, false, 0});
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_INITIAL_STATE));
    // An empty queue shows that the close action was used, so the panel did open and wait.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_FALSE(Shown(secondwppanelhandle));
    // An int at the start, as std::get<int> needs, and -1 so that an unread attribute doesn't pass
    // for 0.
    ui::Value dimmed = -1;
    ui::GetPanelAttribute(actiepanelhandle, ui::PATTR_DIMMED, dimmed);
    EXPECT_EQ(0, std::get<int>(dimmed));

    ui::Headless()->pushUserAction({infopanelhandle, INFOPANEL_CLOSE, ui::EVENT_COMMIT, false, 0});
    EXPECT_EQ(0, Press(actiepanelhandle, ACTIEPANEL_INFORMATION));
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // No popup may be left on the stack once the information panel is closed.
    EXPECT_EQ(0, ui::TopPopup());
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

}  // namespace
