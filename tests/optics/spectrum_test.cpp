// The wavelength grid of a working point: the shipped spectrum with and without the cut-off
// window, sorting and merging, dark points, models, and spectra that give nothing to work with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "model/model_table.h"
#include "model/models.h"
#include "model/workpoint.h"
#include "optics/model_curves.h"
#include "optics/spectrum.h"
#include "tests/optics/optics_dir_fixture.h"

namespace {

// Checks how a working point's light source becomes a grid of wavelengths with a power for the
// band around each one. A test sets fields of the shared point and calls build(), which fills
// lambda and power and writes the totals back into the point. The results are compared with closed
// sums, hand-worked bands or the grid of an earlier build. SpectrumModel reuses the same fixture
// but takes its light from a parameter model, so its tests call useModel() before evaluating.
// Fields stay set between builds within one test, so loops over several cases overwrite them on
// each pass.
constexpr double HC = 1239.977;
const std::string SHIPPED = std::string(VELDO_SOURCE_DIR) + "/data/spectrum/AM1_5G 1 sun.spe";

class Spectrum : public opticstest::OpticsDirTest {
protected:
    // The base set-up runs first, then a fresh WorkPoint drops what its constructor left open to
    // chance: lit, and read from the shipped file. Tests switch the window on themselves.
    void SetUp() override {
        OpticsDirTest::SetUp();
        point = WorkPoint{};
        point.dark = 0;
        point.spectrumfromfile = 1;
        point.spectrumfile = SHIPPED;
    }
    // Returns the number of grid points, 0 when there is no grid. The old contents of lambda and
    // power are replaced, so a test that compares two builds must copy them in between.
    int build() { return bepaal_spectrum(&point, lambda, power); }
    static double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }
    // The comparison is strict, so a wavelength left in twice fails as well as a wrong order. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    static void expectRising(const std::vector<double>& v) {
        for (std::size_t i = 1; i < v.size(); ++i) ASSERT_LT(v[i - 1], v[i]) << "at " << i;
    }
    // The data lines of the shipped spectrum, in file order.
    static std::vector<std::string> shippedLines() {
        // Binary mode keeps a carriage return at the line end on every platform; it is stripped
        // below so that lines can be joined again with a plain newline.
        std::ifstream in(SHIPPED, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream s(line);
            double a = 0, b = 0;
            // A line counts as data when it starts with two numbers, which drops headings. The
            // text itself is kept, not the parsed values, so no digits are lost when it is written
            // out again.
            if (s >> a >> b) lines.push_back(line);
        }
        return lines;
    }
    // Looks for the exact double, which works because the tests form a cut-off or midpoint with
    // the same arithmetic as the expected grid. An absent wavelength gives NaN, and a NaN fails
    // EXPECT_NEAR and EXPECT_GT instead of passing as zero power.
    double at(double wavelength) const {
        const auto it = std::find(lambda.begin(), lambda.end(), wavelength);
        return it == lambda.end() ? std::nan("") : power[static_cast<std::size_t>(it - lambda.begin())];
    }

    WorkPoint point;
    std::vector<double> lambda, power;
};

TEST_F(Spectrum, ShippedSpectrumIsThePlainSumOfItsBands) {
    ASSERT_EQ(2002, build());
    ASSERT_EQ(2002u, lambda.size());
    ASSERT_EQ(2002u, power.size());
    expectRising(lambda);
    EXPECT_NEAR(1000.37066, point.P_spectrum, 5e-6);
    // With no window and no filter the three totals must be the same to the bit, not just close.
    EXPECT_EQ(point.P_spectrum, point.P_aftercutoff);
    EXPECT_EQ(point.P_spectrum, point.P_incident);
    EXPECT_TRUE(messages().empty());
}

// A cut-off or midpoint becomes a new grid point only if it lies inside the spectrum and is not
// yet one of its wavelengths.
TEST_F(Spectrum, CutOffWindowInsertsItsEdgesAndMidpoint) {
    struct Case {
        double shortCut, longCut;
        int points;
        // A positive entry is the exact power expected, 0 means present with some positive power,
        // and NaN means the wavelength must be absent. An empty list skips these checks.
        std::vector<double> inserted;  // expected powers of the inserted short, middle and long cut-off
        double window;
    };
    // The counts follow from 2002 file points: 350.25, 675.25 and 1000.25 are all new, giving
    // 2005; 300, 600 and 900 exist already, giving 2002; with 200 outside, only about 653.56 and
    // 1107.12 are added, giving 2004. HC / 1.12 turns a photon energy of 1.12 eV into that last
    // wavelength in nm.
    const Case cases[] = {
        {350.25, 1000.25, 2005, {0.13692375, 0.699925, 0.3687975}, 726.23876},
        {300.0, 900.0, 2002, {}, 683.64950},                        // all three are spectrum wavelengths
        {200.0, HC / 1.12, 2004, {std::nan(""), 0, 0}, 807.90675},  // 200 nm lies below the spectrum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.shortCut << " to " << c.longCut);
        point.spectrumcutoff = 1;
        point.shortlambda = c.shortCut;
        point.longlambda = c.longCut;
        ASSERT_EQ(c.points, build());
        expectRising(lambda);
        EXPECT_NEAR(1000.37066, point.P_spectrum, 5e-6) << "inserting moves power, it adds none";
        EXPECT_NEAR(1000.37066, sum(power), 5e-6);
        EXPECT_NEAR(c.window, point.P_aftercutoff, 5e-6);
        const double cuts[] = {c.shortCut, 0.5 * (c.shortCut + c.longCut), c.longCut};
        for (std::size_t k = 0; k < c.inserted.size(); ++k) {
            const bool inGrid = std::find(lambda.begin(), lambda.end(), cuts[k]) != lambda.end();
            // NaN has to be tested first: it compares false with 0 and would otherwise fall into
            // the branch that expects some power.
            if (std::isnan(c.inserted[k])) {
                EXPECT_FALSE(inGrid) << cuts[k];
            } else {
                ASSERT_TRUE(inGrid) << cuts[k];
                if (c.inserted[k] > 0)
                    EXPECT_NEAR(c.inserted[k], at(cuts[k]), 1e-12);
                else
                    EXPECT_GT(at(cuts[k]), 0.0);
            }
        }
    }
}

// The filter passes a fraction of 10 to the power -ND, here 0.1. It acts on P_incident alone:
// P_aftercutoff keeps the 726.23876 of the same window without a filter, and about 72.62 is
// incident.
TEST_F(Spectrum, NeutralDensityOneLetsATenthThrough) {
    point.spectrumcutoff = 1;
    point.shortlambda = 350.25;
    point.longlambda = 1000.25;
    point.ND = 1.0;
    build();
    EXPECT_NEAR(point.P_aftercutoff / 10.0, point.P_incident, 1e-12);
    EXPECT_NEAR(726.23876, point.P_aftercutoff, 5e-6);
}

TEST_F(Spectrum, DarkPointHasTwoWavelengthsWithoutPower) {
    point.dark = 1;
    point.spectrumfile = "missing.spe";  // not read when dark
    ASSERT_EQ(2, build());
    EXPECT_EQ((std::vector<double>{200.0, 5000.0}), lambda);
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), power);
    EXPECT_EQ(0.0, point.P_spectrum);
    EXPECT_EQ(0.0, point.P_aftercutoff);
    EXPECT_EQ(0.0, point.P_incident);

    // The default window: 200 nm is no inner point, the midpoint and 2000 nm are.
    point.spectrumcutoff = 1;
    // Two more points, not three, since 200 nm is already the first grid point. The empty message
    // list at the end also shows that the missing file was never tried, as a lit point would
    // report it.
    ASSERT_EQ(4, build());
    EXPECT_EQ((std::vector<double>{200.0, 1100.0, 2000.0, 5000.0}), lambda);
    EXPECT_EQ(0.0, sum(power));
    EXPECT_EQ(0.0, point.P_aftercutoff);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Spectrum, UnsortedFileGivesTheSameGrid) {
    std::vector<std::string> lines = shippedLines();
    ASSERT_EQ(2002u, lines.size());
    std::reverse(lines.begin(), lines.end());
    // Rotating the reversed lines leaves two falling runs with a jump up between them, so code
    // that merely detects a reversed file and flips it would not pass.
    std::rotate(lines.begin(), lines.begin() + 700, lines.end());
    std::string text = "wavelength (nm)\tpower (W/m2)\n";
    for (const std::string& l : lines) text += l + "\n";
    const std::string unsorted = write("spectrum", "unsorted.spe", text);

    for (int window : {0, 1}) {
        SCOPED_TRACE(window ? "window on" : "window off");
        point.spectrumcutoff = window;
        point.shortlambda = 350.25;
        point.longlambda = 1000.25;
        point.spectrumfile = SHIPPED;
        const int n = build();
        // Copies of the sorted file's result, taken before the next build overwrites both vectors.
        const std::vector<double> l0 = lambda, p0 = power;
        const double w0 = point.P_aftercutoff;
        point.spectrumfile = unsorted;
        ASSERT_EQ(n, build());
        EXPECT_EQ(l0, lambda);
        for (std::size_t i = 0; i < p0.size(); ++i) EXPECT_NEAR(p0[i], power[i], 1e-12) << i;
        EXPECT_NEAR(w0, point.P_aftercutoff, 1e-9);
    }
}

TEST_F(Spectrum, RepeatedWavelengthIsOneBandWithTheSummedPower) {
    point.spectrumfile = write("spectrum", "repeat.spe", "400 1\n500 2\n500 3\n600 4\n700 5\n");
    point.spectrumcutoff = 1;
    point.shortlambda = 450;
    point.longlambda = 650;
    // The two 500 nm lines merge into one point of 5 W/m2, which leaves four wavelengths, and 450,
    // 550 and 650 are added.
    ASSERT_EQ(7, build());
    EXPECT_EQ((std::vector<double>{400, 450, 500, 550, 600, 650, 700}), lambda);
    // Left unmerged, a repeated wavelength has no distance to its twin, and dividing by that width
    // would give an infinite or undefined density.
    for (double p : power) EXPECT_TRUE(std::isfinite(p) && p >= 0.0);
    // With the densities kept, the seven bands hold 0.5, 1.75, 2.5, 2.25, 2, 3.5 and 2.5, which
    // again add up to 15; the two end bands are 25 nm wide, the others 50 nm.
    EXPECT_NEAR(15.0, point.P_spectrum, 1e-12);
    // Densities (W/m2/nm): 1/50, 5/100, 4/100, 5/50; the inserted 450 nm gets 0.035, 550 nm 0.045.
    EXPECT_NEAR(0.035 * 50, at(450), 1e-12);
    EXPECT_NEAR(0.045 * 50, at(550), 1e-12);
    // The window: the upper half of 450's band, 500, 550, 600 and the lower half of 650's band.
    const double d650 = 0.04 + (0.1 - 0.04) * 0.5;
    // A cut-off sits in the middle of its own band: that of 450 runs from 425 to 475 nm, so half
    // of its 1.75 counts. The window holds 0.875 + 2.5 + 2.25 + 2 + 1.75 = 9.375.
    const double window = 0.5 * at(450) + at(500) + at(550) + at(600) + 0.5 * at(650);
    EXPECT_NEAR(window, point.P_aftercutoff, 1e-12);
    EXPECT_NEAR(d650 * 50, at(650), 1e-12);
    EXPECT_TRUE(messages().empty());
}

// One point has no neighbour and so no band width to form a density from; its power must pass
// through unchanged. Nothing is inserted: 400 and 700 lie outside the grid and the midpoint is 550
// itself.
TEST_F(Spectrum, SinglePointWithTheWindowKeepsItsPower) {
    point.spectrumfile = write("spectrum", "one.spe", "550 7.5\n");
    point.spectrumcutoff = 1;
    point.shortlambda = 400;
    point.longlambda = 700;
    ASSERT_EQ(1, build());
    EXPECT_EQ((std::vector<double>{550}), lambda);
    EXPECT_EQ((std::vector<double>{7.5}), power);
    EXPECT_EQ(7.5, point.P_spectrum);
    EXPECT_EQ(7.5, point.P_aftercutoff);
}

TEST_F(Spectrum, EmptyOrMissingSpectrumGivesNoGrid) {
    const std::string empty = write("spectrum", "empty.spe", "only words here\n");
    for (const std::string& file : {empty, std::string("missing.spe")}) {
        SCOPED_TRACE(file);
        // Cleared on each pass so that the count of one message at the end belongs to this file
        // alone.
        ui::Headless()->clearTranscript();
        point.spectrumfile = file;
        point.spectrumcutoff = 1;
        // Stale totals and vectors are planted here, so the zeros and empty vectors below prove
        // that a failed build clears them.
        point.P_spectrum = point.P_aftercutoff = point.P_incident = 5.0;
        lambda = {1, 2, 3};
        power = {1, 2, 3};
        const WorkPoint before = point;
        EXPECT_EQ(0, build());
        EXPECT_TRUE(lambda.empty());
        EXPECT_TRUE(power.empty());
        EXPECT_EQ(0.0, point.P_spectrum);
        EXPECT_EQ(0.0, point.P_aftercutoff);
        EXPECT_EQ(0.0, point.P_incident);
        EXPECT_EQ(before.shortlambda, point.shortlambda);
        EXPECT_EQ(before.spectrumfile, point.spectrumfile);
        EXPECT_EQ(1u, messages().size());
    }
}

class SpectrumModel : public Spectrum {
protected:
    // The model table must be filled before useModel() copies an entry out of it.
    void SetUp() override {
        Spectrum::SetUp();
        InitialiseModelParameters();
        point.spectrumfromfile = 0;
    }
    // Works on a copy of the table entry, so the shared table stays as initialised. The values
    // replace the first parameters in order and the rest keep their defaults; the list must not be
    // longer than the values array.
    void useModel(int number, std::initializer_list<double> values, int points) {
        point.spectrummodel = ActualModelParameters[ModelNumberToActualParametersIndex(number)];
        std::size_t i = 0;
        for (double v : values) point.spectrummodel.values[i++] = v;
        point.spectrummodel.npoints = points;
    }
};

TEST_F(SpectrumModel, FlatModelCarriesItsPowerInBands) {
    // One sun (1000 W/m2) spread evenly from 400 to 800 nm, edges 0.1 nm outside at 0.
    useModel(42, {1.0, 400, 800}, 41);
    ASSERT_EQ(41, build());
    expectRising(lambda);
    EXPECT_DOUBLE_EQ(399.9, lambda.front());
    EXPECT_DOUBLE_EQ(800.1, lambda.back());
    // Inner bands: 2.5 W/m2/nm times their width of 400/38 nm; the two next to the edges reach half
    // a step and 0.05 nm.
    const double step = 400.0 / 38;
    // Of the 41 points two are the outer edges, so 39 points span 400 to 800 nm in 38 steps of
    // about 10.526 nm, and an inner band holds about 26.32 W/m2.
    EXPECT_NEAR(2.5 * step, power[10], 1e-9);
    EXPECT_NEAR(2.5 * (step + 0.1) / 2, power[1], 1e-9);
    EXPECT_EQ(0.0, power.front());
    // The ramps from 0 to 2.5 over 0.1 nm add 0.125 W/m2 on either side, so the total is 1000.25
    // instead of 1000.
    EXPECT_NEAR(1000.0 + 2.5 * 0.1, point.P_spectrum, 1e-9);
}

TEST_F(SpectrumModel, EndPointsOfAModelCarryTheWholeInterval) {
    std::vector<double> w, p;
    // An impossible count, so that the check below shows it was written.
    int count = -5;
    useModel(45, {1.0, 600, 100}, 41);  // a monochromatic band: its end points carry power
    ASSERT_EQ(41, GetSpectrumFromModel(&point, w, p, count));
    EXPECT_EQ(41, count);
    std::vector<double> x(41), y(41);
    ModelParameters m = point.spectrummodel;
    CalculateBasicModelXY(&m, x, y);
    // An end point is weighted with the full interval to its neighbour, while an inner point,
    // checked last, gets half the distance between its two neighbours. The flat model cannot show
    // this, because its end points have no power.
    EXPECT_NEAR(y[0] * 1e4 * (x[1] - x[0]), p[0], 1e-12 * std::fabs(p[0]) + 1e-300);
    EXPECT_NEAR(y[40] * 1e4 * (x[40] - x[39]), p[40], 1e-12 * std::fabs(p[40]) + 1e-300);
    EXPECT_NEAR(y[20] * 1e4 * (x[21] - x[19]) / 2, p[20], 1e-12 * p[20]);
}

TEST_F(SpectrumModel, ModelThatGivesNoPointGivesNoGrid) {
    useModel(42, {1.0, 400, 800}, 3);  // a flat spectrum needs four points
    point.P_spectrum = 3.0;
    EXPECT_EQ(0, build());
    EXPECT_TRUE(lambda.empty());
    EXPECT_EQ(0.0, point.P_spectrum);
    EXPECT_FALSE(messages().empty());
}

TEST_F(SpectrumModel, SinglePointModelIsRefused) {
    // A monochromatic band placed so that only its outer right edge point, at exactly 0 nm, is kept.
    useModel(45, {1.0, -0.28125, 0.3125}, 9);
    std::vector<double> w, p;
    int count = -5;
    // The model call itself reports the refusal as -1 with a count of 0, while build() turns it
    // into an ordinary result of no grid. The messages are checked before build() evaluates the
    // model again.
    EXPECT_EQ(-1, GetSpectrumFromModel(&point, w, p, count));
    EXPECT_EQ(0, count);
    ASSERT_EQ(1, point.spectrummodel.npointsmade) << "the model gave one point";
    ASSERT_EQ(1u, messages().size());
    EXPECT_NE(std::string::npos, messages()[0].find("single wavelength")) << messages()[0];
    EXPECT_EQ(0, build());
    EXPECT_TRUE(lambda.empty());
    EXPECT_EQ(0.0, point.P_spectrum);
}

TEST_F(SpectrumModel, TooManyPointsAreRefusedWithAPopup) {
    useModel(42, {1.0, 400, 800}, 2600);
    point.P_spectrum = 3.0;
    point.P_aftercutoff = 2.0;
    point.P_incident = 1.0;
    EXPECT_EQ(0, build());
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Error !: The spectrum file contains too many (> 2600 ) different wavelengths.", messages()[0]);
    // Unlike a missing file or a model without points, this refusal leaves the three totals as
    // they were. Distinct starting values 3, 2 and 1 would also reveal a mix-up between them.
    EXPECT_EQ(3.0, point.P_spectrum);
    EXPECT_EQ(2.0, point.P_aftercutoff);
    EXPECT_EQ(1.0, point.P_incident);
}

}  // namespace
