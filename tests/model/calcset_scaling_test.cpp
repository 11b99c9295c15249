// Scaling of an input set into the calculation set: the units of the solver, the scaled layer,
// interface and contact quantities, the scaled defect copies, and the refusal of input that has
// no units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/error_log.h"
#include "tests/model/calcset_fixture.h"
#include "tests/support/case_names.h"
#include "ui/headless.h"
#include "ui/ui.h"

using namespace calcset_test;

namespace {

// Feeds small device descriptions to parameterset1_to_3 and compares what it writes with values
// worked out by hand. Each run leaves its results in two places: the units in the shared schaal,
// and the layer, contact and interface quantities, mostly divided by those units, in the fixture's
// calc. Accepted input returns 0. Input that cannot be scaled returns -1, leaves both places as
// they were and puts one message in the headless transcript. The fixture resets the model before
// each test, so a test that needs earlier contents plants them itself.
constexpr double REL = 1e-12;  // the build and the hand computation differ only in rounding

// The tolerance grows with the expected value, so one macro serves quantities from 1e-15 to 1e20.
// An expected value of zero gives a tolerance of zero, so zeros are compared with EXPECT_EQ or an
// absolute tolerance instead. The expected expression is evaluated twice and should have no side
// effects.
#define EXPECT_REL(actual, expected) EXPECT_NEAR((actual), (expected), REL* std::fabs(expected))

// Base of the scaling tests. Only calc belongs to the fixture; schaal and the message transcript
// are shared by the whole program, which is why SetUp resets the model rather than only making a
// new calculation set.
class Scaling : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        // This mode is a global too, so it is set here to keep a value left by another test from
        // affecting how messages are reported.
        ErrorMessageMode = 0;
        calc = std::make_unique<CalculationParameters>();
    }
    // Returns a copy, so a test can index the messages without depending on later changes to the
    // transcript.
    std::vector<std::string> Popups() const { return ui::Headless()->transcript(); }
    std::unique_ptr<CalculationParameters> calc;
};

// ---------------------------------------------------------------------------------------------
// Golden cases, computed by hand from the formulas of the units.

class OneLayerGolden : public Scaling, public ::testing::WithParamInterface<double> {};

// Repeats the unit formulas for one uniform layer. The doping and the gap are the same on both
// sides, so one reference density and one Debye length serve the whole layer.
TEST_P(OneLayerGolden, UnitsAndScaledQuantities) {
    const double T = GetParam();
    auto input = OneLayerInput();
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0), 0);

    const Material& m = ABSORBER;
    // t carries the temperature dependence of the densities of states as t^1.5, and s that of the
    // diffusion unit. At 600 K, t = 2 and s = 1.414, so the densities of states grow by 2.828.
    const double t = T / 300.0, s = std::sqrt(t);
    const double kT = 0.0259 * T / 300.0;
    const double Nc = m.Nc * std::pow(t, 1.5), Nv = m.Nv * std::pow(t, 1.5);
    const double ni = std::sqrt(Nc * Nv) * std::exp(-m.Eg / (2.0 * kT));
    // The density unit is the larger of doping and intrinsic density. It therefore stays above
    // zero in an undoped layer, where a unit taken from the doping alone would make sigma and the
    // Debye length divide by zero.
    const double Nref = std::max(m.Na, ni);
    // The larger of the two mobilities sets the diffusion unit, and the length, time and velocity
    // units then follow from D and L alone.
    const double D = std::max(m.mu_n, m.mu_p) * kT * s;
    const double L = m.d;
    const double v = D / L;
    const double LD = std::sqrt(8.854e-12 * m.eps * kT / (1.602e-19 * Nref));

    EXPECT_REL(calc->kT, kT);
    // In electronvolts and in volts the thermal energy is the same number, so both members have
    // one expected value.
    EXPECT_REL(calc->kTq, kT);
    EXPECT_EQ(calc->numberoflayers, 1);
    EXPECT_REL(schaal.length, L);
    EXPECT_REL(schaal.diffusion, D);
    EXPECT_REL(schaal.time, L * L / D);
    EXPECT_REL(schaal.velocity, v);
    EXPECT_REL(schaal.density[0], Nref);
    EXPECT_REL(schaal.sigma[0], 1.0 / (Nref * L));
    // The Poisson factor is the squared ratio of Debye length to device length. Both sides of this
    // layer share that Debye length, so LD_left and LD_right are its square root.
    EXPECT_REL(schaal.poisson[0], (LD / L) * (LD / L));
    EXPECT_REL(calc->d_scaled[0], 1.0);
    EXPECT_REL(calc->LD_left[0], LD / L);
    EXPECT_REL(calc->LD_right[0], LD / L);
    // A single layer takes both doping types from the contacts.
    EXPECT_EQ(calc->dopingTypeLeft[0], 1);
    EXPECT_EQ(calc->dopingTypeRight[0], -1);
    // The contact levels stay in their input units and are the same at both temperatures, while
    // the four recombination velocities below are divided by the velocity unit. At 300 K, 1e7 /
    // 1813 gives about 5516.
    EXPECT_DOUBLE_EQ(calc->Fi_m_left, 5.0);
    EXPECT_DOUBLE_EQ(calc->Fi_m_right, 4.1);
    EXPECT_REL(calc->Sn_left, 1e7 / v);
    EXPECT_REL(calc->Sp_left, 1e3 / v);
    EXPECT_REL(calc->Sn_right, 1e3 / v);
    EXPECT_REL(calc->Sp_right, 2e7 / v);
    // Profile copies keep SI values and carry the thickness in micrometres.
    EXPECT_DOUBLE_EQ(calc->NCProfile[0].left, m.Nc);
    // The thickness goes from 2e-6 m to 2.0 through a multiplication, so a small rounding
    // difference is allowed here, whereas the copied density must match.
    EXPECT_NEAR(calc->EgProfile[0].thickness, 2.0, 1e-12);
    EXPECT_NEAR(calc->CompositionProfile[0].thickness, 2.0, 1e-12);
}

// At 300 K all the factors t and s are 1, so a wrong exponent would go unnoticed. The 600 K run is
// the one that tests the temperature dependence.
INSTANTIATE_TEST_SUITE_P(Temperatures, OneLayerGolden, ::testing::Values(300.0, 600.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // A test name may hold only letters, digits and underscores, hence
                             // the cast to a whole number. Two temperatures that differ only after
                             // the decimal point would get the same name, which GoogleTest
                             // rejects.
                             return "T" + std::to_string(static_cast<int>(info.param)) + "K";
                         });

// The same case against numbers worked out separately, so that a mistake shared by the build and
// the formulas above would still show. At 300 K the doping sets the density unit; at 600 K the
// intrinsic density exceeds the doping and takes over.
struct LiteralCase {
    double T;
    // The values are in SI units with kT in eV, except poisson and LD, which are already relative
    // to the device length. The initialisers below depend on this order of members.
    double kT, density, diffusion, time, velocity, sigma, poisson, LD;
};

class OneLayerLiteral : public Scaling, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(OneLayerLiteral, MatchesWorkedNumbers) {
    const LiteralCase& c = GetParam();
    auto input = OneLayerInput();
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), c.T, nullptr, 0), 0);
    constexpr double r = 1e-6;  // the worked numbers have seven digits
    // kT is 0.0259 or 0.0518 exactly as written, not a rounded result, so it gets a far tighter
    // limit than the others.
    EXPECT_NEAR(calc->kT, c.kT, 1e-15);
    EXPECT_NEAR(schaal.density[0], c.density, r * c.density);
    EXPECT_NEAR(schaal.diffusion, c.diffusion, r * c.diffusion);
    EXPECT_NEAR(schaal.time, c.time, r * c.time);
    EXPECT_NEAR(schaal.velocity, c.velocity, r * c.velocity);
    EXPECT_NEAR(schaal.sigma[0], c.sigma, r * c.sigma);
    EXPECT_NEAR(schaal.poisson[0], c.poisson, r * c.poisson);
    EXPECT_NEAR(calc->LD_left[0], c.LD, r * c.LD);
}

// The 300 K row can be followed by hand: D = 0.14 * 0.0259 = 3.626e-3, v = D / 2e-6 = 1813, the
// time is 4e-12 / 3.626e-3 = 1.103e-9, and sigma is 1 / (1e20 * 2e-6) = 5e-15.
INSTANTIATE_TEST_SUITE_P(Temperatures, OneLayerLiteral,
                         ::testing::Values(LiteralCase{300.0, 0.0259, 1.0e20, 3.626e-3, 1.103144e-9, 1813.0, 5.0e-15,
                                                       4.258570e-2, 2.063630e-1},
                                           LiteralCase{600.0, 0.0518, 9.740140e20, 1.025588e-2, 3.900203e-10,
                                                       5.127938e3, 5.133396e-16, 8.744370e-3, 9.351134e-2}),
                         [](const ::testing::TestParamInfo<LiteralCase>& info) {
                             return "T" + std::to_string(static_cast<int>(info.param.T)) + "K";
                         });

class TwoLayerGolden : public Scaling, public ::testing::WithParamInterface<double> {};

// Two unlike layers show which units belong to the whole cell (length, diffusion, time, velocity)
// and which to a layer (density, sigma, poisson). The graded base also makes its left and right
// sides give different results.
TEST_P(TwoLayerGolden, UnitsOffsetsAndInterfaceVelocities) {
    const double T = GetParam();
    auto input = TwoLayerInput();
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0), 0);

    const double t = T / 300.0, s = std::sqrt(t), ts = t * s;
    const double kT = 0.0259 * t;
    // The length unit is the whole thickness, 3.05e-6 m, so the scaled layer thicknesses add up to
    // 1.
    const double L = WINDOW.d + BASE.d;
    // Window: uniform, n-type 1e23; base: graded Eg 1.50 -> 1.45, chi 4.10 -> 4.15, Na 2e20 -> 1e21,
    // eps 9.4 -> 9.8.
    const double niWindow = std::sqrt(WINDOW.Nc * ts * WINDOW.Nv * ts) * std::exp(-WINDOW.Eg / (2 * kT));
    const double niBaseR = std::sqrt(BASE.Nc * ts * BASE.Nv * ts) * std::exp(-1.45 / (2 * kT));
    // N0 and N1 below are dopings, which are the density units only while the intrinsic densities
    // stay lower. If changed materials break that, the test stops here instead of failing later
    // with misleading numbers.
    ASSERT_LT(niWindow, 1e23);
    ASSERT_LT(niBaseR, 1e21);
    const double N0 = 1e23, N1 = 1e21;
    // One diffusion unit serves both layers, so the largest mobility of the cell decides. At 300
    // K, 0.032 * 0.0259 = 8.288e-4, and dividing by 3.05e-6 gives a velocity unit of 271.74.
    const double D = 0.032 * kT * s;  // the base's electron mobility is the largest
    const double v = D / L;

    EXPECT_REL(schaal.length, L);
    EXPECT_REL(schaal.diffusion, D);
    EXPECT_REL(schaal.velocity, v);
    EXPECT_REL(schaal.time, L * L / D);
    EXPECT_REL(schaal.density[0], N0);
    EXPECT_REL(schaal.density[1], N1);
    EXPECT_REL(schaal.sigma[0], 1.0 / (N0 * L));
    EXPECT_REL(schaal.sigma[1], 1.0 / (N1 * L));
    EXPECT_REL(schaal.poisson[0], 8.854e-12 * 10.0 * kT / (1.602e-19 * N0 * L * L));
    // The Poisson factor of a graded layer takes the mean permittivity of its two sides, here 9.6,
    // together with the layer's larger doping, 1e21.
    EXPECT_REL(schaal.poisson[1], 8.854e-12 * 0.5 * (9.4 + 9.8) * kT / (1.602e-19 * N1 * L * L));
    EXPECT_REL(calc->d_scaled[0], WINDOW.d / L);
    EXPECT_REL(calc->d_scaled[1], BASE.d / L);
    // Each side of the base has its own Debye length: its own doping and permittivity.
    EXPECT_REL(calc->LD_left[1], std::sqrt(8.854e-12 * 9.4 * kT / (1.602e-19 * 2e20)) / L);
    // At 300 K the scaled lengths are about 0.0850 at the left and 0.0388 at the right. The
    // fivefold doping at the right causes nearly all of the difference.
    EXPECT_REL(calc->LD_right[1], std::sqrt(8.854e-12 * 9.8 * kT / (1.602e-19 * 1e21)) / L);

    // The value -1 stands for n-type and 1 for p-type. Only the two outer sides of the cell follow
    // the contacts; sides at an interface follow their own net doping.
    EXPECT_EQ(calc->dopingTypeLeft[0], -1);   // the left contact's type
    EXPECT_EQ(calc->dopingTypeRight[0], -1);  // Nd > Na at the window's right side
    EXPECT_EQ(calc->dopingTypeLeft[1], 1);    // Na > Nd at the base's left side
    EXPECT_EQ(calc->dopingTypeRight[1], 1);   // the right contact's type

    // Band offsets from the sides that meet: the window's right side and the base's left side.
    const double dEc = 4.10 - 4.2;
    // The valence band edge lies at affinity plus gap, so dEv = 6.6 - 5.6 = 1.0, while dEc is
    // -0.1. The opposite signs let one interface exercise both the blocked and the free direction.
    const double dEv = (4.2 + 2.4) - (4.10 + 1.50);
    // The offsets are differences of numbers near 5, so their rounding error depends on those
    // numbers and not on the small result. An absolute limit fits that better than a relative one.
    EXPECT_NEAR(calc->deltaEc[0], dEc, 1e-14);
    EXPECT_NEAR(calc->deltaEv[0], dEv, 1e-14);
    // Electrons meet a step up (dEc < 0): the slower side's emission velocity times the Boltzmann
    // factor. Holes meet a step down: no factor.
    const double vn = std::min(s * WINDOW.vth_n * WINDOW.Nc * ts, s * BASE.vth_n * BASE.Nc * ts) / (WINDOW.Nc * ts) *
                      std::exp(dEc / kT);
    // The smaller product of velocity and density of states limits the flow, and dividing by the
    // window's density of states turns it back into a velocity. The factor ts cancels, so only s
    // is left: 1e5 at 300 K becomes 1.414e5 at 600 K.
    const double vp = std::min(s * WINDOW.vth_p * WINDOW.Nv * ts, s * BASE.vth_p * BASE.Nv * ts) / (WINDOW.Nv * ts);
    EXPECT_REL(calc->vthermionic_n[0], vn / v);
    EXPECT_REL(calc->vthermionic_p[0], vp / v);
}

INSTANTIATE_TEST_SUITE_P(Temperatures, TwoLayerGolden, ::testing::Values(300.0, 600.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "T" + std::to_string(static_cast<int>(info.param)) + "K";
                         });

struct InterfaceLiteral {
    // vn and vp are unscaled emission velocities, and velocity is the unit they are divided by in
    // the calculation set.
    double T, vn, vp, velocity;
};

class TwoLayerLiteral : public Scaling, public ::testing::WithParamInterface<InterfaceLiteral> {};

TEST_P(TwoLayerLiteral, InterfaceVelocitiesMatchWorkedNumbers) {
    const InterfaceLiteral& c = GetParam();
    auto input = TwoLayerInput();
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), c.T, nullptr, 0), 0);
    EXPECT_NEAR(schaal.velocity, c.velocity, 1e-6 * c.velocity);
    // Multiplying by the unit restores the physical velocity. Since the unit itself is checked
    // just before, an error in it cannot hide in the product.
    EXPECT_NEAR(calc->vthermionic_n[0] * schaal.velocity, c.vn, 1e-6 * c.vn);
    EXPECT_NEAR(calc->vthermionic_p[0] * schaal.velocity, c.vp, 1e-6 * c.vp);
}

// Electrons speed up almost tenfold between the rows: the Boltzmann factor of the 0.1 eV step goes
// from 0.0210 to 0.1451, and the thermal velocity gains another 1.414. Holes meet no barrier and
// gain only the 1.414.
INSTANTIATE_TEST_SUITE_P(Temperatures, TwoLayerLiteral,
                         ::testing::Values(InterfaceLiteral{300.0, 1.530681e3, 1.0e5, 2.717377e2},
                                           InterfaceLiteral{600.0, 1.492128e4, 1.414214e5, 7.685903e2}),
                         [](const ::testing::TestParamInfo<InterfaceLiteral>& info) {
                             return "T" + std::to_string(static_cast<int>(info.param.T)) + "K";
                         });

// Splitting one material into two layers must not create a barrier. Equal sides subtract to
// exactly zero, which is why the offsets are compared without a tolerance.
TEST_F(Scaling, IdenticalNeighboursHaveNoOffsetAndThermalVelocities) {
    auto input = OneLayerInput();
    CellDefinition& cell = input->cellParas;
    cell.numberoflayers = 2;
    cell.layer[1].newLayer = 0;
    SetMaterial(cell.layer[1], ABSORBER);
    // A temperature away from 300 K keeps the root factor visible: s = sqrt(1.5) = 1.2247. With
    // equal densities of states on both sides, the emission velocity reduces to s times the
    // thermal velocity.
    const double T = 450.0;
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0), 0);
    const double s = std::sqrt(T / 300.0);
    EXPECT_EQ(calc->deltaEc[0], 0.0);
    EXPECT_EQ(calc->deltaEv[0], 0.0);
    EXPECT_REL(calc->vthermionic_n[0] * schaal.velocity, s * ABSORBER.vth_n);
    EXPECT_REL(calc->vthermionic_p[0] * schaal.velocity, s * ABSORBER.vth_p);
}

TEST_F(Scaling, UndopedLayerTakesTheLargerIntrinsicDensity) {
    auto input = OneLayerInput();
    MaterialParameters& m = input->cellParas.layer[0].material;
    Uniform(m.Na, 0.0);
    // Narrowing the gap by 0.2 eV raises the intrinsic density by exp(0.2 / 0.0518), about 47
    // times. Taking the left side or a mean of the two would miss the expected value clearly.
    Graded(m.Eg, 1.2, 1.0);  // the narrower gap at the right side has the larger intrinsic density
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0), 0);
    const double niRight = std::sqrt(ABSORBER.Nc * ABSORBER.Nv) * std::exp(-1.0 / (2 * 0.0259));
    EXPECT_REL(schaal.density[0], niRight);
    EXPECT_EQ(calc->dopingTypeLeft[0], 1);  // still the contacts' types
}

// The argument is the band step divided by kT, negative when the carrier must climb. At 0 and
// above the result is exactly 1.
TEST(ThermionicFunction, BoltzmannFactorOnlyAgainstTheCarrier) {
    EXPECT_EQ(ThermionicFunction(0.0), 1.0);
    EXPECT_DOUBLE_EQ(ThermionicFunction(-1.0), std::exp(-1.0));
    EXPECT_EQ(ThermionicFunction(3.0), 1.0);
    // The exponential of 1e300 would overflow to infinity, so a step down must be recognised by
    // its sign and not by limiting a computed exponential.
    EXPECT_EQ(ThermionicFunction(1e300), 1.0);
}

// The fixed 0.0259 differs slightly from k * 300 / q, which is about 0.02585. Replacing it with
// the physical constants would shift the other expected values in these tests.
TEST(ThermalVoltage, IsTheFixedRoomTemperatureValueScaledWithT) {
    EXPECT_DOUBLE_EQ(ThermalVoltage(300.0), 0.0259);
    EXPECT_DOUBLE_EQ(ThermalVoltage(600.0), 0.0518);
}

// ---------------------------------------------------------------------------------------------
// Wide gaps at low temperature.

TEST(IntrinsicDensity, StaysRepresentableWhereTheDirectFormUnderflows) {
    // Here kT is 0.004317, so Eg / kT is about 1390, far past the 745 or so at which exp(-x)
    // becomes zero in a double. Halved to 695 it still fits, and the density comes out near
    // 1e-278.
    const double T = 50.0, t = T / 300.0, kT = 0.0259 * t;
    const double Nc = 2.8e25 * std::pow(t, 1.5), Nv = 1.04e25 * std::pow(t, 1.5);
    const double Eg = 6.0;
    // The direct form sqrt(exp(-Eg/kT) Nc Nv) loses everything in the exponential.
    EXPECT_EQ(std::sqrt(std::exp(-Eg / kT) * Nc * Nv), 0.0);
    const double ni = IntrinsicDensity(Eg, Nc, Nv, kT);
    // This must hold before the logarithm is taken, because the logarithm of zero is minus
    // infinity and the comparison would say little.
    ASSERT_GT(ni, 0.0);
    EXPECT_NEAR(std::log(ni), 0.5 * std::log(Nc * Nv) - Eg / (2.0 * kT), 1e-9);
    // Where both forms are representable they agree.
    EXPECT_REL(IntrinsicDensity(1.12, Nc, Nv, 0.0259), std::sqrt(std::exp(-1.12 / 0.0259) * Nc * Nv));
}

// Puts the same wide gap through the whole scaling. A density unit that underflowed to zero would
// make sigma, poisson and the Debye length infinite. The empty transcript shows that such a cold,
// undoped layer is accepted.
TEST_F(Scaling, UndopedWideGapLayerAtLowTemperatureHasFiniteUnits) {
    auto input = OneLayerInput();
    MaterialParameters& m = input->cellParas.layer[0].material;
    Uniform(m.Na, 0.0);
    Uniform(m.Eg, 6.0);
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), 50.0, nullptr, 0), 0);
    EXPECT_GT(schaal.density[0], 0.0);
    EXPECT_TRUE(std::isfinite(schaal.sigma[0]));
    EXPECT_TRUE(std::isfinite(schaal.poisson[0]));
    EXPECT_TRUE(std::isfinite(calc->LD_left[0]));
    EXPECT_TRUE(Popups().empty());
}

// ---------------------------------------------------------------------------------------------
// Input that cannot be scaled is refused with a message; nothing is written.

struct RefusedCase {
    const char* name;
    // Receives the temperature by reference as well as the input, so a case can spoil either one
    // or, as the last case does, both.
    std::function<void(InputParameters&, double&)> spoil;
    const char* phrase;  // part of the message
};

// GoogleTest prints parameters with this operator; without it a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class Refused : public Scaling, public ::testing::WithParamInterface<RefusedCase> {};

// Each case starts from the two-layer input that scales correctly elsewhere and changes only what
// it names, so the refusal can be traced to that change.
TEST_P(Refused, ReportsAndWritesNothing) {
    const RefusedCase& c = GetParam();
    auto input = TwoLayerInput();
    double T = 300.0;
    c.spoil(*input, T);

    ScaleFactors before;
    before.length = 123.0;
    // The cell has two layers, so slot 3 is one it does not use. The marker reveals a reset of the
    // whole struct as well as a write to the layers in use.
    before.density[3] = 7.0;
    schaal = before;
    calc->kT = -1.0;
    calc->numberoflayers = 5;
    calc->deltaEc[0] = 42.0;

    EXPECT_EQ(parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0), -1);
    // Comparing the bytes covers the members that were given no marker of their own.
    EXPECT_EQ(std::memcmp(&schaal, &before, sizeof(ScaleFactors)), 0);
    EXPECT_EQ(calc->kT, -1.0);
    EXPECT_EQ(calc->numberoflayers, 5);
    EXPECT_EQ(calc->deltaEc[0], 42.0);
    const auto popups = Popups();
    // Stops the test when there is no message, since the lines below read the first element.
    ASSERT_EQ(popups.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the phrase.
    EXPECT_EQ(popups[0].rfind("Calculation not started: ", 0), 0u) << popups[0];
    EXPECT_NE(popups[0].find(c.phrase), std::string::npos) << popups[0];
}

// Every ordered comparison with NaN is false, so a check written as x <= 0 would let it through.
// The lambdas below can use this constant without capturing it because it has namespace scope.
const double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    BadInput, Refused,
    ::testing::Values(
        RefusedCase{"ZeroTemperature", [](InputParameters&, double& T) { T = 0.0; }, "temperature must be above 0 K"},
        RefusedCase{"NegativeTemperature", [](InputParameters&, double& T) { T = -20.0; }, "temperature"},
        RefusedCase{"NaNTemperature", [](InputParameters&, double& T) { T = NaN; }, "temperature"},
        RefusedCase{"ZeroThickness", [](InputParameters& in, double&) { in.cellParas.layer[1].material.d = 0.0; },
                    "Layer 2: the thickness must be above 0"},
        RefusedCase{"NegativeThickness", [](InputParameters& in, double&) { in.cellParas.layer[0].material.d = -1e-6; },
                    "Layer 1: the thickness"},
        RefusedCase{"ZeroElectronMobilityLeft",
                    [](InputParameters& in, double&) { in.cellParas.layer[0].material.mu_n.left = 0.0; },
                    "electron mobility at the left side must be above 0"},
        RefusedCase{"NegativeHoleMobilityRight",
                    [](InputParameters& in, double&) { in.cellParas.layer[1].material.mu_p.right = -1.0; },
                    "hole mobility at the right side"},
        RefusedCase{"ZeroNC", [](InputParameters& in, double&) { Uniform(in.cellParas.layer[1].material.Nc, 0.0); },
                    "density of states NC"},
        RefusedCase{"NaNNV", [](InputParameters& in, double&) { Uniform(in.cellParas.layer[0].material.Nv, NaN); },
                    "density of states NV"},
        RefusedCase{"ZeroPermittivity",
                    [](InputParameters& in, double&) { Uniform(in.cellParas.layer[0].material.eps, 0.0); },
                    "relative permittivity"},
        RefusedCase{"TooManyLayers", [](InputParameters& in, double&) { in.cellParas.numberoflayers = 8; },
                    "The cell has 8 layers"},
        RefusedCase{"NegativeLayerCount", [](InputParameters& in, double&) { in.cellParas.numberoflayers = -1; },
                    "The cell has -1 layers"},
        RefusedCase{"TooManyDefects", [](InputParameters& in, double&) { in.cellParas.layer[0].srhteller = 8; },
                    "Layer 1 has 8 defects"},
        RefusedCase{"TooManyLevels",
                    [](InputParameters& in, double&) {
                        // The counter puts the first defect in use, so the excess lies in its
                        // number of levels alone. Messages count from 1, so layer[0] and srh[0]
                        // are reported as layer 1 and defect 1.
                        in.cellParas.layer[0].srhteller = 1;
                        in.cellParas.layer[0].srh[0][0].numberoflevels = 5;
                    },
                    "defect 1 has 5 levels"},
        RefusedCase{"TooManyInterfaceDefects",
                    [](InputParameters& in, double&) { in.cellParas.interface[0].numberofIFdefects = 4; },
                    "Interface 1 has 4 defects"},
        RefusedCase{"DistributedLevelWithoutWidth",
                    [](InputParameters& in, double&) {
                        in.cellParas.layer[1].srhteller = 1;
                        in.cellParas.layer[1].srh[0][0].energydistribution.type = ENERGYDISTR_GAUSS;
                        // A width of zero is a problem only for a distributed level, so the case
                        // sets the Gaussian type as well.
                        in.cellParas.layer[1].srh[0][0].energydistribution.Ekar = 0.0;
                    },
                    "characteristic energy of a distributed level"},
        RefusedCase{"UndopedWideGapTooCold",
                    [](InputParameters& in, double& T) {
                        MaterialParameters& m = in.cellParas.layer[1].material;
                        Uniform(m.Na, 0.0);
                        Uniform(m.Eg, 6.0);
                        // At 20 K even the halved exponent, 6 / (2 * 0.001727) = 1737, underflows.
                        // The density unit would be zero, so this layer is refused, while the same
                        // gap at 50 K is accepted.
                        T = 20.0;
                    },
                    "Layer 2: at 20.00 K the intrinsic density at the left side"}),
    veldotest::PrintedCaseName());

// Checking must continue after the first problem. The zero thickness gives one complaint and the
// uniform zero mobility two, one for each side, all inside a single popup.
TEST_F(Scaling, EveryProblemIsListedInOneMessage) {
    auto input = TwoLayerInput();
    input->cellParas.layer[0].material.d = 0.0;
    Uniform(input->cellParas.layer[1].material.mu_n, 0.0);
    EXPECT_EQ(parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0), -1);
    const auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("Layer 1: the thickness"), std::string::npos);
    EXPECT_NE(popups[0].find("Layer 2: the electron mobility at the left side"), std::string::npos);
    EXPECT_NE(popups[0].find("Layer 2: the electron mobility at the right side"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Cells without layers or interfaces.

TEST_F(Scaling, NoLayersKeepsTheUnitsAndSetsOnlyTheCellWideMembers) {
    auto input = EmptyInput();
    input->cellParas.leftContact.dopingType = -1;
    input->cellParas.leftContact.Sn = 100.0;
    ScaleFactors before;
    before.length = 1e-6;
    before.velocity = 50.0;
    before.density[0] = 3.0;
    schaal = before;
    // A marker in a per-layer member: with no layers there is nothing to write here, so 7.0 must
    // survive.
    calc->d_scaled[0] = 7.0;

    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(&schaal, &before, sizeof(ScaleFactors)), 0);
    EXPECT_EQ(calc->numberoflayers, 0);
    EXPECT_DOUBLE_EQ(calc->kT, 0.0259);
    EXPECT_EQ(calc->dopingTypeLeft[0], -1);
    EXPECT_EQ(calc->d_scaled[0], 7.0);
    // No new velocity unit is made, so the contact velocity is divided by the one already in
    // schaal: 100 / 50 = 2.
    EXPECT_DOUBLE_EQ(calc->Sn_left, 100.0 / 50.0);
}

// Interface quantities exist only between two neighbouring layers. Distinct markers in the first
// slot show that a single layer leaves all four arrays alone there.
TEST_F(Scaling, OneLayerWritesNoInterfaceQuantities) {
    auto input = OneLayerInput();
    calc->deltaEc[0] = 11.0;
    calc->deltaEv[0] = 12.0;
    calc->vthermionic_n[0] = 13.0;
    calc->vthermionic_p[0] = 14.0;
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0), 0);
    EXPECT_EQ(calc->deltaEc[0], 11.0);
    EXPECT_EQ(calc->deltaEv[0], 12.0);
    EXPECT_EQ(calc->vthermionic_n[0], 13.0);
    EXPECT_EQ(calc->vthermionic_p[0], 14.0);
}

}  // namespace
