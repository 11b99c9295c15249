// Optical capture tables of defect levels: the model against its formula, the thresholds of the
// energy references, files, and the reset without optical capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "model/defect.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/workpoint.h"
#include "optics/optical_capture.h"
#include "tests/model/calcset_fixture.h"
#include "tests/optics/optics_dir_fixture.h"

namespace {

// Checks how tables of optical cross section against wavelength are filled for defect levels, from
// a formula or from a file, and when they are emptied. The fixture builds an input with one layer
// of 1.2 eV band gap at 300 K; the tests set up records of its levels, choose IPV_Mode and call
// the reader for the whole input, or call the formula and the file reader directly on a single
// record. IPV_Mode and wp.T are globals, so they are saved before and put back after each test. HC
// turns a photon energy in eV into a wavelength in nm.
constexpr double HC = 1239.977;

// The model's cross section at a wavelength with the default parameters (n 3, m* 1, Eeff 1).
double Sigma(double lambda, double Eth) {
    // t is the photon energy over the threshold. Holding it at 1 or more gives zero beyond the
    // threshold wavelength and keeps rounding there from raising a negative number to the power
    // 1.5, which would be NaN.
    const double t = std::max(HC / (lambda * Eth), 1.0);
    return 9.3e-21 / 3.0 * std::pow(t - 1.0, 1.5) / (Eth * t * t * t);
}

class OpticalCapture : public opticstest::OpticsDirTest {
protected:
    void SetUp() override {
        OpticsDirTest::SetUp();
        savedIPV = IPV_Mode;
        savedT = wp.T;
        wp.T = 300.0;
        input = calcset_test::EmptyInput();
        CellDefinition& cell = input->cellParas;
        cell.numberoflayers = 1;
        calcset_test::SetMaterial(cell.layer[0], {1e-6, 1.2, 4.0, 10.0, 2e24, 1e25, 0.01, 0.01, 1e5, 1e5, 0.0, 1e22});
        cell.layer[0].srhteller = 1;
        // All levels are initialised, not just the first, because the tests also use level 1 and
        // one of them walks through the whole array.
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) InitialiseBulkRecombinationParameters(&cell.layer[0].srh[0][k], 0, 0);
    }
    void TearDown() override {
        IPV_Mode = savedIPV;
        wp.T = savedT;
        OpticsDirTest::TearDown();
    }
    BulkRecombinationParameters& level(int k = 0) {
        return input->cellParas.layer[0].srh[0][static_cast<std::size_t>(k)];
    }
    // Both flags are needed: a record with fromModel set but enabled left at 0 is reset by the
    // reader instead of filled.
    static void fromModel(OpticalCaptureProperties& r) {
        r.enabled = 1;
        r.fromModel = 1;
    }

    std::unique_ptr<InputParameters> input;
    int savedIPV = 0;
    double savedT = 300.0;
};

TEST_F(OpticalCapture, ModelTableFollowsItsFormula) {
    OpticalCaptureProperties r;
    ReadOpticalCaptureParametersFromModel(1.5, 1.0, &r);
    ASSERT_EQ(50, r.npoints);
    ASSERT_EQ(50u, r.sigmas.size());
    // The table runs from photons of 10 eV, 1239.977 / 10 nm, to the threshold of 1 eV, in even
    // wavelength steps of about 22.775 nm.
    EXPECT_NEAR(123.9977, r.wavelengths.front(), 1e-9);
    EXPECT_NEAR(1239.977, r.wavelengths.back(), 1e-9);
    for (int i = 1; i < 50; ++i)
        EXPECT_NEAR(r.wavelengths[0] + i * (1239.977 - 123.9977) / 49, r.wavelengths[static_cast<std::size_t>(i)],
                    1e-9);
    // At the first point t = 10, so the value is 3.1e-21 * 9^1.5 / 10^3 = 3.1e-21 * 0.027; at the
    // last point t = 1 and the cross section vanishes.
    EXPECT_NEAR(8.37e-23, r.sigmas.front(), 1e-35);
    EXPECT_EQ(0.0, r.sigmas.back());
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR(Sigma(r.wavelengths[static_cast<std::size_t>(i)], 1.0), r.sigmas[static_cast<std::size_t>(i)],
                    1e-34)
            << i;
    const auto peak = std::max_element(r.sigmas.begin(), r.sigmas.end());
    // (t - 1)^1.5 / t^3 is largest at t = 2, where it is 1/8. The point nearest to that 620 nm is
    // number 22, at 123.9977 + 22 * 22.775 nm.
    EXPECT_NEAR(3.8746127e-22, *peak, 1e-29);
    EXPECT_NEAR(625.0496, r.wavelengths[static_cast<std::size_t>(peak - r.sigmas.begin())], 1e-4);
    EXPECT_LT(*peak, 9.3e-21 / 3 * 0.125) << "the formula's maximum at 620 nm falls between two points";

    // The model's parameters scale the cross section as Eeff^2 / (n m*).
    OpticalCaptureProperties s;
    s.n = 2.0;
    s.mEff = 0.5;
    s.Eeff = 3.0;
    ReadOpticalCaptureParametersFromModel(1.5, 1.0, &s);
    // Eeff^2 / (n m*) is 1/3 for r and 9 / (2 * 0.5) = 9 for s, a ratio of 27. Point 10 can be
    // compared directly because the equal threshold gives both tables the same wavelengths.
    EXPECT_NEAR(r.sigmas[10] * 9.0 * 3.0, s.sigmas[10], 1e-12 * s.sigmas[10]);
}

TEST_F(OpticalCapture, ThresholdOutsideTheModelGivesNoTable) {
    // 10.5 eV lies above the 10 eV end of the table. NaN fails every ordered comparison, so a
    // check for Eth <= 0 alone would let it through.
    for (double Eth : {0.0, -0.2, 10.5, std::nan("")}) {
        OpticalCaptureProperties r;
        r.enabled = 1;
        ReadOpticalCaptureParametersFromModel(1.2, Eth, &r);
        EXPECT_EQ(0, r.npoints) << Eth;
        EXPECT_TRUE(r.sigmas.empty());
        EXPECT_EQ(1, r.enabled);
    }
    OpticalCaptureProperties r;
    r.Emax = 0.0;
    ReadOpticalCaptureParametersFromModel(1.2, 1.0, &r);
    EXPECT_EQ(0, r.npoints);
}

TEST_F(OpticalCapture, ThresholdsFollowTheEnergyReference) {
    IPV_Mode = 1;
    struct Case {
        int reference;
        double Et, holes;  // threshold of holes; electrons start at Eg - holes
    };
    // The level is 0.1 eV above the intrinsic level, which lies at half the gap, 0.6 eV, plus half
    // of kT ln 5, about 0.0208 eV.
    const double ei = 0.1 + 0.6 + 0.5 * 0.0259 * std::log(1e25 / 2e24);
    const Case cases[] = {{EREF_ABOVE_EV, 0.4, 0.4}, {EREF_ABOVE_EI, 0.1, ei}, {EREF_BELOW_EC, 0.3, 0.9}};
    EXPECT_NEAR(0.7208422, ei, 5e-8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reference " << c.reference);
        level().energydistribution.reference = c.reference;
        level().energydistribution.Et = c.Et;
        fromModel(level().optCaptHoles);
        fromModel(level().optCaptElectrons);
        // The same two records are read again for each reference, so a reading has to replace the
        // table of the case before.
        ReadOpticalCaptureParameters(input.get());
        ASSERT_EQ(50, level().optCaptHoles.npoints);
        ASSERT_EQ(50, level().optCaptElectrons.npoints);
        EXPECT_NEAR(HC / c.holes, level().optCaptHoles.wavelengths.back(), 1e-9);
        EXPECT_NEAR(HC / (1.2 - c.holes), level().optCaptElectrons.wavelengths.back(), 1e-9);
    }
}

TEST_F(OpticalCapture, WithoutOpticalCaptureEveryRecordIsReset) {
    IPV_Mode = 0;
    for (int k = 0; k < MAX_NUM_LEVELS; ++k)
        for (OpticalCaptureProperties* r : {&level(k).optCaptHoles, &level(k).optCaptElectrons}) {
            // Each record gets settings and a table that differ from the defaults, so the checks
            // below can tell a reset from a record that was never touched.
            fromModel(*r);
            r->n = 4.0;
            r->filename = "x.opt";
            AllocateOpticalCaptureProperties(r, 3);
        }
    ReadOpticalCaptureParameters(input.get());
    for (int k = 0; k < MAX_NUM_LEVELS; ++k)
        for (const OpticalCaptureProperties* r : {&level(k).optCaptHoles, &level(k).optCaptElectrons}) {
            EXPECT_EQ(0, r->enabled);
            EXPECT_EQ(0, r->fromModel);
            EXPECT_EQ(0, r->npoints);
            EXPECT_TRUE(r->wavelengths.empty());
            EXPECT_TRUE(r->filename.empty());
            EXPECT_EQ(3.0, r->n);
        }
}

TEST_F(OpticalCapture, RecordsNotInUseAreResetWithOpticalCaptureOn) {
    IPV_Mode = 1;
    fromModel(level(1).optCaptHoles);
    level(1).optCaptElectrons.fromModel = 1;  // not in use
    AllocateOpticalCaptureProperties(&level(1).optCaptElectrons, 4);
    ReadOpticalCaptureParameters(input.get());
    EXPECT_EQ(50, level(1).optCaptHoles.npoints);
    EXPECT_EQ(0, level(1).optCaptElectrons.npoints);
    EXPECT_EQ(0, level(1).optCaptElectrons.fromModel);
}

TEST_F(OpticalCapture, FileTableIsReadAsItStands) {
    IPV_Mode = 1;
    OpticalCaptureProperties& r = level().optCaptElectrons;
    r.enabled = 1;
    // The header line is passed over. The cross sections rise and fall again, which is allowed:
    // only the wavelengths have to rise.
    r.filename = write("optcapt", "level.opt", "wavelength(nm)\tsigma_n (m2)\n400\t1e-21\n600\t3e-21\n800\t2e-21\n");
    ReadOpticalCaptureParameters(input.get());
    ASSERT_EQ(3, r.npoints);
    EXPECT_EQ((std::vector<double>{400, 600, 800}), r.wavelengths);
    EXPECT_EQ((std::vector<double>{1e-21, 3e-21, 2e-21}), r.sigmas);
    EXPECT_EQ(1, r.enabled);
    EXPECT_TRUE(messages().empty());
}

TEST_F(OpticalCapture, UnusableFileGivesAnEmptyTable) {
    const std::string falling = write("optcapt", "falling.opt", "600 1e-21\n400 2e-21\n");
    const std::string repeated = write("optcapt", "repeated.opt", "400 1e-21\n400 2e-21\n");
    const std::string empty = write("optcapt", "empty.opt", "no data\n");
    for (const std::string& file : {falling, repeated, empty, std::string("missing.opt")}) {
        SCOPED_TRACE(file);
        // Without this the messages of the files before would be counted too, and the check for
        // exactly one would fail from the second file on.
        ui::Headless()->clearTranscript();
        OpticalCaptureProperties r;
        r.enabled = 1;
        r.n = 2.5;
        r.filename = file;
        AllocateOpticalCaptureProperties(&r, 2);
        ReadOpticalCaptureParametersFromFile(&r);
        EXPECT_EQ(0, r.npoints);
        EXPECT_TRUE(r.sigmas.empty());
        EXPECT_TRUE(r.wavelengths.empty());
        // Only the table is dropped. Unlike a reset, a failed reading keeps the record's settings
        // and its file name.
        EXPECT_EQ(1, r.enabled);
        EXPECT_EQ(2.5, r.n);
        EXPECT_EQ(file, r.filename);
        ASSERT_EQ(1u, messages().size());
        if (file == falling || file == repeated) {
            EXPECT_NE(std::string::npos, messages()[0].find(file)) << messages()[0];
        }
    }
}

}  // namespace
