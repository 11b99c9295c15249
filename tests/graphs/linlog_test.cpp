// The lin-log switches of the result graphs: each switch sets the map of its graph's axis, and
// the occupation and conductance switches keep their pairs of graphs together.
#include <gtest/gtest.h>

#include <string>

#include "../support/program_fixture.h"
#include "graphs/axes.h"
#include "graphs/linlog_panel.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// A failed read is recorded as a test failure but does not stop the helper, so the caller's own
// comparison still runs on whatever the struct holds.
int AxisMap(int panel, int graph, int axis) {
    ui::AxisInfo info;
    EXPECT_EQ(ui::UI_OK, ui::GetAxisInfo(panel, graph, axis, info));
    return info.map;
}

// Finds the callback by its registered name and calls it directly, so it tests the function apart
// from its binding to the control. The control's value has to be set first, as the event carries
// none. An unregistered name gives -1, which also fails the callers that expect 0.
int Commit(const char* callback, int panel, int control, int event = ui::EVENT_COMMIT) {
    ui::ControlCallback fn = ui::FindControlCallback(callback);
    EXPECT_NE(nullptr, fn) << callback;
    return fn == nullptr ? -1 : fn(panel, control, event, nullptr, 0, 0);
}

class LinLog : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Commit looks callbacks up by name, so they have to be registered before a test body
        // runs.
        RegisterLinLogCallbacks();
        // A minimum above the maximum is the state in which nothing has been drawn. These are
        // globals that the occupation test overwrites with 0.05 and 1.0, so they are set again for
        // each test.
        f_tPlotMin = 1e30;
        f_tPlotMax = -1e30;
    }
};

// One switch that drives one axis of one graph. The panel is held as a pointer to its handle, so
// the handle is read when the test runs and not when the table is initialised.
struct SwitchCase {
    const char* callback;
    int* panel;
    int control;  // the switch
    int graph;
    int axis;
};

// Schaalft and SchaalGf are not in this table because each of them moves two graphs; they have
// tests of their own below.
const SwitchCase kSwitches[] = {
    {"SchaalN", &ebpanelhandle, EBPANEL_DENSITIES_LINLOG, EBPANEL_DENSITIES, ui::YAXIS},
    {"SchaalI", &ebpanelhandle, EBPANEL_CURRENTS_LINLOG, EBPANEL_CURRENTS, ui::YAXIS},
    {"SchaalIV", &ivpanelhandle, IVPANEL_LINLOG, IVPANEL_GRAPH, ui::YAXIS},
    {"SchaalIV_V", &ivpanelhandle, IVPANEL_VOLTAGE_LINLOG, IVPANEL_GRAPH, ui::XAXIS},
    {"SchaalRecStroom", &ivpanelhandle, IVPANEL_RECOMBINATION_LINLOG, IVPANEL_RECOMBINATION_GRAPH, ui::YAXIS},
    {"SchaalC_CV", &cvpanelhandle, CVPANEL_CAPACITANCE_LINLOG, CVPANEL_CAPACITANCE, ui::YAXIS},
    {"SchaalV_CV", &cvpanelhandle, CVPANEL_CAPACITANCE_V_LINLOG, CVPANEL_CAPACITANCE, ui::XAXIS},
    {"SchaalG_GV", &cvpanelhandle, CVPANEL_CONDUCTANCE_LINLOG, CVPANEL_CONDUCTANCE, ui::YAXIS},
    {"SchaalV_GV", &cvpanelhandle, CVPANEL_CONDUCTANCE_V_LINLOG, CVPANEL_CONDUCTANCE, ui::XAXIS},
    {"SchaalDop", &cvpanelhandle, CVPANEL_DOPING_LINLOG, CVPANEL_DOPING, ui::YAXIS},
    {"SchaalCf", &cfpanelhandle, CFPANEL_CAPACITANCE_LINLOG, CFPANEL_CAPACITANCE, ui::YAXIS},
    {"ACTopLeftLinLog", &acpanelhandle, ACPANEL_TOP_LEFT_LINLOG, ACPANEL_GRAPH_3, ui::YAXIS},
    {"ACBottomLeftLinLog", &acpanelhandle, ACPANEL_BOTTOM_LEFT_LINLOG, ACPANEL_GRAPH_1, ui::YAXIS},
    {"ACTopRightLinLog", &acpanelhandle, ACPANEL_TOP_RIGHT_LINLOG, ACPANEL_GRAPH_4, ui::YAXIS},
    {"ACBottomRightLinLog", &acpanelhandle, ACPANEL_BOTTOM_RIGHT_LINLOG, ACPANEL_GRAPH_2, ui::YAXIS},
    {"SchaalGR", &generationpanelhandle, GENERATIONPANEL_GENERATION_LINLOG, GENERATIONPANEL_GENERATION, ui::YAXIS},
    {"SchaalQE", &qepanelhandle, QEPANEL_LINLOG, QEPANEL_GRAPH, ui::YAXIS},
};

// Goes through the whole table in one test; the trace names the callback in a failure message,
// since all rows share the same lines.
TEST_F(LinLog, EverySwitchIsBoundToItsCallbackAndSetsItsAxis) {
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE(c.callback);
        const int panel = *c.panel;
        std::string bound;
        ui::GetCtrlAttributeString(panel, c.control, ui::ATTR_CALLBACK_NAME, bound);
        EXPECT_EQ(c.callback, bound);
        EXPECT_EQ(ui::ControlKind::Toggle, ui::GetControlKind(panel, c.control));
        const int other = c.axis == ui::XAXIS ? ui::YAXIS : ui::XAXIS;
        // Taken before the switch is touched, so that a callback that changes the wrong axis, or
        // both axes, is caught.
        const int otherMap = AxisMap(panel, c.graph, other);
        // 1 is logarithmic; 0, 2 and -1 are linear.
        for (const auto& [value, map] : {std::pair{1, ui::MAP_LOG}, std::pair{0, ui::MAP_LINEAR},
                                        std::pair{1, ui::MAP_LOG}, std::pair{2, ui::MAP_LINEAR},
                                        std::pair{1, ui::MAP_LOG}, std::pair{-1, ui::MAP_LINEAR}}) {
            // Each linear value follows a 1, so the axis has to come back from logarithmic every
            // time. With 0, 2 and -1 in a row, the last two would pass even if the callback
            // ignored them.
            ui::SetCtrlVal(panel, c.control, value);
            EXPECT_EQ(0, Commit(c.callback, panel, c.control));
            EXPECT_EQ(map, AxisMap(panel, c.graph, c.axis)) << "switch value " << value;
            EXPECT_EQ(otherMap, AxisMap(panel, c.graph, other));
        }
        // Other events change nothing and also return 0.
        ui::SetCtrlVal(panel, c.control, 1);
        // The loop ended on -1, so the axis is linear while the switch now reads 1. A callback
        // that did not look at the event would make the axis logarithmic here.
        EXPECT_EQ(0, Commit(c.callback, panel, c.control, ui::EVENT_VAL_CHANGED));
        EXPECT_EQ(ui::MAP_LINEAR, AxisMap(panel, c.graph, c.axis));
    }
}

// The limits lie on both sides of zero, which a logarithmic axis cannot show, yet changing the map
// must neither move them nor return the axis to automatic scaling.
TEST_F(LinLog, ANarrowManualRangeSurvivesTheSwitchToLog) {
    const double zeros[] = {0.0, 0.0, 0.0};
    int flag = 0;
    // Three equal zeros have no spread. With 1e-15 as the smallest width the axis is held manually
    // at -1e-15 to 1e-15, the range checked at the end.
    SetAutoYaxisScalingWithPrecaution(ivpanelhandle, IVPANEL_GRAPH, zeros, 3, 1e-15, &flag);
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_LINLOG, 1);
    Commit("SchaalIV", ivpanelhandle, IVPANEL_LINLOG);
    // Starts at -1 so that a read that fills in nothing cannot pass for manual scaling.
    int scaling = -1;
    double lo = 0, hi = 0;
    ui::GetAxisRange(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::MAP_LOG, AxisMap(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
    EXPECT_EQ(ui::MANUAL, scaling);
    EXPECT_EQ(-1e-15, lo);
    EXPECT_EQ(1e-15, hi);
}

// Two switches on different panels share one callback. Whichever is committed, the other must take
// its value, and both occupation graphs must take the map and the label format.
TEST_F(LinLog, EitherOccupationSwitchMovesBothGraphsAndTheirFormats) {
    struct Side {
        int* panel;
        int control;
    };
    const Side eb{&ebpanelhandle, EBPANEL_OCCUPATION_LINLOG}, gen{&generationpanelhandle,
                                                                  GENERATIONPANEL_OCCUPATION_LINLOG};
    // Runs each direction once, so neither panel is merely the follower of the other.
    for (const auto& [from, to] : {std::pair{eb, gen}, std::pair{gen, eb}}) {
        for (int value : {1, 0}) {
            SCOPED_TRACE("value " + std::to_string(value));
            // The partner starts at the opposite value. For value 1 it is set to 0 first, so
            // reading 1 from it afterwards proves that the callback copied the setting.
            ui::SetCtrlVal(*to.panel, to.control, 1 - value);
            ui::SetCtrlVal(*from.panel, from.control, value);
            EXPECT_EQ(0, Commit("Schaalft", *from.panel, from.control));
            int other = -1;
            ui::GetCtrlVal(*to.panel, to.control, other);
            EXPECT_EQ(value, other);
            const int map = value == 1 ? ui::MAP_LOG : ui::MAP_LINEAR;
            // Both graphs are checked in both directions, so the committing panel's own graph is
            // covered as well as its partner's.
            for (auto [panel, graph] : {std::pair{ebpanelhandle, EBPANEL_OCCUPATIONS},
                                        std::pair{generationpanelhandle, GENERATIONPANEL_OCCUPATIONS}}) {
                EXPECT_EQ(map, AxisMap(panel, graph, ui::YAXIS));
                ui::AxisInfo info;
                ui::GetAxisInfo(panel, graph, ui::YAXIS, info);
                // Nothing drawn yet: scientific notation without digits on either map.
                EXPECT_EQ(ui::FORMAT_SCIENTIFIC, info.format);
                EXPECT_EQ(0, info.precision);
            }
        }
    }
    // With occupations from 0.05 to 1 drawn, the log map gets 3 decimals, the linear one 2.
    f_tPlotMin = 0.05;
    f_tPlotMax = 1.0;
    // The switch on the energy band panel is committed but the generation graph is read, so the
    // number of decimals is shown to reach the partner too.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_LINLOG, 1);
    Commit("Schaalft", ebpanelhandle, EBPANEL_OCCUPATION_LINLOG);
    ui::AxisInfo info;
    ui::GetAxisInfo(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS, ui::YAXIS, info);
    EXPECT_EQ(ui::FORMAT_DECIMAL, info.format);
    EXPECT_EQ(3, info.precision);
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_LINLOG, 0);
    Commit("Schaalft", ebpanelhandle, EBPANEL_OCCUPATION_LINLOG);
    ui::GetAxisInfo(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS, ui::YAXIS, info);
    EXPECT_EQ(ui::FORMAT_DECIMAL, info.format);
    EXPECT_EQ(2, info.precision);
}

// The conductance switch must also reach the graph that is hidden at that moment, because the
// ordinate switch later only shows it and does not set its map.
TEST_F(LinLog, ConductanceSwitchMovesBothGraphsAndTheOrdinateSwitchOnlyChoosesOne) {
    const int p = cfpanelhandle;
    // The -1 start value equals neither 0 nor 1, so a failed read cannot pass as hidden or
    // visible.
    auto visible = [p](int graph) {
        int v = -1;
        ui::GetCtrlAttributeInt(p, graph, ui::ATTR_VISIBLE, v);
        return v;
    };
    // The checks below only mean something if this graph starts hidden, so the test stops here if
    // it does not.
    ASSERT_EQ(0, visible(CFPANEL_CONDUCTANCE_OVER_OMEGA));
    ui::SetCtrlVal(p, CFPANEL_CONDUCTANCE_LINLOG, 1);
    EXPECT_EQ(0, Commit("SchaalGf", p, CFPANEL_CONDUCTANCE_LINLOG));
    EXPECT_EQ(ui::MAP_LOG, AxisMap(p, CFPANEL_CONDUCTANCE, ui::YAXIS));
    EXPECT_EQ(ui::MAP_LOG, AxisMap(p, CFPANEL_CONDUCTANCE_OVER_OMEGA, ui::YAXIS));

    ui::SetCtrlVal(p, CFPANEL_ORDINATE, 1);
    EXPECT_EQ(0, Commit("OrdinaatGf", p, CFPANEL_ORDINATE));
    EXPECT_EQ(0, visible(CFPANEL_CONDUCTANCE));
    EXPECT_EQ(1, visible(CFPANEL_CONDUCTANCE_OVER_OMEGA));
    EXPECT_EQ(ui::MAP_LOG, AxisMap(p, CFPANEL_CONDUCTANCE_OVER_OMEGA, ui::YAXIS));
    // The x axes (frequency) stay logarithmic whatever the switches do.
    EXPECT_EQ(ui::MAP_LOG, AxisMap(p, CFPANEL_CONDUCTANCE, ui::XAXIS));

    ui::SetCtrlVal(p, CFPANEL_CONDUCTANCE_LINLOG, 0);
    Commit("SchaalGf", p, CFPANEL_CONDUCTANCE_LINLOG);
    // Any value but 1 is meant to select the plain conductance graph; 5 stands for such a value,
    // where 0 would only test the ordinary choice.
    ui::SetCtrlVal(p, CFPANEL_ORDINATE, 5);
    Commit("OrdinaatGf", p, CFPANEL_ORDINATE);
    EXPECT_EQ(1, visible(CFPANEL_CONDUCTANCE));
    EXPECT_EQ(0, visible(CFPANEL_CONDUCTANCE_OVER_OMEGA));
    EXPECT_EQ(ui::MAP_LINEAR, AxisMap(p, CFPANEL_CONDUCTANCE, ui::YAXIS));
    EXPECT_EQ(ui::MAP_LINEAR, AxisMap(p, CFPANEL_CONDUCTANCE_OVER_OMEGA, ui::YAXIS));
    // Another event: nothing changes.
    ui::SetCtrlVal(p, CFPANEL_ORDINATE, 1);
    // The ordinate switch now reads 1, which on a commit would show the other graph; a click must
    // leave the plain conductance visible.
    EXPECT_EQ(0, Commit("OrdinaatGf", p, CFPANEL_ORDINATE, ui::EVENT_LEFT_CLICK));
    EXPECT_EQ(1, visible(CFPANEL_CONDUCTANCE));
}

}  // namespace
