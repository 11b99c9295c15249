// The I-V, C-V, C-f and QE result files: exact bytes of the layouts, the points a sweep did not
// calculate, the records each file takes, and the file handling of the writer frame.
#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/results/writer_fixture.h"
#include "tests/support/comma_locale.h"

namespace {

using writertest::DarkHeader;
using writertest::WriterTest;

const std::string kIVTitles =
    "    v(V)\tjtot(mA/cm2)\tj_total_rec(mA/cm2)\tj_total_gen(mA/cm2)\t   jbulk(mA/cm2)\tjifr(mA/cm2)\t"
    "jminor_left(mA/cm2)\tjminor_right(mA/cm2)\tj_SRH(mA/cm2)\tj_Radiative(mA/cm2)\tj_Auger(mA/cm2)";
const std::string kIVLine =
    "   0.100000\t   -1.50000000e-03\t        2.50000000e-03\t    0.00000000e+00\t    1.20000000e+00\t"
    "   -3.00000000e-01\t    4.00000000e-05\t   -6.00000000e-05\t    7.00000000e-01\t    8.00000000e-10\t"
    "    9.00000000e-12";

// Fills the I-V arrays of `r` with `n` copies of the point, `done` of them calculated.
void FillIV(SimulationRecord& r, int n, int done) {
    // The last two fields are the points asked for and the points calculated. The arrays below get
    // n entries whatever `done` is, so a writer that went by array length instead of the count
    // would print extra data lines.
    r.requests[REQUEST_IV] = {1, 0.0, 1.0, n, done};
    auto fill = [n](std::vector<double>& a, double v) { a.assign(static_cast<std::size_t>(n), v); };
    fill(r.iv_as, 0.1);
    fill(r.ivcurrent, -1.5e-3);
    fill(r.TotalRec, 2.5e-3);
    fill(r.TotalGen, 0.0);
    fill(r.ivbulk, 12.0);
    fill(r.ivifr, -3.0);
    fill(r.ivleftcontact, 4e-5);
    fill(r.ivrightcontact, -6e-5);
    fill(r.recSRH, 7.0);
    fill(r.recRadiative, 8e-9);
    fill(r.recAuger, 9e-11);
    fill(r.rec_v_as, 0.1);
}

TEST_F(WriterTest, DarkSingleShotIVFile) {
    FillIV(AddRecord(), 1, 1);
    // The start value differs from the 0 and -1 that the writers return, so a result that was
    // never stored cannot pass for success.
    int result = -7;
    const std::string text = Written(iv_naar_file, &result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(DarkHeader("Simulation of I-V curves") + kIVTitles + "\n\n" + kIVLine + "\n\n\n\n", text);
}

struct CutCase {
    const char* name;
    // Copied into ActionListMode, which decides what stands in for points not calculated: 0 leaves
    // them out, 1 writes zeros, 2 writes blanks.
    int mode;
    std::string extra;  // each of the two lines of points not calculated
};

class CutSweep : public WriterTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutSweep, PointsNotCalculated) {
    ActionListMode = GetParam().mode;
    // Five points asked for and three calculated give three data lines, then two filler lines in
    // modes 1 and 2. A filler line has nine fields, a data line eleven.
    FillIV(AddRecord(), 5, 3);
    std::string table = kIVTitles + "\n\n" + kIVLine + "\n" + kIVLine + "\n" + kIVLine + "\n";
    // An empty `extra` stands for no filler lines, not for two empty ones.
    if (!GetParam().extra.empty()) table += GetParam().extra + "\n" + GetParam().extra + "\n";
    EXPECT_EQ(DarkHeader("Simulation of I-V curves") + table + "\n\n\n", Written(iv_naar_file));
}

// The last argument names the instances after the case instead of its index. GoogleTest needs
// these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ActionListModes, CutSweep,
                         ::testing::Values(CutCase{"nothing", 0, ""},
                                           CutCase{"zeros", 1, "0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0"},
                                           CutCase{"blanks", 2, " \t \t \t \t \t \t \t \t "}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(WriterTest, ArraysShorterThanPointsDoneAreNotReadPast) {
    ActionListMode = 1;
    SimulationRecord& r = AddRecord();
    // The arrays get two entries here, and the request is then replaced by one that claims four
    // points asked for and four done.
    FillIV(r, 2, 2);
    r.requests[REQUEST_IV] = {1, 0.0, 1.0, 4, 4};  // counts beyond what the arrays hold
    const std::string text = Written(iv_naar_file);
    const std::string zeros = "0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0";
    // Points 3 and 4 lie past the end of the arrays and are treated like points not calculated, so
    // mode 1 turns them into zero lines.
    EXPECT_NE(std::string::npos, text.find(kIVLine + "\n" + kIVLine + "\n" + zeros + "\n" + zeros + "\n\n\n\n"));
}

TEST_F(WriterTest, IVParameterBlock) {
    SimulationRecord& r = AddRecord();
    FillIV(r, 1, 1);
    // A reference into the record, so the later change of the valid flags through `p` reaches the
    // next write.
    IVParameterSet& p = r.ivparameters;
    // The current at maximum power, 33.42, comes before its voltage, 0.7104, while the file prints
    // V_MPP first. The second of the nine integers marks Jsc as extrapolated, so in the expected
    // block that line alone ends in "extrapolated".
    p = {0.814, 35.0, 83.33, 23.74, 33.42, 0.7104, 0, 1, 0, 0, 1, 1, 1, 1, 0};
    const std::string block =
        "\nsolar cell parameters deduced from calculated IV-curve:\n"
        "Voc =\t    0.814000\tVolt\n"
        "Jsc =\t   35.00000000\tmA/cm2\textrapolated\n"
        "FF =\t   83.3300\t%\n"
        "eta =\t   23.7400\t%\n"
        "V_MPP =\t    0.710400\tVolt\n"
        "J_MPP =\t   33.42000000\tmA/cm2\n";
    EXPECT_NE(std::string::npos, Written(iv_naar_file).find(kIVLine + "\n" + block + "\n\n\n"));

    // With generationspecified and dark both set, the efficiency line changes its label to
    // "collection efficiency" and keeps its value and format. The record is written again without
    // being refilled.
    r.workpoint.generationspecified = 1;
    r.workpoint.dark = 1;
    EXPECT_NE(std::string::npos, Written(iv_naar_file).find("\ncollection efficiency =\t   23.7400\t%\n"));

    // With these four flags cleared the block disappears, title included, although the numbers are
    // still in the record.
    p.Vocvalid = p.Jscvalid = p.FFvalid = p.etavalid = 0;
    EXPECT_EQ(std::string::npos, Written(iv_naar_file).find("solar cell parameters"));
}

TEST_F(WriterTest, ExtrapolatedFlagsFollowTheirLines) {
    SimulationRecord& r = AddRecord();
    FillIV(r, 1, 1);
    // The first four integers are the reverse of those in IVParameterBlock: 1, 0, 1, 1. Voc and FF
    // carry the mark, Jsc does not, and the fourth flag marks both V_MPP and J_MPP.
    r.ivparameters = {0.8, 30.0, 80.0, 20.0, 28.0, 0.7, 1, 0, 1, 1, 1, 1, 1, 1, 0};
    const std::string text = Written(iv_naar_file);
    EXPECT_NE(std::string::npos, text.find("Voc =\t    0.800000\tVolt\textrapolated\n"));
    EXPECT_NE(std::string::npos, text.find("Jsc =\t   30.00000000\tmA/cm2\n"));
    EXPECT_NE(std::string::npos, text.find("FF =\t   80.0000\t%\textrapolated\n"));
    EXPECT_NE(std::string::npos, text.find("V_MPP =\t    0.700000\tVolt\textrapolated\n"));
    EXPECT_NE(std::string::npos, text.find("J_MPP =\t   28.00000000\tmA/cm2\textrapolated\n"));
}

// A C-V record of `done` points out of `n`, with the record's own I-V arrays at the C-V voltages.
void FillCV(SimulationRecord& r, int n, int done, int nwPoints) {
    r.requests[REQUEST_CV] = {1, -0.25, 0.5, n, done};
    // The layout depends on this limit: with 5, a sweep of 4 points gets the short table and one
    // of 6 points the table with Napp. The tests do not cover a sweep of exactly this many points.
    r.nwsettings.points = nwPoints;
    const auto size = static_cast<std::size_t>(n);
    r.cv_as.assign(size, -0.25);
    r.cvcap.assign(size, 12.5);
    r.cvcon.assign(size, 1e-6);
    r.cvW.assign(size, 0.35);
    r.cvN.assign(size, 2e16);
    r.cveps_eff_W.assign(size, 13.6);
    r.cveps_eff_N.assign(size, 12.9);
    r.cvx.assign(size, 0.4);
    // Has to come before the two lines below, because FillIV sets iv_as to 0.1 and ivcurrent to
    // -1.5e-3. The C-V file takes its current columns from these I-V arrays, so their voltages
    // must match cv_as.
    FillIV(r, n, n);
    r.iv_as.assign(size, -0.25);
    r.ivcurrent.assign(size, -1e-3);
}

// \xB5 is the micro sign as one byte, so the expected file is in a single-byte code page, not
// UTF-8. The escape ends at the m because that is no hex digit; a letter from a to f there would
// be taken into it.
const std::string kShortCVTitles =
    "    v(V)\t   C(nF/cm2)\t    G(S/cm2)\t       W(\xB5m)\t  jtot(mA/cm2)\t   jbulk(mA/cm2)\t    jifr(mA/cm2)\t"
    "  jminor_left(mA/cm2)\t  jminor_right(mA/cm2)\teps_s to determine W";
const std::string kNWCVTitles =
    "    v(V)\t   C(nF/cm2)\t    G(S/cm2)\t       W(\xB5m)\t  Napp(/cm3)\t    jtot(mA/cm2)\t   jbulk(mA/cm2)\t"
    "jifr(mA/cm2)\t  jopp_n(mA/cm2)\t  jopp_p(mA/cm2)\teps_s to determine W\teps_s to determine N";
// Voltage, C, G, W and jtot as the short layout prints them. The longer layout puts Napp between W
// and jtot, so its test spells the line out in full.
const std::string kCVFields1to5 =
    "    -0.250000\t   1.25000000e+01\t   1.00000000e-06\t   3.50000000e-01\t -1.00000000e-03";

TEST_F(WriterTest, CVShortLayout) {
    // Four points stay below the limit of 5, which gives the short table: ten fields, with the
    // epsilon used for W (13.6) last and no Napp.
    FillCV(AddRecord(), 4, 4, 5);
    const std::string line =
        kCVFields1to5 +
        "\t   1.20000000e+00\t  -3.00000000e-01\t   4.00000000e-05\t -6.00000000e-05\t      13.60000000";
    EXPECT_EQ(DarkHeader("Simulation of C-V curves") + kShortCVTitles + "\n\n" + line + "\n" + line + "\n" + line +
                  "\n" + line + "\n\n\n\n",
              Written(cv_naar_file));
}

TEST_F(WriterTest, CVNWLayoutWithSettingsLines) {
    SimulationRecord& r = AddRecord();
    FillCV(r, 6, 6, 5);
    // Mode 0 prints a single settings line with the constant epsilon. The space charge layer,
    // junction and smoothing lines belong to the mode 1 test below.
    r.nwsettings.epsilonMode = 0;
    r.nwsettings.constant_epsilon = 13.6;
    const std::string line =
        "    -0.250000\t   1.25000000e+01\t   1.00000000e-06\t   3.50000000e-01\t"
        "  2.00000000e+16\t  -1.00000000e-03\t   1.20000000e+00\t  -3.00000000e-01\t"
        "  4.00000000e-05\t  -6.00000000e-05\t      13.60000000\t      12.90000000";
    std::string expected = DarkHeader("Simulation of C-V curves") +
                           "the Mott-Schottky analysis (determination of N(W)) is done with a constant value of "
                           "epsilon\t13.600000\n\n" +
                           kNWCVTitles + "\n\n";
    for (int i = 0; i < 6; ++i) expected += line + "\n";
    EXPECT_EQ(expected + "\n\n\n", Written(cv_naar_file));
}

TEST_F(WriterTest, CVNWLayoutWithJunctionAndDepletionEdge) {
    SimulationRecord& r = AddRecord();
    FillCV(r, 6, 6, 5);
    // The settings text takes the layer name from the cell model, so the layer that
    // nwsettings.layer points to must exist and have a name.
    zonnecel.numberoflayers = 2;
    zonnecel.layer[1].name = "CdS";
    r.nwsettings.epsilonMode = 1;
    r.nwsettings.side = 1;
    // Counted from 0 here and from 1 in the file: layer 1 is printed as "layer 2", with the name
    // of zonnecel.layer[1].
    r.nwsettings.layer = 1;
    r.nwsettings.smoothEpsilon = 1;
    r.nwsettings.constant_epsilon = 10.0;
    // Printed as the junction position, with constant_epsilon (10.0) as the epsilon there. In this
    // mode the table also gets a last column from cvx, the assumed depletion edge.
    r.cvxref = 1.25;
    const std::string text = Written(cv_naar_file);
    EXPECT_NE(std::string::npos, text.find("\n\nspace charge layer assumed in layer\t2\tCdS\n"
                                           "junction assumed at the right side of that layer\n"
                                           "at the junction: x =\t     1.250000\t\xB5m\tand epsilon = \t    10.000000\n"
                                           "For the determination of Napparent:\tepsilon(x) is smoothed\n\n" +
                                           kNWCVTitles + "\tassumed depletion edge(\xB5m)\n\n"));
    EXPECT_NE(std::string::npos, text.find("      12.90000000\t       0.40000000\n"));
    // Thirteen fields in a data line.
    const std::size_t start = text.find("    -0.250000");
    // Cuts out the first data line. The voltage -0.25 does not occur in the settings lines above
    // the table, so the search cannot stop there.
    const std::string dataLine = text.substr(start, text.find('\n', start) - start);
    EXPECT_EQ(12, std::count(dataLine.begin(), dataLine.end(), '\t'));
}

TEST_F(WriterTest, CVCurrentsAtItsOwnVoltagesAfterMerge) {
    SimulationRecord& r = AddRecord();
    // C-V at 0, 0.25, 0.5 V merged with an I-V sweep from -0.2 to 0.8 V in steps of 0.1 V.
    r.requests[REQUEST_CV] = {1, 0.0, 0.5, 3, 3};
    // Three C-V points against a limit of 5 give the short layout, so cvN, cveps_eff_N and cvx can
    // stay unset.
    r.nwsettings.points = 5;
    r.cv_as = {0.0, 0.25, 0.5};
    r.cvcap = {10.0, 11.0, 12.0};
    r.cvcon = {1e-6, 1e-6, 1e-6};
    r.cvW = {0.3, 0.3, 0.3};
    r.cveps_eff_W = {13.6, 13.6, 13.6};
    std::vector<double> v;
    for (int k = -2; k <= 8; ++k) {
        v.push_back(0.1 * k);
        // Puts 0.25 in its sorted place between 0.2 and 0.3. The merged sweep then has 12 points,
        // with 0.25 at index 5 and 0.5 at index 8.
        if (k == 2) v.push_back(0.25);
    }
    const int n = static_cast<int>(v.size());
    // Sets the counts and the other current arrays; its iv_as and ivcurrent are replaced just
    // below.
    FillIV(r, n, n);
    r.iv_as = v;
    r.ivcurrent.clear();
    for (double x : v) r.ivcurrent.push_back(x == 0.25 ? -7.77 : 100.0 * x);
    const std::string text = Written(cv_naar_file);
    EXPECT_NE(std::string::npos, text.find("     0.250000\t   1.10000000e+01\t   1.00000000e-06\t"
                                           "   3.00000000e-01\t -7.77000000e+00\t"));
    // C-V point 2 is 0.5 V, so its current is 50. Index 2 of the I-V arrays is 0 V and would give
    // 0.
    EXPECT_NE(std::string::npos, text.find("     0.500000\t   1.20000000e+01\t   1.00000000e-06\t"
                                           "   3.00000000e-01\t  5.00000000e+01\t"));
}

TEST_F(WriterTest, CfLine) {
    SimulationRecord& r = AddRecord();
    r.requests[REQUEST_CF] = {1, 1e3, 1e3, 1, 1};
    r.cf_as = {1e3};
    r.cfcap = {12.5};
    r.cfcon = {1e-6};
    r.cfZre = {1.0};
    r.cfZim = {-2.0};
    // Magnitude and phase belong to Z = 1 - 2i: the square root of 5 and -63.43 degrees. The
    // expected line therefore holds whether they are read from the record or worked out from Z.re
    // and Z.im.
    r.cfZmagn = {2.2360679775};
    r.cfZphase = {-63.4349488229};
    EXPECT_EQ(DarkHeader("Simulation of C-f curves") +
                  "       f(Hz)\t   C(nF/cm2)\t    G(S/cm2)\t   Z.re(ohm.cm2)\t   Z.im(ohm.cm2)\t Z.magn(ohm.cm2)\t"
                  "      Z.phase(\xB0)\n\n"
                  "   1.00000000e+03\t   1.25000000e+01\t   1.00000000e-06\t   1.00000000e+00\t  -2.00000000e+00\t"
                  "   2.23606798e+00\t   -63.434949\n\n\n\n",
              Written(cf_naar_file));
}

TEST_F(WriterTest, QELineAndPointsNotCalculated) {
    ActionListMode = 2;
    SimulationRecord& r = AddRecord();
    // Two wavelengths asked for, one calculated. The filler line has two fields here, against
    // three in a data line.
    r.requests[REQUEST_QE] = {1, 550.0, 600.0, 2, 1};
    r.qe_as = {550.0, 0.0};
    r.qe = {85.5, 0.0};
    r.hv_as = {2.254504, 0.0};
    EXPECT_EQ(DarkHeader("Simulation of QE curves") +
                  "  lambda(nm)\t      QE(%)\tphoton energy (eV)\n\n"
                  "   550.000000\t   8.550000e+01\t    2.254504\n \t \n\n\n\n",
              Written(qe_naar_file));
    // The mode is read when the file is written, so the same record now gives zeros where it gave
    // blanks.
    ActionListMode = 1;
    EXPECT_NE(std::string::npos, Written(qe_naar_file).find("    2.254504\n0.0\t0.0\n\n\n\n"));
}

TEST_F(WriterTest, EachFileTakesItsRecords) {
    FillIV(AddRecord(), 1, 1);
    SimulationRecord& qe = AddRecord();
    qe.requests[REQUEST_QE] = {1, 550.0, 550.0, 1, 1};
    qe.qe_as = {550.0};
    qe.qe = {85.5};
    qe.hv_as = {2.254504};
    // Counts record blocks by the version string, which the header of a block holds once.
    auto blocks = [](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = text.find(writertest::kVersion); at != std::string::npos;
             at = text.find(writertest::kVersion, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(1u, blocks(Written(iv_naar_file)));
    EXPECT_EQ(1u, blocks(Written(qe_naar_file)));
    int result = -7;
    // Records exist but none of them is a C-V one: the result is an empty file and 0, not the
    // message and -1 that NothingToSave gets without records.
    EXPECT_EQ("", Written(cv_naar_file, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ("", Written(cf_naar_file));
}

TEST_F(WriterTest, CVOnlyRecordInTheIVFile) {
    FillCV(AddRecord(), 2, 2, 5);
    const std::string text = Written(iv_naar_file);
    EXPECT_NE(std::string::npos, text.find("Simulation of I-V curves"));
    // The voltage field is 11 characters wide in the I-V layout and 13 in the C-V layout, so this
    // match also tells the two apart.
    EXPECT_NE(std::string::npos, text.find("\n  -0.250000\t   -1.00000000e-03\t"));
}

struct NothingCase {
    const char* name;
    // The first argument selects the target: 1 saves to a file chosen in a dialog, 0 shows the
    // text window. The second is -1 in the direct calls here.
    int (*writer)(int, int);
    const char* text;
};

class NothingToSave : public WriterTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingToSave, MessageAndNoDialog) {
    // No dialog answer is scripted: a dialog would fail the headless run.
    EXPECT_EQ(-1, GetParam().writer(1, -1));
    // Stops the test when there is no message, since the next line reads the first one.
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(std::string("Nothing to save or show: ") + GetParam().text, Popups()[0]);
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, NothingToSave,
    ::testing::Values(NothingCase{"iv", iv_naar_file, "No IV-calculation is made yet: nothing to save or to show !"},
                      NothingCase{"cv", cv_naar_file, "No CV-calculation is made yet: nothing to save or to show !"},
                      NothingCase{"cf", cf_naar_file, "No C-f calculation is made yet: nothing to save or to show !"},
                      NothingCase{"qe", qe_naar_file, "No QE calculation is made yet: nothing to save or to show !"}),
    [](const ::testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

TEST_F(WriterTest, ShowModeWritesTheTextWindow) {
    FillIV(AddRecord(), 1, 1);
    // Text left from earlier output, to show that the writer replaces the window contents instead
    // of adding to them.
    ui::WriteTextWindow("old text");
    EXPECT_EQ(0, iv_naar_file(0, -1));
    const std::string shown = ui::TextWindowContents();
    EXPECT_EQ(std::string::npos, shown.find("old text"));
    EXPECT_NE(std::string::npos, shown.find("Simulation of I-V curves"));
    EXPECT_NE(std::string::npos, shown.find(kIVLine));
}

TEST_F(WriterTest, DialogSavesChosenFile) {
    FillIV(AddRecord(), 1, 1);
    const std::filesystem::path target = dir_ / "cell.iv";
    // The answer is tied to the dialog title, so it is used only if the writer asks under exactly
    // this text.
    ui::Headless()->setDefaultFile("Select a file to save IV-data", ui::FILE_NEW, target.string());
    EXPECT_EQ(0, iv_naar_file(1, -1));
    EXPECT_EQ(DarkHeader("Simulation of I-V curves") + kIVTitles + "\n\n" + kIVLine + "\n\n\n\n", Read(target));
    // No temporary file may stay beside the target after a successful save.
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".tmp"));
    EXPECT_TRUE(Popups().empty());
}

TEST_F(WriterTest, DialogCancelledWritesNothing) {
    FillIV(AddRecord(), 1, 1);
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    // A cancelled dialog counts as success: 0, no message and no file.
    EXPECT_EQ(0, iv_naar_file(1, -1));
    EXPECT_TRUE(Popups().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(WriterTest, MissingDirectoryIsReported) {
    FillIV(AddRecord(), 1, 1);
    const std::string target = (dir_ / "missing" / "cell.iv").string();
    ui::Headless()->pushFile(ui::FILE_NEW, target);
    EXPECT_EQ(-1, iv_naar_file(1, -1));
    ASSERT_EQ(1u, Popups().size());
    // The message is the dialog title, a colon, the reason and the full path. The writer must not
    // create the missing directory either.
    EXPECT_EQ("Select a file to save IV-data: Unable to open file " + target, Popups()[0]);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// Lets the process write files of at most `bytes` bytes; a longer write fails instead of
// ending the process.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
    // process. Lowering just the soft limit lets the destructor raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: while the limit is still low, the signal must stay ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

TEST_F(WriterTest, FailedWriteKeepsThePreviousFile) {
    // One data line is over 180 bytes, so 200 of them go far beyond the 1000 bytes allowed below,
    // and the write has to fail partway.
    FillIV(AddRecord(), 200, 200);
    const std::filesystem::path target = dir_ / "cell.iv";
    // The stream is a temporary, so the old contents are flushed and closed at the end of this
    // statement, before the limit applies.
    std::ofstream(target, std::ios::binary) << "previous results";
    ui::Headless()->pushFile(ui::FILE_EXISTING, target.string());
    int result = 0;
    {
        // The limit holds for the whole process, so its scope covers the one call and ends before
        // the checks.
        FileSizeLimit limit(1000);
        result = iv_naar_file(1, -1);
    }
    EXPECT_EQ(-1, result);
    EXPECT_EQ("previous results", Read(target));
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".tmp"));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ("Select a file to save IV-data: Unable to write file " + target.string(), Popups()[0]);
}

TEST_F(WriterTest, SameBytesUnderADecimalCommaLocale) {
    SimulationRecord& r = AddRecord();
    FillIV(r, 1, 1);
    r.ivparameters = {0.814, 35.0, 83.33, 23.74, 33.42, 0.7104, 0, 1, 0, 0, 1, 1, 1, 1, 0};
    const std::string plain = Written(iv_naar_file);
    std::filesystem::path localeDir;
    const bool comma = testsupport::SwitchToCommaLocale(localeDir);
    // Runs while the comma locale is active. The decimal point is checked afterwards, because a
    // switch that reports success proves nothing if numbers still print with a point.
    const std::string german = comma ? Written(iv_naar_file) : std::string();
    const bool commaSeen = comma && std::localeconv()->decimal_point[0] == ',';
    // Restored before any check, since GTEST_SKIP returns from the test and would leave the locale
    // changed for later tests.
    testsupport::RestoreCLocale(localeDir);
    if (!commaSeen) GTEST_SKIP() << "no decimal-comma locale available";
    EXPECT_EQ(plain, german);
}

}  // namespace
