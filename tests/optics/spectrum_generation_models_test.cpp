// Spectrum and generation model curves against the power, photon flux and generation they are
// set to, and the quantities derived from a curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/model_table.h"
#include "model/models.h"
#include "optics/absorption_models.h"
#include "optics/model_curves.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Checks the curves that the numbered models compute, spectra, generation profiles and absorption,
// against the power, flux or generation they are asked to carry. A test takes a copy of a model's
// parameters, overwrites some values and hands it to CalculateBasicModelXY, which fills x and y
// and reports how many points it made; ModelCurveQuantity then derives cumulative and converted
// quantities from those points. The generation models also depend on the global cell zonnecel,
// which the fixture sets to 2 um and restores afterwards. HC is the product of photon energy in eV
// and wavelength in nm.
constexpr double HC = 1239.977;

// Only the first made entries of x and y belong to the curve. The arrays are sized for the points
// asked for, and a model may keep fewer.
struct Curve {
    std::vector<double> x, y;
    int made = 0;
    // The whole quantity is computed anew for each call, so loops over many points take the vector
    // from ModelCurveQuantity once instead.
    double at(int code, int i) const {
        return ModelCurveQuantity(code, x.data(), y.data(), made)[static_cast<std::size_t>(i)];
    }
    // Needs at least one point: with made at 0 the index would be -1, which the cast turns into a
    // huge one.
    double last(int code) const { return at(code, made - 1); }
};

class ModelCurves : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;  // reports go to the (headless) popup only
        SetDefaultValues();
        // The problem's numerical settings: widths of tails (7) and gaussians (6).
        parameterset1.convParas = DefaultParameters.convergence;
        InitialiseModelParameters();
        saved = zonnecel;
        // Two layers, so that the 2 um expected by the generation tests comes from adding up the
        // layers.
        SetCell({1.5, 0.5});
    }
    void TearDown() override {
        zonnecel = saved;
        ui::ResetModel();
    }
    CellDefinition saved;

    // Changes only the number of layers and their thicknesses in um; the other properties of the
    // layers stay as they were.
    static void SetCell(std::initializer_list<double> thicknesses) {
        zonnecel.numberoflayers = static_cast<int>(thicknesses.size());
        int l = 0;
        for (double d : thicknesses) zonnecel.layer[static_cast<std::size_t>(l++)].material.d = d;
    }
    // Works on a copy, so the table of actual parameters is not changed. Values not listed keep
    // what the table holds, and points of 0 or less leaves its number of points in place.
    static ModelParameters Model(int number, std::initializer_list<double> values, int points = -1) {
        ModelParameters m = ActualModelParameters[ModelNumberToActualParametersIndex(number)];
        int i = 0;
        for (double v : values) m.values[static_cast<std::size_t>(i++)] = v;
        if (points > 0) m.npoints = points;
        return m;
    }
    // Takes the parameters by value, since the calculation writes npointsmade into them. The count
    // is carried over to the curve, and the caller's record stays as it was.
    static Curve Calculate(ModelParameters m) {
        Curve c;
        c.x.assign(static_cast<std::size_t>(std::max(m.npoints, 0)), 0.0);
        c.y = c.x;
        CalculateBasicModelXY(&m, c.x, c.y);
        c.made = m.npointsmade;
        return c;
    }
    // Equal neighbours fail as well: two points at one wavelength or position would make a step of
    // no width.
    static void ExpectRising(const Curve& c) {
        for (int i = 1; i < c.made; ++i)
            EXPECT_LT(c.x[static_cast<std::size_t>(i - 1)], c.x[static_cast<std::size_t>(i)]) << i;
    }
    // Trapezoid integral of y over points first..last.
    static double Integral(const Curve& c, int first, int last) {
        // With 1 and 39 as limits on a curve of 41 points, the zero points at the two outer edges
        // are left out.
        double s = 0;
        for (int i = first + 1; i <= last; ++i)
            s += 0.5 * (c.y[static_cast<std::size_t>(i)] + c.y[static_cast<std::size_t>(i - 1)]) *
                 (c.x[static_cast<std::size_t>(i)] - c.x[static_cast<std::size_t>(i - 1)]);
        return s;
    }
    // Counts over the whole transcript, so a test that checks several models must clear it before
    // each of them.
    static int Reports() {
        int n = 0;
        for (const std::string& t : ui::Headless()->transcript())
            if (t.find("model not calculated") != std::string::npos) ++n;
        return n;
    }
};

// --- Spectra -----------------------------------------------------------------------------------

TEST_F(ModelCurves, FlatPowerSpectrumIsItsDensityTimesItsWidth) {
    // One sun is 0.1 W/cm2. Spread over 400 nm it gives 0.1 / 400 = 2.5e-4 W/cm2 per nm at the 39
    // inner points, while the first and last points are zeros 0.1 nm outside the limits.
    const Curve c = Calculate(Model(42, {1.0, 400, 800}));
    ASSERT_EQ(c.made, 41);
    ExpectRising(c);
    EXPECT_DOUBLE_EQ(c.x[0], 399.9);
    EXPECT_DOUBLE_EQ(c.x[40], 800.1);
    EXPECT_EQ(c.y[0], 0.0);
    EXPECT_EQ(c.y[40], 0.0);
    for (int i = 1; i <= 39; ++i) EXPECT_DOUBLE_EQ(c.y[static_cast<std::size_t>(i)], 2.5e-4);
    // 0.1 W/cm2 = 1000 W/m2 between the limits; the box edges add half a density times 0.1 nm each.
    EXPECT_NEAR(Integral(c, 1, 39), 2.5e-4 * 400, 1e-15);
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_POWER), 2.5e-4 * 400.1, 1e-15);
}

TEST_F(ModelCurves, FlatPhotonFluxSpectrumCarriesItsFlux) {
    const double flux = 3e17;
    const Curve c = Calculate(Model(41, {flux, 500, 700}));
    ASSERT_EQ(c.made, 41);
    const std::vector<double> spectral =
        ModelCurveQuantity(MODELAXIS_PHOTONFLUX_SPECTRUM, c.x.data(), c.y.data(), c.made);
    // The flux is spread evenly over 200 nm, 3e17 / 200 = 1.5e15 photons per cm2, s and nm. The
    // curve itself holds power, so its y is not flat; only the converted quantity is.
    for (int i = 1; i <= 39; ++i) EXPECT_NEAR(spectral[static_cast<std::size_t>(i)], flux / 200, 1e-9 * flux / 200);
    const std::vector<double> cumulative =
        ModelCurveQuantity(MODELAXIS_CUMULATIVE_PHOTONFLUX, c.x.data(), c.y.data(), c.made);
    // The difference from point 1 to point 39 leaves out the two slopes at the box edges, which
    // would add to the flux.
    EXPECT_NEAR(cumulative[39] - cumulative[1], flux, 1e-9 * flux);
    // The power of a photon flux at wavelength lambda is flux / (5.035e15 lambda).
    EXPECT_NEAR(c.y[1], flux / 200 / (PHOTONS_PER_JOULE_NM * 500), 1e-12 * c.y[1]);
}

TEST_F(ModelCurves, WhiteSpectrumLimits) {
    Curve c = Calculate(Model(41, {6.242e16, 0.15, 500}));
    ASSERT_EQ(c.made, 41);
    EXPECT_EQ(c.x[0], 0.0);  // the box edge at 0.1 - 0.1 is kept
    EXPECT_DOUBLE_EQ(c.x[1], 0.1);
    EXPECT_DOUBLE_EQ(c.x[39], 500);
    EXPECT_DOUBLE_EQ(c.x[40], 500.1);
    // Equal limits are widened by 0.1 nm, as a density over a width of zero would be infinite.
    c = Calculate(Model(42, {1, 500, 500}));
    EXPECT_DOUBLE_EQ(c.x[1], 500);
    EXPECT_DOUBLE_EQ(c.x[39], 500.1);
    ExpectRising(c);
    c = Calculate(Model(42, {1, 800, 400}));  // limits given the wrong way round
    EXPECT_DOUBLE_EQ(c.x[1], 400);
    EXPECT_DOUBLE_EQ(c.x[39], 800);
}

// Planck's law in wavelength with the models' constant, integrated by Simpson's rule.
double Planck(double lambda, double T) { return std::pow(lambda, -5.0) / std::expm1(PLANCK_C2 / (lambda * T)); }
// Simpson's rule weighs the ends with 1, odd points with 4 and even inner points with 2, which
// needs an even number of steps. Constant factors of the law are left out of Planck, so the result
// serves only to scale the curve.
double PlanckIntegral(double a, double b, double T) {
    const int n = 200000;
    const double h = (b - a) / n;
    double s = Planck(a, T) + Planck(b, T);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * Planck(a + i * h, T);
    return s * h / 3.0;
}

TEST_F(ModelCurves, BlackBodyOfOneSunCarriesOneThousandWattsPerSquareMetre) {
    const Curve c = Calculate(Model(43, {1.0, 6000, 300, 4000}));
    ASSERT_EQ(c.made, 101);
    ExpectRising(c);
    EXPECT_NEAR(c.x[0], 300, 1e-9);
    EXPECT_NEAR(c.x[100], 4000, 1e-9);
    EXPECT_NEAR(c.x[50], 2897770.0 / 6000, 1e-9);                         // the grid meets the maximum
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_POWER) * 1e4, 1000.0, 1e-9);  // W/m2
    // The shape is Planck's law: against an independent integration of the law over the limits.
    const double norm = 0.1 / PlanckIntegral(300, 4000, 6000);
    // The points include both limits and the maximum. The curve is scaled so that its own
    // trapezoid sum over 101 points gives 0.1 W/cm2, while norm comes from a much finer
    // integration, hence the tolerance of 0.2 percent.
    for (int i : {0, 20, 50, 80, 100})
        EXPECT_NEAR(c.y[static_cast<std::size_t>(i)], norm * Planck(c.x[static_cast<std::size_t>(i)], 6000),
                    2e-3 * c.y[static_cast<std::size_t>(i)])
            << c.x[static_cast<std::size_t>(i)];
    // Half a sun carries half the power.
    const Curve half = Calculate(Model(43, {0.5, 6000, 300, 4000}));
    EXPECT_NEAR(half.last(MODELAXIS_CUMULATIVE_POWER), 0.05, 1e-12);
}

TEST_F(ModelCurves, BlackBodyWithTheMaximumOutsideItsLimits) {
    const Curve c = Calculate(Model(43, {2.0, 1000, 300, 400}));
    ASSERT_EQ(c.made, 101);
    // 0.2 lambda_max = 579.55 nm and the lowered 400 nm are swapped; the grid is even.
    EXPECT_NEAR(c.x[0], 400, 1e-9);
    EXPECT_NEAR(c.x[100], 0.2 * 2897.77, 1e-9);
    EXPECT_NEAR(c.x[1] - c.x[0], c.x[100] - c.x[99], 1e-9);
    // The two suns are carried by the range actually computed, 400 to 579.55 nm, not by the 300 to
    // 400 nm asked for.
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_POWER), 0.2, 1e-12);
}

TEST_F(ModelCurves, MonochromaticEdgesAndPower) {
    const Curve c = Calculate(Model(45, {1.0, 600, 10}));
    ASSERT_EQ(c.made, 41);
    // Distances from the centre: half the band width of 10 nm, plus 0.2, 0.1, 0 and -0.1 nm. The
    // other side mirrors them, so points 0 to 3 and 37 to 40 are fixed by the edges.
    const double edges[4] = {5.2, 5.1, 5.0, 4.9};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(c.x[static_cast<std::size_t>(k)], 600 - edges[k], 1e-9);
        EXPECT_NEAR(c.x[static_cast<std::size_t>(40 - k)], 600 + edges[k], 1e-9);
    }
    ExpectRising(c);
    EXPECT_NEAR(c.y[20], 0.1 / 10, 1e-15);
    // The steep edges add a little area to the ideal box of 10 nm, so the power is met only to
    // within one percent.
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_POWER), 0.1, 1e-3);

    const double flux = 6.242e16;
    const Curve f = Calculate(Model(44, {flux, 600, 10}));
    EXPECT_NEAR(f.last(MODELAXIS_CUMULATIVE_PHOTONFLUX), flux, 1e-2 * flux);
}

TEST_F(ModelCurves, NarrowMonochromaticBandKeepsItsWavelengthsRising) {
    // For widths below 0.2 nm, a point 0.1 nm inside the edge would lie past the centre: at 0.05
    // nm the half width is just 0.025 nm. The wavelengths must still rise, and the nominal edges
    // stay at points 2 and 38.
    for (double width : {5.0, 1.8, 1.0, 0.3, 0.05, 0.01}) {
        SCOPED_TRACE(width);
        for (int number : {44, 45}) {
            const Curve c = Calculate(Model(number, {number == 44 ? 6.242e16 : 1.0, 600, width}));
            ASSERT_EQ(c.made, 41);
            ExpectRising(c);
            // The band power of each wavelength (halfway to its neighbours) is never negative.
            for (int i = 1; i < 40; ++i)
                EXPECT_GE(c.y[static_cast<std::size_t>(i)] *
                              (c.x[static_cast<std::size_t>(i + 1)] - c.x[static_cast<std::size_t>(i - 1)]),
                          0.0);
            if (number == 45) {
                EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_POWER), 0.1, 2e-3);
            }
            EXPECT_NEAR(c.x[2], 600 - width / 2, 1e-9);
            EXPECT_NEAR(c.x[38], 600 + width / 2, 1e-9);
        }
    }
}

// --- Generation profiles -----------------------------------------------------------------------

TEST_F(ModelCurves, ConstantGenerationFillsTheCell) {
    const double G = 6.242e16;
    const Curve c = Calculate(Model(21, {G}));
    ASSERT_EQ(c.made, 11);
    // Ten points from 0 to the cell's 2 um, then a zero just beyond it.
    for (int i = 0; i <= 9; ++i) {
        EXPECT_NEAR(c.x[static_cast<std::size_t>(i)], 2.0 * i / 9, 1e-12);
        // G is per cm2 and x is in um, so dividing by the thickness in um takes a factor 1e4 to
        // give a rate per cm3: 1e4 * 6.242e16 / 2 = 3.121e20.
        EXPECT_DOUBLE_EQ(c.y[static_cast<std::size_t>(i)], 1e4 * G / 2);
    }
    EXPECT_DOUBLE_EQ(c.x[10], 2.001);
    EXPECT_EQ(c.y[10], 0.0);
    // Photons absorbed per cm2 and s within the cell: the total generation.
    EXPECT_NEAR(ModelCurveQuantity(MODELAXIS_CUMULATIVE_GENERATION_LR, c.x.data(), c.y.data(), c.made)[9], G, 1e-9 * G);
}

TEST_F(ModelCurves, ExponentialGenerationFromTheLeftReachesSevenDecayLengths) {
    const double G = 1e17;
    const Curve c = Calculate(Model(22, {G, 1.0}));
    ASSERT_EQ(c.made, 41);
    EXPECT_EQ(c.x[0], 0.0);
    EXPECT_NEAR(c.x[40], 7.0, 1e-12);  // beyond the 2 um cell: kept
    EXPECT_NEAR(c.y[0], 1e4 * G, 1e-6 * G);
    // The integral of (G/lambda) exp(-x/lambda) to 7 lambda, within the trapezoid's error.
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_GENERATION_LR), G * (1 - std::exp(-7.0)), 3e-3 * G);
}

TEST_F(ModelCurves, ExponentialGenerationFromTheRightDropsPointsLeftOfTheCell) {
    const double G = 1e17;
    const Curve c = Calculate(Model(23, {G, 1.0}));
    // Points at 2 - 7 (40 - i)/40 um; those at or right of 0 are i = 29 to 40, plus one at 0.
    ASSERT_EQ(c.made, 13);
    ExpectRising(c);
    EXPECT_EQ(c.x[0], 0.0);
    EXPECT_NEAR(c.x[12], 2.0, 1e-12);
    EXPECT_NEAR(c.y[12], 1e4 * G, 1e-6 * G);
    // The point at 0 lies on the chord between the dropped point and the first kept one.
    const double xa = 2 - 7.0 * 12 / 40, xb = 2 - 7.0 * 11 / 40;
    const double ya = 1e4 * G * std::exp(-(2 - xa)), yb = 1e4 * G * std::exp(-(2 - xb));
    // Here xa = -0.1 and xb = 0.075 um, so the value at 0 is (0.1 yb + 0.075 ya) / 0.175. The
    // chord lies slightly above the exponential, so the model's formula evaluated at 0 would not
    // match.
    EXPECT_NEAR(c.y[0], ((0 - xa) * yb + (xb - 0) * ya) / (xb - xa), 1e-9 * c.y[0]);
    EXPECT_NEAR(c.x[1], xb, 1e-12);
}

TEST_F(ModelCurves, RectangleGaussianAndTailedProfilesCarryTheirGeneration) {
    SetCell({3.0, 3.0});
    const double G = 6.242e16;
    Curve c = Calculate(Model(24, {G, 2.0, 1.0}));
    ASSERT_EQ(c.made, 41);
    // The factor 1e-4 turns the um of the integral into cm. The rectangle spans 1.5 to 2.5 um, and
    // its zero points lie 0.001 um outside.
    EXPECT_NEAR(Integral(c, 1, 39) * 1e-4, G, 1e-9 * G);
    EXPECT_DOUBLE_EQ(c.y[20], 1e4 * G / 1.0);
    EXPECT_NEAR(c.x[0], 1.5 - 0.001, 1e-12);

    c = Calculate(Model(25, {G, 3.0, 0.2}));
    // The profile is centred in the 6 um cell, 15 standard deviations from either side, so
    // practically nothing is cut off.
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_GENERATION_LR), G, 1e-6 * G);
    // The ideal light current of the whole profile: 6.242e16 photons per cm2 and s give 10 mA/cm2.
    EXPECT_NEAR(c.at(MODELAXIS_LIGHT_CURRENT_LR, c.made - 1), G / 6.2422e15, 1e-5);
    // The sum from the right reaches its total at the first point, as the one from the left does
    // at the last.
    EXPECT_NEAR(c.at(MODELAXIS_LIGHT_CURRENT_RL, 0), G / 6.2422e15, 1e-5);

    c = Calculate(Model(26, {G, 3.0, 1.0, 0.1}));
    ASSERT_EQ(c.made, 41);
    ExpectRising(c);
    // The height is G over the width plus two full tails, 1 + 2 * 0.1 = 1.2 um, but the tails are
    // computed only to 7 decay lengths, so the sum falls short of G by a factor of about 0.99985.
    const double tails = 2 * 0.1 * (1 - std::exp(-7.0));
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_GENERATION_LR), G * (1.0 + tails) / 1.2, 5e-3 * G);

    c = Calculate(Model(27, {G, 3.0, 1.0, 0.1}));
    ExpectRising(c);
    EXPECT_NEAR(c.last(MODELAXIS_CUMULATIVE_GENERATION_LR), G, 5e-3 * G);
}

TEST_F(ModelCurves, TailedRectanglePointsSplitBetweenTailsAndPlateau) {
    SetCell({5.0});
    for (int n : {41, 40}) {
        const Curve c = Calculate(Model(26, {1e16, 2.5, 1.0, 0.1}, n));
        ASSERT_EQ(c.made, n);
        int plateau = 0, left = 0, right = 0;
        for (int i = 0; i < n; ++i) {
            const double x = c.x[static_cast<std::size_t>(i)];
            // The plateau runs from 2.5 - 0.5 to 2.5 + 0.5 um. The margin of 1e-12 counts points
            // on its edges as plateau even when rounding moves them slightly outside.
            if (x < 2.0 - 1e-12)
                ++left;
            else if (x > 3.0 + 1e-12)
                ++right;
            else
                ++plateau;
        }
        EXPECT_EQ(left, 18);
        EXPECT_EQ(right, 18);
        // Each tail keeps its 18 points, 36 together, and the plateau takes the rest: 41 - 36 = 5
        // or 40 - 36 = 4.
        EXPECT_EQ(plateau, n == 41 ? 5 : 4);
    }
}

TEST_F(ModelCurves, NoCellMeansTwoMicrometres) {
    // The layers set by the fixture are still in the array; only their number is 0, so none of
    // them may be added up.
    zonnecel.numberoflayers = 0;
    const Curve c = Calculate(Model(21, {1e16}));
    EXPECT_DOUBLE_EQ(c.x[9], 2.0);
    EXPECT_EQ(GenerationModelCellThickness(), 2.0);
}

// --- Refusals and kinds ------------------------------------------------------------------------

TEST_F(ModelCurves, ModelsThatCannotBeComputedKeepNoPoint) {
    struct Case {
        int number;
        std::initializer_list<double> values;
        int points;
    };
    const Case cases[] = {
        {24, {1e16, 1.0, 0.0}, 41},                                         // rectangle of no width
        {25, {1e16, 1.0, -0.2}, 41},                                        // negative standard deviation
        {22, {1e16, 0.0}, 41},                                              // no decay length
        {27, {1e16, 1.0, 0.2, 0.0}, 41}, {43, {1.0, 0.0, 300, 4000}, 101},  // 0 K
        {45, {1.0, 600, 0.0}, 41},                                          // no band width
        {44, {6e16, 600, 10}, 5},                                           // too few points for the edges
        {41, {6e16, 400, 800}, 3},       {26, {1e16, 1.0, 0.2, 0.1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ui::Headless()->clearTranscript();
        const Curve curve = Calculate(Model(c.number, c.values, c.points));
        EXPECT_EQ(curve.made, 0);
        // A refused model is reported once and leaves no points, so nothing half computed can pass
        // for a curve.
        EXPECT_EQ(Reports(), 1);
    }
}

TEST_F(ModelCurves, KindDecidesWhatIsComputed) {
    // A spectrum record holding a generation number: nothing changes.
    ModelParameters m = Model(21, {1e16});
    m.kind = MODELKIND_SPECTRUM;
    m.npointsmade = 7;
    // The -1 entries and the count of 7 are marks that no calculation would leave behind, so
    // finding them again shows that neither the arrays nor the record were written.
    std::vector<double> x(11, -1.0), y(11, -1.0);
    CalculateBasicModelXY(&m, x, y);
    EXPECT_EQ(m.npointsmade, 7);
    EXPECT_EQ(x, std::vector<double>(11, -1.0));
    // Kind -1: only the clean-up, on the arrays as given.
    ModelParameters none;
    InitialiseModel(&none);
    none.npoints = 5;
    std::vector<double> nx{-2, -1, 1, 2, 3}, ny{1, 1, 3, 3, 3};
    CalculateBasicModelXY(&none, nx, ny);
    // The points at -2 and -1 are dropped and one at 0 is put in, 5 - 2 + 1 = 4. Its y lies
    // halfway between 1 at x = -1 and 3 at x = 1.
    ASSERT_EQ(none.npointsmade, 4);
    EXPECT_EQ(nx[0], 0.0);
    EXPECT_DOUBLE_EQ(ny[0], 2.0);
    EXPECT_EQ(nx[1], 1.0);
    // Arrays shorter than the requested points are given room.
    ModelParameters spectrum = Model(42, {1, 400, 800});
    std::vector<double> sx, sy;
    CalculateBasicModelXY(&spectrum, sx, sy);
    EXPECT_EQ(spectrum.npointsmade, 41);
    EXPECT_GE(sx.size(), 41u);
}

TEST_F(ModelCurves, AbsorptionCurveRange) {
    // The upper end of the wavelength range comes from the absorption models in use, so all but
    // one are switched off to make it depend on that model's 1.5 eV alone.
    for (int i = 12; i < 18; ++i) ActualModelParameters[i].inuse = 0;
    ActualModelParameters[14].inuse = 1;
    ActualModelParameters[14].values[4] = 1.5;
    ModelParameters m = ActualModelParameters[14];
    Curve c = Calculate(m);
    ASSERT_EQ(c.made, 101);
    EXPECT_NEAR(c.x[0], 200, 1e-9);
    EXPECT_NEAR(c.x[100], HC / 1.5 + 10, 1e-9);  // 836.65 nm
    // Evenly spaced in photon energy, from 6.1999 down to 1.4820 eV.
    const std::vector<double> E = ModelCurveQuantity(MODELAXIS_PHOTON_ENERGY, c.x.data(), c.y.data(), c.made);
    EXPECT_NEAR(E[0], 6.199885, 1e-6);
    EXPECT_NEAR(E[100], 1.4820714, 1e-6);
    for (int i = 1; i <= 100; ++i)
        EXPECT_NEAR(E[static_cast<std::size_t>(i - 1)] - E[static_cast<std::size_t>(i)], (E[0] - E[100]) / 100, 1e-9);
    const std::vector<double> perMetre = ModelCurveQuantity(MODELAXIS_ALPHA_PER_M, c.x.data(), c.y.data(), c.made);
    EXPECT_DOUBLE_EQ(perMetre[0], 100 * c.y[0]);

    // m is a copy that still has inuse at 1. The range nevertheless shrinks to 200 nm at every
    // point, because it is taken from the table of actual parameters and not from the record
    // handed in.
    ActualModelParameters[14].inuse = 0;
    c = Calculate(m);
    ASSERT_EQ(c.made, 101);
    for (int i = 0; i < 101; ++i) EXPECT_NEAR(c.x[static_cast<std::size_t>(i)], 200.0, 1e-9);
}

TEST_F(ModelCurves, DerivedQuantities) {
    const std::vector<double> x{1, 2, 4};
    const std::vector<double> y{10, 20, 40};
    EXPECT_EQ(ModelCurveQuantity(MODELAXIS_POSITION_NM, x.data(), y.data(), 3),
              (std::vector<double>{1000, 2000, 4000}));
    EXPECT_EQ(ModelCurveQuantity(MODELAXIS_GENERATION, x.data(), y.data(), 3), y);
    EXPECT_EQ(ModelCurveQuantity(MODELAXIS_WAVELENGTH, x.data(), y.data(), 3), x);
    const std::vector<double> lr = ModelCurveQuantity(MODELAXIS_CUMULATIVE_GENERATION_LR, x.data(), y.data(), 3);
    const std::vector<double> rl = ModelCurveQuantity(MODELAXIS_CUMULATIVE_GENERATION_RL, x.data(), y.data(), 3);
    // The trapezoid rule by hand: 5e-5 is one half times 1e-4 cm per um, and the sums of
    // neighbours, 30 and 60, are multiplied by their steps of 1 and 2 um, giving 7.5e-3.
    EXPECT_DOUBLE_EQ(lr[2], 5e-5 * (30 * 1 + 60 * 2));
    EXPECT_DOUBLE_EQ(rl[0], lr[2]);
    EXPECT_EQ(rl[2], 0.0);
    // At each point the generation to its left and to its right add up to the total: 1.5e-3 + 6e-3
    // at x = 2.
    EXPECT_DOUBLE_EQ(lr[1] + rl[1], lr[2]);
    EXPECT_DOUBLE_EQ(ModelCurveQuantity(MODELAXIS_LIGHT_CURRENT_LR, x.data(), y.data(), 3)[2], lr[2] / 6.2422e15);
    // An unknown code still returns one zero per point, so a caller can index the result as usual.
    EXPECT_EQ(ModelCurveQuantity(999, x.data(), y.data(), 3), std::vector<double>(3, 0.0));
    EXPECT_TRUE(ModelCurveQuantity(MODELAXIS_WAVELENGTH, x.data(), y.data(), 0).empty());
}

}  // namespace
