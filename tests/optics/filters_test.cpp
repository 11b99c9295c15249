// Contact filters on the wavelength grid: roles by illumination side, values and files,
// extrapolation kept within 0 and 1, and filter files that cannot be used.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "optics/filters.h"
#include "tests/optics/optics_dir_fixture.h"

namespace {

// BerekenFilterSpectra turns the contact settings in input into two spectra in gp, leftFilter and
// rightFilter, as fractions on the grid gp->lambda. The illumination side decides the role of each
// contact: the one the light enters through yields a transmission, the other a reflection. The
// tests set contacts through setValue and setFile, run the calculation and compare both spectra.
// They also call its two steps separately, reading a file as raw percentages and converting these
// by role.
class Filters : public opticstest::OpticsDirTest {
protected:
    void SetUp() override {
        OpticsDirTest::SetUp();
        reset();
        // The file rises by 0.1 % per nm and has a header line that must be skipped.
        file = write("filter", "ramp.ftr", "wavelength\tvalue (%)\n400\t50\n800\t90\n");
    }
    // A cell without filters and a grid of 300, 600 and 1200 nm.
    void reset() {
        // New objects keep a filter set in one case from acting in the next.
        input = std::make_unique<InputParameters>();
        gp = std::make_unique<GenerationParameters>();
        // The grid has one point below the file's range, one inside it and one above. nlambda must
        // match the length of the vector.
        gp->lambda = {300, 600, 1200};
        gp->nlambda = 3;
    }
    ContactParameters& contact(int side) {
        return side < 0 ? input->cellParas.leftContact : input->cellParas.rightContact;
    }
    // The value is a fraction, not a percentage. transmission is 1 when it is a transmission and 0
    // when it is a reflection.
    void setValue(int side, double value, int transmission) {
        ContactParameters& c = contact(side);
        c.opticalFilter = 1;
        c.wavelengthIndependent = 1;
        c.transmission = transmission;
        c.filterValue = value;
    }
    void setFile(int side, const std::string& name, int transmission) {
        ContactParameters& c = contact(side);
        c.opticalFilter = 1;
        // Setting this to 0 makes the file count instead of filterValue, so a value left from an
        // earlier call does no harm.
        c.wavelengthIndependent = 0;
        c.transmission = transmission;
        c.filterfile = name;
    }
    static void expectAll(const std::vector<double>& v, std::vector<double> expected) {
        // Stops before the loop could read past the end of a shorter expected vector.
        ASSERT_EQ(expected.size(), v.size());
        for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(expected[i], v[i], 1e-12) << "entry " << i;
    }

    std::unique_ptr<InputParameters> input;
    std::unique_ptr<GenerationParameters> gp;
    std::string file;
};

TEST_F(Filters, RolesFollowTheIlluminationSide) {
    struct Case {
        const char* what;
        int side;      // illumination side
        int filterAt;  // 0 none, -1 left, +1 right
        double value;
        int transmission;
        double left, right;  // expected at every wavelength
    };
    // A value is used as given if its kind suits the role and as 1 minus itself otherwise: a
    // transmission of 0.8 at the back becomes a reflection of 0.2. Without a filter the entry
    // passes everything and the far contact reflects nothing.
    const Case cases[] = {
        {"no filter, light from the right", 1, 0, 0, 0, 0.0, 1.0},
        {"no filter, light from the left", -1, 0, 0, 0, 1.0, 0.0},
        {"right transmission 0.8 as entry", 1, 1, 0.8, 1, 0.0, 0.8},
        {"right transmission 0.8 as back reflector", -1, 1, 0.8, 1, 1.0, 0.2},
        {"left reflection 0.3 as back reflector", 1, -1, 0.3, 0, 0.3, 1.0},
        {"left reflection 0.3 as entry", -1, -1, 0.3, 0, 0.7, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        gp->side = c.side;
        if (c.filterAt != 0) setValue(c.filterAt, c.value, c.transmission);
        EXPECT_EQ(1, BerekenFilterSpectra(gp.get(), input.get()));
        expectAll(gp->leftFilter, std::vector<double>(3, c.left));
        expectAll(gp->rightFilter, std::vector<double>(3, c.right));
    }
}

TEST_F(Filters, FileIsInterpolatedAndExtrapolatedWithinZeroAndOne) {
    // 50 % at 400 nm and 90 % at 800 nm continue to 40 % at 300 nm and 130 % at 1200 nm.
    gp->side = 1;
    setFile(1, file, 1);
    EXPECT_EQ(1, BerekenFilterSpectra(gp.get(), input.get()));
    // The value at 1200 nm would be 1.3 and is cut to 1.
    expectAll(gp->rightFilter, {0.40, 0.70, 1.0});

    // The same file as a transmission in the far role reflects 1 - T.
    gp->side = -1;
    EXPECT_EQ(1, BerekenFilterSpectra(gp.get(), input.get()));
    // Only the side has changed since the first run. At 1200 nm 1 - 1.3 would be negative and is
    // cut to 0.
    expectAll(gp->rightFilter, {0.60, 0.30, 0.0});
    EXPECT_TRUE(messages().empty());

    std::vector<double> raw(3);
    ASSERT_EQ(1, ReadFilterValues(file, raw.data(), 3, gp->lambda.data()));
    // The reader returns percentages and leaves 130 as it is; scaling and clipping belong to the
    // conversion by role.
    expectAll(raw, {40.0, 70.0, 130.0});
}

TEST_F(Filters, UnusableFileLeavesItsContactAtTheDefaultOfItsRole) {
    // The three files fail in different ways: a wavelength given twice, wavelengths that fall, and
    // no data at all.
    const std::string repeated = write("filter", "repeated.ftr", "400 50\n400 60\n800 90\n");
    const std::string falling = write("filter", "falling.ftr", "800 50\n400 60\n");
    const std::string empty = write("filter", "empty.ftr", "no numbers\n");
    for (const std::string& bad : {repeated, falling, empty, std::string("missing.ftr")}) {
        for (int side : {1, -1}) {
            SCOPED_TRACE(bad + (side == 1 ? ", light from the right" : ", light from the left"));
            // Cleared before each run so that the message count below belongs to that run alone.
            ui::Headless()->clearTranscript();
            gp->side = side;
            // The bad file at the entry contact, a good value filter at the far one.
            setFile(side, bad, 1);
            setValue(-side, 0.25, 0);
            // One unusable file makes the result 0, yet both spectra are still filled, and the
            // filter at the other contact keeps its effect.
            EXPECT_EQ(0, BerekenFilterSpectra(gp.get(), input.get()));
            const std::vector<double>& entry = side == 1 ? gp->rightFilter : gp->leftFilter;
            const std::vector<double>& far = side == 1 ? gp->leftFilter : gp->rightFilter;
            expectAll(entry, {1.0, 1.0, 1.0});
            expectAll(far, {0.25, 0.25, 0.25});
            ASSERT_EQ(1u, messages().size());
            // The message has to name the file when its wavelengths are not strictly rising; for
            // the other two only the number of messages is checked.
            if (bad == repeated || bad == falling) {
                EXPECT_NE(std::string::npos, messages()[0].find(bad)) << messages()[0];
            }

            // The bad file at the far contact: reflects nothing.
            ui::Headless()->clearTranscript();
            // The contacts swap parts, each call replacing the settings made for the first run.
            setFile(-side, bad, 0);
            setValue(side, 0.9, 1);
            EXPECT_EQ(0, BerekenFilterSpectra(gp.get(), input.get()));
            expectAll(side == 1 ? gp->rightFilter : gp->leftFilter, {0.9, 0.9, 0.9});
            expectAll(side == 1 ? gp->leftFilter : gp->rightFilter, {0.0, 0.0, 0.0});
            EXPECT_EQ(1u, messages().size());
            contact(1) = ContactParameters{};
            contact(-1) = ContactParameters{};
        }
    }
}

TEST_F(Filters, ConversionOfPercentagesByRole) {
    struct Case {
        int on, transmission, role;
        double expected;
    };
    // 30 % read as given, or as 1 - 30 %; a filter that is not on gives the default whatever it holds.
    const Case cases[] = {{1, 1, FILTER_ENTRY, 0.3}, {1, 0, FILTER_FAR, 0.3},   {1, 0, FILTER_ENTRY, 0.7},
                          {1, 1, FILTER_FAR, 0.7},   {0, 1, FILTER_ENTRY, 0.5}, {2, 0, FILTER_FAR, 0.5}};
    // The default 0.5 differs from both 0.3 and 0.7, so a wrongly chosen branch shows. An on value
    // of 2 counts as not on.
    for (const Case& c : cases) {
        // The percentages are converted to fractions in place, every entry alike.
        double v[2] = {30.0, 30.0};
        EXPECT_EQ(1, CalculateFilterValues(c.on, c.transmission, c.role, 0.5, v, 2));
        EXPECT_NEAR(c.expected, v[0], 1e-15) << c.on << " " << c.transmission << " " << c.role;
        EXPECT_NEAR(c.expected, v[1], 1e-15);
    }
    // Percentages outside 0 to 100, as extrapolation can produce, end at the nearest limit.
    double beyond[2] = {-20.0, 150.0};
    CalculateFilterValues(1, 1, FILTER_ENTRY, 1.0, beyond, 2);
    EXPECT_EQ(0.0, beyond[0]);
    EXPECT_EQ(1.0, beyond[1]);
}

}  // namespace
