// The admittance-spectroscopy table: exact bytes of two blocks for each way of writing points that
// were not calculated, the records it takes, and the file handling of the writer frame.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "model/ids_aspanel.h"
#include "model/panels.h"
#include "results/as_writer_panel.h"
#include "tests/results/writer_fixture.h"
#include "ui/ui.h"

namespace {

using writertest::DarkHeader;
using writertest::WriterTest;

const std::string kTitles = "       f(Hz)\t   C(nF/cm2)\t  Et(eV)\t-w*dC/dw(nF/cm\xB2)\tNt(cm^-3/eV)";

// C's "%16.8e", the field the table writes.
std::string E(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%16.8e", v);
    return buffer;
}

// 10 points requested, 6 calculated; values that differ per record and point.
void Fill(SimulationRecord& r, double scale) {
    r.requests[REQUEST_CF] = {1, 1e2, 1e11, 10, 6};
    for (int i = 0; i < 10; ++i) {
        r.cf_as.push_back(std::pow(10.0, 2 + i));
        r.cfcap.push_back(scale * (10.0 - i));
        r.AS_Et.push_back(0.5 - 0.05 * i);
        r.AS_deriv.push_back(-0.25 * scale * i);
        r.AS_Nt.push_back(1e15 * scale * (i + 1));
    }
}

std::string Block(double scale, int mode) {
    std::string text = DarkHeader(
                           "Simulation of Admittance Spectroscopy\n"
                           "Attempt to escape frequency (Hz):\t   1.00000000e+11") +
                       kTitles + "\n\n";
    for (int i = 0; i < 6; ++i)
        text += " " + E(std::pow(10.0, 2 + i)) + "\t " + E(scale * (10.0 - i)) + "\t " + E(0.5 - 0.05 * i) + "\t " +
                E(-0.25 * scale * i) + "\t " + E(1e15 * scale * (i + 1)) + "\n";
    for (int i = 6; i < 10; ++i) {
        if (mode == 1) text += "0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\n";
        if (mode == 2) text += " \t \t \t \t \t \t \n";
    }
    return text + "\n\n\n";
}

class ASWriter : public WriterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WriterTest::SetUp());
        ui::SetCtrlVal(ASpanelhandle, ASPANEL_ESCAPE_FREQUENCY, 1e11);
    }
    // Two records with the table, and between them one without a C-f request.
    void TwoRecords() {
        Fill(AddRecord(), 1.0);
        AddRecord().requests[REQUEST_IV] = {1, 0.0, 1.0, 2, 2};
        Fill(AddRecord(), 2.0);
    }
};

class ASWriterModes : public ASWriter, public ::testing::WithParamInterface<int> {};

TEST_P(ASWriterModes, TwoBlocks) {
    ActionListMode = GetParam();
    TwoRecords();
    int result = -5;
    const std::string text = Written(AS_naar_file, &result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(Block(1.0, GetParam()) + Block(2.0, GetParam()), text);
    // One line spelled out: a space, then four times a tab and a space, between five fields.
    EXPECT_NE(std::string::npos,
              text.find("\n   1.00000000e+03\t   1.80000000e+01\t   4.50000000e-01\t  -5.00000000e-01\t"
                        "   4.00000000e+15\n"));
}

INSTANTIATE_TEST_SUITE_P(ActionListModes, ASWriterModes, ::testing::Values(0, 1, 2));

// A record with a C-f request that the analysis has not reached writes its points as not calculated.
TEST_F(ASWriter, ARecordWithoutAnalysisArrays) {
    ActionListMode = 1;
    SimulationRecord& r = AddRecord();
    Fill(r, 1.0);
    r.AS_Et.clear();
    r.AS_deriv.clear();
    r.AS_Nt.clear();
    std::string expected = DarkHeader(
                               "Simulation of Admittance Spectroscopy\n"
                               "Attempt to escape frequency (Hz):\t   1.00000000e+11") +
                           kTitles + "\n\n";
    for (int i = 0; i < 10; ++i) expected += "0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\n";
    EXPECT_EQ(expected + "\n\n\n", Written(AS_naar_file));
}

// A point the analysis left NaN is written as the writers write such a value, the others as usual.
TEST_F(ASWriter, ANaNPointKeepsItsNeighbours) {
    SimulationRecord& r = AddRecord();
    Fill(r, 1.0);
    r.AS_Nt[2] = std::numeric_limits<double>::quiet_NaN();
    const std::string text = Written(AS_naar_file);
    EXPECT_NE(std::string::npos, text.find(E(1e15 * 2) + "\n"));
    EXPECT_NE(std::string::npos, text.find(E(1e15 * 4) + "\n"));
    const std::string block = Block(1.0, 0);
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
}

TEST_F(ASWriter, NothingToSave) {
    EXPECT_EQ(-1, AS_naar_file(1, -1));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ("Nothing to save or show: No C-f calculation is made yet: nothing to save or to show !", Popups()[0]);
    EXPECT_TRUE(ui::Headless()->failures().empty());
}

TEST_F(ASWriter, OtherModesWriteNothing) {
    TwoRecords();
    for (int mode : {2, 4, -1}) {
        int result = 0;
        EXPECT_EQ("", Written([mode](int, int h) { return AS_naar_file(mode, h); }, &result));
        EXPECT_EQ(-1, result);
    }
}

TEST_F(ASWriter, ShowModeClearsTheTextWindow) {
    TwoRecords();
    ui::WriteTextWindow("old text");
    EXPECT_EQ(0, AS_naar_file(0, -1));
    const std::string shown = ui::TextWindowContents();
    EXPECT_EQ(std::string::npos, shown.find("old text"));
    EXPECT_NE(std::string::npos, shown.find("Simulation of Admittance Spectroscopy"));
}

TEST_F(ASWriter, DialogSavesCancelsAndKeepsAFileItCannotReplace) {
    TwoRecords();
    const std::filesystem::path target = dir_ / "cell.as";
    ui::Headless()->setDefaultFile("Select a file to save AS-data", ui::FILE_NEW, target.string());
    EXPECT_EQ(0, AS_naar_file(1, -1));
    EXPECT_EQ(Block(1.0, 0) + Block(2.0, 0), Read(target));
    EXPECT_TRUE(Popups().empty());

    // Cancelled: no file.
    const std::filesystem::path other = dir_ / "other.as";
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    EXPECT_EQ(0, AS_naar_file(1, -1));
    EXPECT_FALSE(std::filesystem::exists(other));

    // A target that cannot be written: reported, the old file as it was.
    std::ofstream(other, std::ios::binary) << "previous table";
    ui::Headless()->pushFile(ui::FILE_EXISTING, other.string());
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int result = AS_naar_file(1, -1);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_EQ(-1, result);
    EXPECT_EQ("previous table", Read(other));
    EXPECT_FALSE(std::filesystem::exists(other.string() + ".tmp"));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ("Select a file to save AS-data: Unable to write file " + other.string(), Popups()[0]);
}

}  // namespace
