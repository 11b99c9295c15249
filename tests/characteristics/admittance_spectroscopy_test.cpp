// Admittance spectroscopy of one C-f curve and of the result and measurement lists: trap energies
// from the attempt-to-escape frequency, -w dC/dw, the width at the reference frequency, the three
// density formulas, the display arrays, hostile settings and curves, and the estimates of the
// settings from a calculation set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/admittance_spectroscopy.h"
#include "characteristics/cv_sweep.h"
#include "model/calculation_parameters.h"
#include "model/defaults.h"
#include "model/measurement.h"
#include "model/mesh.h"
#include "model/simulation_record.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kEps0 = 8.8541878128e-12;  // F/m
constexpr double kQ = 1.602176634e-19;      // C

double KT(double T) { return 0.0259 * T / 300.0; }

NWAnalysisSettings Constant(double eps) {
    NWAnalysisSettings nw{};
    nw.points = 3;
    nw.order_middle = 2;
    nw.order_edge = 1;
    nw.constant_epsilon = eps;
    nw.epsilonMode = 0;
    nw.side = -1;
    nw.layer = -1;
    return nw;
}

// A result list of records and measurements made by hand; NW holds a constant permittivity of 10.
class Admittance : public ::testing::Test {
protected:
    void SetUp() override {
        savedNW_ = NW;
        Reset();
    }
    void TearDown() override {
        Reset();
        NW = savedNW_;
    }
    // Empty lists and the constant permittivity 10.
    void Reset() {
        NW = Constant(10.0);
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        eerstemeting.next.reset();
        eerstemeting.cfmeasdata.reset();
        eerstemeting.listindex = -1;
        eerstemeting.npoints = 0;
        eerstemeting.type = 0;
    }
    // A record at the end of the list with `done` of `n` C-f points at temperature T.
    SimulationRecord& Add(const std::vector<double>& f, const std::vector<double>& C, double T = 300.0, int n = -1) {
        auto fresh = std::make_unique<SimulationRecord>();
        SimulationRecord* r = fresh.get();
        const int done = static_cast<int>(f.size());
        if (n < 0) n = done;
        r->requests[REQUEST_CF] = {1, f.front(), f.back(), n, done};
        r->cf_as = f;
        r->cfcap = C;
        r->cf_as.resize(static_cast<std::size_t>(n), 0.0);
        r->cfcap.resize(static_cast<std::size_t>(n), 0.0);
        r->workpoint.T = T;
        r->workpoint.V = 0.0;
        r->cfcolour = 0x123456;
        if (!pointer_naar_eerste)
            pointer_naar_eerste = std::move(fresh);
        else
            pointer_naar_huidige->next = std::move(fresh);
        pointer_naar_huidige = r;
        return *r;
    }
    // The record analysed alone with `s`.
    SimulationRecord& Analysed(const std::vector<double>& f, const std::vector<double>& C, const ASSettings& s,
                               double T = 300.0) {
        SimulationRecord& r = Add(f, C, T);
        EXPECT_EQ(0, Calculate_AS(s));
        return r;
    }
    // A measured C-f curve as the head of the measurement list.
    Measurement& Measured(const std::vector<double>& f, const std::vector<double>& C, double T, int show) {
        Measurement& m = eerstemeting;
        m.listindex = 0;
        m.type = MEAS_CF;
        m.npoints = static_cast<int>(f.size());
        m.show = show;
        m.temperature = T;
        m.cfmeasdata = std::make_unique<CfMeasData>();
        m.cfmeasdata->f = f;
        m.cfmeasdata->C = C;
        for (std::vector<double>* a : {&m.cfmeasdata->Nt, &m.cfmeasdata->Et, &m.cfmeasdata->deriv})
            a->assign(f.size(), 0.0);
        return m;
    }
    NWAnalysisSettings savedNW_;
};

// Et = kT ln(2 nu0 (T/300)^2 / w): 0.50708 eV at 300 K and 0.32405 eV at 200 K for 1e12 1/s, 1 kHz.
TEST_F(Admittance, TrapEnergyFromTheEscapeFrequencyAtTheCurvesTemperature) {
    struct Case {
        double T, Et;
    };
    for (const Case& c : {Case{300.0, 0.50708}, Case{200.0, 0.32405}}) {
        SCOPED_TRACE(c.T);
        Reset();
        SimulationRecord& r = Analysed({1e3, 1e4, 1e5, 1e6}, {10, 9, 8, 7}, ASSettings{}, c.T);
        EXPECT_NEAR(c.Et, r.AS_Et[0], 5e-6);
        // Each decade of frequency is kT ln 10 less deep.
        for (int i = 1; i < 4; ++i) EXPECT_NEAR(r.AS_Et[0] - i * KT(c.T) * std::log(10.0), r.AS_Et[i], 1e-12);
    }
}

// A capacitance linear in ln w, falling by 1 nF/cm2 per unit of ln w, with the width 1 um at the
// reference frequency: formula 0 is D/kT (Vd - V)/(q W) = 2.4101e15 cm^-3/eV; with Et 0.5 eV,
// Vd 1 V, Er 0.3 eV formula 1 divides by Vd - Er + Et = 1.2 (2.0084e15) and formula 2 gives
// 2 x 2.4101e15 / sqrt(1.2) = 4.4002e15; any other choice keeps -w dC/dw itself.
TEST_F(Admittance, DensityFormulas) {
    struct Case {
        int formula;
        double Nt;
    };
    const double Cref = 8.854e-12 * 10.0 / 1e-6 / 1e-5;  // nF/cm2 for W = 1 um with the program's eps0
    std::vector<double> f = {1e3, 1e4, 1e5, 1e6}, C(4);
    for (int i = 0; i < 4; ++i) C[i] = Cref - std::log(f[i] / f[0]);
    ASSettings s;
    s.fref = 1e3;
    s.Vbi = 1.0;
    s.Er = 0.3;
    s.nu0 = kTwoPi * 1e3 / 2.0 * std::exp(0.5 / 0.0259);  // Et 0.5 eV at the first point
    for (const Case& c :
         {Case{0, 2.4101e15}, Case{1, 2.0084e15}, Case{2, 4.4002e15}, Case{3, 1.0}, Case{-1, 1.0}, Case{7, 1.0}}) {
        SCOPED_TRACE(c.formula);
        Reset();
        s.formula = c.formula;
        SimulationRecord& r = Analysed(f, C, s);
        EXPECT_NEAR(0.5, r.AS_Et[0], 1e-12);
        EXPECT_NEAR(1e-4, r.AS_width, 1e-12);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(1.0, r.AS_deriv[i], 1e-9);
        EXPECT_NEAR(c.Nt, r.AS_Nt[0], 5e-5 * c.Nt);
        // The same from the constants themselves.
        const double A = 1e-5 * 1.0 / 0.0259;
        const double closed[] = {1e-6 * A * 1.0 / (kQ * 1e-6), 1e-6 * A / (kQ * 1e-6 * 1.2),
                                 1e-6 * 2.0 * A / (kQ * 1e-6 * std::sqrt(1.2))};
        if (c.formula >= 0 && c.formula <= 2) {
            EXPECT_NEAR(closed[c.formula], r.AS_Nt[0], 2e-4 * closed[c.formula]);
        }
    }
}

// C at f_ref, linear in ln f: f 1e3, 1e4, 1e5 Hz with C 10, 8, 6 and 3 kHz give 10 - 2 log10 3.
TEST_F(Admittance, ReferenceCapacitance) {
    struct Case {
        const char* name;
        std::vector<double> f, C;
        double fref, Cref;
    };
    const std::vector<double> up = {1e3, 1e4, 1e5}, Cu = {10, 8, 6};
    const std::vector<double> down = {1e5, 1e4, 1e3}, Cd = {6, 8, 10};
    const Case cases[] = {
        {"between", up, Cu, 3e3, 10.0 - 2.0 * std::log10(3.0)},
        {"interior frequency", up, Cu, 1e4, 8.0},
        {"last frequency", up, Cu, 1e5, 6.0},
        {"beyond the last", up, Cu, 1e7, 6.0},
        {"first frequency", up, Cu, 1e3, 10.0},
        {"below the first", up, Cu, 1.0, 10.0},
        {"descending, at or above the last", down, Cd, 1e3, 10.0},
        {"descending, above the last", down, Cd, 5e4, 10.0},
        {"descending, below the last", down, Cd, 10.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.Cref, ASReferenceCapacitance(c.f.data(), c.C.data(), 3, c.fref), 1e-12);
    }
    EXPECT_NEAR(9.04576, ASReferenceCapacitance(up.data(), Cu.data(), 3, 3e3), 5e-6);
    // The width there with the constant permittivity 10: eps0 10 / C_ref = 0.97880 um.
    ASSettings s;
    s.fref = 3e3;
    SimulationRecord& r = Analysed(up, Cu, s);
    EXPECT_NEAR(9.7880e-5, r.AS_width, 1e-4 * 9.7880e-5);
    EXPECT_NEAR(kEps0 * 10.0 / (1e-5 * 9.04576) * 100.0, r.AS_width, 1e-4 * r.AS_width);
}

// The local fit of the C-V analysis: on y = x^2 the interior points get the exact slopes and the
// ends the slopes of the lines through the first and the last three points.
TEST(AdmittanceDerivative, LocalFitOnAParabola) {
    const double x[] = {0, 1, 2, 3}, y[] = {0, 1, 4, 9};
    double d[4] = {};
    ASSERT_EQ(1, afgeleide(x, y, 4, Constant(10.0), d));
    const double expected[] = {2, 2, 4, 4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], d[i], 1e-12) << i;
}

// No more points than the fit window: no derivative, so -w dC/dw and Nt are zero, while Et and
// W are computed.
TEST_F(Admittance, ACurveNoLongerThanTheWindowHasZeroDerivatives) {
    SimulationRecord& r = Analysed({1e3, 1e4, 1e5}, {10, 8, 6}, ASSettings{});
    // f_ref 1e4 Hz is the middle frequency: C_ref 8 nF/cm2.
    EXPECT_NEAR(kEps0 * 10.0 / (1e-5 * 8.0) * 100.0, r.AS_width, 1e-4 * r.AS_width);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0.0, r.AS_deriv[i]);
        EXPECT_EQ(0.0, r.AS_Nt[i]);
        EXPECT_NEAR(KT(300.0) * std::log(2e12 / (kTwoPi * r.cf_as[i])), r.AS_Et[i], 1e-12);
    }
}

// Two prefactors that are equal give the energies of one; far apart, the switch energy chooses.
TEST_F(Admittance, TwoPrefactors) {
    const std::vector<double> f = {1e2, 1e3, 1e4, 1e5, 1e6}, C = {10, 9, 8, 7, 6};
    const std::vector<double> single = Analysed(f, C, ASSettings{}).AS_Et;
    Reset();
    ASSettings s;
    s.nu0 = 5.0;  // not used with the switch on
    s.twoPrefactors = 1;
    s.nuLow = s.nuHigh = 1e12;
    s.Es = 0.45;
    const std::vector<double> two = Analysed(f, C, s).AS_Et;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(single[i], two[i], 1e-12);
    Reset();
    // nu_low 1e10, nu_high 1e14: E* = kT ln(2e12 / w); points with E* at or above 0.45 eV take nu_high.
    s.nuLow = 1e10;
    s.nuHigh = 1e14;
    SimulationRecord& r = Analysed(f, C, s);
    for (int i = 0; i < 5; ++i) {
        const double w = kTwoPi * f[i];
        const double Estar = KT(300.0) * std::log(2e12 / w);
        const double nu = Estar >= 0.45 ? 1e14 : 1e10;
        EXPECT_NEAR(KT(300.0) * std::log(2.0 * nu / w), r.AS_Et[i], 1e-12) << i;
    }
}

// With the temperature-dependent built-in voltage, Vbi = E0 + kT ln r at the curve's temperature.
TEST_F(Admittance, TemperatureDependentBuiltInVoltage) {
    std::vector<double> f = {1e3, 1e4, 1e5, 1e6}, C = {10, 9, 8, 7};
    ASSettings s;
    s.Vbi = 50.0;  // not used
    s.temperatureDependent = 1;
    s.E0 = 1.2;
    s.ratio = 1e-3;
    SimulationRecord& r = Analysed(f, C, s, 250.0);
    ASSettings plain;
    plain.Vbi = 1.2 + KT(250.0) * std::log(1e-3);
    const std::vector<double> Nt = r.AS_Nt;
    Reset();
    SimulationRecord& q = Analysed(f, C, plain, 250.0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q.AS_Nt[i], Nt[i], 1e-9 * std::fabs(q.AS_Nt[i])) << i;
}

// The list: a record with 6 of 10 points gets arrays of 10 with zeros past 6; a record without
// points done keeps what it held; a record whose C-f arrays are missing is passed over; a shown
// measured curve is analysed and filled for display, a hidden one analysed with zeroed display
// arrays; a measurement of another kind is not touched.
TEST_F(Admittance, TheListsAsTheAnalysisWalksThem) {
    std::vector<double> f(6), C(6);
    for (int i = 0; i < 6; ++i) f[i] = std::pow(10.0, 2 + i), C[i] = 10.0 - i;
    SimulationRecord& cut = Add(f, C, 300.0, 10);
    SimulationRecord& none = Add({1e3}, {1.0});
    none.requests[REQUEST_CF].ndone = 0;
    none.AS_Et = {42.0};
    SimulationRecord& bare = Add({1e3, 1e4, 1e5, 1e6}, {4, 3, 2, 1});
    bare.cf_as.clear();
    bare.AS_Et = {7.0};
    Measurement& m = Measured(f, C, 250.0, 1);
    auto other = std::make_unique<Measurement>();
    other->listindex = 1;
    other->type = MEAS_CV;
    other->npoints = 6;
    other->cfmeasdata = std::make_unique<CfMeasData>();
    other->cfmeasdata->f = f;
    other->cfmeasdata->C = C;
    other->cfmeasdata->Et.assign(6, -5.0);
    other->cfmeasdata->Nt.assign(6, -5.0);
    other->cfmeasdata->deriv.assign(6, -5.0);
    m.next = std::move(other);

    EXPECT_EQ(0, Calculate_AS(ASSettings{}));
    ASSERT_EQ(10u, cut.AS_Et.size());
    ASSERT_EQ(10u, cut.AS_Nt.size());
    ASSERT_EQ(10u, cut.AS_deriv.size());
    for (int i = 0; i < 6; ++i) EXPECT_GT(cut.AS_Et[i], 0.0);
    for (int i = 6; i < 10; ++i) EXPECT_EQ(0.0, cut.AS_Et[i] + cut.AS_Nt[i] + cut.AS_deriv[i]);
    EXPECT_EQ(std::vector<double>{42.0}, none.AS_Et);
    EXPECT_EQ(std::vector<double>{7.0}, bare.AS_Et);
    EXPECT_EQ(-1, Calculate_AS_single(AS_SOURCE_RECORD, &bare, nullptr, ASSettings{}));
    EXPECT_EQ(-1, Calculate_AS_single(AS_SOURCE_RECORD, &none, nullptr, ASSettings{}));
    EXPECT_EQ(-1, Calculate_AS_single(5, &cut, nullptr, ASSettings{}));
    // The measured curve at its own temperature: the same points as the record's at 250 K.
    EXPECT_NEAR(KT(250.0) * std::log(2e12 * (250.0 / 300.0) * (250.0 / 300.0) / (kTwoPi * f[0])), m.cfmeasdata->Et[0],
                1e-12);
    EXPECT_NEAR(cut.AS_deriv[2], m.cfmeasdata->deriv[2], 1e-12);
    EXPECT_EQ(std::vector<double>(6, -5.0), m.next->cfmeasdata->Et);

    // Display: Et against -w dC/dw; the record's points done, the shown curve's points.
    EXPECT_EQ(6, ASFillDisplay(cut, 0, 1));
    ASSERT_EQ(10u, cut.AS_as.size());
    EXPECT_EQ(cut.AS_Et[3], cut.AS_as[3]);
    EXPECT_EQ(cut.AS_deriv[3], cut.AS_plot[3]);
    EXPECT_EQ(0.0, cut.AS_as[7]);
    EXPECT_EQ(6, ASFillDisplay(m, 2, 3));
    EXPECT_NEAR(kTwoPi * f[1], m.cfmeasdata->AS_as[1], 1e-9);
    EXPECT_NEAR(m.cfmeasdata->deriv[1] / m.cfmeasdata->AS_width / KT(250.0), m.cfmeasdata->AS_plot[1], 1e-6);
    EXPECT_EQ(6, ASFillDisplay(cut, 1, 2));
    EXPECT_EQ(f[4], cut.AS_as[4]);
    EXPECT_EQ(C[4], cut.AS_plot[4]);
    EXPECT_EQ(6, ASFillDisplay(cut, 9, 9));  // other choices: Et and Nt
    EXPECT_EQ(cut.AS_Nt[4], cut.AS_plot[4]);
    // Hidden: analysed again, display arrays zeroed.
    m.show = 0;
    m.cfmeasdata->Et.assign(6, 0.0);
    EXPECT_EQ(0, Calculate_AS(ASSettings{}));
    EXPECT_GT(m.cfmeasdata->Et[0], 0.0);
    EXPECT_EQ(0, ASFillDisplay(m, 0, 0));
    EXPECT_EQ(std::vector<double>(6, 0.0), m.cfmeasdata->AS_as);
    EXPECT_EQ(std::vector<double>(6, 0.0), m.cfmeasdata->AS_plot);
}

// Without any simulation record nothing is analysed, measured curves included.
TEST_F(Admittance, AnEmptyResultListAnalysesNothing) {
    Measurement& m = Measured({1e3, 1e4, 1e5, 1e6}, {4, 3, 2, 1}, 300.0, 1);
    EXPECT_EQ(0, Calculate_AS(ASSettings{}));
    EXPECT_EQ(std::vector<double>(4, 0.0), m.cfmeasdata->Et);
    EXPECT_EQ(0, Calculate_AS_single(AS_SOURCE_MEASUREMENT, nullptr, &m, ASSettings{}));
    EXPECT_EQ(std::vector<double>(4, 0.0), m.cfmeasdata->Et);
}

// Hostile settings and curves: nothing read or written out of bounds, only the points concerned
// NaN, the curve itself unchanged.
TEST_F(Admittance, HostileSettingsAndCurves) {
    struct Case {
        const char* name;
        std::vector<double> f, C;
        int points;
        double ratio;
        double fref;
        int formula;
        double V;
        std::vector<int> nanEt;  // points whose Et is NaN
        bool nanNt;              // every Nt NaN
    };
    const std::vector<double> f = {1e2, 1e3, 1e4, 1e5, 1e6, 1e7}, C = {10, 9, 8, 7, 6, 5};
    const Case cases[] = {
        {"window 0", f, C, 0, 1.0, 1e4, 0, 0.0, {}, false},
        {"window 7", f, C, 7, 1.0, 1e4, 0, 0.0, {}, false},
        {"ratio 0", f, C, 3, 0.0, 1e4, 0, 0.0, {}, true},
        {"reference frequency 0", f, C, 3, 1.0, 0.0, 0, 0.0, {}, false},
        {"descending frequencies", {1e7, 1e6, 1e5, 1e4, 1e3, 1e2}, C, 3, 1.0, 1e4, 0, 0.0, {}, false},
        {"repeated frequencies", {1e3, 1e3, 1e3, 1e3, 1e3, 1e3}, C, 3, 1.0, 1e4, 0, 0.0, {}, false},
        {"formula 2 below the bias", f, C, 3, 1.0, 1e4, 2, 3.0, {}, true},
        {"a zero frequency", {0.0, 1e3, 1e4, 1e5, 1e6, 1e7}, C, 3, 1.0, 1e4, 0, 0.0, {0}, false},
        {"a zero capacitance at the reference", f, {10, 9, 0, 7, 6, 5}, 3, 1.0, 1e4, 0, 0.0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        NW.points = c.points;
        ASSettings s;
        s.temperatureDependent = c.ratio != 1.0 ? 1 : 0;
        s.E0 = 1.0;
        s.ratio = c.ratio;
        s.fref = c.fref;
        s.formula = c.formula;
        SimulationRecord& r = Add(c.f, c.C);
        r.workpoint.V = c.V;
        EXPECT_EQ(0, Calculate_AS(s));
        EXPECT_EQ(c.f, r.cf_as);
        EXPECT_EQ(c.C, r.cfcap);
        ASSERT_EQ(6u, r.AS_Et.size());
        for (int i = 0; i < 6; ++i) {
            const bool nanEt = std::find(c.nanEt.begin(), c.nanEt.end(), i) != c.nanEt.end();
            EXPECT_EQ(nanEt, std::isnan(r.AS_Et[i])) << i;
            EXPECT_EQ(nanEt, std::isnan(r.AS_deriv[i])) << i;
            EXPECT_EQ(c.nanNt || nanEt, std::isnan(r.AS_Nt[i])) << i;
        }
        // The display leaves NaN where the values are NaN, nothing else.
        ASFillDisplay(r, 0, 0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(std::isnan(r.AS_Nt[i]), std::isnan(r.AS_plot[i])) << i;
    }
}

// ---- estimates from a calculation set ----

// A calculation set of `types` layers of 10 nodes each in scaled units (density unit 1e20 m^-3,
// velocity unit 1e3 m/s, cross-section unit 1e-20 m^2): Eg 1.2 eV, chi 4.0 eV, NC = NV = 1e25 m^-3,
// vth 1e5 m/s, N = 1e22 m^-3 of the layer's type (-1 donors, +1 acceptors, 0 none), one defect of
// one level with sigma_n 2e-19 m^2 and sigma_p 1e-19 m^2 in every layer; at 300 K.
struct HandSet {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    MeshData mesh;
    ScaleFactors scale;
    explicit HandSet(const std::vector<int>& types, double T = 300.0) {
        const int n = static_cast<int>(types.size());
        calc->numberoflayers = n;
        calc->kT = calc->kTq = 0.0259 * T / 300.0;
        calc->Fi_m_left = 4.9;
        calc->Fi_m_right = 4.1;
        scale.velocity = 1e3;
        mesh.N = 10 * n;
        mesh.numberOfLayers = n;
        for (int l = 0; l < n; ++l) {
            scale.density[l] = 1e20;
            scale.sigma[l] = 1e-20;
            mesh.firstPoint[l] = 10 * l;
            mesh.lastPoint[l] = 10 * l + 9;
            calc->dopingTypeLeft[l] = calc->dopingTypeRight[l] = types[l];
            calc->srhteller[l] = 1;
            calc->srh[l][0][0].numberoflevels = 1;
            calc->srh[l][0][0].sigma_n = 20.0;
            calc->srh[l][0][0].sigma_p = 10.0;
            for (int k = 10 * l; k < 10 * l + 10; ++k) {
                calc->Eg_x[k] = 1.2;
                calc->Chi_x[k] = 4.0;
                calc->NC_x[k] = calc->NV_x[k] = 1e5;
                calc->vthn_x[k] = calc->vthp_x[k] = 100.0;
                calc->ND_x[k] = types[l] == -1 ? 100.0 : 0.0;
                calc->NA_x[k] = types[l] == 1 ? 100.0 : 0.0;
            }
        }
    }
};

NWAnalysisSettings Junction(int layer, int side, int carrier) {
    NWAnalysisSettings nw = Constant(10.0);
    nw.layer = layer;
    nw.side = side;
    nw.defect = 0;
    nw.level = 0;
    nw.ehType = carrier;
    return nw;
}

// The situations of the junction and contact table: r, E and S against their closed forms
// (kT 0.0259 eV, NC = NV = 1e25, N = 1e22: every ratio N/Nb is 1e-3).
TEST(AdmittanceDefaults, JunctionsContactsAndNone) {
    const double kT = 0.0259, l3 = std::log(1e-3), l6 = std::log(1e-6);
    struct Case {
        const char* name;
        std::vector<int> types;
        int layer, side, carrier;
        double r, E;
    };
    const Case cases[] = {
        {"n/p, holes in p, left", {-1, 1}, 1, -1, 1, 1e-6, 1.2 + kT * l6},
        {"p/n, electrons in n, left", {1, -1}, 1, -1, -1, 1e-6, 1.2 + kT * l6},
        {"n/p, electrons in n, right", {-1, 1}, 0, 1, -1, 1e-6, 1.2 + kT * l6},
        {"n/i/p: the undoped layer passed over", {-1, 0, 1}, 2, -1, 1, 1e-6, 1.2 + kT * l6},
        {"n/n/p: a layer of the same type passed over", {1, -1, -1}, 2, -1, -1, 1e-6, 1.2 + kT * l6},
        {"no partner on that side", {1, 1}, 1, -1, 1, 0.0, 1.2},
        {"left contact, holes", {1, -1}, 0, -1, 1, 1e-3, (1.2 + 4.0 - 4.9) + kT * l3},
        {"left contact, electrons", {-1, 1}, 0, -1, -1, 1e-3, (4.9 - 4.0) + kT * l3},
        {"right contact, holes", {-1, 1}, 1, 1, 1, 1e-3, (1.2 + 4.0 - 4.1) + kT * l3},
        {"right contact, electrons", {1, -1}, 1, 1, -1, 1e-3, (4.1 - 4.0) + kT * l3},
        {"no side", {-1, 1}, 1, 0, 1, 0.0, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandSet set(c.types);
        ASDefaults d;
        ASSERT_EQ(
            0, ASDefaultsFromCalculation(set.calc.get(), set.mesh, set.scale, Junction(c.layer, c.side, c.carrier), d));
        EXPECT_NEAR(c.r, d.ratio, 1e-9 * c.r);
        EXPECT_NEAR(c.E, d.E, 1e-12);
        EXPECT_EQ(1.2, d.E0);
        const double S = c.r > 0.0 ? -1000.0 * 0.0259 / 300.0 * std::log(c.r) : 0.0;
        EXPECT_NEAR(S, d.S, 1e-12);
        // sigma vth Nb in SI units.
        const double nu0 = (c.carrier == -1 ? 2e-19 : 1e-19) * 1e5 * 1e25;
        EXPECT_NEAR(nu0, d.nu0, 1e-9 * nu0);
        EXPECT_NEAR(nu0, d.nu0At300, 1e-9 * nu0);
        EXPECT_NEAR(2.0 * nu0 / 90000.0, d.xi, 1e-9 * d.xi);
        // For a junction E = E0 + kT ln r.
        if (c.r > 0.0 && std::string(c.name).find("contact") == std::string::npos) {
            EXPECT_NEAR(d.E0 + kT * std::log(d.ratio), d.E, 1e-12);
        }
    }
}

// A calculation at 250 K: the prefactor found there is brought back to 300 K, where the field
// holds it, as NC and NV scale with T^1.5 and vth with T^0.5.
TEST(AdmittanceDefaults, ThePrefactorIsBroughtTo300K) {
    HandSet set({-1, 1}, 250.0);
    ASDefaults d;
    ASSERT_EQ(0, ASDefaultsFromCalculation(set.calc.get(), set.mesh, set.scale, Junction(1, -1, 1), d));
    EXPECT_NEAR(1e11, d.nu0, 1e-9 * 1e11);
    EXPECT_NEAR(1e11 * 1.44, d.nu0At300, 1e-9 * 1.44e11);
    EXPECT_NEAR(2.0 * 1.44e11 / 90000.0, d.xi, 1e-9 * d.xi);
}

// A layer, defect or level the calculation set does not hold: -1 and nothing written.
TEST(AdmittanceDefaults, OutOfRangeChoicesReadNothing) {
    HandSet set({-1, 1});
    struct Case {
        int layer, defect, level;
    };
    for (const Case& c : {Case{9, 0, 0}, Case{-1, 0, 0}, Case{2, 0, 0}, Case{1, 1, 0}, Case{1, -1, 0}, Case{1, 0, 1},
                          Case{1, 0, -3}, Case{1, 7, 0}}) {
        NWAnalysisSettings nw = Junction(c.layer, -1, 1);
        nw.defect = c.defect;
        nw.level = c.level;
        ASDefaults d;
        d.E = 77.0;
        EXPECT_EQ(-1, ASDefaultsFromCalculation(set.calc.get(), set.mesh, set.scale, nw, d));
        EXPECT_EQ(77.0, d.E);
    }
    ASDefaults d;
    EXPECT_EQ(-1, ASDefaultsFromCalculation(nullptr, set.mesh, set.scale, Junction(1, -1, 1), d));
}

}  // namespace
