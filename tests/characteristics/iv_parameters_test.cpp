// Parameters of sampled I-V curves against the closed-form diode and hand-computed cases, and the
// three curve kinds on the I-V panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "characteristics/iv_panel.h"
#include "characteristics/iv_parameters.h"
#include "characteristics/iv_parameters_panel.h"
#include "iv_expect.h"
#include "model/cell.h"
#include "model/ids_ivpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

struct Curve {
    std::vector<double> V, J;
};

// J = J0 (exp(V / (n 0.0259)) - 1) - JL at voltages from `from` in `count` steps of `step`.
Curve Diode(double J0, double n, double JL, double from, double step, int count) {
    Curve c;
    for (int i = 0; i < count; ++i) {
        const double v = from + i * step;
        c.V.push_back(v);
        c.J.push_back(J0 * (std::exp(v / (n * 0.0259)) - 1.0) - JL);
    }
    return c;
}

Curve OurDiode() { return Diode(1e-7, 1.5, 30.0, -0.1, 0.025, 37); }

IVCurveConditions Lit1000() {
    IVCurveConditions c;
    c.incidentpower = 1000.0;
    return c;
}

using ivexpect::ExpectFourDigits;
using ivexpect::ExpectParameters;

TEST(IVParameterValues, ExampleDiodeCurve) {
    const Curve c = Diode(1e-9, 0.03354 / 0.0259, 35.0, -0.2, 0.02, 56);
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 56, Lit1000(), p));
    ExpectParameters({35.00, 0.8140, 0.7104, 33.42, 83.33, 23.74}, p);
    EXPECT_EQ(0, p.Vocextrapolated + p.Jscextrapolated + p.FFextrapolated + p.MPPextrapolated);
}

TEST(IVParameterValues, OurDiodeAgreesWithTheExactDiode) {
    const Curve c = OurDiode();
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 37, Lit1000(), p));
    ExpectParameters({30.00, 0.7579, 0.6468, 28.30, 80.51, 18.30}, p);
    EXPECT_EQ(0, p.Vocextrapolated + p.Jscextrapolated + p.FFextrapolated + p.MPPextrapolated);
    EXPECT_EQ(0, p.collectionefficiency);
    // The exact diode: Voc = n kT ln(JL / J0 + 1); the sampled quadratic is within 1 mV.
    EXPECT_NEAR(1.5 * 0.0259 * std::log(30.0 / 1e-7 + 1.0), p.Voc, 1e-3);
}

TEST(IVParameterValues, ReversedCurveHasNoRefinement) {
    Curve c = OurDiode();
    std::reverse(c.V.begin(), c.V.end());
    std::reverse(c.J.begin(), c.J.end());
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 37, Lit1000(), p));
    ExpectParameters({30.00, 0.7592, 0.6500, 28.15, 80.34, 18.30}, p);
    EXPECT_NEAR(0.6500, p.V_MPP, 1e-12);  // the best sample
}

TEST(IVParameterValues, CurveAboveZeroVoltsExtrapolatesJsc) {
    const Curve c = Diode(1e-7, 1.5, 30.0, 0.1, 0.025, 29);
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 29, Lit1000(), p));
    ExpectFourDigits(30.00, p.Jsc);
    EXPECT_EQ(1, p.Jscextrapolated);
    EXPECT_EQ(1, p.FFextrapolated);
    EXPECT_EQ(0, p.Vocextrapolated);
}

TEST(IVParameterValues, SpecifiedGenerationGivesCollectionEfficiency) {
    const Curve c = OurDiode();
    IVCurveConditions g;
    g.incidentpower = 1000.0;
    g.generationspecified = 1;
    g.attenuation = 50.0;
    g.idealcurrent = 80.0;
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 37, g, p));
    ExpectFourDigits(75.00, p.eta);
    EXPECT_EQ(1, p.collectionefficiency);
    EXPECT_EQ(1, p.etavalid);
}

TEST(IVParameterValues, DisplayedSignsAreUndone) {
    const Curve c = OurDiode();
    Curve shown = c;
    for (double& v : shown.V) v = -v;
    for (double& j : shown.J) j = -j;
    IVCurveConditions signs = Lit1000();
    signs.signV = -1;
    signs.signJ = -1;
    IVParameterSet a, b;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 37, Lit1000(), a));
    ASSERT_EQ(1, ComputeIVParameters(shown.V.data(), shown.J.data(), 37, signs, b));
    EXPECT_EQ(a.Voc, b.Voc);
    EXPECT_EQ(a.Jsc, b.Jsc);
    EXPECT_EQ(a.FF, b.FF);
    EXPECT_EQ(a.eta, b.eta);
    EXPECT_EQ(a.V_MPP, b.V_MPP);
    EXPECT_EQ(a.J_MPP, b.J_MPP);
}

TEST(IVParameterValues, NothingComputedLeavesTheRecord) {
    const Curve c = OurDiode();
    IVParameterSet p;
    p.Voc = 7.0;
    p.collectionefficiency = 1;
    IVCurveConditions dark = Lit1000();
    dark.dark = 1;
    EXPECT_EQ(0, ComputeIVParameters(c.V.data(), c.J.data(), 37, dark, p));
    EXPECT_EQ(0, ComputeIVParameters(c.V.data(), c.J.data(), 1, Lit1000(), p));
    const double equal[] = {0.1, 0.1, 0.2};
    const double J[] = {-1.0, -1.0, 1.0};
    EXPECT_EQ(0, ComputeIVParameters(equal, J, 3, Lit1000(), p));
    EXPECT_EQ(7.0, p.Voc);
    EXPECT_EQ(1, p.collectionefficiency);
}

TEST(IVParameterValues, RepeatedVoltageAtZeroLeavesJscUndetermined) {
    Curve c = OurDiode();
    // A repeated line at 0 V (index 4 is 0 V).
    c.V.insert(c.V.begin() + 5, 0.0);
    c.J.insert(c.J.begin() + 5, c.J[4]);
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), static_cast<int>(c.V.size()), Lit1000(), p));
    EXPECT_EQ(0, p.Jscvalid);
    EXPECT_EQ(0.0, p.Jsc);
    EXPECT_EQ(0, p.FFvalid);
    EXPECT_TRUE(std::isfinite(p.FF) && std::isfinite(p.eta) && std::isfinite(p.Voc));
}

TEST(IVParameterValues, NonFiniteRefinementKeepsTheBestSample) {
    // Rising current around the best sample 2 with a repeated voltage on its left: the exponential
    // model gives no number.
    const double V[] = {-0.1, 0.4, 0.4, 0.5, 0.6};
    const double J[] = {-10.0, -9.5, -9.0, -5.0, 3.0};
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(V, J, 5, Lit1000(), p));
    EXPECT_TRUE(std::isfinite(p.V_MPP) && std::isfinite(p.J_MPP) && std::isfinite(p.eta));
    EXPECT_EQ(0.5 * 5.0 > 0.4 * 9.0 ? 0.5 : 0.4, p.V_MPP);
}

// Two samples of our diode (0.1 V and 1 V, then 0 V and 1 V): the straight line through them
// crosses zero current nowhere near the diode's 0.758 V. Two samples fix no curve: nothing is
// determined, and what an earlier curve left in the record is cleared, but for Jsc where a sample
// lies at 0 V: that is the current there.
TEST(IVParameterValues, TwoSamplesDetermineNothingButASampleAtZero) {
    for (const double first : {0.1, 0.0}) {
        const Curve c = Diode(1e-7, 1.5, 30.0, first, 1.0 - first, 2);
        IVParameterSet p;
        p.Voc = 0.7, p.Vocvalid = 1, p.Jsc = 30.0, p.Jscvalid = 1, p.eta = 18.3, p.etavalid = 1, p.FF = 80, p.FFvalid = 1;
        ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 2, Lit1000(), p));
        EXPECT_EQ(0, p.Vocvalid + p.FFvalid + p.etavalid) << first;
        EXPECT_EQ(0.0, p.Voc + p.FF + p.eta) << first;
        EXPECT_EQ(first == 0.0 ? 1 : 0, p.Jscvalid) << first;
        EXPECT_EQ(first == 0.0 ? std::fabs(c.J[0]) : 0.0, p.Jsc) << first;
    }
}

// A sweep that stops before the maximum-power point (our diode's is at 0.647 V) has its largest
// power at its last sample: that is no efficiency of the cell and is left undetermined, while
// Jsc, found inside the curve, stays.
TEST(IVParameterValues, PowerMaximumAtTheEndGivesNoEfficiency) {
    const Curve c = Diode(1e-7, 1.5, 30.0, -0.1, 0.025, 25);  // to 0.5 V
    IVParameterSet p;
    ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), 25, Lit1000(), p));
    EXPECT_EQ(1, p.Jscvalid);
    ExpectFourDigits(30.00, p.Jsc);
    EXPECT_EQ(0, p.etavalid);
    EXPECT_EQ(0.0, p.eta);
}

// A lit diode with a shunt, J = J0 (exp(V / (1.5 0.0259)) - 1) - 30 + 6 V (mA/cm2), sampled every
// 25 mV from -0.5 V to `last`. Its open-circuit voltage, found by bisection of the closed form.
Curve LeakyDiode(double last) {
    Curve c;
    const int count = int(std::lround((last + 0.5) / 0.025)) + 1;
    for (int i = 0; i < count; ++i) {
        const double v = -0.5 + i * 0.025;
        c.V.push_back(v);
        c.J.push_back(1e-7 * (std::exp(v / (1.5 * 0.0259)) - 1.0) - 30.0 + 6.0 * v);
    }
    return c;
}

double LeakyDiodeVoc() {
    double a = 0.0, b = 1.0;
    for (int it = 0; it < 60; ++it) {
        const double m = 0.5 * (a + b);
        (1e-7 * (std::exp(m / (1.5 * 0.0259)) - 1.0) - 30.0 + 6.0 * m < 0.0 ? a : b) = m;
    }
    return 0.5 * (a + b);
}

// A sweep that stops short of the open circuit leaves the open-circuit voltage to a straight line
// through its last two samples. Far from the crossing, where the current is nearly flat, that line
// lands volts beyond the curve: beyond the band gaps of the cell's layers summed it cannot be the
// cell's voltage and is left undetermined (and the fill factor with it). Near the crossing the line
// overshoots the convex current by millivolts only and is kept; a crossing inside the curve is never touched.
TEST(IVParameterValues, ExtrapolatedVocBeyondTheBoundIsNotDetermined) {
    struct Case {
        const char* what;
        double last;  // V, last sample
        double bound;  // V, 0: not known
        int determined;
        int extrapolated;
    };
    const Case cases[] = {
        {"flat curve, bound known", 0.1, 1.5, 0, 1},
        {"flat curve, bound not known", 0.1, 0.0, 1, 1},
        {"stops just short of the crossing", 0.725, 1.5, 1, 1},
        {"crosses zero", 0.9, 1.5, 1, 0},
    };
    const double voc = LeakyDiodeVoc();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Curve c = LeakyDiode(k.last);
        const int n = int(c.V.size());
        IVCurveConditions cond = Lit1000();
        cond.vocbound = k.bound;
        IVParameterSet p;
        ASSERT_EQ(1, ComputeIVParameters(c.V.data(), c.J.data(), n, cond, p));
        EXPECT_NEAR(30.0, p.Jsc, 1e-3);  // the light current at 0 V, unaffected
        EXPECT_EQ(1, p.Jscvalid);
        EXPECT_EQ(k.extrapolated, p.Vocextrapolated);
        EXPECT_EQ(k.determined, p.Vocvalid);
        EXPECT_EQ(k.determined, p.FFvalid);
        if (k.determined == 0) {
            EXPECT_EQ(0.0, p.Voc);
            EXPECT_EQ(0.0, p.FF);
        } else if (k.last < 0.5) {
            // The straight line through the last two samples, taken at zero current: volts away.
            const double x1 = c.V[n - 1], y1 = c.J[n - 1], x2 = c.V[n - 2], y2 = c.J[n - 2];
            EXPECT_NEAR(std::fabs((x2 * y1 - x1 * y2) / (y1 - y2)), p.Voc, 1e-9);
            EXPECT_GT(p.Voc, 3.0 * voc);
        } else if (k.extrapolated == 1) {
            // The chord of a rising convex current, extended, stays below the current: its zero lies
            // beyond the curve's, but short of that of the line with the slope at the chord's lower end.
            const double x1 = c.V[n - 1], y1 = c.J[n - 1];
            const double slope = 1e-7 / (1.5 * 0.0259) * std::exp(c.V[n - 2] / (1.5 * 0.0259)) + 6.0;
            EXPECT_GE(p.Voc, voc);
            EXPECT_LE(p.Voc, x1 - y1 / slope);
        } else {
            EXPECT_NEAR(voc, p.Voc, 1e-3);
        }
    }
}

class IVParameterModes : public programtest::ProgramTest {
protected:
    void SetUp() override {
        programtest::ProgramTest::SetUp();
        zonnecel.signV = 1;
        zonnecel.signJ = 1;
        wp.dark = 0;
        wp.generationspecified = 0;
        wp.P_incident = 1000.0;
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
    }
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        programtest::ProgramTest::TearDown();
    }
    double Value(int control) {
        double v = 0.0;
        ui::GetCtrlVal(ivpanelhandle, control, v);
        return v;
    }
    std::string Label(int control) {
        std::string s;
        ui::GetCtrlAttributeString(ivpanelhandle, control, ui::ATTR_LABEL_TEXT, s);
        return s;
    }
};

TEST_F(IVParameterModes, SimulatedCurveFillsTheRecordAndTheSimulatedControls) {
    const Curve c = OurDiode();
    ASSERT_EQ(1, IVParameters(c.V.data(), c.J.data(), 37, IVPARAMETERS_SIMULATED, nullptr));
    const IVParameterSet& p = pointer_naar_huidige->ivparameters;
    ExpectFourDigits(0.7579, p.Voc);
    EXPECT_EQ(p.Voc, Value(IVPANEL_VOC));
    EXPECT_EQ(p.Jsc, Value(IVPANEL_JSC));
    EXPECT_EQ(p.FF, Value(IVPANEL_FF));
    EXPECT_EQ(p.eta, Value(IVPANEL_ETA));
    EXPECT_EQ(0.0, Value(IVPANEL_MEAS_VOC));
    EXPECT_EQ("eta (%)", Label(IVPANEL_ETA));
    int format = -1;
    ui::GetCtrlAttributeInt(ivpanelhandle, IVPANEL_JSC, ui::ATTR_FORMAT, format);
    EXPECT_EQ(ui::FORMAT_DECIMAL, format);
}

TEST_F(IVParameterModes, SpecifiedGenerationLabelsTheEfficiency) {
    wp.generationspecified = 1;
    wp.attenuation = 50.0;
    wp.idealcurrent = 80.0;
    const Curve c = OurDiode();
    ASSERT_EQ(1, IVParameters(c.V.data(), c.J.data(), 37, IVPARAMETERS_SIMULATED, nullptr));
    EXPECT_EQ("collection efficiency (%)", Label(IVPANEL_ETA));
    ExpectFourDigits(75.00, pointer_naar_huidige->ivparameters.eta);
    EXPECT_EQ(1, pointer_naar_huidige->ivparameters.collectionefficiency);
}

TEST_F(IVParameterModes, MeasuredCurveUsesItsOwnPowerAndNoSigns) {
    zonnecel.signV = -1;
    wp.dark = 1;  // the working point plays no part
    IVMeasData m;
    const Curve c = OurDiode();
    m.V = c.V;
    m.J = c.J;
    m.Pin = 500.0;
    ASSERT_EQ(1, IVParameters(m.V.data(), m.J.data(), 37, IVPARAMETERS_MEASURED, &m));
    ExpectFourDigits(0.7579, m.ivparameters.Voc);
    IVParameterSet at1000;
    ComputeIVParameters(c.V.data(), c.J.data(), 37, Lit1000(), at1000);
    EXPECT_DOUBLE_EQ(2.0 * at1000.eta, m.ivparameters.eta);
    EXPECT_EQ(m.ivparameters.Voc, Value(IVPANEL_MEAS_VOC));
    EXPECT_EQ(m.ivparameters.eta, Value(IVPANEL_MEAS_ETA));
    EXPECT_EQ(0.0, Value(IVPANEL_VOC));
    EXPECT_EQ(0.0, pointer_naar_huidige->ivparameters.Voc);

    m.dark = 1;
    m.ivparameters = IVParameterSet{};
    EXPECT_EQ(0, IVParameters(m.V.data(), m.J.data(), 37, IVPARAMETERS_MEASURED, &m));
    EXPECT_EQ(0.0, m.ivparameters.Voc);
}

TEST_F(IVParameterModes, ScriptCurveWritesOnlyItsTarget) {
    IVParameterSet mine;
    const Curve c = OurDiode();
    ASSERT_EQ(1, IVParameters(c.V.data(), c.J.data(), 37, IVPARAMETERS_SCRIPT, &mine));
    ExpectFourDigits(0.6468, mine.V_MPP);
    EXPECT_EQ(0.0, Value(IVPANEL_VOC));
    EXPECT_EQ(0.0, pointer_naar_huidige->ivparameters.Voc);
    EXPECT_EQ("eta (%)", Label(IVPANEL_ETA));
}

TEST_F(IVParameterModes, DarkOrTooShortLeavesRecordAndControls) {
    const Curve c = OurDiode();
    wp.dark = 1;
    EXPECT_EQ(0, IVParameters(c.V.data(), c.J.data(), 37, IVPARAMETERS_SIMULATED, nullptr));
    wp.dark = 0;
    EXPECT_EQ(0, IVParameters(c.V.data(), c.J.data(), 1, IVPARAMETERS_SIMULATED, nullptr));
    EXPECT_EQ(0, IVParameters(c.V.data(), c.J.data(), 37, 3, nullptr));
    EXPECT_EQ(0, pointer_naar_huidige->ivparameters.Vocvalid);
    EXPECT_EQ(0.0, Value(IVPANEL_VOC));
}

TEST_F(IVParameterModes, SmallJscShowsInEngineeringNotation) {
    const Curve c = Diode(1e-9, 1.0, 0.5, -0.1, 0.025, 30);
    ASSERT_EQ(1, IVParameters(c.V.data(), c.J.data(), 30, IVPARAMETERS_SIMULATED, nullptr));
    int format = -1, precision = -1;
    ui::GetCtrlAttributeInt(ivpanelhandle, IVPANEL_JSC, ui::ATTR_FORMAT, format);
    ui::GetCtrlAttributeInt(ivpanelhandle, IVPANEL_JSC, ui::ATTR_PRECISION, precision);
    EXPECT_EQ(ui::FORMAT_ENGINEERING, format);
    EXPECT_EQ(6, precision);
}

}  // namespace
