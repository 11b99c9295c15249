// The I-V panel's current modes over all records and the recombination graph of the last record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/iv_modes_panel.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/iv_sweep_panel.h"
#include "graphs/iv_display.h"
#include "model/ids_ivpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "tests/characteristics/display_fixture.h"

namespace {

// Diode fits its J0 with this same constant, so the value cancels at 0.5 V and affects only the
// curve's other nonzero voltages.
constexpr double kThermalVoltage = 0.025852;  // kT/q at 300 K, V
constexpr double kJsc = 30.0;                 // mA/cm2

// Compared as a whole string, so the line breaks and the two-space indents count; the length is
// 118 characters.
const std::string kMissing =
    "Not all Jsc-values are determined:\n  not all (J/Jsc) or (J+Jsc) plots visible\n"
    "  choose direct J-mode to show all plots";
// The two leading line breaks belong to this piece and stay even when it is the whole warning,
// which gives 56 characters.
const std::string kExtrapolated = "\n\nSome of the Jsc-values are obtained by extrapolation !";

// Fixture for the I-V graph tests: the helpers append records with chosen curves, set the panel's
// controls and call the mode callback, and the tests then read back the drawn plots, axis names
// and warning.
class CurrentMode : public displaytest::DisplayTest {
protected:
    // Sixteen distinct colours, so that a wrong entry shows.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(displaytest::DisplayTest::SetUp());
        // The palette is a global, so it is copied here and put back in TearDown; otherwise the
        // test colours would carry over into later tests.
        saved_ = kleur;
        // Entry 1 becomes (16, 239, 7) and entry 15 becomes (240, 15, 105), so with sixteen
        // entries each component stays within 0 to 255.
        for (int i = 0; i < NUMBER_OF_PLOT_COLOURS; ++i) kleur[i] = MakeColour(16 * i, 255 - 16 * i, 7 * i);
    }
    void TearDown() override {
        kleur = saved_;
        displaytest::DisplayTest::TearDown();
    }
    std::array<int, NUMBER_OF_PLOT_COLOURS> saved_{};

    // The point count is taken from v alone, so j must have the same length. The Jsc fields are
    // stored as given and not derived from the curve, which lets a test pair a curve with a
    // missing or deliberately different Jsc. The returned reference is to the record in the list,
    // so a test can still change it.
    static SimulationRecord& Curve(const std::vector<double>& v, const std::vector<double>& j, double jsc, int valid,
                                   int extrapolated) {
        SimulationRecord& r = Append(REQUEST_IV);
        r.requests[REQUEST_IV].ndone = static_cast<int>(v.size());
        r.iv_as = v;
        r.ivcurrent = j;
        r.ivparameters.Jsc = jsc;
        r.ivparameters.Jscvalid = valid;
        r.ivparameters.Jscextrapolated = extrapolated;
        return r;
    }
    // An ideal diode under light: J = J0 (exp(V/Vt) - 1) - Jsc, with J0 such that J(0.5 V) = -28.30.
    static double Diode(double v) {
        // At 0.5 V the exponential term is then exactly the 1.70 that lifts the current from -30
        // to -28.30.
        const double j0 = 1.70 / std::expm1(0.5 / kThermalVoltage);
        // expm1(0) is 0, so J(0) is -kJsc; the scaled tests rely on this for -1 and the shifted
        // ones for 0.
        return j0 * std::expm1(v / kThermalVoltage) - kJsc;
    }
    // The diode's curve (Jsc determined), one without a Jsc and one whose Jsc was extrapolated.
    static void ThreeRecords() {
        const std::vector<double> v{-0.1, 0.0, 0.5};
        Curve(v, {Diode(-0.1), Diode(0.0), Diode(0.5)}, kJsc, 1, 0);
        // Jsc is 0 and marked invalid, so the two modes that use Jsc have to leave this record
        // out, while direct mode still draws it.
        Curve({0.0, 0.2}, {-20.0, -19.0}, 0.0, 0, 0);
        // The current at 0 V is -35 although the stored Jsc is 30, which shows whether the scaling
        // uses the stored value or the curve's own point.
        Curve({0.0, 0.4}, {-35.0, -10.0}, kJsc, 1, 1);
    }
    // ASSERT macros need a function that returns void, and a failure here leaves only Set: the
    // calling test runs on with the failure recorded.
    static void Set(int control, int value) { ASSERT_GE(ui::SetCtrlVal(ivpanelhandle, control, value), 0); }
    // The controls are set first and the commit event is sent last, because the redraw comes from
    // the callback and not from setting a value. The switches default to 0, so a call that omits
    // them also turns off what an earlier call turned on.
    static void Mode(int mode, int absoluteJ = 0, int absoluteV = 0) {
        Set(IVPANEL_CURRENT_MODE, mode);
        Set(IVPANEL_ABSOLUTE_J, absoluteJ);
        Set(IVPANEL_ABSOLUTE_V, absoluteV);
        SetCurrentMode(ivpanelhandle, IVPANEL_CURRENT_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // The vector reflects the graph at the moment of the call, so it has to be fetched again after
    // each redraw.
    static std::vector<const ui::PlotInfo*> IVCurves() { return Curves(ivpanelhandle, IVPANEL_GRAPH); }
    // Follows the list from its head, so the index is the order of appending; the pointers do not
    // own the records.
    static std::vector<SimulationRecord*> Records() {
        std::vector<SimulationRecord*> all;
        for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) all.push_back(r);
        return all;
    }
};

TEST_F(CurrentMode, ScaledToJscDrawsOnlyRecordsWithADeterminedJsc) {
    ThreeRecords();
    Mode(IV_MODE_J_OVER_JSC);
    const auto curves = IVCurves();
    // A fatal check, because the lines below index both curves.
    ASSERT_EQ(2u, curves.size());
    // J/Jsc of the diode: -1 at short circuit and J(0.5 V)/Jsc = -28.30/30 at 0.5 V.
    EXPECT_NEAR(-1.0, curves[0]->y[1], 1e-12);
    EXPECT_NEAR(-0.943333, curves[0]->y[2], 1e-6);
    // The second curve belongs to the third record, since the second was skipped: -35 / 30 =
    // -1.1667.
    EXPECT_NEAR(-35.0 / 30.0, curves[1]->y[0], 1e-12);
    // Skipped records use no colour; the skipped record's handle names no plot.
    EXPECT_EQ(kleur[1], curves[0]->color);
    EXPECT_EQ(kleur[2], curves[1]->color);
    EXPECT_EQ(ui::FAT_LINE, curves[0]->plotStyle);
    const auto records = Records();
    EXPECT_EQ(curves[0]->handle, records[0]->ivplothandle);
    EXPECT_EQ(ui::NO_PLOT, records[1]->ivplothandle);
    EXPECT_EQ(curves[1]->handle, records[2]->ivplothandle);
    EXPECT_EQ("J/Jsc (-)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
    ui::AxisInfo y;
    ui::GetAxisInfo(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, y);
    // A ratio near 1 reads well as a decimal; the shifted current below is expected in scientific
    // format instead.
    EXPECT_EQ(ui::FORMAT_DECIMAL, y.format);
    // Both kinds of warning, in their order.
    EXPECT_EQ(kMissing + kExtrapolated, J_ModeWarningText);
    // 118 characters for the missing part plus 56 for the extrapolated part.
    EXPECT_EQ(174u, J_ModeWarningText.size());
    EXPECT_EQ(1, Attribute(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE));
    EXPECT_EQ(0, Attribute(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_DIMMED));
}

TEST_F(CurrentMode, ShiftedOverJscAndMagnitudes) {
    ThreeRecords();
    Mode(IV_MODE_J_PLUS_JSC);
    auto curves = IVCurves();
    ASSERT_EQ(2u, curves.size());
    EXPECT_NEAR(0.0, curves[0]->y[1], 1e-12);
    // -28.30 + 30 = 1.70, the diode's forward current without the light.
    EXPECT_NEAR(1.70, curves[0]->y[2], 1e-9);
    EXPECT_NEAR(-5.0, curves[1]->y[0], 1e-12);
    EXPECT_EQ("J+Jsc (mA/cm2)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
    ui::AxisInfo y;
    ui::GetAxisInfo(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, y);
    EXPECT_EQ(ui::FORMAT_SCIENTIFIC, y.format);

    // The magnitude is taken after the shift: |-35 + 30| = 5, whereas shifting the magnitude would
    // give 65.
    Mode(IV_MODE_J_PLUS_JSC, 1);
    curves = IVCurves();
    ASSERT_EQ(2u, curves.size());
    EXPECT_NEAR(5.0, curves[1]->y[0], 1e-12);
    EXPECT_EQ("|J+Jsc| (mA/cm2)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
    for (const auto* c : curves)
        for (double v : c->y) EXPECT_GE(v, 0.0);
}

TEST_F(CurrentMode, TheVoltageSwitchDrawsMagnitudesOfTheVoltage) {
    ThreeRecords();
    Mode(IV_MODE_J, 0, 1);
    const auto curves = IVCurves();
    ASSERT_EQ(3u, curves.size());
    EXPECT_DOUBLE_EQ(0.1, curves[0]->x[0]);
    EXPECT_EQ("|V| (Volt)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS));
    EXPECT_EQ("J (mA/cm2)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
    // Swapping the two switches shows that they are independent: the voltage gets its sign back
    // while the current axis turns into a magnitude.
    Mode(IV_MODE_J, 1, 0);
    EXPECT_DOUBLE_EQ(-0.1, IVCurves()[0]->x[0]);
    EXPECT_EQ("V (Volt)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS));
    EXPECT_EQ("|J| (mA/cm2)", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
}

struct WarningCase {
    const char* name;
    int mode;
    int missing, extrapolated;  // a record without a Jsc, one with an extrapolated Jsc
    const char* expected;
};

// CurrentMode already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class ModeWarning : public CurrentMode, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ModeWarning, NamesMissingAndExtrapolatedValues) {
    const WarningCase c = GetParam();
    // This record has a proper Jsc and is present in every case, so the list is never empty and an
    // empty warning comes from the mode or the flags.
    Curve({0.0, 0.5}, {-30.0, -28.3}, kJsc, 1, 0);
    if (c.missing != 0) Curve({0.0, 0.5}, {-30.0, -28.3}, 0.0, 0, 0);
    if (c.extrapolated != 0) Curve({0.0, 0.5}, {-30.0, -28.3}, kJsc, 1, 1);
    // A sweep's warning about the last simulation is replaced.
    J_ModeWarningText = "Last simulation: something";
    Mode(c.mode);
    EXPECT_EQ(std::string(c.expected), J_ModeWarningText);
    const bool warning = !J_ModeWarningText.empty();
    EXPECT_EQ(warning ? 1 : 0, Attribute(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE));
    EXPECT_EQ(warning ? 0 : 1, Attribute(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_DIMMED));
    // Cleared so that the count of one below covers only the message that the warning button
    // gives.
    ui::Headless()->clearTranscript();
    I_ModeWarning(ivpanelhandle, IVPANEL_MODE_WARNING, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    // With an empty warning the message is still shown and consists of the prefix alone.
    EXPECT_EQ("IV-plot current mode: " + J_ModeWarningText, ui::Headless()->transcript()[0]);
}

// A case keeps only a char pointer, so the joined text needs a named string that outlives the
// tests; the pointer into a temporary sum would dangle.
const std::string kBoth = kMissing + kExtrapolated;
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeWarning,
    ::testing::Values(WarningCase{"MissingOnly", IV_MODE_J_OVER_JSC, 1, 0, kMissing.c_str()},
                      WarningCase{"ExtrapolatedOnly", IV_MODE_J_PLUS_JSC, 0, 1, kExtrapolated.c_str()},
                      WarningCase{"Both", IV_MODE_J_PLUS_JSC, 1, 1, kBoth.c_str()},
                      WarningCase{"NoneNeeded", IV_MODE_J_OVER_JSC, 0, 0, ""},
                      WarningCase{"DirectModeNeverWarns", IV_MODE_J, 1, 1, ""}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// Needs no panel or records, since the text is built from the two flags alone; the lengths include
// the line breaks.
TEST(ModeWarningText, HasTheLengthsOfItsPieces) {
    EXPECT_EQ(118u, IVModeWarning(1, 0).size());
    EXPECT_EQ(56u, IVModeWarning(0, 1).size());
    EXPECT_EQ("\n\n", IVModeWarning(0, 1).substr(0, 2));
    EXPECT_EQ(174u, IVModeWarning(1, 1).size());
}

TEST_F(CurrentMode, ColoursRepeatAfterFifteenCurves) {
    // Each curve starts at -30 + i, so its first value tells which record it came from. Only the
    // record with index 3 lacks a Jsc.
    for (int i = 0; i < 17; ++i) Curve({0.0, 0.5}, {-30.0 + i, -20.0}, kJsc, i == 3 ? 0 : 1, 0);
    Mode(IV_MODE_J);
    auto curves = IVCurves();
    ASSERT_EQ(17u, curves.size());
    // Entry 0 is never used: curve 14 takes entry 15, and curve 15 starts again at entry 1.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(kleur[i % 15 + 1], curves[i]->color) << i;
    // In J/Jsc the record without Jsc takes no colour: the fifth record gets entry 4.
    Mode(IV_MODE_J_OVER_JSC);
    curves = IVCurves();
    ASSERT_EQ(16u, curves.size());
    EXPECT_EQ(kleur[4], curves[3]->color);
    // The start value -26 = -30 + 4 proves that this curve is the fifth record and not the skipped
    // fourth.
    EXPECT_NEAR(-26.0 / 30.0, curves[3]->y[0], 1e-12);
}

TEST_F(CurrentMode, AnEmptyListEmptiesTheGraphAndKeepsTitlesAndLabel) {
    const double x[2] = {0.0, 1.0};
    // A curve must be present beforehand, or finding the graph empty afterwards would prove
    // nothing.
    ui::PlotXY(ivpanelhandle, IVPANEL_GRAPH, x, x, 2, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, 0);
    ui::SetAxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, "kept y");
    ui::SetAxisName(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS, "kept x");
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_LAST_CURVE, "untouched");
    J_ModeWarningText = "Last simulation: something";
    for (int mode : {IV_MODE_J, IV_MODE_J_OVER_JSC, IV_MODE_J_PLUS_JSC}) {
        // Both magnitude switches are on, so titles written despite the empty list would differ
        // from the kept ones.
        Mode(mode, 1, 1);
        EXPECT_TRUE(IVCurves().empty());
        EXPECT_EQ("kept y", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS));
        EXPECT_EQ("kept x", AxisName(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS));
        std::string label;
        ui::GetCtrlVal(ivpanelhandle, IVPANEL_LAST_CURVE, label);
        EXPECT_EQ("untouched", label);
        EXPECT_TRUE(J_ModeWarningText.empty());
        EXPECT_EQ(0, Attribute(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE));
    }
}

TEST_F(CurrentMode, RecordsWithoutPointsAreSkippedAndOtherEventsChangeNothing) {
    Curve({0.0, 0.5}, {-30.0, -28.3}, kJsc, 1, 0);
    // The Jsc is valid, so it can only be the lack of points that keeps this record out of the
    // graph.
    SimulationRecord& none = Curve({}, {}, kJsc, 1, 0);
    // A stale handle, which the redraw has to replace with NO_PLOT.
    none.ivplothandle = 12345;
    // Requested as C-V but holding two I-V points: whether a record is drawn depends on its points
    // and not on the kind of request.
    SimulationRecord& cvOnly = Append(REQUEST_CV);
    cvOnly.requests[REQUEST_IV].ndone = 2;
    cvOnly.iv_as = {0.0, 0.3};
    cvOnly.ivcurrent = {-1.0, 2.0};
    Set(IVPANEL_CURRENT_MODE, IV_MODE_J);
    // Called directly because Mode would send a commit event, the one that does redraw.
    SetCurrentMode(ivpanelhandle, IVPANEL_CURRENT_MODE, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_TRUE(IVCurves().empty());
    Mode(IV_MODE_J);
    const auto curves = IVCurves();
    ASSERT_EQ(2u, curves.size());
    EXPECT_EQ(ui::NO_PLOT, none.ivplothandle);
    EXPECT_EQ((std::vector<double>{-1.0, 2.0}), curves[1]->y);
    std::string label;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_LAST_CURVE, label);
    EXPECT_NE(std::string::npos, label.find("last curve"));
}

// The recombination graph of the last record.
class Recombination : public CurrentMode {
protected:
    // Appended at the end of the list, so it is the record that the recombination graph shows.
    // Every curve in the table gets n zeros through its member pointer, so a test needs to fill
    // only the curves it looks at.
    static SimulationRecord& Last(int n) {
        SimulationRecord& r = Append(REQUEST_IV);
        r.requests[REQUEST_IV].ndone = n;
        for (int i = 0; i < n; ++i) r.rec_v_as.push_back(0.1 * i);
        for (const RecombinationCurve& c : kRecombinationCurves) (r.*c.values).assign(n, 0.0);
        return r;
    }
    // Sets one control and commits it, which redraws the graph. AllBoxes only sets values, so its
    // effect shows at the next Tick.
    static void Tick(int control, int on) {
        Set(control, on);
        RedrawRecombination(ivpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    static void AllBoxes(int on) {
        for (const RecombinationCurve& c : kRecombinationCurves) Set(c.toggle, on);
    }
    static std::vector<const ui::PlotInfo*> Drawn() { return Curves(ivpanelhandle, IVPANEL_RECOMBINATION_GRAPH); }
};

TEST_F(Recombination, BulkCurrentInMilliampereAndItsMagnitude) {
    SimulationRecord& r = Last(5);
    r.ivbulk.assign(5, -300.0);  // A/m2
    AllBoxes(0);
    Set(IVPANEL_ABSOLUTE_RECOMBINATION, 0);
    Tick(IVPANEL_SHOW_BULK, 1);
    auto drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    // 300 A/m2 = 30 mA/cm2.
    EXPECT_EQ(std::vector<double>(5, -30.0), drawn[0]->y);
    EXPECT_EQ(r.rec_v_as, drawn[0]->x);
    EXPECT_EQ(MakeColour(0, 255, 0), drawn[0]->color);
    EXPECT_EQ(drawn[0]->handle, r.ivbulkplothandle);
    Tick(IVPANEL_ABSOLUTE_RECOMBINATION, 1);
    drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(std::vector<double>(5, 30.0), drawn[0]->y);
}

TEST_F(Recombination, ABoxTakesOnlyItsOwnCurve) {
    SimulationRecord& r = Last(3);
    double value = 1.0;
    // The curves get the values 1 to 9 in table order, so each drawn curve can be traced to its
    // source.
    for (const RecombinationCurve& c : kRecombinationCurves) (r.*c.values).assign(3, value++);
    AllBoxes(1);
    Tick(IVPANEL_ABSOLUTE_RECOMBINATION, 0);
    auto drawn = Drawn();
    ASSERT_EQ(9u, drawn.size());
    // Drawn in the table's order with its colours and factors.
    const int colours[] = {0x00FF00, 0x808000, 0x008000, 0x800000, 0xFF0000, 0x0000FF, 0xFF00FF, 0x000000, 0x00FFFF};
    // Curves 1 to 4 and 7 are converted from A/m2 by a factor 0.1, so 7 becomes 0.7; the other
    // four are drawn as stored, so 5 stays 5.
    const double first[] = {0.1, 0.2, 0.3, 0.4, 5.0, 6.0, 0.7, 8.0, 9.0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(colours[i], drawn[i]->color) << i;
        EXPECT_NEAR(first[i], drawn[i]->y[0], 1e-12) << i;
    }
    Tick(IVPANEL_SHOW_SRH, 0);
    drawn = Drawn();
    ASSERT_EQ(8u, drawn.size());
    EXPECT_EQ(ui::NO_PLOT, r.recSRHplothandle);
    for (const auto* c : drawn) EXPECT_NE(0x808000, c->color);
    Tick(IVPANEL_SHOW_SRH, 1);
    // Ticking a box that is already on must replace its curve, not add a second one; the count by
    // colour below checks this.
    Tick(IVPANEL_SHOW_SRH, 1);
    drawn = Drawn();
    ASSERT_EQ(9u, drawn.size());
    int srh = 0;
    for (const auto* c : drawn) srh += c->color == 0x808000 ? 1 : 0;
    EXPECT_EQ(1, srh);
    EXPECT_NE(ui::NO_PLOT, r.recSRHplothandle);
}

TEST_F(Recombination, WithoutARecordOrPointsNothingChanges) {
    const double x[2] = {0.0, 1.0};
    const int other = ui::PlotXY(ivpanelhandle, IVPANEL_RECOMBINATION_GRAPH, x, x, 2, ui::FAT_LINE,
                                 ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, 0);
    AllBoxes(1);
    // No record exists yet, so the plot made above must survive the redraw.
    Tick(IVPANEL_SHOW_BULK, 1);
    ASSERT_EQ(1u, Drawn().size());
    SimulationRecord& r = Last(0);
    // The record without points now holds the handle of that plot, so a redraw that removed old
    // curves before checking for points would delete it.
    r.ivbulkplothandle = other;
    Tick(IVPANEL_SHOW_BULK, 0);
    ASSERT_EQ(1u, Drawn().size());
    EXPECT_EQ(other, r.ivbulkplothandle);
    RedrawRecombination(ivpanelhandle, IVPANEL_SHOW_BULK, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(1u, Drawn().size());
}

TEST_F(Recombination, ASweepAndARedrawDrawTheSameCurves) {
    const int n = 4;
    SimulationRecord& r = Last(n);
    // The sweep takes its voltages and currents from these work arrays, so they are filled with
    // the same values as the record.
    IVWorkArrays w(n);
    for (int i = 0; i < n; ++i) {
        r.iv_as.push_back(r.rec_v_as[i]);
        r.ivcurrent.push_back(-30.0 + i);
        w.v_as[i] = r.rec_v_as[i];
        w.dcstroom[i] = r.ivcurrent[i];
    }
    // The nine curves are multiples of -2, -0.5, 1 and so on up to 10, so two are negative and the
    // magnitude switch really changes something in both drawings.
    double value = -2.0;
    for (const RecombinationCurve& c : kRecombinationCurves) {
        auto& a = r.*c.values;
        for (int i = 0; i < n; ++i) a[i] = value * (i + 1);
        value += 1.5;
    }
    AllBoxes(1);
    // One box is off, so eight of the nine curves are expected and both paths have to respect the
    // boxes.
    Set(IVPANEL_SHOW_AUGER, 0);
    Set(IVPANEL_ABSOLUTE_RECOMBINATION, 1);
    ShowIVResults(w, n, 0);
    const auto swept = Drawn();
    ASSERT_EQ(8u, swept.size());
    // Within this test the name hides the fixture's Curve function.
    struct Curve {
        std::vector<double> x, y;
        int colour;
    };
    std::vector<Curve> before;
    // Copied by value, because swept holds pointers to plots that the redraw replaces.
    for (const auto* c : swept) before.push_back({c->x, c->y, c->color});
    RedrawRecombination(ivpanelhandle, IVPANEL_SHOW_BULK, ui::EVENT_COMMIT, nullptr, 0, 0);
    const auto redrawn = Drawn();
    ASSERT_EQ(before.size(), redrawn.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].x, redrawn[i]->x) << i;
        // Compared exactly, without a tolerance, so both paths must apply the same factors and
        // magnitudes in the same way.
        EXPECT_EQ(before[i].y, redrawn[i]->y) << i;
        EXPECT_EQ(before[i].colour, redrawn[i]->color) << i;
    }
}

}  // namespace
