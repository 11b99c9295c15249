// Naming of result graphs and curves: graph titles with their scaling, the names of band, defect,
// occupation, small-signal and generation curves, where a characteristic's curve comes from, and
// the coordinates of a point under the axis names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "../support/program_fixture.h"
#include "graphs/curve_identification_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_recresultpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "ui/ui.h"

namespace {

// Checks IdentifyGraph and IdentifyCurve by planting known plot handles and data in the global
// plot tables, simulation records and first measurement, setting the controls that choose the
// view, and comparing the returned texts. Title and Identify wrap the two calls. The fixture lends
// the program its own calculation parameters and clears shared state afterwards, while some tests
// put back single handles themselves. IdentifyGraph also moves the curve-info window, whose
// position the window tests read back from its panel attributes. The constant here must match no
// existing panel handle.
constexpr int kAbsentPanel = 987654;

// Sets a ring to `value`, adding an item with that value when the ring has none.
void SetRing(int panel, int ring, int value) {
    // Absence shows as a negative return code or as an index left at -1. The added item lets tests
    // select modes that a panel itself may not offer, such as 5 or 7.
    int index = -1;
    if (ui::GetIndexFromValue(panel, ring, index, value) < 0 || index < 0)
        ui::InsertListItem(panel, ring, -1, "extra", value);
    ASSERT_GE(ui::SetCtrlVal(panel, ring, value), 0);
}

// Discards the axis names. The call also places the curve-info window, and the window tests use it
// for that effect alone.
std::string Title(int panel, int graph) {
    std::string title, x, y;
    IdentifyGraph(panel, graph, title, x, y);
    return title;
}

struct Named {
    std::string curve;
    std::string point;
};
// The axis names are input here: they end the lines of the point text, so the defaults x and y
// give predictable endings. The point is an index into the curve's data.
Named Identify(int panel, int graph, int plot, int point, const std::string& x = "x", const std::string& y = "y") {
    Named n;
    IdentifyCurve(panel, graph, plot, n.curve, x, y, n.point, point);
    return n;
}

class CurveIdentification : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        calc_ = std::make_unique<CalculationParameters>();
        savedCalc_ = currentCalcVars.calcParas;
        // The global gets a borrowed pointer and calc_ keeps ownership. TearDown puts the old
        // pointer back before the fixture, and calc_ with it, is destroyed.
        currentCalcVars.calcParas = calc_.get();
        savedLayerName_ = zonnecel.layer[0].name;
        zonnecel.layer[0].name = "absorber";
    }
    void TearDown() override {
        currentCalcVars.calcParas = savedCalc_;
        zonnecel.layer[0].name = savedLayerName_;
        // Frees the whole record list, after which the pointer to the newest record would dangle,
        // so that is cleared too.
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        // The first measurement is a global object and not a list node that can be freed, so its
        // fields are reset one by one.
        eerstemeting.listindex = -1;
        eerstemeting.show = 0;
        eerstemeting.ivmeasdata.reset();
        eerstemeting.cvmeasdata.reset();
        eerstemeting.cfmeasdata.reset();
        eerstemeting.qemeasdata.reset();
        eerstemeting.next.reset();
        EBplots.ft_holes.Clear();
        EBplots.ft_electrons.Clear();
        EBplots.ft_x.Clear();
        // Handles are zeroed so that a later test cannot match one planted earlier. Those of the
        // Jn and EFp curves and of the generation panel's occupation curves are not reset here;
        // the tests that plant them set them back to 0.
        EBplots.ft_plothandles = {};
        EBplots.n_plothandle = 0;
        ACplots.plothandles = {};
        Genplots.Rpth_plothandles = {};
        curveFitPlotLookup = nullptr;
        resultsofrecording.batchdef = BatchSetup{};
        ProgramTest::TearDown();
    }

    // One layer with one defect of `levels` levels and `points` energy points.
    void OneDefect(int levels, int points, int distribution) {
        calc_->numberoflayers = 1;
        calc_->srhteller[0] = 1;
        calc_->srh[0][0][0].numberoflevels = levels;
        calc_->defectdiscretisations = points;
        EBplots.distribution[0][0] = distribution;
        EBplots.defect_type[0][0] = 5;  // amphoteric
        // Four places for states, enough for the three charge states of a two-level defect. The
        // arguments follow the same order as the middle ones of Set: layer, defect, state, energy
        // point.
        EBplots.ft_x.Shape(0, 0, 4, points);
        EBplots.ft_holes.Shape(0, 0, 4, points);
        EBplots.ft_electrons.Shape(0, 0, 4, points);
    }

    // Appends at the tail and makes the new record the current one. The list owns its records
    // through unique_ptr, so a returned reference stays valid while further records are added,
    // until TearDown frees the list.
    SimulationRecord& NewRecord(int number) {
        auto rec = std::make_unique<SimulationRecord>();
        rec->simulationnumber = number;
        SimulationRecord* raw = rec.get();
        if (!pointer_naar_eerste) {
            pointer_naar_eerste = std::move(rec);
        } else {
            SimulationRecord* last = pointer_naar_eerste.get();
            while (last->next) last = last->next.get();
            last->next = std::move(rec);
        }
        pointer_naar_huidige = raw;
        return *raw;
    }

    std::unique_ptr<CalculationParameters> calc_;
    CalculationParameters* savedCalc_ = nullptr;
    std::string savedLayerName_;
};

// ---------------------------------------------------------------------------------------------
// Graph titles
// ---------------------------------------------------------------------------------------------

TEST_F(CurveIdentification, IVTitlesFollowTheCurrentModeTheAbsoluteSwitchAndTheLogSwitch) {
    const int iv = ivpanelhandle;
    struct Case {
        int mode, absolute, log;
        const char* title;
    };
    // Modes 1 and 2 choose the scaled and the shifted title; 5, a value without a title of its
    // own, reads as 0. The absolute switch only adds the bars round the leading J, in the scaled
    // title too.
    const Case cases[] = {
        {1, 1, 0, "|J|-V curve, scaled to Jsc: J(V)/Jsc\n(lin-lin plot)"},
        {2, 0, 1, "J-V curve, shifted over Jsc: J(V)+Jsc\n(log-lin plot)"},
        {0, 0, 0, "J-V curve: J(V)\n(lin-lin plot)"},
        {5, 0, 0, "J-V curve: J(V)\n(lin-lin plot)"},
        {5, 1, 0, "|J|-V curve: J(V)\n(lin-lin plot)"},
    };
    for (const Case& c : cases) {
        SetRing(iv, IVPANEL_CURRENT_MODE, c.mode);
        ui::SetCtrlVal(iv, IVPANEL_ABSOLUTE_J, c.absolute);
        ui::SetCtrlVal(iv, IVPANEL_LINLOG, c.log);
        EXPECT_EQ(Title(iv, IVPANEL_GRAPH), c.title) << c.mode << " " << c.absolute;
    }
}

// The abscissa switch picks lambda (1) or photon energy (0), and the absolute switch the bars and
// the last line. The modes in the loop all keep the plain QE title.
TEST_F(CurveIdentification, QETitleNamesTheQuantityOfTheOrdinateMode) {
    const int qe = qepanelhandle;
    ui::SetCtrlVal(qe, QEPANEL_ABSOLUTE, 1);
    SetRing(qe, QEPANEL_QUANTITY, 2);
    ui::SetCtrlVal(qe, QEPANEL_PLOT_ABSCISSA, 1);
    EXPECT_EQ(Title(qe, QEPANEL_GRAPH), "Quantum efficiency: |hv*QE|(lambda)\n(absolue value)");
    ui::SetCtrlVal(qe, QEPANEL_ABSOLUTE, 0);
    ui::SetCtrlVal(qe, QEPANEL_PLOT_ABSCISSA, 0);
    for (int mode : {4, 5, 7, 8, 12}) {
        SetRing(qe, QEPANEL_QUANTITY, mode);
        EXPECT_EQ(Title(qe, QEPANEL_GRAPH), "Quantum efficiency: QE(photon energy)\n(algebraic value)") << mode;
    }
}

// Both ends of the title are pinned and the middle is left open. rfind with position 0 can match
// nowhere but at the start, so it serves as a prefix test, here and further on.
TEST_F(CurveIdentification, CVDopingTitleEndsWithItsOwnLogSwitch) {
    const int cv = cvpanelhandle;
    ui::SetCtrlVal(cv, CVPANEL_DOPING_ABSCISSA, 0);
    ui::SetCtrlVal(cv, CVPANEL_DOPING_LINLOG, 1);
    const std::string title = Title(cv, CVPANEL_DOPING);
    EXPECT_EQ(title.rfind("Apparent doping profile N(x)", 0), 0u) << title;
    EXPECT_TRUE(title.ends_with("side of the SCL)\n(log-lin plot)")) << title;
}

// The first word of the scaling is the ordinate and the second the frequency axis, so neither
// "log-lin" nor "lin-lin" may occur under any of the four switch settings.
TEST_F(CurveIdentification, CfTitlesAlwaysCallTheFrequencyAxisLogarithmic) {
    const int cf = cfpanelhandle;
    for (int cap : {0, 1})
        for (int con : {0, 1}) {
            ui::SetCtrlVal(cf, CFPANEL_CAPACITANCE_LINLOG, cap);
            ui::SetCtrlVal(cf, CFPANEL_CONDUCTANCE_LINLOG, con);
            for (int graph : {CFPANEL_CAPACITANCE, CFPANEL_CONDUCTANCE, CFPANEL_CONDUCTANCE_OVER_OMEGA}) {
                const std::string t = Title(cf, graph);
                EXPECT_EQ(t.find("log-lin"), std::string::npos) << t;
                EXPECT_EQ(t.find("lin-lin"), std::string::npos) << t;
            }
            // G/omega shares its axis map with the conductance graph, so its title follows that switch.
            EXPECT_TRUE(
                Title(cf, CFPANEL_CONDUCTANCE_OVER_OMEGA).ends_with(con == 1 ? "(log-log plot)" : "(lin-log plot)"));
        }
}

// Two failures are told apart: an unknown panel, and a known panel with a control that is no
// graph, here the current-mode ring. For the latter the window falls back to the panel's own top
// and left, 40 and 70.
TEST_F(CurveIdentification, UnknownPanelsAndGraphsAreSaidSoAndTheWindowGoesToThePanelCorner) {
    std::string title, x, y;
    IdentifyGraph(kAbsentPanel, 3, title, x, y);
    EXPECT_EQ(title, "\nUnidentified panel");

    ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_TOP, 40);
    ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_LEFT, 70);
    // Shows that the message replaces an earlier title and is not appended to it.
    title = "old";
    IdentifyGraph(ivpanelhandle, IVPANEL_CURRENT_MODE, title, x, y);
    EXPECT_EQ(title, "Unidentified graph");
    ui::Value top = 0, left = 0;
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_TOP, top);
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_LEFT, left);
    EXPECT_EQ(std::get<int>(top), 40);
    EXPECT_EQ(std::get<int>(left), 70);
}

TEST_F(CurveIdentification, TheWindowStaysOnTheScreen) {
    int width = 0, height = 0;
    ui::GetScreenSize(width, height);
    // With the panel 5 pixels from the screen's lower right corner, the window would run off both
    // edges unless it is moved back.
    ui::SetPanelAttribute(qepanelhandle, ui::PATTR_TOP, height - 5);
    ui::SetPanelAttribute(qepanelhandle, ui::PATTR_LEFT, width - 5);
    std::string title, x, y;
    IdentifyGraph(qepanelhandle, QEPANEL_GRAPH, title, x, y);
    ui::Value top = 0, left = 0, w = 0, h = 0;
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_TOP, top);
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_LEFT, left);
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_WIDTH, w);
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_HEIGHT, h);
    EXPECT_GE(std::get<int>(top), 0);
    EXPECT_LE(std::get<int>(top) + std::get<int>(h), height);
    EXPECT_LE(std::get<int>(left) + std::get<int>(w), width);
    ui::AxisInfo axis;
    ui::GetAxisInfo(qepanelhandle, QEPANEL_GRAPH, ui::XAXIS, axis);
    EXPECT_FALSE(axis.name.empty());
    EXPECT_EQ(x, axis.name) << "the axis names are read from the graph";
}

TEST_F(CurveIdentification, TheWindowGoesBesideTheGraphAndNeverOverIt) {
    int screenWidth = 0, screenHeight = 0;
    ui::GetScreenSize(screenWidth, screenHeight);
    ui::Value w = 0;
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_WIDTH, w);
    const int infoWidth = std::get<int>(w);
    // With the panel's top at 5, the graph's top on the screen is 5 + 30 = 35, which the window
    // must share.
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_GRAPH, ui::ATTR_TOP, 30);
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_GRAPH, ui::ATTR_WIDTH, 400);
    struct Case {
        int panelLeft, graphLeft;
        bool right;
    };
    // Room on the right; and a graph that ends at the screen's right edge, with room on its left.
    for (const Case& c : {Case{10, 20, true}, Case{0, screenWidth - 400, false}}) {
        ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_TOP, 5);
        ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_LEFT, c.panelLeft);
        ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_GRAPH, ui::ATTR_LEFT, c.graphLeft);
        Title(ivpanelhandle, IVPANEL_GRAPH);
        ui::Value top = 0, left = 0;
        ui::GetPanelAttribute(curveinfohandle, ui::PATTR_TOP, top);
        ui::GetPanelAttribute(curveinfohandle, ui::PATTR_LEFT, left);
        EXPECT_EQ(std::get<int>(top), 35);
        // In the first case the graph starts at 10 + 20 = 30 and ends at 430, where the window
        // must start. In the second it starts at screenWidth - 400 and ends at the screen's edge,
        // so the window must end where the graph starts.
        const int graphLeft = c.panelLeft + c.graphLeft, graphRight = graphLeft + 400;
        if (c.right)
            EXPECT_EQ(std::get<int>(left), graphRight);
        else
            EXPECT_EQ(std::get<int>(left) + infoWidth, graphLeft);
    }
}

// A graph as wide as the screen leaves no room beside it: the window covers the half of the graph
// away from the clicked point.
TEST_F(CurveIdentification, AGraphAsWideAsTheScreenKeepsTheClickedPointInView) {
    int screenWidth = 0, screenHeight = 0;
    ui::GetScreenSize(screenWidth, screenHeight);
    ui::Value w = 0;
    ui::GetPanelAttribute(curveinfohandle, ui::PATTR_WIDTH, w);
    const int infoWidth = std::get<int>(w);
    // A precondition: each half of the graph must have room for the window, or covering one half
    // could not spare the other.
    ASSERT_LT(2 * infoWidth, screenWidth);
    ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_TOP, 0);
    ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_LEFT, 0);
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_GRAPH, ui::ATTR_LEFT, 0);
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_GRAPH, ui::ATTR_WIDTH, screenWidth);
    const double v[] = {0.0, 0.25, 0.5, 0.75, 1.0}, j[] = {1, 2, 3, 4, 5};
    const int plot = ui::PlotXY(ivpanelhandle, IVPANEL_GRAPH, v, j, 5, ui::THIN_LINE, 0, ui::LINE_SOLID, 0);
    ASSERT_GT(plot, 0);
    // Fixing the axis at 0 to 1 ties data to pixels: v = 0.25 lies a quarter of the way across,
    // which pointX below relies on.
    ui::SetAxisRange(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS, ui::MANUAL, 0.0, 1.0);
    // Index 2 (v = 0.5) is left out: it lies on the border between the halves and belongs to
    // neither side.
    for (int point : {0, 1, 3, 4}) {
        SCOPED_TRACE(point);
        // IdentifyGraph takes no point argument, so the clicked point has to reach it through the
        // graph's cursor.
        ui::SetGraphCursorIndex(ivpanelhandle, IVPANEL_GRAPH, 1, plot, point);
        Title(ivpanelhandle, IVPANEL_GRAPH);
        ui::Value left = 0;
        ui::GetPanelAttribute(curveinfohandle, ui::PATTR_LEFT, left);
        const int pointX = static_cast<int>(v[point] * screenWidth);
        const bool covers = std::get<int>(left) <= pointX && pointX <= std::get<int>(left) + infoWidth;
        EXPECT_FALSE(covers) << "window from " << std::get<int>(left) << ", point at " << pointX;
    }
}

// ---------------------------------------------------------------------------------------------
// Curves of the energy-band, small-signal and generation panels
// ---------------------------------------------------------------------------------------------

TEST_F(CurveIdentification, ChargeStatesOfATwoLevelDefectLieBetweenTheLevelsThatBoundThem) {
    OneDefect(2, 1, 0);
    EBplots.level_kind[0][0][0] = 4;  // "+/0": state 0 carries +1
    EBplots.level_kind[0][0][1] = 3;
    EBplots.energy_reference[0][0] = 0;
    EBplots.ft_Et[0][0][0][0] = 0.4;
    EBplots.ft_Et[0][0][1][0] = 0.75;
    for (int s = 0; s < 3; ++s) EBplots.ft_plothandles[0][0][s][0] = 900 + s;
    // The abscissa is planted under state 0 alone, yet the point text of handle 901, which is
    // state 1, must show it: the states share one x. The occupation itself is read from the
    // state's own entry.
    EBplots.ft_x.Set(2, 0, 0, 0, 0, 0.125);
    EBplots.ft_holes.Set(2, 0, 0, 1, 0, 0.25);
    SetRing(ebpanelhandle, EBPANEL_OCCUPATION_MODE, 2);

    // Two levels separate three charge states. Kind 4 at the first level starts the count at +1,
    // and each next state is one lower.
    const char* const charge[] = {"charge: 1\n", "charge: 0\n", "charge: -1\n"};
    // An outer state borders on one level and names that one; the middle state lies between both,
    // hence the pair 0.4 and 0.75.
    const char* const energy[] = {"at EV +  0.4000 eV)", "at EV + ( 0.4000;  0.7500) eV)", "at EV +  0.7500 eV)"};
    for (int s = 0; s < 3; ++s) {
        const Named n = Identify(ebpanelhandle, EBPANEL_OCCUPATIONS, 900 + s, 2, "x (um)", "f_t");
        EXPECT_EQ(n.curve.rfind("occupation probability of traps:\n charge distribution\n\tLayer 1 = absorber, "
                                "trap #1, ",
                                0),
                  0u)
            << n.curve;
        EXPECT_NE(n.curve.find(charge[s]), std::string::npos) << n.curve;
        EXPECT_TRUE(n.curve.ends_with(std::string("(sub-level 1/1 ") + energy[s])) << n.curve;
    }
    EXPECT_EQ(Identify(ebpanelhandle, EBPANEL_OCCUPATIONS, 901, 2, "x (um)", "f_t").point,
              "point # 2\n   1.2500e-01 x (um)\n   2.5000e-01 f_t");

    EBplots.level_kind[0][0][0] = 0;  // a neutral first level: no state changes charge
    for (int s = 0; s < 3; ++s)
        EXPECT_NE(Identify(ebpanelhandle, EBPANEL_OCCUPATIONS, 900 + s, 0).curve.find("charge: 0\n"),
                  std::string::npos);
}

TEST_F(CurveIdentification, OccupationViewsNameTheLevelItsReferenceAndTheOccupationShown) {
    OneDefect(1, 1, 0);
    EBplots.level_kind[0][0][0] = 3;
    EBplots.optically_active[0][0][0] = 1;
    EBplots.ft_Et[0][0][0][0] = 0.5;
    EBplots.ft_plothandles[0][0][0][0] = 700;
    EBplots.ft_holes.Set(1, 0, 0, 0, 0, 0.3);
    EBplots.ft_electrons.Set(1, 0, 0, 0, 0, 0.7);
    SetRing(ebpanelhandle, EBPANEL_OCCUPATION_MODE, 1);

    struct Case {
        int reference;
        const char* text;
    };
    // The unknown reference 7 reads as EV. Keep an EV case last, because the exact comparison
    // after the loop expects "EV +".
    for (const Case& c : {Case{1, "Ei + "}, Case{2, "EC - "}, Case{7, "EV + "}, Case{0, "EV + "}}) {
        EBplots.energy_reference[0][0] = c.reference;
        const Named n = Identify(ebpanelhandle, EBPANEL_OCCUPATIONS, 700, 1);
        EXPECT_TRUE(n.curve.ends_with(std::string("(sub-level 1/1 at ") + c.text + " 0.5000 eV)")) << n.curve;
    }
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_ELECTRONS, 0);
    Named n = Identify(ebpanelhandle, EBPANEL_OCCUPATIONS, 700, 1);
    EXPECT_EQ(n.curve,
              "occupation probability of traps: hole occupation\n\tLayer 1 = absorber, trap #1, level #1 {0/-}\n"
              "amphoteric type; single level; optically active\n(sub-level 1/1 at EV +  0.5000 eV)");
    EXPECT_TRUE(n.point.ends_with("3.0000e-01 y"));
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_ELECTRONS, 1);
    n = Identify(ebpanelhandle, EBPANEL_OCCUPATIONS, 700, 1);
    EXPECT_NE(n.curve.find(" [VELDO 2.8 and earlier]"), std::string::npos);
    EXPECT_TRUE(n.point.ends_with("7.0000e-01 y")) << n.point;

    // The generation panel's occupation graph names the same curve the same way.
    Genplots.ft_plothandles[0][0][0][0] = 701;
    // Depends on the electron switch still being 1, since n was taken with that setting.
    EXPECT_EQ(Identify(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS, 701, 1).curve, n.curve);
    Genplots.ft_plothandles[0][0][0][0] = 0;
}

TEST_F(CurveIdentification, SmallSignalCurvesTakeTheirValueFromAmplitudeAndPhase) {
    ACplots.plothandles = {};
    // Each graph has four places in the table, so indexes 0 and 4 are the same curve of the family
    // in the upper and the lower left graph.
    ACplots.plothandles[0] = 501;  // top-left, first curve
    ACplots.plothandles[4] = 505;  // bottom-left, first curve
    ACplots.plothandles[3] = 504;  // top-left, fourth place
    ACplots.Fn_amplitude[0] = 2.0;
    ACplots.jn_amplitude[0] = 2.0;
    struct Case {
        int ring, plot, graph;
        double phase;
        const char* name;
        double y;
    };
    const double A = 2.0;
    // Amplitude 2 at 60 degrees gives a real part of 2 * cos 60 = 1 and an imaginary part of 2 *
    // sin 60 = 1.7321. Ring value 2 shows the phase itself in the lower graph, and 180 degrees
    // turns the real part into -2.
    const Case cases[] = {
        {3, 501, ACPANEL_GRAPH_3, 60.0, "AC electron Fermi level: Real(EFn(x))", A * 0.5},
        {3, 505, ACPANEL_GRAPH_1, 60.0, "AC electron Fermi level: Imag(EFn(x))", A * std::sqrt(3.0) / 2.0},
        {3, 501, ACPANEL_GRAPH_3, 90.0, "AC electron Fermi level: Real(EFn(x))", 0.0},
        {3, 505, ACPANEL_GRAPH_1, 90.0, "AC electron Fermi level: Imag(EFn(x))", A},
        {2, 505, ACPANEL_GRAPH_1, 60.0, "AC electron Fermi level: arg(EFn(x))", 60.0},
        {0, 501, ACPANEL_GRAPH_3, 60.0, "AC electron current: |jn(x)|", A},
        {1, 501, ACPANEL_GRAPH_3, 180.0, "AC electron current: Re(jn(x))", -A},
    };
    for (const Case& c : cases) {
        SetRing(acpanelhandle, ACPANEL_LEFT_QUANTITY, c.ring);
        ACplots.Fn_phase[0] = c.phase;
        ACplots.jn_phase[0] = c.phase;
        const Named n = Identify(acpanelhandle, c.graph, c.plot, 0);
        EXPECT_EQ(n.curve, c.name);
        double y = 1e9;
        // The last line of the point text starts with the ordinate. Reading it as a number allows
        // a tolerance, which a text comparison would not: the cosine of 90 degrees is not exactly
        // 0 in floating point.
        ASSERT_EQ(std::sscanf(n.point.substr(n.point.rfind('\n') + 1).c_str(), "%lf", &y), 1) << n.point;
        // The floor of 1 keeps the tolerance from vanishing when 0 is expected. At 60 it is 6e-3,
        // enough for the rounding to five printed digits.
        EXPECT_NEAR(y, c.y, 1e-4 * std::max(1.0, std::fabs(c.y))) << c.name << " " << c.phase;
    }
    SetRing(acpanelhandle, ACPANEL_LEFT_QUANTITY, 3);
    ACplots.Fn_phase[0] = 60.0;
    EXPECT_TRUE(Identify(acpanelhandle, ACPANEL_GRAPH_3, 501, 0).point.ends_with(" 1.0000e+00 y"));
    // The fourth place of a three-curve family and an unknown display mode name nothing.
    SetRing(acpanelhandle, ACPANEL_LEFT_QUANTITY, 2);
    // Handle 504 does stand in the table, but this setting has three curves, so it gets neither a
    // name nor coordinates.
    const Named fourth = Identify(acpanelhandle, ACPANEL_GRAPH_3, 504, 0);
    EXPECT_EQ(fourth.curve, "curve not identified:\nplothandle not found");
    EXPECT_EQ(fourth.point, "");
    SetRing(acpanelhandle, ACPANEL_LEFT_QUANTITY, 7);
    EXPECT_EQ(Identify(acpanelhandle, ACPANEL_GRAPH_3, 501, 0).curve, "curve not identified:\nplothandle not found");
}

TEST_F(CurveIdentification, HoleCaptureIsNamedRpthWithItsOwnValues) {
    OneDefect(1, 1, 0);
    Genplots.Rpth_plothandles[0][0][0] = 611;
    // The indexes run point, layer, defect, level. The text must take both the value and the
    // position from point 3.
    Genplots.Rpth[3][0][0][0] = 4.5e18;
    Genplots.x_layer[3][0] = 0.75;
    const Named n = Identify(generationpanelhandle, GENERATIONPANEL_GENERATION, 611, 3);
    EXPECT_EQ(n.curve.rfind("thermal recombination of holes: Rpth(x)\n(capture from Valence Band to defect)\n\tLayer 1 "
                            "= absorber, trap #1, level #1\namphoteric type; single level; ",
                            0),
              0u)
        << n.curve;
    EXPECT_EQ(n.point, "point # 3\n   7.5000e-01 x\n   4.5000e+18 y");
}

TEST_F(CurveIdentification, ACurrentPointKeepsItsSignInTheCellsConventionWhileTheGraphShowsMagnitudes) {
    EBplots.jn_plothandle = 331;
    EBplots.jn[1] = 12.5;
    EBplots.x_um[1] = 0.5;
    const int saved = zonnecel.signJ;
    // The switch makes the graph show magnitudes; the point text must ignore it and give the
    // stored 12.5 times signJ.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_ABSOLUTE_J, 1);
    for (int sign : {1, -1}) {
        zonnecel.signJ = sign;
        const Named n = Identify(ebpanelhandle, EBPANEL_CURRENTS, 331, 1);
        EXPECT_EQ(n.curve, "Electron current density: Jn(x)");
        EXPECT_EQ(n.point, sign > 0 ? "point # 1\n   5.0000e-01 x\n   1.2500e+01 y"
                                    : "point # 1\n   5.0000e-01 x\n  -1.2500e+01 y");
    }
    // The checks in the loop are EXPECTs, which let the test go on after a failure, so this
    // restore of the global is still reached.
    zonnecel.signJ = saved;
    EBplots.jn_plothandle = 0;
}

TEST_F(CurveIdentification, TheHoleFermiLevelCarriesItsSymbol) {
    EBplots.EFp_plothandle = 321;
    EXPECT_EQ(Identify(ebpanelhandle, EBPANEL_BANDS, 321, 0).curve, "Hole Fermi level: EFp(x)");
    EBplots.EFp_plothandle = 0;
}

// ---------------------------------------------------------------------------------------------
// Where characteristic curves come from
// ---------------------------------------------------------------------------------------------

TEST_F(CurveIdentification, SimulationRecordsTellTheirRun) {
    SimulationRecord& single = NewRecord(1);
    single.ivplothandle = 41;
    single.starttime = "13-12-2026 at 9:07:02";
    single.deffilename = "example.def";
    single.iv_as = {0.0, 0.05, 0.08, 0.1};
    single.ivcurrent = {-30.0, -29.5, -29.0, -28.3};

    SimulationRecord& batch = NewRecord(2);
    batch.ivplothandle = 42;
    batch.numberofbatchparameters = 1;
    // Batch steps count from 1, so 3 of 5 prints as 3/5; the fit step further down counts from 0
    // and prints as 1/4.
    batch.batchstepnumber = 3;
    batch.batchtotalnumberofsteps = 5;
    batch.deffilebatch = 1;
    batch.deffilename = "a.def";
    batch.batchparameterstrings[0] = "T (K):\t300";

    SimulationRecord& fit = NewRecord(3);
    fit.ivplothandle = 43;
    fit.numberoffitparameters = 1;
    fit.fitstepnumber = 0;
    fit.fittotalnumberofsteps = 4;
    fit.fitparameterstrings[0] = "mu_n:\t10";
    fit.deffilename = "a.def";

    SetRing(ivpanelhandle, IVPANEL_CURRENT_MODE, 0);
    Named n = Identify(ivpanelhandle, IVPANEL_GRAPH, 41, 3, "V (Volt)", "J (mA/cm2)");
    EXPECT_EQ(n.curve, "Single shot simulation # 1\n13-12-2026 at 9:07:02\nDefinition file: example.def");
    EXPECT_EQ(n.point, "point # 3\n   1.0000e-01 V (Volt)\n  -2.8300e+01 J (mA/cm2)");

    EXPECT_EQ(Identify(ivpanelhandle, IVPANEL_GRAPH, 42, 0).curve,
              "Batch simulation 2: 1 param., step 3/5\nDefinition file: a.def\nT (K):\t300");
    // The value 1 put the definition file before the parameters; 0 puts it behind them, after a
    // line of dashes.
    batch.deffilebatch = 0;
    EXPECT_EQ(Identify(ivpanelhandle, IVPANEL_GRAPH, 42, 0).curve,
              "Batch simulation 2: 1 param., step 3/5\nT (K):\t300\n---\nDefinition file: a.def");
    EXPECT_EQ(Identify(ivpanelhandle, IVPANEL_GRAPH, 43, 0).curve,
              "Curve fitting 3: 1 param., step 1/4\nmu_n:\t10\nDefinition file: a.def");

    // J/Jsc of a curve without a determined Jsc has no point to show.
    SetRing(ivpanelhandle, IVPANEL_CURRENT_MODE, 1);
    EXPECT_EQ(Identify(ivpanelhandle, IVPANEL_GRAPH, 41, 3, "V", "J").point,
              "point # 3\n   0.0000e+00 V\n   0.0000e+00 J");
    single.ivparameters.Jsc = -28.3;
    // The flag matters as well as the value: with both set the ordinate is -28.3 / -28.3 = 1,
    // whereas without them both coordinates were given as zero.
    single.ivparameters.Jscvalid = 1;
    EXPECT_EQ(Identify(ivpanelhandle, IVPANEL_GRAPH, 41, 3, "V", "J").point,
              "point # 3\n   1.0000e-01 V\n   1.0000e+00 J");
}

TEST_F(CurveIdentification, CharacteristicPointsAreConvertedAsTheGraphsShowThem) {
    SimulationRecord& r = NewRecord(1);
    r.qeplothandle = 51;
    r.qe_as = {620.0};
    r.hv_as = {2.0};
    r.qe = {50.0};
    r.requests[REQUEST_QE].ndone = 1;
    r.cfGomegaplothandle = 52;
    r.cfZplothandle = 53;
    // omega is 2 pi f, so the G / omega checked below is 1e-3 / 6283.2 = 1.5915e-07.
    r.cf_as = {1000.0};
    r.cfcon = {1e-3};
    r.cfZre = {12.0};
    r.cfZim = {-3.0};
    r.cvNplothandle = 54;
    r.cv_as = {0.0, -0.5};
    // Both possible abscissae are filled, with different values: with the switch at 1 the text
    // must take W = 0.4 and not x = 0.2. The voltage -0.5 of the same point goes into the header.
    r.cvx = {0.1, 0.2};
    r.cvW = {0.3, 0.4};
    r.cvN = {1e16, 2e16};

    // Spectral response: QE / 100 / hv at 2 eV and 50 %.
    SetRing(qepanelhandle, QEPANEL_QUANTITY, 9);
    ui::SetCtrlVal(qepanelhandle, QEPANEL_PLOT_ABSCISSA, 0);
    EXPECT_TRUE(Identify(qepanelhandle, QEPANEL_GRAPH, 51, 0).point.ends_with("\n   2.5000e-01 y"));
    // G / omega at 1 mS and 1 kHz.
    EXPECT_TRUE(Identify(cfpanelhandle, CFPANEL_CONDUCTANCE_OVER_OMEGA, 52, 0).point.ends_with("\n   1.5915e-07 y"));
    // Neither axis of this graph is the frequency, so the point text adds it as a third line.
    EXPECT_EQ(Identify(cfpanelhandle, CFPANEL_NYQUIST, 53, 0, "Re(Z)", "-Im(Z)").point,
              "point # 0:    1.2000e+01 Re(Z)\n" + std::string(17, ' ') + "  -3.0000e+00 -Im(Z)\n" +
                  std::string(17, ' ') + "   1.0000e+03 f (Hz)");
    ui::SetCtrlVal(cvpanelhandle, CVPANEL_DOPING_ABSCISSA, 1);
    EXPECT_EQ(Identify(cvpanelhandle, CVPANEL_DOPING, 54, 1, "W", "N").point,
              "point # 1 (at V = -0.500000 Volt)\n   4.0000e-01 W\n   2.0000e+16 N");
}

TEST_F(CurveIdentification, AMeasuredCurveNamesItsFileAndTheFilesDate) {
    const std::string path = std::string(::testing::TempDir()) + "cell.iv";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("V\tJ\n", f);
    std::fclose(f);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    std::tm t{};
    localtime_r(&st.st_mtime, &t);

    eerstemeting.listindex = 0;
    eerstemeting.typeindex = 0;
    eerstemeting.type = MEAS_IV;
    eerstemeting.show = 1;
    eerstemeting.filename = path;
    eerstemeting.ivmeasdata = std::make_unique<IVMeasData>();
    eerstemeting.ivmeasdata->plothandle = 61;
    eerstemeting.ivmeasdata->V = {0.5};
    eerstemeting.ivmeasdata->J = {-20.0};
    SetRing(ivpanelhandle, IVPANEL_CURRENT_MODE, 0);
    // std::tm counts months from 0 and years from 1900, hence the additions. The expected text
    // stops after the date, and only that prefix is compared.
    const std::string expected = "Measurement 1\nfile: cell.iv\ndate: " + std::to_string(t.tm_mday) + "-" +
                                 std::to_string(t.tm_mon + 1) + "-" + std::to_string(t.tm_year + 1900) + ", ";
    Named n = Identify(ivpanelhandle, IVPANEL_GRAPH, 61, 0);
    EXPECT_EQ(n.curve.rfind(expected, 0), 0u) << n.curve;
    // A measurement that is not shown owns no curve.
    eerstemeting.show = 0;
    n = Identify(ivpanelhandle, IVPANEL_GRAPH, 61, 0);
    EXPECT_EQ(n.curve, "curve not identified:\nplothandle not found");
    // A miss on this panel gives a point of zeros, unlike on the energy-band panel, where the
    // point text stays empty.
    EXPECT_EQ(n.point, "point # 0\n   0.0000e+00 x\n   0.0000e+00 y");
    std::remove(path.c_str());
}

TEST_F(CurveIdentification, ARecordingNamesTheParametersThatVaryWithItsAbscissa) {
    SimulationRecord& r = NewRecord(4);
    r.recordplothandle = 71;
    r.numberofbatchparameters = 5;
    r.recordpoints = 6;
    r.batchtotalnumberofsteps = 12;
    r.deffilename = "a.def";
    for (int i = 0; i < 5; ++i) r.batchparameterstrings[i] = std::string("p").append(std::to_string(i)).append(":\t").append(std::to_string(i));
    // Parameter 2 is the abscissa, so it takes several values. Parameter 3 varies with it because
    // it is marked simultaneous; 4 is not marked, so it keeps its own value.
    resultsofrecording.batchdef.bp[3].simultaneous = 1;
    resultsofrecording.batchdef.bp[4].simultaneous = 0;
    SetRing(recresultpanelhandle, RECRESULTPANEL_ABSCISSA, 2);
    EXPECT_EQ(Identify(recresultpanelhandle, RECRESULTPANEL_GRAPH, 71, 0).curve,
              "Batch simulation 4: 5 param., 6 steps of 12\np0:\t0\np1:\t1\np2: several values\np3: several "
              "values\np4:\t4\n---\nDefinition file: a.def");
    // Against the definition files, with the first parameter tied to them.
    resultsofrecording.batchdef.bp[0].simultaneous = 1;
    r.deffilebatch = 1;
    // -1 selects the definition files as abscissa. The run of simultaneous parameters then starts
    // at 0 and ends at 1, which is unmarked, so 3 prints its own value although its mark is still
    // set.
    SetRing(recresultpanelhandle, RECRESULTPANEL_ABSCISSA, -1);
    EXPECT_EQ(Identify(recresultpanelhandle, RECRESULTPANEL_GRAPH, 71, 0).curve,
              "Batch simulation 4: 5 param., 6 steps of 12\nSeveral Definition files\np0: several "
              "values\np1:\t1\np2:\t2\np3:\t3\np4:\t4");
}

TEST_F(CurveIdentification, CurveFitPointsShowOnlyTheBracketedUnits) {
    // Knows one plot, 81, and reports failure for others. TearDown clears the hook, so it does not
    // outlive the test.
    curveFitPlotLookup = [](int plot, int, PlotListPoint& p) {
        if (plot != 81) return false;
        p.x = 3.0;
        p.y = 0.5;
        p.xname = "iteration";
        p.yname = "chi";
        return true;
    };
    // The bracketed part of each axis name becomes the unit, giving (-) and (cm2/Vs), while the
    // names in the curve text come from the lookup.
    const Named n = Identify(curvefitplotpanelhandle, CURVEFITPLOTPANEL_GRAPH, 81, 2, "step[-]", "mu_n [cm2/Vs]");
    EXPECT_EQ(n.curve, "curvefitting data:\nx-data: iteration\ny-data: chi");
    EXPECT_EQ(n.point, "point # 2\n   3.0000e+00 (-)\n   5.0000e-01 (cm2/Vs)");
}

// On a known panel the curve text says that the handle was not found, and for the bands graph the
// point text stays empty. An absent panel adds a line to the curve text and names the point it
// could not place.
TEST_F(CurveIdentification, NothingFoundAndUnknownPanelsSaySo) {
    Named n = Identify(ivpanelhandle, IVPANEL_GRAPH, 999, 4);
    EXPECT_EQ(n.curve, "curve not identified:\nplothandle not found");
    n = Identify(ebpanelhandle, EBPANEL_BANDS, 999, 4);
    EXPECT_EQ(n.curve, "curve not identified:\nplothandle not found");
    EXPECT_EQ(n.point, "");
    n = Identify(kAbsentPanel, 3, 999, 4);
    EXPECT_EQ(n.curve, "curve not identified:\nplothandle not found\nUnidentified panel/graph/curve");
    EXPECT_EQ(n.point, "coordinates of point # 4 could not be identified");
}

}  // namespace
