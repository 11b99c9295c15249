// The probe light laid over the bias light (merged grid, power on and off, summed incident fluxes)
// and the display quantities of a stored QE curve.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/qe_probe.h"
#include "characteristics/qe_sweep.h"
#include "model/generation_parameters.h"

namespace {

// Checks the merging of two light spectra, the placing of probe power on a wavelength grid, and
// the conversion of a stored QE curve into the displayed quantities. Grid builds light sets whose
// arrays all have the length of the wavelength list, with zero power and, unless given, zero flux.
// The merge tests call AddSpectra first, because AddIncomingFluxes sums onto the combined grid it
// leaves in the total. The quantity tests pass one small curve through QEPlotData and compare it
// with values worked out in the tables.
std::unique_ptr<GenerationParameters> Grid(const std::vector<double>& lambda, const std::vector<double>& flux = {}) {
    auto gp = std::make_unique<GenerationParameters>();
    gp->lambda = lambda;
    gp->nlambda = static_cast<int>(lambda.size());
    gp->watt_lambda.assign(lambda.size(), 0.0);
    gp->incomingFlux_us = flux.empty() ? std::vector<double>(lambda.size(), 0.0) : flux;
    return gp;
}

// Each flux list pairs by index with its wavelength list; merged and mergedFlux describe the
// combined light in the same way.
struct MergeCase {
    const char* name;
    std::vector<double> bias, biasFlux, probe, probeFlux;
    std::vector<double> merged, mergedFlux;
};

class ProbeMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ProbeMerge, GivesTheAscendingUnionAndTheSummedFluxes) {
    const MergeCase& c = GetParam();
    auto bias = Grid(c.bias, c.biasFlux);
    auto probe = Grid(c.probe, c.probeFlux);
    auto total = std::make_unique<GenerationParameters>();
    total->QEmode = 0;  // a setting the merge keeps
    AddSpectra(bias.get(), probe.get(), total.get());
    ASSERT_EQ(static_cast<int>(c.merged.size()), total->nlambda);
    EXPECT_EQ(c.merged, total->lambda);
    // Only the length of the power array is checked here, as it has to match the merged grid; its
    // values are not compared.
    EXPECT_EQ(c.merged.size(), total->watt_lambda.size());
    AddIncomingFluxes(bias.get(), probe.get(), total.get());
    // Exact comparison works because the table's fluxes are small whole numbers, whose sums carry
    // no rounding.
    EXPECT_EQ(c.mergedFlux, total->incomingFlux_us);
    EXPECT_EQ(0, total->QEmode);
}

// A wavelength found in both lights appears once with both fluxes: 500 nm gets 2 + 10 = 12. Order
// and repeats in the probe do not carry over: 700, 600, 600 with fluxes 1, 2, 0 becomes 600, 700
// with 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ProbeMerge,
    ::testing::Values(
        MergeCase{"SharedWavelengthLitOnce",
                  {400, 500, 600},
                  {1, 2, 3},
                  {500, 550},
                  {10, 20},
                  {400, 500, 550, 600},
                  {1, 12, 20, 3}},
        MergeCase{
            "ProbeOutsideTheBiasGrid", {400, 500}, {1, 2}, {300, 900}, {5, 7}, {300, 400, 500, 900}, {5, 1, 2, 7}},
        MergeCase{"DescendingProbe", {450}, {1}, {600, 500, 400}, {3, 2, 1}, {400, 450, 500, 600}, {1, 1, 2, 3}},
        MergeCase{"EmptyBias", {}, {}, {700, 600, 600}, {1, 2, 0}, {600, 700}, {2, 1}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ProbeMergeEmpty, TwoEmptyGridsLeaveADefaultSet) {
    auto a = Grid({}), b = Grid({});
    auto total = Grid({1.0, 2.0});
    // Unlike in a merge that has wavelengths, the settings of the total are not kept here: both
    // values must return to those of a freshly initialised set.
    total->QEmode = 5;
    total->incidentpower = 7.0;
    AddSpectra(a.get(), b.get(), total.get());
    EXPECT_EQ(0, total->nlambda);
    EXPECT_TRUE(total->lambda.empty());
    auto reset = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(reset.get(), nullptr);
    EXPECT_EQ(reset->QEmode, total->QEmode);
    EXPECT_EQ(reset->incidentpower, total->incidentpower);
}

TEST(ProbePower, GoesToTheFirstEqualEntryAndComesBackToExactlyZero) {
    // A probe of equal ends: three entries at 500 nm, the power on the first only.
    auto probe = Grid({500.0, 500.0, 500.0});
    // 0.1 + 0.2 has no exact binary form, but adding it to zero and then subtracting the same
    // value gives exactly zero, so the probe leaves no residue on the grid.
    AddPower(probe.get(), 500.0, 0.1 + 0.2);
    EXPECT_EQ(0.1 + 0.2, probe->watt_lambda[0]);
    EXPECT_EQ(0.0, probe->watt_lambda[1]);
    AddPower(probe.get(), 500.0, -(0.1 + 0.2));
    EXPECT_EQ(0.0, probe->watt_lambda[0]);
    AddPower(probe.get(), 501.0, 5.0);  // not on the grid
    EXPECT_EQ(std::vector<double>(3, 0.0), probe->watt_lambda);
}

// A fixed curve: 400, 500, 800 nm with QE 50, 80, 20 %.
struct QuantityCase {
    const char* name;
    // Abscissa 0 plots over photon energy, and the 1 used in the other rows over wavelength;
    // absolute 1 asks for magnitudes.
    int quantity, abscissa, absolute;
    std::vector<double> y;
};

class QEQuantities : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(QEQuantities, AreComputedFromTheCurve) {
    const QuantityCase& c = GetParam();
    const std::vector<double> lambda = {400.0, 500.0, 800.0};
    // The last QE is negative so that the handling of signs shows: it stays in the plain
    // quantities, goes in the squares (0.04), and goes in the normalised value only when
    // magnitudes are asked for (-0.25 against 0.25).
    std::vector<double> hv, q = {50.0, 80.0, -20.0};
    for (double l : lambda) hv.push_back(1239.977 / l);
    std::vector<double> x, y;
    QEPlotData(lambda, hv, q, 3, c.quantity, c.abscissa, c.absolute, x, y);
    ASSERT_EQ(3u, y.size());
    EXPECT_EQ(c.abscissa == 0 ? hv : lambda, x);
    // The tolerance is relative for large values and absolute near zero.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.y[i], y[i], 1e-12 * (1.0 + std::fabs(c.y[i]))) << i;
}

// Photon energy in eV from a wavelength in nm, about 3.1 at 400 nm. The constant must equal the
// one in the test body, or the rows with hv miss their tolerance.
double H(double l) { return 1239.977 / l; }
// Slopes of the parabola through (400, 50), (500, 80), (800, -20) per nm, at the three points.
const double s0 =
    (50.0 * (2 * 400.0 - 500 - 800) / ((800.0 - 400) * (500 - 400)) +
     80.0 * (800.0 - 400) / ((500.0 - 400) * (800 - 500)) - 20.0 * (400.0 - 500) / ((800.0 - 500) * (800 - 400)));

// For the derivative row the chord slopes are 30 / 100 = 0.3 and -100 / 300 = -0.3333 % per nm.
// The middle point weights them 3/4 and 1/4, giving 0.1417; each end is twice its own chord less
// that, 0.4583 and -0.8083. The factor 0.01 then gives fractions per nm. Quantities 4 and 11 fall
// back to per cent.
INSTANTIATE_TEST_SUITE_P(
    Table, QEQuantities,
    ::testing::Values(
        QuantityCase{"Percent", 0, 1, 0, {50, 80, -20}}, QuantityCase{"Four", 4, 1, 0, {50, 80, -20}},
        QuantityCase{"Unknown", 11, 1, 0, {50, 80, -20}}, QuantityCase{"Squared", 1, 1, 0, {0.25, 0.64, 0.04}},
        QuantityCase{"HvTimesQE", 2, 0, 0, {0.5 * H(400), 0.8 * H(500), -0.2 * H(800)}},
        QuantityCase{
            "HvTimesQESquared", 3, 0, 0, {0.25 * H(400) * H(400), 0.64 * H(500) * H(500), 0.04 * H(800) * H(800)}},
        QuantityCase{"Fraction", 5, 1, 0, {0.5, 0.8, -0.2}}, QuantityCase{"Normalised", 6, 1, 0, {0.625, 1.0, -0.25}},
        QuantityCase{"NormalisedAbsolute", 6, 1, 1, {0.625, 1.0, 0.25}},
        QuantityCase{
            "DerivativeFirstPoint",
            7,
            1,
            0,
            {0.01 * s0, 0.01 * (-50.0 * 300 / (400.0 * 100) + 80.0 * 200 / (100.0 * 300) - 20.0 * 100 / (300.0 * 400)),
             0.01 * (50.0 * 300 / (400.0 * 100) - 80.0 * 400 / (100.0 * 300) - 20.0 * (1600.0 - 900) / (300.0 * 400))}},
        QuantityCase{"SpectralResponse", 9, 1, 1, {0.5 / H(400), 0.8 / H(500), 0.2 / H(800)}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(QEQuantitiesEdge, ANonPositiveMaximumNormalisesToZeroAndOnePointHasNoSlope) {
    std::vector<double> x, y;
    // The largest value is 0, so dividing by it is ruled out and the whole curve becomes zero, the
    // negative point included.
    QEPlotData({400, 500}, {H(400), H(500)}, {-3.0, 0.0}, 2, QE_NORMALISED, 1, 0, x, y);
    EXPECT_EQ(std::vector<double>({0.0, 0.0}), y);
    for (int q : {QE_DERIVATIVE_LAMBDA, QE_DERIVATIVE_HV}) {
        // The count is 1 although the vectors hold two entries: the second lies beyond the count
        // and must not enter the result. With a single point there is no neighbour to form a
        // slope, so it is 0.
        QEPlotData({400, 0}, {H(400), 0}, {60.0, 0.0}, 1, q, q == QE_DERIVATIVE_HV ? 0 : 1, 0, x, y);
        ASSERT_EQ(1u, y.size());
        EXPECT_EQ(0.0, y[0]);
    }
}

}  // namespace
