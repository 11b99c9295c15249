// The admittance-spectroscopy panel driven headless: the linked settings, the dimming per axis
// choice, the defaults flag, the estimates written from a calculation set, the axis titles and
// the graph of simulated and measured curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/as_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/ids_aspanel.h"
#include "model/ids_cfpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

double D(int control) {
    double v = 0.0;
    ui::GetCtrlVal(ASpanelhandle, control, v);
    return v;
}

void Set(int control, double v) { ui::SetCtrlVal(ASpanelhandle, control, v); }
void SetInt(int control, int v) { ui::SetCtrlVal(ASpanelhandle, control, v); }

bool Dimmed(int control) {
    int d = 0;
    ui::GetCtrlAttributeInt(ASpanelhandle, control, ui::ATTR_DIMMED, d);
    return d != 0;
}

bool PanelVisible(int panel) {
    ui::Value v = 0;
    ui::GetPanelAttribute(panel, ui::PATTR_VISIBLE, v);
    return std::get<int>(v) != 0;
}

void Commit(int control) { CalculateAS(ASpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0); }

class ASPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterASPanelCallbacks();
        savedCalc_ = currentCalcVars.calcParas;
        currentCalcVars.calcParas = nullptr;
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        eerstemeting.listindex = -1;
        eerstemeting.next.reset();
    }
    void TearDown() override {
        currentCalcVars.calcParas = savedCalc_;
        currentCalcVars.mesh = MeshData{};
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        eerstemeting.cfmeasdata.reset();
        eerstemeting.listindex = -1;
        programtest::ProgramTest::TearDown();
    }
    SimulationRecord& AddRecord(int colour) {
        auto fresh = std::make_unique<SimulationRecord>();
        SimulationRecord* r = fresh.get();
        r->requests[REQUEST_CF] = {1, 1e2, 1e7, 6, 6};
        r->cf_as = {1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
        r->cfcap = {10, 9.5, 8, 6.5, 6, 5.9};
        r->cfcolour = colour;
        if (!pointer_naar_eerste)
            pointer_naar_eerste = std::move(fresh);
        else
            pointer_naar_huidige->next = std::move(fresh);
        pointer_naar_huidige = r;
        return *r;
    }
    // A measured C-f curve of 21 points at 250 K as the head of the measurement list.
    Measurement& AddMeasured(int show) {
        Measurement& m = eerstemeting;
        m.listindex = 0;
        m.type = MEAS_CF;
        m.npoints = 21;
        m.show = show;
        m.temperature = 250.0;
        m.cfmeasdata = std::make_unique<CfMeasData>();
        CfMeasData& d = *m.cfmeasdata;
        for (int i = 0; i < 21; ++i) {
            d.f.push_back(std::pow(10.0, 2.0 + 0.25 * i));
            d.C.push_back(8.0 - 2.0 * std::tanh(0.5 * (i - 10)));
        }
        for (std::vector<double>* a : {&d.Nt, &d.Et, &d.deriv}) a->assign(21, 0.0);
        return m;
    }
    std::vector<int> Plots() const { return ui::GetGraphPlots(ASpanelhandle, ASPANEL_GRAPH); }
    std::string AxisName(int axis) const {
        ui::AxisInfo info;
        ui::GetAxisInfo(ASpanelhandle, ASPANEL_GRAPH, axis, info);
        return info.name;
    }

    CalculationParameters* savedCalc_ = nullptr;
};

// The panel starts from the values the program sets: 1e12 1/s (2.2222e7 1/s/K^2), Vbi 1 V, E0 1 eV,
// rho 1, beta 0, f_ref 1e4 Hz, formula 0, Er 0, both axes 0, the two-prefactor switch off and hidden.
TEST_F(ASPanel, StartValues) {
    EXPECT_EQ(1e12, D(ASPANEL_ESCAPE_FREQUENCY));
    EXPECT_NEAR(2.2222e7, D(ASPANEL_T2_PREFACTOR), 1e3);
    EXPECT_EQ(1.0, D(ASPANEL_VBI));
    EXPECT_EQ(1.0, D(ASPANEL_E0));
    EXPECT_EQ(1.0, D(ASPANEL_RATIO));
    EXPECT_EQ(0.0, D(ASPANEL_COEFFICIENT));
    EXPECT_EQ(1e4, D(ASPANEL_REFERENCE_FREQUENCY));
    EXPECT_EQ(0.0, D(ASPANEL_FORMULA_ENERGY));
    int v = -1;
    for (int c : {ASPANEL_FORMULA, ASPANEL_X_AXIS, ASPANEL_Y_AXIS, ASPANEL_TWO_PREFACTORS}) {
        ui::GetCtrlVal(ASpanelhandle, c, v);
        EXPECT_EQ(0, v) << c;
    }
    ui::GetCtrlAttributeInt(ASpanelhandle, ASPANEL_TWO_PREFACTORS, ui::ATTR_VISIBLE, v);
    EXPECT_EQ(0, v);
    // rho is kept above 0.
    Set(ASPANEL_RATIO, 0.0);
    EXPECT_GT(D(ASPANEL_RATIO), 0.0);
}

// The prefactor pair: 22 = 90000 gives 21 = 2, 21 = 3 gives 22 = 135000, another control neither.
TEST_F(ASPanel, ThePrefactorPair) {
    Set(ASPANEL_ESCAPE_FREQUENCY, 90000.0);
    UpdateAspanel(ASpanelhandle, ASPANEL_ESCAPE_FREQUENCY);
    EXPECT_NEAR(2.0, D(ASPANEL_T2_PREFACTOR), 1e-12);
    Set(ASPANEL_T2_PREFACTOR, 3.0);
    UpdateAspanel(ASpanelhandle, ASPANEL_T2_PREFACTOR);
    EXPECT_EQ(135000.0, D(ASPANEL_ESCAPE_FREQUENCY));
    Set(ASPANEL_T2_PREFACTOR, 5.0);
    UpdateAspanel(ASpanelhandle, ASPANEL_VBI);
    EXPECT_EQ(135000.0, D(ASPANEL_ESCAPE_FREQUENCY));
    EXPECT_EQ(5.0, D(ASPANEL_T2_PREFACTOR));
}

// The built-in-voltage group with the Nt axis and the temperature-dependent switch on: rho 1
// gives beta 0 and Vbi = E0; a commit of Vbi recomputes rho and beta from E0 and Vbi; beta gives
// rho; with the switch off the group is left alone.
TEST_F(ASPanel, TheBuiltInVoltageGroup) {
    SetInt(ASPANEL_VBI_FROM_TEMPERATURE, 1);
    Set(ASPANEL_E0, 1.3);
    Set(ASPANEL_VBI, 0.2);
    Set(ASPANEL_COEFFICIENT, 5.0);
    Set(ASPANEL_RATIO, 1.0);
    UpdateAspanel(ASpanelhandle, ASPANEL_RATIO);
    EXPECT_EQ(0.0, D(ASPANEL_COEFFICIENT));
    EXPECT_EQ(1.3, D(ASPANEL_VBI));

    Set(ASPANEL_VBI, 1.1);
    Commit(ASPANEL_VBI);
    const double rho = std::exp((1.1 - 1.3) / 0.0259);
    EXPECT_NEAR(rho, D(ASPANEL_RATIO), 1e-12 * rho);
    EXPECT_NEAR(-1000.0 * 0.0259 / 300.0 * std::log(rho), D(ASPANEL_COEFFICIENT), 1e-12);
    EXPECT_NEAR(1.1, D(ASPANEL_VBI), 1e-12);
    EXPECT_EQ(1.3, D(ASPANEL_E0));

    // beta = -(0.0259/0.3) ln rho back to rho, and Vbi = E0 - 0.3 beta.
    Set(ASPANEL_COEFFICIENT, 0.6);
    UpdateAspanel(ASpanelhandle, ASPANEL_COEFFICIENT);
    EXPECT_NEAR(std::exp(-0.6 * 0.3 / 0.0259), D(ASPANEL_RATIO), 1e-9 * D(ASPANEL_RATIO));
    EXPECT_NEAR(1.3 - 0.3 * 0.6, D(ASPANEL_VBI), 1e-12);

    SetInt(ASPANEL_VBI_FROM_TEMPERATURE, 0);
    Set(ASPANEL_RATIO, 2.0);
    UpdateAspanel(ASpanelhandle, ASPANEL_RATIO);
    EXPECT_NEAR(1.3 - 0.3 * 0.6, D(ASPANEL_VBI), 1e-12);
    SetInt(ASPANEL_VBI_FROM_TEMPERATURE, 1);
    SetInt(ASPANEL_Y_AXIS, 1);
    UpdateAspanel(ASpanelhandle, ASPANEL_RATIO);
    EXPECT_NEAR(1.3 - 0.3 * 0.6, D(ASPANEL_VBI), 1e-12);
}

// Which settings each axis choice uses.
TEST_F(ASPanel, DimmingPerAxisChoice) {
    struct Case {
        int x, y, formula, temperature, two;
        std::vector<int> enabled, dimmed;
    };
    const int F = ASPANEL_FORMULA, R = ASPANEL_REFERENCE_FREQUENCY, ER = ASPANEL_FORMULA_ENERGY, V = ASPANEL_VBI,
              SW = ASPANEL_VBI_FROM_TEMPERATURE, E0 = ASPANEL_E0, B = ASPANEL_COEFFICIENT, RHO = ASPANEL_RATIO,
              TWO = ASPANEL_TWO_PREFACTORS, XI = ASPANEL_T2_PREFACTOR, NU = ASPANEL_ESCAPE_FREQUENCY,
              LO = ASPANEL_PREFACTOR_LOW, HI = ASPANEL_PREFACTOR_HIGH, ES = ASPANEL_SWITCH_ENERGY;
    const Case cases[] = {
        {0, 0, 0, 0, 0, {F, R, V, SW, TWO, XI, NU}, {ER, E0, B, RHO, LO, HI, ES}},
        {0, 0, 1, 1, 0, {F, R, ER, V, SW, E0, B, RHO}, {}},
        {0, 3, 1, 1, 0, {R}, {F, ER, V, SW, E0, B, RHO}},
        {0, 1, 0, 0, 0, {XI, NU, TWO}, {F, R, ER, V, SW, E0, B, RHO}},
        {0, 2, 0, 0, 0, {}, {F, R, ER, V, SW, E0, B, RHO}},
        {1, 0, 0, 0, 0, {F}, {TWO, XI, NU, LO, HI, ES}},
        {2, 0, 0, 0, 1, {}, {TWO, XI, NU, LO, HI, ES}},
        {0, 0, 0, 0, 1, {TWO, LO, HI, ES}, {XI, NU}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.formula << c.temperature << c.two);
        SetInt(ASPANEL_X_AXIS, c.x);
        SetInt(ASPANEL_Y_AXIS, c.y);
        SetInt(ASPANEL_FORMULA, c.formula);
        SetInt(ASPANEL_VBI_FROM_TEMPERATURE, c.temperature);
        SetInt(ASPANEL_TWO_PREFACTORS, c.two);
        UpdateAspanel(ASpanelhandle, ASPANEL_AXES);
        for (int e : c.enabled) EXPECT_FALSE(Dimmed(e)) << e;
        for (int d : c.dimmed) EXPECT_TRUE(Dimmed(d)) << d;
    }
}

// The axis titles and formats.
TEST_F(ASPanel, AxisTitles) {
    struct Case {
        int x, y;
        const char *xname, *yname;
        int format, precision;
    };
    const Case cases[] = {
        {0, 0, "Et (eV)", "Nt (cm^-3/eV)", ui::FORMAT_DECIMAL, 1},
        {1, 1, "f (Hz)", "-w*dC/dw (nF/cm\xB2)", ui::FORMAT_SCIENTIFIC, 0},
        {2, 2, "w (1/s)", "C (nF/cm\xB2)", ui::FORMAT_SCIENTIFIC, 0},
        {0, 3, "Et (eV)", "-w/kT*dC/dw/W (nF/cm\xB3/eV)", ui::FORMAT_DECIMAL, 1},
        {0, 0, "Et (eV)", "Nt (cm^-3/eV)", ui::FORMAT_DECIMAL, 1},
    };
    for (const Case& c : cases) {
        SetInt(ASPANEL_X_AXIS, c.x);
        SetInt(ASPANEL_Y_AXIS, c.y);
        EXPECT_EQ(0, ASaxisHasChanged(ASpanelhandle, ASPANEL_X_AXIS, ui::EVENT_VAL_CHANGED, nullptr, 0, 0));
        EXPECT_EQ(c.xname, AxisName(ui::XAXIS));
        EXPECT_EQ(c.yname, AxisName(ui::YAXIS));
        ui::AxisInfo info;
        ui::GetAxisInfo(ASpanelhandle, ASPANEL_GRAPH, ui::XAXIS, info);
        EXPECT_EQ(c.format, info.format);
        EXPECT_EQ(c.precision, info.precision);
    }
    // Another event changes nothing.
    SetInt(ASPANEL_X_AXIS, 1);
    ASaxisHasChanged(ASpanelhandle, ASPANEL_X_AXIS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ("Et (eV)", AxisName(ui::XAXIS));
}

// The graph: the records as thick lines in their C-f colour, then a shown measured curve as
// black squares; a hidden one analysed but not drawn; no record: nothing analysed, graph kept.
TEST_F(ASPanel, TheGraphOfSimulatedAndMeasuredCurves) {
    // No record: the panel is brought in step, the graph keeps its plot, the curve is not analysed.
    const double x[] = {0.0, 1.0}, y[] = {0.0, 1.0};
    const int old = ui::PlotXY(ASpanelhandle, ASPANEL_GRAPH, x, y, 2, 0, 0, 0, 0);
    Measurement& m = AddMeasured(1);
    Set(ASPANEL_ESCAPE_FREQUENCY, 90000.0);
    Commit(ASPANEL_ESCAPE_FREQUENCY);
    EXPECT_NEAR(2.0, D(ASPANEL_T2_PREFACTOR), 1e-12);
    EXPECT_EQ(std::vector<int>{old}, Plots());
    EXPECT_EQ(std::vector<double>(21, 0.0), m.cfmeasdata->Et);
    Set(ASPANEL_ESCAPE_FREQUENCY, 1e12);

    SimulationRecord& a = AddRecord(0xFF0000);
    SimulationRecord& b = AddRecord(0x00FF00);
    SetInt(ASPANEL_Y_AXIS, 1);
    Commit(ASPANEL_ESCAPE_FREQUENCY);
    const std::vector<int> plots = Plots();
    ASSERT_EQ(3u, plots.size());
    EXPECT_EQ(a.ASplothandle, plots[0]);
    EXPECT_EQ(b.ASplothandle, plots[1]);
    EXPECT_EQ(m.cfmeasdata->plothandle[4], plots[2]);
    const ui::PlotInfo* pa = ui::GetPlotInfo(ASpanelhandle, ASPANEL_GRAPH, plots[0]);
    ASSERT_NE(nullptr, pa);
    EXPECT_EQ(ui::FAT_LINE, pa->plotStyle);
    EXPECT_EQ(0xFF0000, pa->color);
    EXPECT_EQ(a.AS_Et, pa->x);
    EXPECT_EQ(a.AS_deriv, pa->y);
    const ui::PlotInfo* pm = ui::GetPlotInfo(ASpanelhandle, ASPANEL_GRAPH, plots[2]);
    ASSERT_NE(nullptr, pm);
    EXPECT_EQ(ui::SCATTER, pm->plotStyle);
    EXPECT_EQ(ui::POINT_EMPTY_SQUARE, pm->pointStyle);
    EXPECT_EQ(0, pm->color);
    EXPECT_EQ(21u, pm->x.size());
    EXPECT_EQ(m.cfmeasdata->Et, pm->x);
    // The measured curve at 250 K: its peak of -w dC/dw at the middle frequency.
    EXPECT_GT(m.cfmeasdata->deriv[10], m.cfmeasdata->deriv[5]);
    EXPECT_GT(m.cfmeasdata->deriv[10], m.cfmeasdata->deriv[15]);

    // Hidden: analysed again, display arrays zeroed, not drawn.
    m.show = 0;
    m.cfmeasdata->Et.assign(21, 0.0);
    Commit(ASPANEL_FORMULA);
    EXPECT_EQ(2u, Plots().size());
    EXPECT_GT(m.cfmeasdata->Et[0], 0.0);
    EXPECT_EQ(std::vector<double>(21, 0.0), m.cfmeasdata->AS_plot);

    // A point without a finite value is not drawn: a zero frequency.
    a.cf_as[0] = 0.0;
    Commit(ASPANEL_FORMULA);
    const ui::PlotInfo* p0 = ui::GetPlotInfo(ASpanelhandle, ASPANEL_GRAPH, a.ASplothandle);
    ASSERT_NE(nullptr, p0);
    EXPECT_EQ(5u, p0->x.size());
    // Another event does nothing, not even the panel update.
    Set(ASPANEL_ESCAPE_FREQUENCY, 90000.0);
    CalculateAS(ASpanelhandle, ASPANEL_ESCAPE_FREQUENCY, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_NEAR(2.2222e7, D(ASPANEL_T2_PREFACTOR), 1e3);
}

// The defaults flag (control 29 dimmed) between the estimates and the analysis.
TEST_F(ASPanel, TheDefaultsFlag) {
    const int flag = ASPANEL_DEFAULTS_FLAG;
    auto fill = [](int control) {
        return ASDataFromCellDefinition(ASpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0);
    };
    // No calculation set: the flag set by the request stays set, nothing written.
    Set(ASPANEL_E0, 3.0);
    EXPECT_EQ(-1, fill(ASPANEL_DEFAULTS));
    EXPECT_TRUE(Dimmed(flag));
    EXPECT_EQ(3.0, D(ASPANEL_E0));
    // While set, only control 30 fills (no analysis follows, so the flag stays set).
    EXPECT_EQ(0, fill(ASPANEL_DEFAULTS));
    EXPECT_EQ(-1, fill(ASPANEL_NW_ANALYSIS));
    EXPECT_TRUE(Dimmed(flag));
    // Any commit of the analysis clears it; then control 30 does nothing.
    Commit(ASPANEL_FORMULA);
    EXPECT_FALSE(Dimmed(flag));
    EXPECT_EQ(0, fill(ASPANEL_NW_ANALYSIS));
    EXPECT_FALSE(Dimmed(flag));
    // Another panel or event: nothing.
    EXPECT_EQ(0, ASDataFromCellDefinition(cfpanelhandle, ASPANEL_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_EQ(0, ASDataFromCellDefinition(ASpanelhandle, ASPANEL_DEFAULTS, ui::EVENT_VAL_CHANGED, nullptr, 0, 0));
    EXPECT_FALSE(Dimmed(flag));
}

// A calculation set by hand (n/p, holes in the p layer at 250 K): the estimates go into the panel,
// the prefactor as its value at 300 K; with control 20 dimmed Vbi keeps its value. A layer the set
// does not hold writes nothing, and the analysis runs all the same (the flag ends clear).
TEST_F(ASPanel, EstimatesFromTheLastCalculation) {
    auto calc = std::make_unique<CalculationParameters>();
    calc->numberoflayers = 2;
    calc->kT = calc->kTq = 0.0259 * 250.0 / 300.0;
    MeshData& mesh = currentCalcVars.mesh;
    mesh.N = 20;
    const double NV = std::pow(250.0 / 300.0, 1.5), vth = std::sqrt(250.0 / 300.0);
    const ScaleFactors saved = schaal;
    schaal.velocity = 1e5;
    for (int l = 0; l < 2; ++l) {
        schaal.density[l] = 1e25;
        schaal.sigma[l] = 1e-19;
        mesh.firstPoint[l] = 10 * l;
        mesh.lastPoint[l] = 10 * l + 9;
        calc->dopingTypeLeft[l] = calc->dopingTypeRight[l] = l == 0 ? -1 : 1;
        calc->srhteller[l] = 1;
        calc->srh[l][0][0].numberoflevels = 1;
        calc->srh[l][0][0].sigma_p = 1.0;
        for (int k = 10 * l; k < 10 * l + 10; ++k) {
            calc->Eg_x[k] = 1.2;
            calc->NC_x[k] = calc->NV_x[k] = NV;
            calc->vthn_x[k] = calc->vthp_x[k] = vth;
            calc->ND_x[k] = l == 0 ? 1e-6 : 0.0;
            calc->NA_x[k] = l == 1 ? 1e-3 : 0.0;
        }
    }
    currentCalcVars.calcParas = calc.get();
    const NWAnalysisSettings savedNW = NW;
    NW.layer = 1;
    NW.side = -1;
    NW.defect = 0;
    NW.level = 0;
    NW.ehType = 1;
    AddRecord(0);

    EXPECT_EQ(0, ASDataFromCellDefinition(ASpanelhandle, ASPANEL_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_FALSE(Dimmed(ASPANEL_DEFAULTS_FLAG));
    EXPECT_NEAR(1e11, D(ASPANEL_ESCAPE_FREQUENCY), 1e-9 * 1e11);
    EXPECT_NEAR(2e11 / 90000.0, D(ASPANEL_T2_PREFACTOR), 1e-9 * 2e11 / 90000.0);
    EXPECT_EQ(1.2, D(ASPANEL_E0));
    const double r = (1e-6 / NV) * (1e-3 / NV);
    EXPECT_NEAR(r, D(ASPANEL_RATIO), 1e-9 * r);
    EXPECT_NEAR(-1000.0 * 0.0259 / 300.0 * std::log(r), D(ASPANEL_COEFFICIENT), 1e-9);
    EXPECT_NEAR(1.2 + calc->kT * std::log(r), D(ASPANEL_VBI), 1e-12);
    EXPECT_NE(-2, pointer_naar_eerste->ASplothandle);

    // Control 20 dimmed: Vbi kept.
    Set(ASPANEL_VBI, 0.7);
    ui::SetCtrlAttribute(ASpanelhandle, ASPANEL_VBI_FROM_TEMPERATURE, ui::ATTR_DIMMED, 1);
    SetInt(ASPANEL_Y_AXIS, 1);  // the analysis leaves 20 dimmed with this axis
    EXPECT_EQ(0, ASDataFromCellDefinition(ASpanelhandle, ASPANEL_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_EQ(0.7, D(ASPANEL_VBI));

    // Layer 9: nothing written, the analysis still runs.
    NW.layer = 8;
    Set(ASPANEL_E0, 3.0);
    pointer_naar_eerste->AS_Et.clear();
    EXPECT_EQ(-1, ASDataFromCellDefinition(ASpanelhandle, ASPANEL_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_EQ(3.0, D(ASPANEL_E0));
    EXPECT_FALSE(Dimmed(ASPANEL_DEFAULTS_FLAG));
    EXPECT_EQ(6u, pointer_naar_eerste->AS_Et.size());

    NW = savedNW;
    schaal = saved;
}

// Opening from the C-f panel: the two-prefactor settings hidden, the axes titled, the panel shown
// and the C-f panel hidden; the flag ends clear.
TEST_F(ASPanel, OpeningFromTheCfPanel) {
    for (int c : {ASPANEL_TWO_PREFACTORS, ASPANEL_SWITCH_ENERGY, ASPANEL_PREFACTOR_LOW, ASPANEL_PREFACTOR_HIGH})
        ui::SetCtrlAttribute(ASpanelhandle, c, ui::ATTR_VISIBLE, 1);
    SetInt(ASPANEL_X_AXIS, 1);
    ui::DisplayPanel(cfpanelhandle);
    AddRecord(0);
    EXPECT_EQ(0, ui::DispatchControlEvent(cfpanelhandle, CFPANEL_ADMITTANCE_SPECTROSCOPY, ui::EVENT_COMMIT));
    int v = -1;
    for (int c : {ASPANEL_TWO_PREFACTORS, ASPANEL_SWITCH_ENERGY, ASPANEL_PREFACTOR_LOW, ASPANEL_PREFACTOR_HIGH}) {
        ui::GetCtrlAttributeInt(ASpanelhandle, c, ui::ATTR_VISIBLE, v);
        EXPECT_EQ(0, v) << c;
    }
    EXPECT_EQ("f (Hz)", AxisName(ui::XAXIS));
    EXPECT_FALSE(Dimmed(ASPANEL_DEFAULTS_FLAG));
    EXPECT_EQ(1u, Plots().size());
    EXPECT_TRUE(PanelVisible(ASpanelhandle));
    EXPECT_FALSE(PanelVisible(cfpanelhandle));
}

}  // namespace
