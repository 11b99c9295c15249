// The graph legend and the curve-information window: legend items with colour swatches and names,
// separators that are never marked, marks that show and hide curves with their siblings, and the
// toggles and cursor that fill the curve-information window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/program_fixture.h"
#include "app/result_buttons_panel.h"
#include "graphs/curve_identification_panel.h"
#include "graphs/curve_info_panel.h"
#include "graphs/legend_panel.h"
#include "model/ids_acpanel.h"
#include "model/ids_curveinfo.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_legendpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/simulation_record.h"
#include "ui/headless.h"
#include "ui/offscreen.h"
#include "ui/ui.h"

namespace {

// One curve of three points serves all plots here. The cursor test relies on its last x value,
// 0.1.
const double kX[3] = {0.0, 0.05, 0.1};
const double kY[3] = {1.0, 2.0, 3.0};

// Adds a curve straight to a graph and returns its handle. The legend can name it only if the test
// also stores that handle where the program looks, for instance in EBplots or a simulation record.
int Plot(int panel, int graph, int colour = 0) {
    return ui::PlotXY(panel, graph, kX, kY, 3, ui::THIN_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colour);
}

// A missing plot fails the test and counts as not visible, which avoids reading through a null
// pointer.
bool Visible(int panel, int graph, int plot) {
    const ui::PlotInfo* info = ui::GetPlotInfo(panel, graph, plot);
    EXPECT_NE(info, nullptr);
    return info != nullptr && info->visible;
}

int Items() {
    int n = 0;
    ui::GetNumListItems(legendpanelhandle, LEGENDPANEL_LIST, n);
    return n;
}

// Gives 1 or 0 for the mark, or -1 if the query writes nothing, so an unread mark cannot pass for
// an unmarked item.
int Checked(int index) {
    int c = -1;
    ui::IsListItemChecked(legendpanelhandle, LEGENDPANEL_LIST, index, c);
    return c;
}

std::string LegendText() {
    std::string t;
    ui::GetCtrlVal(legendpanelhandle, LEGENDPANEL_TEXT, t);
    return t;
}

// Imitates moving through the list: the item is made current first and then the callback is told
// that the value changed. Marks are left alone.
void MoveTo(int index) {
    ui::SetCtrlIndex(legendpanelhandle, LEGENDPANEL_LIST, index);
    LegendListClicking(legendpanelhandle, LEGENDPANEL_LIST, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
}

// Imitates a click on a mark box. The mark and the current item are both set before the commit, so
// that the callback finds the new state when it shows or hides the curve.
void Mark(int index, int mark) {
    ui::CheckListItem(legendpanelhandle, LEGENDPANEL_LIST, index, mark);
    ui::SetCtrlIndex(legendpanelhandle, LEGENDPANEL_LIST, index);
    LegendListClicking(legendpanelhandle, LEGENDPANEL_LIST, ui::EVENT_COMMIT, nullptr, 0, 0);
}

// The buttons share one callback, which tells them apart by the control passed to it.
void Button(int control) { AutomatedLegendChecking(legendpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0); }

// The legend finds names and sibling curves through global plot handles, the list of simulation
// records and the first measurement. Tests fill these by hand, and TearDown empties them again so
// that no later test meets handles of plots that are gone.
class Legend : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterLegendCallbacks();
        RegisterCurveInfoCallbacks();
        CurveInformation = 0;
    }
    void TearDown() override {
        EBplots.n_plothandle = 0;
        EBplots.jn_plothandle = 0;
        ACplots.plothandles = {};
        // Resetting the owning pointer frees the records, so the plain pointer to the current one
        // is cleared with it and cannot dangle.
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        eerstemeting.listindex = -1;
        eerstemeting.cvmeasdata.reset();
        CurveInformation = 0;
        ProgramTest::TearDown();
    }
};

TEST_F(Legend, AnItemShowsASwatchInTheCurvesColourAndTheFirstLineOfItsName) {
    EBplots.n_plothandle = Plot(ebpanelhandle, EBPANEL_DENSITIES, 0x0000FF);
    ASSERT_EQ(FillLegendList(ebpanelhandle), 0);
    // Two separators and the curve. A density curve comes between them, which is why the checks
    // below use index 1.
    ASSERT_EQ(Items(), 3);
    std::string label;
    ui::GetLabelFromIndex(legendpanelhandle, LEGENDPANEL_LIST, 1, label);
    // A swatch is three spaces on the curve's colour, after which the background returns to white
    // for the name. The octal escape ends after three digits, so the b of bg stays a letter; a
    // hexadecimal escape would swallow it.
    EXPECT_EQ(label, "\033bg0000FF   \033bgFFFFFF: Electron density: n(x)");
    // 9 characters for the first colour code, 3 spaces, 9 for the second code and 24 for the colon
    // and name make 45.
    EXPECT_EQ(label.size(), 45u);
    // An item's value is the handle of its plot, which links a row in the list to the curve it
    // shows or hides.
    ui::Value value = 0;
    ui::GetValueFromIndex(legendpanelhandle, LEGENDPANEL_LIST, 1, value);
    EXPECT_EQ(std::get<int>(value), EBplots.n_plothandle);
    EXPECT_EQ(Checked(1), 1);
}

TEST_F(Legend, TheEnergyBandLegendKeepsTwoSeparatorsThatAreNeverMarked) {
    // No curve handle is stored, so the list holds nothing but the separators, at rows 0 and 1.
    ASSERT_EQ(FillLegendList(ebpanelhandle), 0);
    ASSERT_EQ(Items(), 2);
    for (int i : {0, 1}) {
        // Whether a row is a separator is written in its label text, so the label is fetched and
        // parsed to find out.
        EXPECT_TRUE(ui::ParseListLabel([&] {
                        std::string l;
                        ui::GetLabelFromIndex(legendpanelhandle, LEGENDPANEL_LIST, i, l);
                        return l;
                    }())
                        .separator);
        MoveTo(i);
        EXPECT_EQ(LegendText(), "n.a.");
        // Tries to mark the separator like an ordinary item. The mark must be gone once the commit
        // has been handled.
        Mark(i, 1);
        EXPECT_EQ(Checked(i), 0);
    }
    // The buttons that act on the whole list have to pass over the separators as well.
    Button(LEGENDPANEL_ALL);
    Button(LEGENDPANEL_INVERT);
    EXPECT_EQ(Checked(0), 0);
    EXPECT_EQ(Checked(1), 0);
}

TEST_F(Legend, ItemsAfterTheSecondSeparatorBelongToTheCurrentGraph) {
    EBplots.jn_plothandle = Plot(ebpanelhandle, EBPANEL_CURRENTS);
    ASSERT_EQ(FillLegendList(ebpanelhandle), 0);
    ASSERT_EQ(Items(), 3);
    // With the separators at rows 0 and 1, the current curve comes at row 2.
    MoveTo(2);
    EXPECT_EQ(LegendText(), "Electron current density: Jn(x)");
    Mark(2, 0);
    EXPECT_FALSE(Visible(ebpanelhandle, EBPANEL_CURRENTS, EBplots.jn_plothandle));
    // The curve is the only item that can be marked, so inverting turns its cleared mark back on
    // and must show the curve again.
    Button(LEGENDPANEL_INVERT);
    EXPECT_TRUE(Visible(ebpanelhandle, EBPANEL_CURRENTS, EBplots.jn_plothandle));
}

TEST_F(Legend, HidingACapacitanceCurveHidesItsSiblingsForRecordsAndMeasurements) {
    const int cv = cvpanelhandle;
    auto rec = std::make_unique<SimulationRecord>();
    rec->cvcapplothandle = Plot(cv, CVPANEL_CAPACITANCE);
    rec->cvMottplothandle = Plot(cv, CVPANEL_MOTT_SCHOTTKY);
    rec->cvconplothandle = Plot(cv, CVPANEL_CONDUCTANCE);
    rec->cvNplothandle = Plot(cv, CVPANEL_DOPING);
    // The global takes ownership and rec is empty from here on, so the handles are read through
    // the reference taken next.
    pointer_naar_eerste = std::move(rec);
    const SimulationRecord& r = *pointer_naar_eerste;
    // Sets up the first measurement as a shown capacitance-voltage measurement, so that the legend
    // lists it beside the simulation record.
    eerstemeting.listindex = 0;
    eerstemeting.type = MEAS_CV;
    eerstemeting.show = 1;
    eerstemeting.cvmeasdata = std::make_unique<CVMeasData>();
    auto& h = eerstemeting.cvmeasdata->plothandle;
    // The order is capacitance, conductance, Mott-Schottky, doping. It differs from the order in
    // which the record's handles are filled above, so h[1] is conductance and h[2] Mott-Schottky.
    h = {Plot(cv, CVPANEL_CAPACITANCE), Plot(cv, CVPANEL_CONDUCTANCE), Plot(cv, CVPANEL_MOTT_SCHOTTKY),
         Plot(cv, CVPANEL_DOPING)};

    ASSERT_EQ(FillLegendList(cv), 0);
    // Eight curves give only two items, because the four graphs of one record or measurement share
    // a single mark.
    ASSERT_EQ(Items(), 2);
    Mark(0, 0);
    EXPECT_FALSE(Visible(cv, CVPANEL_CAPACITANCE, r.cvcapplothandle));
    EXPECT_FALSE(Visible(cv, CVPANEL_MOTT_SCHOTTKY, r.cvMottplothandle));
    EXPECT_FALSE(Visible(cv, CVPANEL_CONDUCTANCE, r.cvconplothandle));
    EXPECT_FALSE(Visible(cv, CVPANEL_DOPING, r.cvNplothandle));
    // Unmarking the simulation must leave the measurement's curves alone.
    EXPECT_TRUE(Visible(cv, CVPANEL_MOTT_SCHOTTKY, h[2]));
    Mark(1, 0);
    EXPECT_FALSE(Visible(cv, CVPANEL_CONDUCTANCE, h[1]));
    EXPECT_FALSE(Visible(cv, CVPANEL_MOTT_SCHOTTKY, h[2]));
    EXPECT_FALSE(Visible(cv, CVPANEL_DOPING, h[3]));
    // Invert twice gives the marks back.
    Button(LEGENDPANEL_INVERT);
    // Inverting also reaches the siblings: the doping curve has no item of its own but comes back
    // with its record.
    EXPECT_TRUE(Visible(cv, CVPANEL_DOPING, r.cvNplothandle));
    Button(LEGENDPANEL_INVERT);
    EXPECT_EQ(Checked(0), 0);
    EXPECT_EQ(Checked(1), 0);
    EXPECT_FALSE(Visible(cv, CVPANEL_DOPING, r.cvNplothandle));
}

TEST_F(Legend, HidingASmallSignalCurveHidesTheSameCurveOnTheOtherThreeGraphs) {
    const int ac = acpanelhandle;
    // Graphs in the order of their blocks in plothandles: slots 0 to 3 belong to graph 3, slots 4
    // to 7 to graph 1, and so on.
    const int graphs[4] = {ACPANEL_GRAPH_3, ACPANEL_GRAPH_1, ACPANEL_GRAPH_4, ACPANEL_GRAPH_2};
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k) ACplots.plothandles[4 * g + k] = Plot(ac, graphs[g]);
    ASSERT_EQ(FillLegendList(ac), 0);
    // Sixteen curves but four items, one for each curve that recurs on all four graphs.
    ASSERT_EQ(Items(), 4);
    Mark(3, 0);
    for (int slot = 0; slot < 16; ++slot) {
        // Item 3 stands for the fourth curve of each block, so slots 3, 7, 11 and 15 must be
        // hidden and the other twelve stay visible.
        const bool hidden = slot % 4 == 3;
        EXPECT_EQ(Visible(ac, graphs[slot / 4], ACplots.plothandles[slot]), !hidden) << slot;
    }
}

TEST_F(Legend, APanelWithoutALegendOpensNothing) {
    // Fills the list from another panel first, so that there is a known content which the refused
    // calls must leave untouched.
    ASSERT_EQ(FillLegendList(ebpanelhandle), 0);
    const int before = Items();
    EXPECT_EQ(FillLegendList(generationpanelhandle), -1);
    EXPECT_EQ(plotten(generationpanelhandle, 44, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0), 0);
    EXPECT_EQ(ui::TopPopup(), 0);
    EXPECT_EQ(Items(), before);
}

// Without a display a print writes no file and says so; it does not pass for printed.
TEST_F(Legend, PrintWithoutADisplayWritesNothingAndSaysSo) {
    // The process number in the name keeps test runs at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("veldo_print_" + std::to_string(::getpid()) + ".pdf")).string();
    // Removes a leftover of that name, since the test later takes the absence of the file as proof
    // that nothing was written.
    std::filesystem::remove(path);
    // Emptied first, so that the single message counted below belongs to this print.
    ui::Headless()->clearTranscript();
    // Queues the answer to the file question in advance, as nobody is there to choose a file.
    ui::Headless()->pushFile(ui::FILE_NEW, path);
    EXPECT_EQ(plotten(ivpanelhandle, 63, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(ui::Headless()->transcript().size(), 1u);
    EXPECT_NE(ui::Headless()->transcript()[0].find("Nothing was written"), std::string::npos);
    // The print call itself reports the failure with its own error code, apart from the message
    // shown to the user.
    EXPECT_EQ(ui::PrintPanel(ivpanelhandle, path), ui::UI_ERR_NO_PICTURE);
}

TEST_F(Legend, ARightClickOnPrintOpensTheLegendAndAppliesItsMarksOnClosing) {
    const int plot = Plot(ivpanelhandle, IVPANEL_GRAPH);
    // The close request is queued before the legend opens, so it is already waiting when the popup
    // starts to handle events. Afterwards no popup may be left.
    ui::QueueUserEvent(ui::FIRST_USER_EVENT, legendpanelhandle, LEGENDPANEL_CLOSE);
    EXPECT_EQ(plotten(ivpanelhandle, 63, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0), 0);
    EXPECT_EQ(ui::TopPopup(), 0);
    ASSERT_EQ(Items(), 1);
    // The handle was not stored in any record, so the legend lists the curve but cannot name it.
    EXPECT_EQ(LegendText(), "curve not identified:\nplothandle not found");
    EXPECT_TRUE(Visible(ivpanelhandle, IVPANEL_GRAPH, plot));
}

TEST_F(Legend, CurveInformationTogglesMoveTogetherAndTheWindowClosesThemAll) {
    const int panels[] = {ebpanelhandle, ivpanelhandle,         cvpanelhandle,          cfpanelhandle,
                          qepanelhandle, acpanelhandle,         generationpanelhandle,  recresultpanelhandle,
                          ASpanelhandle, scriptplotpanelhandle, curvefitplotpanelhandle};
    for (int p : panels) ASSERT_TRUE(ui::ControlExists(p, CurveInfoToggle(p))) << p;
    // Only one panel's toggle is set. The other ten have to follow from the commit event.
    ui::SetCtrlVal(cvpanelhandle, CurveInfoToggle(cvpanelhandle), 1);
    ui::DispatchControlEvent(cvpanelhandle, CurveInfoToggle(cvpanelhandle), ui::EVENT_COMMIT);
    EXPECT_EQ(CurveInformation, 1);
    for (int p : panels) {
        // Starts from values other than the expected ones, so a query that writes nothing fails
        // the check.
        int v = 0, colour = 0;
        ui::GetCtrlVal(p, CurveInfoToggle(p), v);
        ui::GetCtrlAttributeInt(p, CurveInfoToggle(p), ui::ATTR_TEXT_COLOR, colour);
        EXPECT_EQ(v, 1);
        EXPECT_EQ(colour, 0xFF0000);
    }
    // The window is shown first, so that closing it really changes its visibility.
    ui::DisplayPanel(curveinfohandle);
    // Closing the window counts as switching the information off, so it must also reset the toggle
    // and its text colour on every panel in the list.
    ui::DispatchPanelEvent(curveinfohandle, ui::EVENT_CLOSE);
    EXPECT_EQ(CurveInformation, 0);
    ui::Value shown = 1;
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_VISIBLE, shown);
    EXPECT_EQ(std::get<int>(shown), 0);
    for (int p : panels) {
        int v = 1, colour = -1;
        ui::GetCtrlVal(p, CurveInfoToggle(p), v);
        ui::GetCtrlAttributeInt(p, CurveInfoToggle(p), ui::ATTR_TEXT_COLOR, colour);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(colour, 0);
    }
}

TEST_F(Legend, TheCursorFillsTheCurveInformationWindowOnlyWhileItIsOn) {
    auto rec = std::make_unique<SimulationRecord>();
    rec->simulationnumber = 1;
    // The start time is free text that reappears unchanged in the curve description below.
    rec->starttime = "13-12-2026 at 9:07:02";
    rec->deffilename = "example.def";
    rec->iv_as = {0.0, 0.05, 0.1};
    rec->ivcurrent = {-30.0, -29.0, -28.3};
    rec->ivplothandle = Plot(ivpanelhandle, IVPANEL_GRAPH);
    // Copied before the move, because rec no longer points to the record afterwards.
    const int plot = rec->ivplothandle;
    pointer_naar_eerste = std::move(rec);
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_CURRENT_MODE, 0);
    // Puts cursor 1 on the third point of the curve, index 2, where x = 0.1.
    ui::SetGraphCursorIndex(ivpanelhandle, IVPANEL_GRAPH, 1, plot, 2);

    // The information is still off, so this commit must leave the text empty although the cursor
    // stands on a known curve.
    ui::DispatchControlEvent(ivpanelhandle, IVPANEL_GRAPH, ui::EVENT_COMMIT);
    std::string curve;
    ui::GetCtrlVal(curveinfohandle, CURVEINFO_CURVE, curve);
    EXPECT_EQ(curve, "");

    CurveInformation = 1;
    ui::DispatchControlEvent(ivpanelhandle, IVPANEL_GRAPH, ui::EVENT_COMMIT);
    std::string graph, point;
    ui::GetCtrlVal(curveinfohandle, CURVEINFO_GRAPH, graph);
    ui::GetCtrlVal(curveinfohandle, CURVEINFO_CURVE, curve);
    ui::GetCtrlVal(curveinfohandle, CURVEINFO_POINT, point);
    EXPECT_EQ(graph, "J-V curve: J(V)\n(lin-lin plot)");
    EXPECT_EQ(curve, "Single shot simulation # 1\n13-12-2026 at 9:07:02\nDefinition file: example.def");
    // rfind with position 0 tests whether the text begins with this string. The point number
    // counts from zero, so number 2 goes with x = 0.1; what follows the x value is left open.
    EXPECT_EQ(point.rfind("point # 2\n   1.0000e-01 ", 0), 0u) << point;
    ui::Value shown = 0;
    // The window was not opened by the test: the cursor event has to bring it up.
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_VISIBLE, shown);
    EXPECT_EQ(std::get<int>(shown), 1);

    // A cursor between points changes nothing.
    ui::SetGraphCursorIndex(ivpanelhandle, IVPANEL_GRAPH, 1, ui::NO_PLOT, -1);
    // Puts a marker text in the box, so that an event which rewrote or cleared it would be
    // noticed.
    ui::ResetTextBox(curveinfohandle, CURVEINFO_CURVE, "kept");
    ui::DispatchControlEvent(ivpanelhandle, IVPANEL_GRAPH, ui::EVENT_COMMIT);
    ui::GetCtrlVal(curveinfohandle, CURVEINFO_CURVE, curve);
    EXPECT_EQ(curve, "kept");
}

}  // namespace
