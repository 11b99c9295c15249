// Measured curves on the panels (headless graphs): the plots of each type, the current and QE
// modes, the measured I-V parameters, the manage-measurements panel and the curve fitter's dialog.
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/iv_parameters_panel.h"
#include "fitting/measurements_panel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_measloadpanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "tests/fitting/measurement_fixture.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/headless.h"

namespace {

// Thermal voltage in V near room temperature. With these three constants Voc is 0.0259 * ln(20 /
// 1e-9 + 1), about 0.614 V, which lies inside the voltage ranges that end at 0.7 V.
constexpr double VT = 0.0259;
constexpr double J0 = 1e-9;   // mA/cm2
constexpr double JSC = 20.0;  // mA/cm2

// Loads small measurement files written by the test and reads back what reached the graphs, the
// controls and the list. The list starts at the global eerstemeting, an object and not a pointer,
// so it exists even when the list is empty; its listindex is then -1.
class MeasurementDisplay : public meastest::MeasurementTest {
protected:
    void SetUp() override {
        // A fatal failure in the base class returns only from the base function. Without this
        // wrapper the set-up would carry on with a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(meastest::MeasurementTest::SetUp());
        // Copied before the registration, so that TearDown puts back the hooks that were there
        // before this test.
        savedHooks_ = measurementDisplayHooks;
        RegisterMeasurementCallbacks();
    }
    void TearDown() override {
        meastest::EmptyMeasurementList();  // before the hooks go: nothing of it is drawn any more
        measurementDisplayHooks = savedHooks_;
        // This pointer is global as well and would otherwise stay set for tests that run later.
        selectCurveFitMeasurementFile = nullptr;
        meastest::MeasurementTest::TearDown();
    }

    // An illuminated diode in a set-up file (V, mA on 1 cm2) from `from` to `to` in 0.05 V steps.
    std::string Diode(const std::string& name, double from, double to, const std::string& header = "") {
        std::string text = "lab\n" + header;
        // The step 0.05 has no exact binary form, so the sum may end just above the last voltage;
        // the margin of 1e-9 keeps that point. From -0.1 to 0.7 this gives 17 points. Four
        // decimals in the file turn a tiny remainder at the third point into exactly 0 V.
        for (double V = from; V <= to + 1e-9; V += 0.05)
            text += ui::Format("%f[p4]\t%f[e9]\n", V, J0 * std::expm1(V / VT) - JSC);
        return file(name, text);
    }
    void Load(const std::string& path, int type) {
        // Inserts at the front of the list, so the measurement loaded last is eerstemeting and the
        // one before it is eerstemeting.next. The tests rely on this order. Loading also draws,
        // with the modes that are set at that moment.
        InsertMeasurementsInStack(&eerstemeting, {path}, 0, MEAS_ADD_BEFORE, MEAS_DISPLAY_LIST, type);
    }
    // The pointers refer to plots owned by the user interface. A redraw makes new plots, so the
    // tests call this again after each redraw and do not keep the old result.
    std::vector<const ui::PlotInfo*> Plots(int panel, int graph) {
        std::vector<const ui::PlotInfo*> out;
        for (int h : ui::GetGraphPlots(panel, graph)) out.push_back(ui::GetPlotInfo(panel, graph, h));
        return out;
    }
    static bool Visible(int panel, int control) {
        int v = 0;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_VISIBLE, v);
        return v != 0;
    }
    static int Items(int panel, int control) {
        int n = 0;
        ui::GetNumListItems(panel, control, n);
        return n;
    }
    // Changes the control only. The graph follows at the next load or showAllMeasurements.
    void SetMode(int panel, int control, int value) { ui::SetCtrlVal(panel, control, value); }

    MeasurementDisplayHooks savedHooks_;
};

TEST_F(MeasurementDisplay, LightIVCurveDrawsOnePlotAndItsParameters) {
    // The range includes 0 V, so Jsc is read from a measured point and needs no extrapolation.
    Load(Diode("lit.iv", -0.1, 0.7), MEAS_IV);
    const auto plots = Plots(ivpanelhandle, IVPANEL_GRAPH);
    ASSERT_EQ(1u, plots.size());
    EXPECT_EQ(ui::SCATTER, plots[0]->plotStyle);
    EXPECT_EQ(ui::POINT_EMPTY_SQUARE, plots[0]->pointStyle);
    EXPECT_EQ(0x000000, plots[0]->color);
    EXPECT_EQ(eerstemeting.ivmeasdata->V, plots[0]->x);
    EXPECT_EQ(eerstemeting.ivmeasdata->J, plots[0]->y);
    // The data keep the handle of their own plot; through it this one curve can be found again
    // among others on the graph.
    EXPECT_EQ(plots[0]->handle, eerstemeting.ivmeasdata->plothandle);
    // The parameters from the diode's closed form: Jsc sampled at 0 V, Voc = Vt ln(Jsc/J0 + 1).
    const IVParameterSet& p = eerstemeting.ivmeasdata->ivparameters;
    EXPECT_EQ(1, p.Jscvalid);
    EXPECT_NEAR(JSC, p.Jsc, JSC * 1e-6);
    EXPECT_EQ(0, p.Jscextrapolated);
    // Voc falls between the samples at 0.60 and 0.65 V and has to be interpolated on a steep
    // exponential, hence the margin of 5 mV. Jsc is a sample itself and gets a far tighter one.
    EXPECT_NEAR(VT * std::log(JSC / J0 + 1.0), p.Voc, 5e-3);
    double shown = 0.0;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_MEAS_JSC, shown);
    EXPECT_EQ(p.Jsc, shown);
    EXPECT_EQ(1, Items(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    EXPECT_TRUE(Visible(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    EXPECT_TRUE(Visible(ivpanelhandle, IVPANEL_MEAS_FRAME));
    EXPECT_TRUE(Visible(ivpanelhandle, IVPANEL_MEAS_VOC));
    EXPECT_TRUE(messages().empty());
}

TEST_F(MeasurementDisplay, CurrentModesAndTheLogSwitch) {
    // The range excludes 0 V: Jsc is extrapolated; J/Jsc warns and divides by it.
    Load(Diode("lit.iv", 0.1, 0.7), MEAS_IV);
    ASSERT_EQ(1, eerstemeting.ivmeasdata->ivparameters.Jscextrapolated);
    // J is negative under light while Jsc is kept as a positive number: the curve starts near -20
    // and Jsc is near +20. J/Jsc therefore starts near -1, and J + Jsc starts near 0.
    const double Jsc = eerstemeting.ivmeasdata->ivparameters.Jsc;
    SetMode(ivpanelhandle, IVPANEL_CURRENT_MODE, 1);
    // Drops whatever the load reported, so that the single message counted below comes from the
    // redraw.
    ui::Headless()->clearTranscript();
    showAllMeasurements(&eerstemeting);
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ(
        "IV-plot current mode: Warning in drawing the J/Jsc plot of the measurement:\n"
        "   Jsc was obtained by extrapolation",
        messages()[0]);
    auto plots = Plots(ivpanelhandle, IVPANEL_GRAPH);
    ASSERT_EQ(1u, plots.size());
    for (std::size_t i = 0; i < plots[0]->y.size(); ++i)
        EXPECT_DOUBLE_EQ(eerstemeting.ivmeasdata->J[i] / Jsc, plots[0]->y[i]);

    // Log switch: the magnitudes of J + Jsc.
    SetMode(ivpanelhandle, IVPANEL_CURRENT_MODE, 2);
    // An extrapolated Jsc is not exact, so J + Jsc can come out slightly negative at low voltage.
    // A logarithmic axis cannot show that, which is why the magnitude is plotted.
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_ABSOLUTE_J, 1);
    showAllMeasurements(&eerstemeting);
    plots = Plots(ivpanelhandle, IVPANEL_GRAPH);
    ASSERT_EQ(1u, plots.size());
    for (std::size_t i = 0; i < plots[0]->y.size(); ++i) {
        EXPECT_DOUBLE_EQ(std::fabs(eerstemeting.ivmeasdata->J[i] + Jsc), plots[0]->y[i]);
        EXPECT_GE(plots[0]->y[i], 0.0);
    }
}

TEST_F(MeasurementDisplay, JscModesRefuseADarkCurve) {
    // The mode is set before the load, so the load itself has to refuse the curve.
    SetMode(ivpanelhandle, IVPANEL_CURRENT_MODE, 2);
    // The currents are the same as those of the illuminated diode, down to -20 mA at 0 V. Only the
    // extra header line marks the curve as dark, and that is enough to leave Jsc undetermined.
    Load(Diode("dark.iv", -0.1, 0.7, "dark measurement\n"), MEAS_IV);
    // Refusing a curve also clears its check mark. That is why returning to the J mode further
    // down does not bring it back by itself.
    EXPECT_EQ(0, eerstemeting.show);
    EXPECT_TRUE(Plots(ivpanelhandle, IVPANEL_GRAPH).empty());
    EXPECT_EQ(0, Items(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    EXPECT_FALSE(Visible(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    EXPECT_FALSE(Visible(ivpanelhandle, IVPANEL_MEAS_FRAME));
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(
        "IV-plot current mode: J+Jsc plot of measurement cannot be shown:\n   Jsc not determined\n"
        "   choose direct J-mode to display measurement",
        messages()[0]);
    // Back in the J mode it stays undrawn until it is checked again.
    SetMode(ivpanelhandle, IVPANEL_CURRENT_MODE, 0);
    // The result is 0 while the only curve is unchecked and becomes 1 once it is checked and
    // drawn.
    EXPECT_EQ(0, showAllMeasurements(&eerstemeting));
    eerstemeting.show = 1;
    EXPECT_EQ(1, showAllMeasurements(&eerstemeting));
    EXPECT_EQ(1u, Plots(ivpanelhandle, IVPANEL_GRAPH).size());
}

TEST_F(MeasurementDisplay, CurvesWithoutParameters) {
    // One point, and a repeated voltage at 0 V: no parameters, no entry in the list, still drawn;
    // the J/Jsc mode refuses them as Jsc is not determined.
    Load(file("one.iv", "lab\n0.3 -0.01\n"), MEAS_IV);
    Load(file("twice.iv", "lab\n0 -0.020\n0 -0.019\n0.5 0.003\n"), MEAS_IV);
    // Missing parameters do not stop the direct J mode, which needs only the points.
    EXPECT_EQ(2u, Plots(ivpanelhandle, IVPANEL_GRAPH).size());
    EXPECT_EQ(0, Items(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    // eerstemeting is now the file with two currents at 0 V, -0.020 and -0.019, so no single Jsc
    // can be taken from it.
    EXPECT_EQ(0, eerstemeting.ivmeasdata->ivparameters.Jscvalid);
    SetMode(ivpanelhandle, IVPANEL_CURRENT_MODE, 1);
    EXPECT_EQ(0, showAllMeasurements(&eerstemeting));
    EXPECT_EQ(0, eerstemeting.show);
    // Both curves lose their check mark, not only the first one met.
    EXPECT_EQ(0, eerstemeting.next->show);
    // Falling voltages give parameters that are numbers.
    SetMode(ivpanelhandle, IVPANEL_CURRENT_MODE, 0);
    Load(file("falling.iv", "lab\n0.7 0.02\n0.3 -0.019\n0 -0.02\n"), MEAS_IV);
    const IVParameterSet& p = eerstemeting.ivmeasdata->ivparameters;
    // Only finiteness is checked, not the values: a descending voltage axis must not lead to a
    // division by zero or a logarithm of a negative number.
    for (double v : {p.Voc, p.Jsc, p.FF, p.eta}) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MeasurementDisplay, SecondUncheckedCurveIsNotListed) {
    // Loaded first and therefore second in the list once the other file has been put in front of
    // it.
    Load(Diode("second.iv", -0.1, 0.5), MEAS_IV);
    Load(Diode("first.iv", -0.1, 0.7), MEAS_IV);
    // Clearing the mark alone changes nothing on the panel; the redraw has to take the curve out
    // of the list of measured curves.
    eerstemeting.next->show = 0;
    showAllMeasurements(&eerstemeting);
    ASSERT_EQ(1, Items(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    std::string label;
    ui::GetLabelFromIndex(ivpanelhandle, IVPANEL_MEASURED_CURVES, 0, label);
    EXPECT_EQ("Measurement 1", label);
    double voc = 0.0;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_MEAS_VOC, voc);
    // The parameters shown belong to the curve that is still listed, here the head of the
    // measurement list.
    EXPECT_EQ(eerstemeting.ivmeasdata->ivparameters.Voc, voc);
}

TEST_F(MeasurementDisplay, EmptyListDrawsNothingAndHidesTheParameters) {
    // The list head exists even without measurements, so drawing has to recognise the empty state
    // itself. The null pointer at the end of this test is a separate case and also gives 0.
    EXPECT_EQ(0, showAllMeasurements(&eerstemeting));
    EXPECT_EQ(0, Items(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    EXPECT_FALSE(Visible(ivpanelhandle, IVPANEL_MEASURED_CURVES));
    EXPECT_FALSE(Visible(ivpanelhandle, IVPANEL_MEAS_FRAME));
    for (int c : {IVPANEL_MEAS_VOC, IVPANEL_MEAS_JSC, IVPANEL_MEAS_FF, IVPANEL_MEAS_ETA})
        EXPECT_FALSE(Visible(ivpanelhandle, c));
    EXPECT_EQ(0, showMeasurement(nullptr));
}

TEST_F(MeasurementDisplay, QEModesAndAbscissa) {
    // Negative values on purpose. The divisor is the largest value with its sign, -5, and not the
    // largest magnitude, -20: -10 / -5 = 2, -20 / -5 = 4 and -5 / -5 = 1.
    Load(file("neg.qe", "lab\n400 -10\n500 -20\n600 -5\n"), MEAS_QE);
    SetMode(qepanelhandle, QEPANEL_PLOT_ABSCISSA, 0);  // photon energy (the panel starts with wavelength)
    SetMode(qepanelhandle, QEPANEL_QUANTITY, 6);
    showAllMeasurements(&eerstemeting);
    auto plots = Plots(qepanelhandle, QEPANEL_GRAPH);
    ASSERT_EQ(1u, plots.size());
    EXPECT_EQ((std::vector<double>{2.0, 4.0, 1.0}), plots[0]->y);  // divided by the largest, -5
    EXPECT_EQ(eerstemeting.qemeasdata->hv, plots[0]->x);
    // This quantity multiplies the photon energy by the QE; the factor 0.01 turns the percentage
    // into a fraction. The abscissa setting changes x only, so y still uses hv while x is in nm.
    SetMode(qepanelhandle, QEPANEL_QUANTITY, 2);
    SetMode(qepanelhandle, QEPANEL_PLOT_ABSCISSA, 1);
    showAllMeasurements(&eerstemeting);
    plots = Plots(qepanelhandle, QEPANEL_GRAPH);
    ASSERT_EQ(1u, plots.size());
    ASSERT_EQ(3u, plots[0]->x.size());
    // A small margin instead of equality, because converting between wavelength and photon energy
    // rounds.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(400.0 + 100 * i, plots[0]->x[i], 1e-9);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(eerstemeting.qemeasdata->hv[i] * eerstemeting.qemeasdata->IQE[i] * 0.01, plots[0]->y[i]);
    // The absolute-value switch: the magnitudes of the same quantity.
    SetMode(qepanelhandle, QEPANEL_ABSOLUTE, 1);
    showAllMeasurements(&eerstemeting);
    plots = Plots(qepanelhandle, QEPANEL_GRAPH);
    ASSERT_EQ(1u, plots.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(std::fabs(eerstemeting.qemeasdata->hv[i] * eerstemeting.qemeasdata->IQE[i] * 0.01),
                         plots[0]->y[i]);
    SetMode(qepanelhandle, QEPANEL_ABSOLUTE, 0);
}

TEST_F(MeasurementDisplay, CapacitanceCurvesOnTheirGraphs) {
    Load(file("a.cv", "VELDO\n-0.5 10 1e-6 0.3 1e16\n0 20 2e-6 0.2 2e16\n"), MEAS_CV);
    Load(file("a.cf", "lab\n1 10e-9 1e-6\n1000 10e-9 1e-6\n"), MEAS_CF);
    // The C-f file was loaded last and stands in front, so the C-V data are in the second
    // measurement. This reference and the pointers in cvY end with the deletion further down and
    // must not be used after it.
    const CVMeasData& cv = *eerstemeting.next->cvmeasdata;
    // Runs parallel to cvY: graph k shows array k. The doping graph, k = 3, is the one plotted
    // against the depth W; the others have the voltage on the x axis.
    const int cvGraphs[] = {CVPANEL_CAPACITANCE, CVPANEL_CONDUCTANCE, CVPANEL_MOTT_SCHOTTKY, CVPANEL_DOPING};
    const std::vector<double>* cvY[] = {&cv.C, &cv.G, &cv.Mott, &cv.Napp};
    for (int k = 0; k < 4; ++k) {
        const auto plots = Plots(cvpanelhandle, cvGraphs[k]);
        ASSERT_EQ(1u, plots.size()) << k;
        EXPECT_EQ(*cvY[k], plots[0]->y) << k;
        EXPECT_EQ(k == 3 ? cv.W : cv.V, plots[0]->x) << k;
    }
    const CfMeasData& cf = *eerstemeting.cfmeasdata;
    const auto z = Plots(cfpanelhandle, CFPANEL_NYQUIST);
    ASSERT_EQ(1u, z.size());
    EXPECT_EQ(cf.ReZ, z[0]->x);
    EXPECT_EQ(cf.ImZ, z[0]->y);
    EXPECT_EQ(1u, Plots(cfpanelhandle, CFPANEL_CONDUCTANCE_OVER_OMEGA).size());
    // Deleting a measurement takes its plots away.
    InsertMeasurementsInStack(&eerstemeting, {}, 1, MEAS_DELETE, MEAS_DISPLAY_LIST, MEAS_CV);
    for (int g : cvGraphs) EXPECT_TRUE(Plots(cvpanelhandle, g).empty());
    EXPECT_EQ(1u, Plots(cfpanelhandle, CFPANEL_CAPACITANCE).size());
    // Clearing all results leaves the measurement loaded, undrawn and unchecked.
    ui::DeleteGraphPlot(cfpanelhandle, CFPANEL_CAPACITANCE, -1);
    // The plots on the capacitance graph are already gone, so the stored handle points to nothing.
    // It has to become MEAS_NOT_PLOTTED, or a later redraw could act on a plot that no longer
    // exists.
    ClearMeasurementDisplay();
    EXPECT_EQ(MEAS_NOT_PLOTTED, eerstemeting.cfmeasdata->plothandle[0]);
    EXPECT_EQ(0, eerstemeting.show);
    EXPECT_EQ(2, eerstemeting.npoints);
}

TEST_F(MeasurementDisplay, NWPanelSwitchAsksForTheApparentDoping) {
    const std::string text = "VELDO\n-0.3 10 0 5 6\n-0.2 11 0 5 6\n-0.1 12 0 5 6\n0 13 0 5 6\n";
    // The switch is read while a file is loaded, so it has to be set before each load. With the
    // switch off, the 5 in the fourth column is taken as W.
    ui::SetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_MEASURED_CURVES, 0);
    Load(file("off.cv", text), MEAS_CV);
    EXPECT_EQ(5.0, eerstemeting.cvmeasdata->W[0]);
    ui::SetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_MEASURED_CURVES, 1);
    // The same text now gives a calculated W. The first capacitance, 10 nF/cm2, is 1e-4 F/m2, and
    // 8.854e-12 * 10 / 1e-4 is 8.854e-7 m, or 0.8854 in the micrometres W is kept in.
    Load(file("on.cv", text), MEAS_CV);
    // W = eps0 epsr / C with the default constant permittivity 10.
    EXPECT_NEAR(8.854e-12 * 10.0 / (10.0 / 1e5) * 1e6, eerstemeting.cvmeasdata->W[0], 1e-12);
    // Shows only that the doping no longer comes from the file's last column, where it is 6; the
    // calculated value itself is not checked here.
    EXPECT_NE(6.0, eerstemeting.cvmeasdata->Napp[0]);
}

TEST_F(MeasurementDisplay, InformationTextAndCheckButtons) {
    // The file gives an area and a temperature but no frequency, so the 1000000 in the text below
    // is a default.
    Load(file("nofreq.cv", "lab\ncell area 0.5\nTemperature 250\n0 10e-9\n"), MEAS_CV);
    Load(file("a.iv", "lab\n0 -0.02\n0.5 0.001\n"), MEAS_IV);
    Load(file("b.iv", "lab\n0 -0.02\n0.5 0.001\n"), MEAS_IV);
    // The list takes one type only and counts within it. The C-V file is third in the whole list,
    // behind b.iv and a.iv, yet its text says Measurement 1.
    FillMeasurementList(measloadpanelhandle, MEASLOADPANEL_LIST, MEAS_CV, &eerstemeting);
    std::string info;
    ui::GetCtrlVal(measloadpanelhandle, MEASLOADPANEL_INFO, info);
    EXPECT_NE(std::string::npos, info.find("Measurement 1\n")) << info;
    EXPECT_NE(std::string::npos, info.find("path: " + (dir_ / "nofreq.cv").string())) << info;
    EXPECT_NE(std::string::npos, info.find("Cell area: 0.5")) << info;
    EXPECT_NE(std::string::npos, info.find("Temperature: 250")) << info;
    EXPECT_NE(std::string::npos, info.find("f: 1000000")) << info;

    // Check all, then invert: the I-V measurements unchecked and undrawn, the C-V one keeps its mark.
    FillMeasurementList(measloadpanelhandle, MEASLOADPANEL_LIST, MEAS_IV, &eerstemeting);
    ASSERT_EQ(2, Items(measloadpanelhandle, MEASLOADPANEL_LIST));
    // Checking all first gives a known start: both curves are checked, so inverting has to leave
    // both unchecked.
    AutomatedMeasChecking(measloadpanelhandle, MEASLOADPANEL_CHECK_ALL, ui::EVENT_COMMIT, nullptr, 0, 0);
    AutomatedMeasChecking(measloadpanelhandle, MEASLOADPANEL_INVERT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0, eerstemeting.show);
    EXPECT_EQ(0, eerstemeting.next->show);
    // The buttons act on the type in the list. A measurement of another type keeps its mark and
    // its plots.
    EXPECT_EQ(1, eerstemeting.next->next->show);
    EXPECT_TRUE(Plots(ivpanelhandle, IVPANEL_GRAPH).empty());
    EXPECT_EQ(1u, Plots(cvpanelhandle, CVPANEL_CAPACITANCE).size());
}

TEST_F(MeasurementDisplay, ManagePanelButtons) {
    // The button is made active first, so the dimmed state found below must come from filling the
    // list with nothing.
    ui::SetCtrlAttribute(measloadpanelhandle, MEASLOADPANEL_REPLACE, ui::ATTR_DIMMED, 0);
    // The callbacks of the panel work on this global type. It is set by hand because the panel is
    // not opened through LoadMetingen, which otherwise sets it.
    currentmetingtype = MEAS_QE;
    FillMeasurementList(measloadpanelhandle, MEASLOADPANEL_LIST, MEAS_QE, &eerstemeting);
    int dimmed = 0;
    ui::GetCtrlAttributeInt(measloadpanelhandle, MEASLOADPANEL_REPLACE, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(1, dimmed);
    // An empty list: delete does nothing, add takes the chosen files; a file without data enters
    // unchecked.
    AddReplaceMeasurement(measloadpanelhandle, MEASLOADPANEL_DELETE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(-1, eerstemeting.listindex);
    // Queues the answer for the next file dialog. It has to be pushed before the callback, which
    // opens the dialog and reads the answer at once.
    ui::Headless()->pushFiles({file("a.qe", "lab\n500 80\n"), file("b.qe", "lab\nnothing\n")});
    AddReplaceMeasurement(measloadpanelhandle, MEASLOADPANEL_ADD_AFTER, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(2, Items(measloadpanelhandle, MEASLOADPANEL_LIST));
    int checked = -1;
    ui::IsListItemChecked(measloadpanelhandle, MEASLOADPANEL_LIST, 1, checked);
    EXPECT_EQ(0, checked);
    // A file without data is reported but still takes its place in the list, with zero points.
    // Code that walks the list must allow for empty measurements.
    EXPECT_EQ(0, eerstemeting.next->npoints);
    EXPECT_TRUE(said({"no data line found in", "b.qe"}));
    // A cancelled dialog changes nothing.
    ui::Headless()->pushFiles({});
    AddReplaceMeasurement(measloadpanelhandle, MEASLOADPANEL_REPLACE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(2, Items(measloadpanelhandle, MEASLOADPANEL_LIST));
    // The panel of the I-V panel's button, closed when no user can answer.
    LoadMetingen(ivpanelhandle, IVPANEL_MEASUREMENTS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(MEAS_IV, currentmetingtype);
    EXPECT_EQ("Manage IV measurements", ui::GetPanelTitle(measloadpanelhandle));
    // No popup may be left open, as it would stay on top for whatever runs next.
    EXPECT_EQ(0, ui::TopPopup());
}

TEST_F(MeasurementDisplay, QEPanelWithOnlyOtherTypesLoaded) {
    // Two C-V files fill the whole list while the QE list on the panel stays empty. An index in
    // the panel's list is then no valid position in the whole list.
    Load(file("b.cv", "lab\n0 10\n"), MEAS_CV);
    Load(file("a.cv", "lab\n0 10\n"), MEAS_CV);
    currentmetingtype = MEAS_QE;
    FillMeasurementList(measloadpanelhandle, MEASLOADPANEL_LIST, MEAS_QE, &eerstemeting);
    // With nothing to select these buttons must do nothing. Falling back to position 0 of the
    // whole list would move or delete a C-V measurement that the user does not see here.
    for (int button : {MEASLOADPANEL_MOVE_UP, MEASLOADPANEL_MOVE_DOWN, MEASLOADPANEL_DELETE})
        AddReplaceMeasurement(measloadpanelhandle, button, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((dir_ / "a.cv").string(), eerstemeting.filename);
    EXPECT_EQ((dir_ / "b.cv").string(), eerstemeting.next->filename);
    // Gives name, position in the whole list and position within the type, for example "b.cv 2 1"
    // for the third measurement, which is the second C-V one. Both numbers have to be renewed
    // after each insertion or deletion.
    auto order = [] {
        std::vector<std::string> names;
        for (const Measurement* m = &eerstemeting; m != nullptr; m = m->next.get()) {
            std::string drive, directory, name;
            ui::SplitPath(m->filename, drive, directory, name);
            names.push_back(name + " " + std::to_string(m->listindex) + " " + std::to_string(m->typeindex));
        }
        return names;
    };
    // Add before: at the front of the whole list.
    ui::Headless()->pushFiles({file("before.qe", "lab\n500 80\n")});
    AddReplaceMeasurement(measloadpanelhandle, MEASLOADPANEL_ADD_BEFORE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"before.qe 0 0", "a.cv 1 0", "b.cv 2 1"}), order());
    // Add after, with no QE measurement again: behind the first measurement of the whole list.
    InsertMeasurementsInStack(&eerstemeting, {}, 0, MEAS_DELETE, MEAS_DISPLAY_LIST, MEAS_QE);
    ASSERT_EQ(0, Items(measloadpanelhandle, MEASLOADPANEL_LIST));
    ui::Headless()->pushFiles({file("after.qe", "lab\n500 80\n")});
    AddReplaceMeasurement(measloadpanelhandle, MEASLOADPANEL_ADD_AFTER, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"a.cv 0 0", "after.qe 1 0", "b.cv 2 1"}), order());
    EXPECT_EQ(1, Items(measloadpanelhandle, MEASLOADPANEL_LIST));
}

TEST_F(MeasurementDisplay, CurveFitterDialog) {
    CurveFitMeasurement& row = theCurveFitter.measurement[3];
    // A recognisable old point, so that a failed or cancelled choice can be seen to leave the row
    // alone.
    row.npoints = 1;
    row.xdata = {1.5};
    row.ydata = {2.5};
    std::string path = "previous.cv";
    // Cancelled.
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    // The last argument selects the row: 903 works on measurement 3 of the curve fitter.
    // Cancelling returns 0 and puts nothing into the measurement list either.
    EXPECT_EQ(0, KiesCurveFitMeting(MEAS_CV, path, 903));
    EXPECT_EQ(-1, eerstemeting.listindex);
    // A file that gives no points: reported, the row and the name stay.
    const std::string bad = file("bad.cv", "lab\n0 nan\n");
    ui::Headless()->pushFile(ui::FILE_EXISTING, bad);
    EXPECT_EQ(0, KiesCurveFitMeting(MEAS_CV, path, 903));
    EXPECT_EQ("previous.cv", path);
    EXPECT_EQ((std::vector<double>{1.5}), row.xdata);
    EXPECT_TRUE(said({bad, "line 2"}));
    // A good one.
    const std::string good = file("good.cv", "VELDO\n-0.5 10\n0 20\n");
    ui::Headless()->pushFile(ui::FILE_EXISTING, good);
    // Only success returns 1 and replaces the path. The two points overwrite the old one in the
    // row, and the file also becomes the head of the general measurement list.
    EXPECT_EQ(1, KiesCurveFitMeting(MEAS_CV, path, 903));
    EXPECT_EQ(good, path);
    EXPECT_EQ(2, row.npoints);
    EXPECT_EQ(good, eerstemeting.filename);
}

}  // namespace
