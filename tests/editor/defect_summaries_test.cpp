// The summaries of bulk and interface defects: stored values repeated in their formats, and the
// lifetimes, diffusion lengths and recombination velocities that a defect alone gives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editor/defect_summaries.h"
#include "model/conversions.h"
#include "model/input_set.h"
#include "problemfiles/definition_file.h"
#include "tests/support/program_fixture.h"

namespace {

// Checks the text lines that summarise one bulk or interface defect, comparing whole lines padded
// with blanks to DEFECT_SUMMARY_WIDTH. The tests start from the cell that SetUp loads from
// example.def, change stored fields in place where they need to, and then ask for the lines again,
// because a summary reflects the fields as they stand at the call. Expected lifetimes, lengths and
// velocities are worked out by hand from density, cross section and thermal velocity. Padded()
// subtracts unsigned sizes, so text longer than the width throws instead of being padded.
std::string Padded(const std::string& s) { return s + std::string(DEFECT_SUMMARY_WIDTH - s.size(), ' '); }

class DefectSummaries : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only leaves that function; the wrapper makes this one
        // stop too, so the file is not read without the fixture.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        auto input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        cell_ = std::make_unique<CellDefinition>();
        parameterset1_to_2(cell_.get(), input.get());
    }
    LayerParameters& Absorber() { return cell_->layer[0]; }
    std::unique_ptr<CellDefinition> cell_;
};

// Nt 1e14 cm^-3, v 1e7 cm/s, sigma 1e-15 cm^2: c = 1e6 1/s, tau = 1000 ns;
// L = 1e4 sqrt(mu kT/q / c) um with mu 80 and 20 cm^2/Vs.
TEST_F(DefectSummaries, TheExampleAbsorberDefect) {
    const double kTq = 0.0259;
    const std::vector<std::string> lines = BulkDefectSummaryLines(Absorber(), 0, kTq);
    ASSERT_EQ(7u, lines.size());
    for (const std::string& l : lines) EXPECT_EQ(119u, l.size()) << l;
    // mu kT/q is in cm^2/s and c in 1/s, so the root is in cm and 1e4 turns it into um:
    // sqrt(2.072e-6) = 1.439e-3 cm = 14.39 um.
    const double Ln = 1e4 * std::sqrt(80.0 * kTq / 1e6), Lp = 1e4 * std::sqrt(20.0 * kTq / 1e6);
    ASSERT_NEAR(14.39, Ln, 0.005);
    ASSERT_NEAR(7.197, Lp, 0.0005);
    EXPECT_EQ(Padded("Defect 1"), lines[0]);
    EXPECT_EQ(Padded("charge type : neutral  "), lines[1]);
    EXPECT_EQ(Padded("total density (1/cm3): Uniform   1.000e+14"), lines[2]);
    EXPECT_EQ(Padded("grading Nt(y): uniform"), lines[3]);
    EXPECT_EQ(Padded("energydistribution: single; Et = 0.60 eV above EV"), lines[4]);
    EXPECT_EQ(Padded("this defect only, if active: tau_n =  1.0e+03 ns, tau_p =  1.0e+03 ns"), lines[5]);
    // \xB5 is one byte, so the micro sign counts as one column of the 119. The escape ends at the
    // m only because m is not a hexadecimal digit.
    EXPECT_EQ(Padded("this defect only, if active: Ln =  1.4e+01 \xB5m, Lp =  7.2e+00 \xB5m"), lines[6]);
    // The absorber has one defect, so index 1 gives an empty list rather than lines for an unused
    // slot.
    EXPECT_TRUE(BulkDefectSummaryLines(Absorber(), 1, kTq).empty());
}

TEST_F(DefectSummaries, ZeroCrossSectionGivesNoFiniteLifetime) {
    LayerParameters& l = Absorber();
    // The electron capture rate Nt v sigma becomes 0 and its inverse has no finite value; the hole
    // half of both lines must stay as it was.
    l.srh[0][0].sigma_n = 0.0;
    const std::vector<std::string> lines = BulkDefectSummaryLines(l, 0, 0.0259);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ(Padded("this defect only, if active: tau_n = +inf, tau_p =  1.0e+03 ns"), lines[5]);
    EXPECT_EQ(Padded("this defect only, if active: L_n = 0, Lp =  7.2e+00 \xB5m"), lines[6]);
}

// Levels of different cross sections give ranges, the shorter value first; one level of zero
// cross section is enough for +inf.
TEST_F(DefectSummaries, ADoubleAcceptorListsItsLevels) {
    LayerParameters& l = Absorber();
    for (int k = 0; k < 2; ++k) {
        auto& level = l.srh[0][k];
        level.defecttype = DEFTYPE_DOUBLEACCEPTOR;
        level.numberoflevels = 2;
        level.aard = k == 0 ? DEFLEVTYPE_0_MIN : DEFLEVTYPE_MIN_2MIN;
        level.energydistribution.Et = k == 0 ? 0.30 : 0.60;
        // The second level captures four times faster: c = 4e6 1/s gives 250 ns against 1000 ns.
        // It is printed first although it is the later level, so the range goes by value and not
        // by level order.
        level.sigma_n = k == 0 ? 1e-15 : 4e-15;
        level.sigma_p = 1e-15;
    }
    // Only level 0 gets the distribution and its width, and the expected line names both once,
    // next to the Et of each level.
    l.srh[0][0].energydistribution.type = ENERGYDISTR_GAUSS;
    l.srh[0][0].energydistribution.Ekar = 0.1;
    const std::vector<std::string> lines = BulkDefectSummaryLines(l, 0, 0.0259);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ(Padded("charge type : doubleacceptor : {0/-, -/2-} "), lines[1]);
    EXPECT_EQ(Padded("energydistribution: gauss; Et ={ 0.30;  0.60} eV above EV; Ekar = 0.10 eV"), lines[4]);
    EXPECT_EQ(Padded("this defect only, if active: tau_n =  2.5e+02 -  1.0e+03 ns, tau_p =  1.0e+03 ns"), lines[5]);
    // Four times the rate halves the length, 14.39 to 7.197 um, which happens to equal Lp because
    // 80/4 = 20.
    const double shortL = 1e4 * std::sqrt(80.0 * 0.0259 / 4e6);  // 7.197 um
    ASSERT_NEAR(7.2, shortL, 0.01);
    EXPECT_EQ(Padded("this defect only, if active: Ln =  7.2e+00 -  1.4e+01 \xB5m, Lp =  7.2e+00 \xB5m"), lines[6]);
    l.srh[0][1].sigma_n = 0.0;
    EXPECT_EQ(Padded("this defect only, if active: tau_n = +inf, tau_p =  1.0e+03 ns"),
              BulkDefectSummaryLines(l, 0, 0.0259)[5]);
}

TEST_F(DefectSummaries, GradedDensityAndMetastableLinks) {
    LayerParameters& l = Absorber();
    Profile& nt = l.srh[0][0].Nt;
    nt.law = 12;
    nt.dependence = 1;
    nt.gradingfile = "somewhere/deeper/Nt_profile.grd";
    nt.left = 1e15;
    nt.right = 1e15;
    std::vector<std::string> lines = BulkDefectSummaryLines(l, 0, 0.0259);
    // Any law but a uniform one prints both sides, even when they are equal as here.
    EXPECT_EQ(Padded("total density (1/cm3): Left   1.000e+15; Right   1.000e+15"), lines[2]);
    const std::string grading = lines[3];
    // A position of 0 means the line starts with this text; only the last part of the stored path
    // may appear in it.
    EXPECT_EQ(0u, grading.find("grading Nt(x): from grading file \"Nt_profile.grd\""));
    EXPECT_EQ(std::string::npos, grading.find("deeper"));
    // Equal densities: the left side gives the rates (left mobility 80, right 40 here).
    l.material.mu_n.right = 40.0;
    lines = BulkDefectSummaryLines(l, 0, 0.0259);
    // With the right mobility of 40 the length would be 3.2 um, so 4.6 shows that the left side
    // was taken.
    EXPECT_NE(std::string::npos, lines[6].find("Ln =  4.6e+00"));  // N 1e15: c 1e7, L = 1e4 sqrt(80 kT / 1e7)
    EXPECT_NE(std::string::npos, lines[5].find("tau_n =  1.0e+02 ns"));

    l.metadefect[1].allowmeta = 1;
    l.metadefect[1].AcceptorDefect = 0;
    l.metadefect[1].DonorDefect = 3;
    // Defect 0 is the acceptor side of metadefect[1], which is shown counted from 1 as transition
    // 2. Its line stands at index 2, where the density line stood before.
    EXPECT_EQ(Padded("acceptor-configuration of metastable transition 2"), BulkDefectSummaryLines(l, 0, 0.0259)[2]);
}

// N 1e10 cm^-2, sigma 1e-15 cm^2, v 1e7 cm/s: S = 1e2 cm/s.
TEST_F(DefectSummaries, TheExampleInterfaceDefect) {
    const InterfaceParameters& iface = cell_->interface[0];
    ASSERT_EQ(1, iface.numberofIFdefects);
    const InterfaceDefectSummary s = InterfaceDefectSummaryLines(iface, 0, *cell_);
    // The title and its newline take 9 characters, so 110 blanks bring the whole text to 119.
    EXPECT_EQ(std::string("Defect 1\n") + std::string(119 - 9, ' '), s.resetText);
    ASSERT_EQ(5u, s.lines.size());
    EXPECT_EQ(Padded("chargetype: neutral"), s.lines[0]);
    EXPECT_EQ(Padded("concentration: N = 1.00e+10 /cm^2"), s.lines[1]);
    EXPECT_EQ(Padded("energydistribution: single; Et = 0.60 eV above highest EV"), s.lines[2]);
    EXPECT_EQ(Padded("this defect only, if active: Sn(left) =  1.0e+02 cm/s, Sn(right) =  1.0e+02 cm/s"), s.lines[3]);
    EXPECT_EQ(Padded("this defect only, if active: Sp(left) =  1.0e+02 cm/s, Sp(right) =  1.0e+02 cm/s"), s.lines[4]);
    const InterfaceDefectSummary none = InterfaceDefectSummaryLines(iface, 1, *cell_);
    EXPECT_TRUE(none.lines.empty());
    // An index past the last defect gives no lines but still a reset text: 8 characters of title,
    // 2 newlines and 4 of "none" make the 14.
    EXPECT_EQ(std::string("Defect 2\n\nnone") + std::string(119 - 14, ' '), none.resetText);
}

}  // namespace
