// Energy grids of defect levels and the peak-to-total ratio of their distributions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/energy_distribution.h"
#include "model/energy_grid.h"
#include "tests/support/case_names.h"

namespace {

EnergyDistribution Distribution(int type, double Et, double Ekar) {
    EnergyDistribution e;
    e.type = type;
    e.Et = Et;
    e.Ekar = Ekar;
    return e;
}

struct GridCase {
    const char* name;
    int type;
    double Et, Ekar;
    int n;
    double widthtail, widthgauss;
    double first, step;  // E[p] = first + p * step; dE = |step| (0 for a single level)
    int points;          // entries that are set; the rest stay 0
};

std::ostream& operator<<(std::ostream& os, const GridCase& c) { return os << c.name; }

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, PointsWidthsAndEmptyRest) {
    const GridCase& c = GetParam();
    const EnergyAxis a = bereken_energie_as(Distribution(c.type, c.Et, c.Ekar), c.n, c.widthtail, c.widthgauss);
    for (int p = 0; p < MAX_NUM_ENERGYPOINTS; ++p) {
        if (p < c.points) {
            EXPECT_NEAR(a.E[p], c.first + p * c.step, 1e-12) << "point " << p;
            EXPECT_NEAR(a.dE[p], std::fabs(c.step), 1e-12) << "point " << p;
        } else {
            EXPECT_EQ(a.E[p], 0.0) << "point " << p;
            EXPECT_EQ(a.dE[p], 0.0) << "point " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Distributions, Grid,
    ::testing::Values(
        GridCase{"SingleOnePoint", ENERGYDISTR_SINGLE, 0.6, 0.1, 1, 7.0, 6.0, 0.6, 0.0, 1},
        GridCase{"SingleSeveralPointsAllAtEt", ENERGYDISTR_SINGLE, 0.4, 0.1, 3, 7.0, 6.0, 0.4, 0.0, 3},
        // 0.55, 0.5666..., ..., 0.65 in steps of 0.1/6.
        GridCase{"UniformSevenPoints", ENERGYDISTR_UNIFORM, 0.6, 0.1, 7, 7.0, 6.0, 0.55, 0.1 / 6.0, 7},
        // Et - 3 Ekar to Et + 3 Ekar in steps of Ekar.
        GridCase{"GaussSevenPoints", ENERGYDISTR_GAUSS, 0.8, 0.05, 7, 7.0, 6.0, 0.65, 0.05, 7},
        // Downwards from Et over 7 Ekar.
        GridCase{"ConductionBandTailEightPoints", ENERGYDISTR_CBTAIL, 1.0, 0.03, 8, 7.0, 6.0, 1.0, -0.03, 8},
        // Upwards from Et over 7 Ekar.
        GridCase{"ValenceBandTailEightPoints", ENERGYDISTR_VBTAIL, 0.0, 0.03, 8, 7.0, 6.0, 0.0, 0.03, 8},
        GridCase{"TailWidthSetting", ENERGYDISTR_VBTAIL, 0.1, 0.02, 11, 5.0, 6.0, 0.1, 0.01, 11},
        GridCase{"GaussWidthSetting", ENERGYDISTR_GAUSS, 0.5, 0.1, 5, 7.0, 4.0, 0.3, 0.1, 5},
        GridCase{"HundredPointsFillTheGrid", ENERGYDISTR_UNIFORM, 0.5, 0.99, 100, 7.0, 6.0, 0.005, 0.01, 100},
        // More points than the grid holds: the grid is filled, nothing beyond it is written.
        GridCase{"BeyondTheGridIsClamped", ENERGYDISTR_UNIFORM, 0.5, 0.99, 150, 7.0, 6.0, 0.005, 0.01, 100},
        // A band of one point would need a step over no interval: one point at Et, width 0.
        GridCase{"DistributedOnePointIsTheLevelEnergy", ENERGYDISTR_GAUSS, 0.7, 0.1, 1, 7.0, 6.0, 0.7, 0.0, 1},
        GridCase{"TailOnePoint", ENERGYDISTR_CBTAIL, 0.9, 0.1, 1, 7.0, 6.0, 0.9, 0.0, 1},
        GridCase{"NoPoints", ENERGYDISTR_UNIFORM, 0.5, 0.1, 0, 7.0, 6.0, 0.0, 0.0, 0},
        GridCase{"NegativeCount", ENERGYDISTR_SINGLE, 0.5, 0.1, -4, 7.0, 6.0, 0.0, 0.0, 0},
        GridCase{"UnknownTypeFive", 5, 0.5, 0.1, 7, 7.0, 6.0, 0.0, 0.0, 0},
        GridCase{"UnknownTypeNegative", -1, 0.5, 0.1, 7, 7.0, 6.0, 0.0, 0.0, 0}),
    veldotest::PrintedCaseName());

TEST(EnergyGrid, GaussianSpansWidthgaussCharacteristicEnergiesCentredOnEt) {
    const EnergyAxis a = bereken_energie_as(Distribution(ENERGYDISTR_GAUSS, 1.1, 0.07), 31, 7.0, 6.0);
    EXPECT_NEAR(a.E[0], 1.1 - 3 * 0.07, 1e-12);
    EXPECT_NEAR(a.E[30], 1.1 + 3 * 0.07, 1e-12);
    EXPECT_NEAR(a.E[15], 1.1, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Peak-to-total ratio.

struct RatioCase {
    const char* name;
    int type;
    double Ekar;
    double expected;
};

std::ostream& operator<<(std::ostream& os, const RatioCase& c) { return os << c.name; }

class PeakToTotal : public ::testing::TestWithParam<RatioCase> {};

TEST_P(PeakToTotal, ByType) {
    const RatioCase& c = GetParam();
    EnergyDistribution e = Distribution(c.type, 0.5, c.Ekar);
    e.peaktototal = -7.0;
    DeterminePeakToTotal(&e);
    EXPECT_NEAR(e.peaktototal, c.expected, 1e-12 * std::fabs(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Types, PeakToTotal,
                         ::testing::Values(RatioCase{"Single", ENERGYDISTR_SINGLE, 0.1, 1.0},
                                           RatioCase{"Uniform", ENERGYDISTR_UNIFORM, 0.2, 5.0},
                                           RatioCase{"Gauss", ENERGYDISTR_GAUSS, 0.1, 5.641895835477563},
                                           RatioCase{"ConductionBandTail", ENERGYDISTR_CBTAIL, 0.025, 40.0},
                                           RatioCase{"ValenceBandTail", ENERGYDISTR_VBTAIL, 0.05, 20.0},
                                           RatioCase{"UnknownTypeUnchanged", 9, 0.1, -7.0}),
                         veldotest::PrintedCaseName());

// The ratio is the density per eV at the peak of a distribution of unit total density: the
// density over the grid, weighted with the shape of the distribution and summed with the
// trapezoidal rule, is 1 (up to the part of a Gaussian or a tail beyond the grid).
struct TotalCase {
    const char* name;
    int type;
    int n;
    double expected;   // the share of the distribution that the grid covers
    double tolerance;  // trapezoidal error of the grid
};

std::ostream& operator<<(std::ostream& os, const TotalCase& c) { return os << c.name; }

class UnitTotal : public ::testing::TestWithParam<TotalCase> {};

TEST_P(UnitTotal, RatioTimesShapeIntegratesToOne) {
    const TotalCase& c = GetParam();
    EnergyDistribution e = Distribution(c.type, 0.6, 0.08);
    DeterminePeakToTotal(&e);
    const EnergyAxis a = bereken_energie_as(e, c.n, 7.0, 6.0);
    double total = 0.0;
    for (int p = 0; p < c.n; ++p) {
        const double d = a.E[p] - e.Et;
        double shape = 1.0;
        if (c.type == ENERGYDISTR_GAUSS) shape = std::exp(-d * d / (e.Ekar * e.Ekar));
        if (c.type == ENERGYDISTR_CBTAIL) shape = std::exp(d / e.Ekar);
        if (c.type == ENERGYDISTR_VBTAIL) shape = std::exp(-d / e.Ekar);
        const double weight = (p == 0 || p == c.n - 1) ? 0.5 : 1.0;
        total += weight * a.dE[p] * e.peaktototal * shape;
    }
    EXPECT_NEAR(total, c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Types, UnitTotal,
    ::testing::Values(TotalCase{"Uniform", ENERGYDISTR_UNIFORM, 7, 1.0, 1e-12},
                      TotalCase{"Gauss", ENERGYDISTR_GAUSS, 100, std::erf(3.0), 1e-4},
                      TotalCase{"ConductionBandTail", ENERGYDISTR_CBTAIL, 100, 1.0 - std::exp(-7.0), 1e-3},
                      TotalCase{"ValenceBandTail", ENERGYDISTR_VBTAIL, 100, 1.0 - std::exp(-7.0), 1e-3}),
    veldotest::PrintedCaseName());

}  // namespace
