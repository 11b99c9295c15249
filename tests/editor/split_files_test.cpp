// The grading files written for the two parts of a split layer graded from a file: their exact
// text, reading them back with the ordinary grading-file reader, a shared range, and a second
// split that must not overwrite the files of the first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "editor/cell_operations.h"
#include "editor/split_profiles.h"
#include "grading/grading_file.h"
#include "grading/laws.h"
#include "model/directories.h"
#include "model/profile.h"
#include "tests/editor/cell_edit_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

class SplitFiles : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        dir_ = fs::temp_directory_path() / ("veldo_split_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        saved_ = VELDO_GRADING_DIRECTORY;
        VELDO_GRADING_DIRECTORY = dir_.string();
        Write("in.grd", "# a test grading\ninterpolation: linear\nposition: relative\n0 1\n0.5 2\n1 3\n");
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        ui::FailNthWriteForTests(0);
        VELDO_GRADING_DIRECTORY = saved_;
        fs::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) { return fs::exists(dir_ / name); }
    int FilesInDirectory() { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }
    const std::vector<std::string>& Messages() { return ui::Headless()->transcript(); }

    fs::path dir_;
    std::string saved_;
};

Profile FromFile(const std::string& name, double d) {
    Profile p;
    p.law = LAW_FROM_FILE;
    p.dependence = DEPENDENCE_POSITION;
    p.quantity = QUANTITY_COMPOSITION;
    p.gradingfile = name;
    p.thickness = d;
    p.layer = 0;
    return p;
}

struct Parts {
    Profile whole, left, right;
};

Parts SplitAt(const Profile& p, double dleft) {
    Parts s{p, p, p};
    s.left.thickness = dleft;
    s.right.thickness = p.thickness - dleft;
    SetSplitProfiles(&s.whole, &s.left, &s.right);
    return s;
}

// The value of a file-graded profile at x of a one-layer cell of the given thickness.
double ValueAt(Profile p, double x, double thickness) {
    GradingLayout layout;
    layout.numberOfLayers = 1;
    layout.thickness[0] = thickness;
    layout.profile = [&p](int, int) { return &p; };
    GradingLayoutScope scope(layout);
    const double xs[3] = {0.0, x, thickness};
    double ys[3] = {0.0, 0.0, 0.0};
    interpolation(p, xs, ys, 0, 3);
    return ys[1];
}

const std::string kHeader = "VELDO grading file assembled upon splitting a layer\n";
const std::string kSourceLines = "# a test grading\ninterpolation: linear\nposition: relative\n";

TEST_F(SplitFiles, EachPartGetsItsFileAndReadsItBack) {
    const Parts s = SplitAt(FromFile("in.grd", 2.0), 0.5);
    EXPECT_DOUBLE_EQ(s.left.right, 1.5);  // the source at relative position 0.25
    EXPECT_EQ(s.left.gradingfile, "leftsplit_in.grd");
    EXPECT_EQ(s.right.gradingfile, "rightsplit_in.grd");
    EXPECT_EQ(Read("leftsplit_in.grd"), kHeader +
                                            "Original layer: thickness 2.000000 \xB5m, grading file in.grd\n"
                                            "Left split layer: dleft = 0.500000 \xB5m\n" +
                                            kSourceLines + "0.000000\t1.000000\n1.000000\t1.500000\n");
    // The source points at 0.5 and 1 lie at (0.5 * 2 - 0.5) / 1.5 and 1 of the right part; the
    // computed end point wins over the file's point at 1.
    EXPECT_EQ(Read("rightsplit_in.grd"), kHeader +
                                             "Original layer: thickness 2.000000 \xB5m, grading file in.grd\n"
                                             "Right split layer: dright = 1.500000 \xB5m\n" +
                                             kSourceLines +
                                             "0.000000\t1.500000\n0.333333\t2.000000\n1.000000\t3.000000\n");
    EXPECT_TRUE(Messages().empty());

    // Read back by the ordinary reader, the parts give the whole profile's values.
    std::vector<double> x, y;
    EXPECT_EQ(ReadVELDOFile("leftsplit_in.grd", x, y, FILEKIND_GRADING), 2);
    EXPECT_EQ(ReadVELDOFile("rightsplit_in.grd", x, y, FILEKIND_GRADING), 3);
    const Profile whole = FromFile("in.grd", 2.0);
    for (double at : {0.0, 0.2, 0.5}) EXPECT_NEAR(ValueAt(s.left, at, 0.5), ValueAt(whole, at, 2.0), 1e-12) << at;
    for (double at : {0.5, 1.0, 1.5, 2.0})
        EXPECT_NEAR(ValueAt(s.right, at - 0.5, 1.5), ValueAt(whole, at, 2.0), 1e-5) << at;  // 6 written digits
}

TEST_F(SplitFiles, ASharedRangeKeepsItsFileAndWritesNothing) {
    Write("shared.grd", "range: shared\nposition: absolute\n0 1\n2 3\n");
    const Parts s = SplitAt(FromFile("shared.grd", 2.0), 0.5);
    EXPECT_EQ(s.left.gradingfile, "shared.grd");
    EXPECT_EQ(s.right.gradingfile, "shared.grd");
    EXPECT_EQ(s.left.sharedrange, 1);
    EXPECT_EQ(s.right.sharedrange, 1);
    EXPECT_EQ(FilesInDirectory(), 2);  // in.grd and shared.grd only
}

TEST_F(SplitFiles, ASplitLayerPlacesASharedRangeAsItsCellDid) {
    // y = x over the two first layers of the cell (0.05 um and 1 um), absolute positions.
    Write("shared.grd", "range: shared\nposition: absolute\n0 0\n1.05 1.05\n");
    CellDefinition cell = celledit::ThreeLayerCell();
    for (int i = 0; i < 2; ++i) {
        cell.layer[i].composition = FromFile("shared.grd", cell.layer[i].material.d);
        cell.layer[i].composition.layer = i;
    }
    ASSERT_EQ(split_layer_in_cell(&cell, 1, 0.5, 0), 0);
    const Profile& left = cell.layer[1].composition;
    const Profile& right = cell.layer[2].composition;
    EXPECT_NEAR(left.left, 0.05, 1e-12);
    EXPECT_NEAR(left.right, 0.55, 1e-12);
    EXPECT_NEAR(right.left, 0.55, 1e-12);
    EXPECT_NEAR(right.right, 1.05, 1e-12);
    EXPECT_EQ(left.gradingfile, "shared.grd");
    EXPECT_EQ(right.gradingfile, "shared.grd");
    EXPECT_EQ(FilesInDirectory(), 2);
}

TEST_F(SplitFiles, ASecondSplitDoesNotOverwriteTheFirstOnesFiles) {
    SplitAt(FromFile("in.grd", 2.0), 0.5);
    const std::string left = Read("leftsplit_in.grd");
    const std::string right = Read("rightsplit_in.grd");

    // The same split again finds its own files and reuses them without a word.
    const Parts again = SplitAt(FromFile("in.grd", 2.0), 0.5);
    EXPECT_EQ(again.left.gradingfile, "leftsplit_in.grd");
    EXPECT_TRUE(Messages().empty());

    // Another layer of another thickness graded from the same file.
    const Parts other = SplitAt(FromFile("in.grd", 1.0), 0.5);
    EXPECT_EQ(other.left.gradingfile, "leftsplit_2_in.grd");
    EXPECT_EQ(other.right.gradingfile, "rightsplit_2_in.grd");
    EXPECT_EQ(Read("leftsplit_in.grd"), left);
    EXPECT_EQ(Read("rightsplit_in.grd"), right);
    EXPECT_NE(Read("leftsplit_2_in.grd").find("Original layer: thickness 1.000000"), std::string::npos);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("leftsplit_2_in.grd"), std::string::npos);
    EXPECT_NE(Messages()[0].find("rightsplit_2_in.grd"), std::string::npos);

    // A third one takes the next free names.
    EXPECT_EQ(SplitAt(FromFile("in.grd", 4.0), 0.5).left.gradingfile, "leftsplit_3_in.grd");
}

TEST_F(SplitFiles, AFailedWriteLeavesNoHalfFile) {
    ui::FailNthWriteForTests(2);  // the second line of the left part's file
    const Parts s = SplitAt(FromFile("in.grd", 2.0), 0.5);
    ui::FailNthWriteForTests(0);
    EXPECT_FALSE(Exists("leftsplit_in.grd"));
    EXPECT_TRUE(Exists("rightsplit_in.grd"));
    EXPECT_EQ(FilesInDirectory(), 2);  // no temporary file left behind
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("could not be written"), std::string::npos);
    EXPECT_DOUBLE_EQ(s.right.left, 1.5);  // the split itself went on
}

TEST_F(SplitFiles, AnUnreadableSourceGivesFilesWithTheEndPointsOnly) {
    const Parts s = SplitAt(FromFile("missing.grd", 2.0), 0.5);
    EXPECT_FALSE(Messages().empty());  // the reader said why
    const std::string left = Read("leftsplit_missing.grd");
    EXPECT_EQ(left.rfind(kHeader, 0), 0u);
    EXPECT_NE(left.find("Left split layer: dleft = 0.500000 \xB5m\n0.000000\t"), std::string::npos);
    EXPECT_EQ(s.left.gradingfile, "leftsplit_missing.grd");
}

}  // namespace
