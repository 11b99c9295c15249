// Absorption submodels against their formulas, the tail join, the background, the band gaps and
// the traditional coefficients A and B.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/cell.h"
#include "model/layer_absorption.h"
#include "model/model_table.h"
#include "model/models.h"
#include "optics/absorption_models.h"
#include "optics/model_curves.h"

namespace {

// The tests switch submodels on in the global table ActualModelParameters, write coefficients and
// a band gap into its rows, and compare the absorption computed from them with formulas written
// out here. Absorption is asked for in two ways, at a single wavelength and as a whole curve, and
// several tests require both to agree. Other tests work on an AbsorptionModel held by a layer,
// which has to be loaded into the table before the single-wavelength function sees it. The last
// ones check the conversions between submodel number, table row and index.
constexpr double HC = 1239.977;

// Converts a photon energy in eV to a wavelength in nm, so 1.5 eV becomes 826.65 nm. The same
// constant divided by a wavelength gives the energy back.
double LambdaOf(double hv) { return HC / hv; }

class AbsorptionModels : public ::testing::Test {
protected:
    // Tests overwrite rows of a global table, so the parameters are initialised before each one.
    // Several tests also rely on the initial coefficient 1e5 of submodel 63 without setting it.
    void SetUp() override { InitialiseModelParameters(); }

    // Working row of submodel 61 + i.
    static ModelParameters& row(int i) { return ActualModelParameters[12 + i]; }
    // Only the listed submodels in use.
    static void Use(std::initializer_list<int> numbers) {
        // All six rows are switched off first, so that a submodel left on by an earlier call
        // cannot add to the sum. The numbers must lie in 61 to 66, because n - 61 is used as an
        // index unchecked.
        for (int i = 0; i < 6; ++i) row(i).inuse = 0;
        for (int n : numbers) row(n - 61).inuse = 1;
    }
    static void SetGap(double Eg) {
        // Only submodels 62 to 65 get the gap, in values[4]; the background and the tail keep what
        // they hold.
        for (int i = 1; i <= 4; ++i) row(i).values[4] = Eg;
    }
    // The model curve on n points, cut to the points kept.
    static void Curve(int n, std::vector<double>& x, std::vector<double>& y) {
        // Row 63 is passed as a copy, so setting npoints leaves the table alone. The curve still
        // covers every submodel in use, not just this one.
        ModelParameters m = row(2);
        m.npoints = n;
        x.assign(static_cast<std::size_t>(n), 0.0);
        y.assign(static_cast<std::size_t>(n), 0.0);
        CalculateBasicModelXY(&m, x, y);
        // npointsmade is read back after the call, and entries beyond it are cut off so that loops
        // over x see only computed points.
        x.resize(static_cast<std::size_t>(m.npointsmade));
        y.resize(static_cast<std::size_t>(m.npointsmade));
    }
};

TEST_F(AbsorptionModels, DefaultLayerAbsorptionIsTheSquareRootLaw) {
    LayerAbsorption absorption;
    SetDefaultAbsorptionModel(&absorption, 0, 2, 63);
    WriteEgInAbsorptionModel(&absorption.absorptionmodelA, 1.5);
    // The gap is written into the model before this load, because the evaluation below reads the
    // working table and not the layer's model.
    LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(&absorption.absorptionmodelA);
    // The energies crowd around the gap to pin down the onset: 1.4999 eV must give 0, while 1.5001
    // eV already gives about 816.
    for (double hv : {1.2, 1.4999, 1.5, 1.5001, 1.6, 2.0, 3.0, 4.5}) {
        const double expected = hv > 1.5 ? 1e5 * std::sqrt(hv / 1.5 - 1.0) : 0.0;
        EXPECT_NEAR(CalculateAbsorptionFromModel(LambdaOf(hv), 0), expected, 1e-9 * 1e5) << hv;
    }
}

struct SubmodelCase {
    int number;
    // Goes into values[0] to values[3]. A shorter initialiser leaves the rest zero, and those
    // zeros replace the row's initial values too.
    double p[4];
    double Eg;
    double hv;
    double expected;  // from the formula, worked out by hand
};

// Valid only for hv at or above Eg, since the root of a negative number is not a number; cases
// below the gap therefore state 0.0 directly.
double SqrtLaw(double a, double b, double Eg, double hv) { return (a + b * Eg / hv) * std::sqrt(hv / Eg - 1.0); }
// Takes E1 already resolved to eV. With a = 3e4, b = 0, E1 = 2 and n = 2, an energy of 3 eV gives
// 3e4 * 0.5^2 = 7500.
double PowerLaw(double a, double b, double E1, double n, double hv) {
    return (a + b * E1 / hv) * std::pow(hv / E1 - 1.0, n);
}

TEST_F(AbsorptionModels, EachSubmodelFollowsItsFormula) {
    // For the power laws the sign of the third value selects its meaning: -1.2 is 1.2 times the
    // gap, 1.8 eV here, while 2.0 is an energy in eV whatever the gap. That is why submodel 65
    // gives 0 at 1.9 eV although the gap is 1.5 eV.
    const SubmodelCase cases[] = {
        {62, {2e4}, 1.5, 2.0, 2e4},
        {62, {2e4}, 1.5, 1.5, 1e4},  // half the constant exactly at the gap
        {62, {2e4}, 1.5, 1.0, 0.0},
        {63, {1e5, 3e4}, 1.2, 2.0, SqrtLaw(1e5, 3e4, 1.2, 2.0)},
        {63, {1e5, 3e4}, 1.2, 3.7, SqrtLaw(1e5, 3e4, 1.2, 3.7)},
        {63, {1e5, 3e4}, 1.2, 1.1, 0.0},
        {64, {5e4, 1e4, -1.2, 1.5}, 1.5, 2.5, PowerLaw(5e4, 1e4, 1.8, 1.5, 2.5)},  // E1 = 1.2 Eg
        {64, {5e4, 1e4, -1.2, 1.5}, 1.5, 1.79, 0.0},
        {64, {5e4, 1e4, -1.2, 1.5}, 1.5, 1.81, PowerLaw(5e4, 1e4, 1.8, 1.5, 1.81)},
        {65, {3e4, 0, 2.0, 2.0}, 1.5, 3.0, PowerLaw(3e4, 0, 2.0, 2.0, 3.0)},  // E1 given in eV
        {65, {3e4, 0, 2.0, 2.0}, 1.5, 1.9, 0.0},
    };
    for (const SubmodelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " at " + std::to_string(c.hv) + " eV");
        Use({c.number});
        SetGap(c.Eg);
        for (int j = 0; j < 4; ++j) row(c.number - 61).values[static_cast<std::size_t>(j)] = c.p[j];
        const double alpha = CalculateAbsorptionFromModel(LambdaOf(c.hv), 0);
        // The added 1 keeps a usable tolerance for the cases that expect 0.
        EXPECT_NEAR(alpha, c.expected, 1e-10 * (1.0 + c.expected));
        // With one submodel in use, the total has to equal that submodel's own contribution
        // exactly.
        EXPECT_EQ(AbsorptionContributionOfModel(LambdaOf(c.hv), 1, c.number, 12 + c.number - 61, c.number - 61), alpha);
    }
}

TEST_F(AbsorptionModels, BackgroundAddsItsConstantEverywhere) {
    Use({61, 63});
    SetGap(1.5);
    row(0).values[0] = 7.0;
    // Below and at the gap only the 7 remains; at 2 eV it sits on top of 1e5 * sqrt(1/3), about
    // 57735.
    for (double hv : {0.5, 1.5, 2.0}) {
        const double above = hv > 1.5 ? 1e5 * std::sqrt(hv / 1.5 - 1.0) : 0.0;
        EXPECT_NEAR(CalculateAbsorptionFromModel(LambdaOf(hv), 0), above + 7.0, 1e-9);
        EXPECT_NEAR(CalculateAbsorptionFromModel(LambdaOf(hv), 1), above + 7.0, 1e-9);
    }
    EXPECT_EQ(AbsorptionContributionOfModel(500, 0, 61, 12, 0), 7.0);
    // The second argument set to 1 drops the background from a single contribution, whereas the
    // total checked above keeps it for both 0 and 1.
    EXPECT_EQ(AbsorptionContributionOfModel(500, 1, 61, 12, 0), 0.0);
}

TEST_F(AbsorptionModels, PowerLawWithZeroGapContributesNothing) {
    Use({64});
    SetGap(1.5);
    row(3).values[2] = 0.0;  // E1 = 0
    // The formula divides by E1, so a zero would give infinite or undefined values at every energy
    // unless it is handled apart.
    for (double hv : {0.1, 1.0, 3.0}) {
        const double alpha = CalculateAbsorptionFromModel(LambdaOf(hv), 0);
        EXPECT_TRUE(std::isfinite(alpha));
        EXPECT_EQ(alpha, 0.0);
    }
    // A multiple of a band gap not yet written is a zero gap as well.
    row(3).values[2] = -1.2;
    SetGap(0.0);
    EXPECT_EQ(CalculateAbsorptionFromModel(LambdaOf(2.0), 0), 0.0);
    // The curve of such a model stays finite.
    Use({63, 64});
    SetGap(1.5);
    row(3).values[2] = 0.0;
    std::vector<double> x, y;
    Curve(101, x, y);
    // Without this check an empty curve would pass the loop below untested.
    ASSERT_EQ(x.size(), 101u);
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i])) << i;
        // Submodel 64 adds nothing here, so the curve has to match the single-wavelength value
        // that comes from submodel 63 alone.
        EXPECT_NEAR(y[i], CalculateAbsorptionFromModel(x[i], 0), 1e-9 * (1.0 + y[i]));
    }
}

TEST_F(AbsorptionModels, CurveHoldsTheBackgroundOnce) {
    Use({61, 63});
    SetGap(1.5);
    row(0).values[0] = 50.0;
    std::vector<double> x, y;
    Curve(101, x, y);
    ASSERT_EQ(x.size(), 101u);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double hv = HC / x[i];
        const double above = hv > 1.5 ? 1e5 * std::sqrt(hv / 1.5 - 1.0) : 0.0;
        // A background added both in the sum over submodels and again on the finished curve would
        // be 50 too high, far outside this tolerance.
        EXPECT_NEAR(y[i], above + 50.0, 1e-9 * (1.0 + above)) << x[i];
    }
}

TEST_F(AbsorptionModels, TailJoinsWhereTheAboveGapSlopeFallsBelowTheTailSlope) {
    const double Eg = 1.5;
    const double E0 = 0.02;
    Use({63, 66});
    SetGap(Eg);
    // Only the decay energy is an input of the tail row. Its values[1] and values[2] are results:
    // the absorption and the wavelength of the join, written while the curve is made.
    row(5).values[0] = E0;
    std::vector<double> x, y;
    Curve(401, x, y);
    ASSERT_EQ(x.size(), 401u);

    // Read after Curve has run, since the join does not exist before that.
    const double alphaT = row(5).values[1];
    const double lambdaT = row(5).values[2];
    const double hvT = HC / lambdaT;
    // For the square-root law d ln(alpha)/d hv = 1 / (2 (hv - Eg)): it equals the tail's 1/E0 at
    // hv = Eg + E0/2. The join lies there, within the curve's energy step.
    const double step = HC / x[1] - HC / x[2];
    // With Eg = 1.5 and E0 = 0.02 the join is expected at 1.51 eV, near 821 nm, with an absorption
    // of about 8165.
    EXPECT_NEAR(hvT, Eg + 0.5 * E0, 2.0 * step);
    EXPECT_NEAR(alphaT, 1e5 * std::sqrt(hvT / Eg - 1.0), 1e-9 * alphaT);

    // Beyond the join the curve falls exponentially with decay energy E0, reaching below the gap.
    int tailPoints = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        // Wavelengths rise along the curve, so energies fall. A pair counts only if its first
        // point is at or beyond the join, because a pair straddling it would mix both slopes.
        if (x[i - 1] < lambdaT) continue;
        const double slope = std::log(y[i - 1] / y[i]) / (HC / x[i - 1] - HC / x[i]);
        EXPECT_NEAR(slope, 1.0 / E0, 1e-6 / E0) << x[i];
        ++tailPoints;
    }
    // Makes sure the slope check above really ran on a number of points.
    EXPECT_GT(tailPoints, 10);
    EXPECT_GT(y.back(), 0.0);
    EXPECT_LT(HC / x.back(), Eg);

    // A single-wavelength evaluation reproduces the curve, tail included.
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(CalculateAbsorptionFromModel(x[i], 0), y[i], 1e-9 * (1.0 + y[i])) << x[i];
    // Without the tail the sub-gap absorption is 0.
    EXPECT_EQ(CalculateAbsorptionFromModel(LambdaOf(Eg - 0.1), 1), 0.0);
    // At 1.4 eV the tail has decayed to roughly 8165 * exp(-0.11 / 0.02), about 33.
    EXPECT_GT(CalculateAbsorptionFromModel(LambdaOf(Eg - 0.1), 0), 0.0);
}

TEST_F(AbsorptionModels, TailWithoutAboveGapSubmodelChangesNothing) {
    Use({61, 66});
    // The join values are cleared so that a join written by mistake would show up at the end.
    row(5).values[1] = 0.0;
    row(5).values[2] = 0.0;
    std::vector<double> lambda{300, 500, 700, 900};
    std::vector<double> alpha{4, 3, 2, 1};
    // AddSubbandgapAbsorption works on the array in place, so the comparison needs a copy taken
    // beforehand.
    const std::vector<double> before = alpha;
    AddSubbandgapAbsorption(lambda.data(), alpha.data(), 4);
    EXPECT_EQ(alpha, before);
    EXPECT_EQ(row(5).values[2], 0.0);
}

TEST_F(AbsorptionModels, NoQualifyingPointLeavesTheCurveAndJoinsAtItsStart) {
    Use({63, 66});
    SetGap(1.5);
    std::vector<double> lambda{300, 500, 700, 900};
    std::vector<double> alpha(4, 0.0);
    AddSubbandgapAbsorption(lambda.data(), alpha.data(), 4);
    EXPECT_EQ(alpha, std::vector<double>(4, 0.0));
    // An all-zero curve offers no slope to compare, and the join then falls on the first grid
    // point: its wavelength 300 and its absorption 0.
    EXPECT_NEAR(row(5).values[2], 300.0, 1e-9);
    EXPECT_EQ(row(5).values[1], 0.0);
}

TEST_F(AbsorptionModels, AddBackgroundReportsWhetherItAdded) {
    std::vector<double> lambda{400, 500};
    std::vector<double> alpha{1, 2};
    Use({63});
    EXPECT_EQ(AddBackgroundAbsorption(lambda.data(), alpha.data(), 2), 0);
    Use({61});
    row(0).values[0] = 3;
    EXPECT_EQ(AddBackgroundAbsorption(lambda.data(), alpha.data(), 2), 2);
    // Adding 3 once to 1 and 2 gives 4 and 5, which also shows that the first call, without a
    // background, changed nothing.
    EXPECT_EQ(alpha, (std::vector<double>{4, 5}));
}

TEST_F(AbsorptionModels, TraditionalCoefficientsDescribeTheSameAbsorption) {
    LayerAbsorption absorption;
    SetDefaultAbsorptionModel(&absorption, 0, 2, 63);
    AbsorptionModel& model = absorption.absorptionmodelA;
    WriteEgInAbsorptionModel(&model, 1.0);
    double A = -1, B = -1;
    ExtractBestAandBFromAbsorptionModel(&model, &A, &B);
    // With a gap of 1 eV the root of Eg is 1, leaving only the factor 100 from 1/cm to 1/m.
    EXPECT_DOUBLE_EQ(A, 1e7);
    EXPECT_EQ(B, 0.0);

    // alpha = (A + B/hv) sqrt(hv - Eg) in 1/m is the model's square-root law in 1/cm times 100.
    const double Eg = 1.44;
    model.submodels[2].values[0] = 7e4;
    model.submodels[2].values[1] = 2e4;
    WriteEgInAbsorptionModel(&model, Eg);
    ExtractBestAandBFromAbsorptionModel(&model, &A, &B);
    // Taking sqrt(Eg) out of sqrt(hv/Eg - 1) gives A = 100 a / sqrt(Eg) and B = 100 b sqrt(Eg).
    // The gap of 1.44 eV makes the root exactly 1.2, so A is about 5.83e6 and B is 2.4e6.
    EXPECT_NEAR(A, 100 * 7e4 / 1.2, 1e-6);
    EXPECT_NEAR(B, 100 * 2e4 * 1.2, 1e-6);
    // The extraction reads the model itself, but the evaluation below reads the working table, so
    // the changed model must be loaded first.
    LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(&model);
    for (double hv : {1.5, 2.0, 3.2}) {
        const double traditional = (A + B / hv) * std::sqrt(hv - Eg);
        EXPECT_NEAR(traditional, 100 * CalculateAbsorptionFromModel(LambdaOf(hv), 0), 1e-6 * traditional) << hv;
    }
}

TEST_F(AbsorptionModels, TraditionalCoefficientsOfOtherSubmodels) {
    AbsorptionModel model;
    for (int k = 0; k < 6; ++k) model.submodels[static_cast<std::size_t>(k)] = ActualModelParameters[12 + k];
    for (auto& s : model.submodels) s.inuse = 0;
    // A gap of 4 eV has the root 2, which keeps the expected sums below simple.
    WriteEgInAbsorptionModel(&model, 4.0);
    double A = 0, B = 0;
    ExtractBestAandBFromAbsorptionModel(&model, &A, &B);
    EXPECT_EQ(A, 0.0);
    EXPECT_EQ(B, 0.0);

    model.submodels[0].inuse = 1;  // background alone: A is the background
    model.submodels[0].values[0] = 5;
    ExtractBestAandBFromAbsorptionModel(&model, &A, &B);
    EXPECT_DOUBLE_EQ(A, 500);
    EXPECT_EQ(B, 0.0);

    model.submodels[1].inuse = 1;  // constant 1e5 above the gap of 4 eV, plus the background
    model.submodels[3].inuse = 1;  // power law 1: alpha_1 1e5, beta_1 3
    model.submodels[3].values[1] = 3;
    model.submodels[5].inuse = 1;  // the tail plays no part
    ExtractBestAandBFromAbsorptionModel(&model, &A, &B);
    // Each coefficient 1e5 is divided by the root of the gap, while the background enters
    // undivided, giving 10000500. B takes beta times the root, 600.
    EXPECT_DOUBLE_EQ(A, 100 * (1e5 / 2 + 1e5 / 2 + 5));
    EXPECT_DOUBLE_EQ(B, 100 * 3 * 2);
}

TEST_F(AbsorptionModels, BandGapsGoIntoTheAboveGapSubmodels) {
    AbsorptionModel model;
    // The marker -7 shows which rows are left alone when the gap is written.
    for (auto& s : model.submodels) s.values[4] = -7;
    WriteEgInAbsorptionModel(&model, 1.12);
    EXPECT_EQ(model.Eg, 1.12);
    EXPECT_EQ(model.submodels[0].values[4], -7);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(model.submodels[static_cast<std::size_t>(k)].values[4], 1.12);
    EXPECT_EQ(model.submodels[5].values[4], -7);

    CellDefinition cell;
    cell.numberoflayers = 2;
    cell.layer[0].material.Eg.pureA = 1.1;
    cell.layer[0].material.Eg.pureB = 1.7;
    cell.layer[1].material.Eg.pureA = 2.4;
    cell.layer[1].material.Eg.pureB = 3.0;
    cell.layer[2].material.absorption.absorptionmodelA.Eg = -1;
    // Material A's gap goes to model A and material B's to model B, for the layers counted by
    // numberoflayers.
    WriteEgInAllAbsorptionModels(&cell);
    EXPECT_EQ(cell.layer[0].material.absorption.absorptionmodelA.submodels[2].values[4], 1.1);
    EXPECT_EQ(cell.layer[0].material.absorption.absorptionmodelB.submodels[2].values[4], 1.7);
    EXPECT_EQ(cell.layer[1].material.absorption.absorptionmodelA.Eg, 2.4);
    EXPECT_EQ(cell.layer[1].material.absorption.absorptionmodelB.Eg, 3.0);
    EXPECT_EQ(cell.layer[2].material.absorption.absorptionmodelA.Eg, -1);  // not a layer of the cell
}

TEST_F(AbsorptionModels, IndexConversions) {
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(AbsorptionIndexToAbsorptionModelNumber(i), 61 + i);
        EXPECT_EQ(AbsorptionIndexToModelIndex(i), 12 + i);
        EXPECT_EQ(AbsorptionModelNumberToModelIndex(61 + i), 12 + i);
        EXPECT_EQ(AbsorptionModelNumberToAbsorptionIndex(61 + i), i);
        EXPECT_EQ(ModelIndexToAbsorptionIndex(12 + i), i);
    }
    EXPECT_EQ(AbsorptionModelNumberToModelIndex(42), 8);  // any row of the table
    // An unknown number falls back to row 14, index 2, the square-root law.
    EXPECT_EQ(AbsorptionModelNumberToModelIndex(99), 14);
    EXPECT_EQ(AbsorptionModelNumberToAbsorptionIndex(99), 2);
    EXPECT_EQ(AbsorptionModelNumberToAbsorptionIndex(-1), 2);
    EXPECT_EQ(AbsorptionModelNumberToAbsorptionIndex(42), 2);  // a row, but not an absorption row
    // A row that holds no model yet (number -1) before the absorption rows: a name that matched
    // nothing still gives the square-root law, never an index before the submodels.
    const auto saved = ActualModelParameters[0];
    ActualModelParameters[0].modelnumber = -1;
    EXPECT_EQ(AbsorptionModelNumberToAbsorptionIndex(-1), 2);
    int number = 0, table = 0, index = 0;
    AbsorptionModelKeywordToIndices("no such model", &number, &table, &index);
    EXPECT_EQ(index, 2);
    // The row belongs to the global table and is put back before further checks.
    ActualModelParameters[0] = saved;
    // A row outside the absorption rows gives index 0 here, unlike an unknown number, which gives
    // 2.
    EXPECT_EQ(ModelIndexToAbsorptionIndex(3), 0);
    EXPECT_EQ(AbsorptionIndexToAbsorptionModelNumber(6), -1);
    EXPECT_EQ(AbsorptionIndexToAbsorptionModelNumber(-1), -1);
}

TEST_F(AbsorptionModels, KeywordsNameSubmodels) {
    struct Case {
        const char* text;
        int number;
        int table;
        int index;
    };
    // Leading blanks, letter case and a leading article do not prevent a match. Text that matches
    // nothing reports number -1 but still gives the row and index of the square-root law.
    const Case cases[] = {
        {" constant background alpha", 61, 12, 0},
        {"constant alpha for hv > Eg", 62, 13, 1},
        {" sqrt(hv-Eg) law (VELDO traditional)", 63, 14, 2},
        {"Power Law 1", 64, 15, 3},
        {"THE POWER LAW 2", 65, 16, 4},
        {"sub bandgap tail", 66, 17, 5},
        {"no such model", -1, 14, 2},
        {"", -1, 14, 2},
    };
    for (const Case& c : cases) {
        int number = 0, table = 0, index = 0;
        EXPECT_EQ(AbsorptionModelKeywordToIndices(c.text, &number, &table, &index), c.number) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(table, c.table) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
    // Callers that need only the number may pass null for all three outputs.
    EXPECT_EQ(AbsorptionModelKeywordToIndices("power law 2", nullptr, nullptr, nullptr), 65);
}

}  // namespace
