/*
 * Text data files are checked from the single line up to the whole file: what counts as a number,
 * which lines are kept, and how the results reach the caller. A bare file name plus a file kind
 * selects the directory, and the kind also decides the column rule, units and line limit. The
 * DataFile fixture builds a temporary directory tree and points the program's directories at it,
 * so files must be written there before a reader is called. Failures return -1 and leave a message
 * in the headless transcript, which tests inspect through popups().
 */
#include "datafiles/datafile.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafiles/paths.h"
#include "model/error_log.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

TEST(DataLine, TwoAndOneColumnRule) {
    // When two or one is false, the numbers beside it are only placeholders and are not compared.
    struct Case {
        const char* line;
        bool two;
        double x, y;
        bool one;
        double value;
    };
    // A two-column line needs white space straight after the first number and then a second
    // number; text after the second is ignored. So "300nm 0.5" fails as two columns but gives 300
    // as one, and "1e5 2e" still gives 1e5 and 2. An incomplete exponent ends the number before
    // the e, hexadecimal is not recognised ("0x10" reads as 0), and too large values are limited
    // to the largest double instead of becoming infinite.
    const Case cases[] = {
        {"500 0.25 words", true, 500, 0.25, true, 500},
        {"500\t0.25", true, 500, 0.25, true, 500},
        {"  \t 1.5e3   -2.5E-2 3 4", true, 1500, -0.025, true, 1500},
        {"+.5 5.", true, 0.5, 5.0, true, 0.5},
        {"500;0.25", false, 0, 0, true, 500},
        {"500, 0.25", false, 0, 0, true, 500},
        {"500 ;0.25", false, 0, 0, true, 500},
        {"500", false, 0, 0, true, 500},
        {"500   ", false, 0, 0, true, 500},
        {"300nm 0.5", false, 0, 0, true, 300},
        {"300abc", false, 0, 0, true, 300},
        {"1e 2", false, 0, 0, true, 1},
        {"1e5 2e", true, 1e5, 2, true, 1e5},
        {"words only", false, 0, 0, false, 0},
        {"wavelength 500 0.25", false, 0, 0, false, 0},
        {"> 500 0.25", false, 0, 0, false, 0},
        {"", false, 0, 0, false, 0},
        {"   ", false, 0, 0, false, 0},
        {". 5", false, 0, 0, false, 0},
        {"- 5", false, 0, 0, false, 0},
        {"inf 1", false, 0, 0, false, 0},
        {"nan 1", false, 0, 0, false, 0},
        {"0x10 1", false, 0, 0, true, 0},
        {"1e400 1e-400", true, std::numeric_limits<double>::max(), 0, true, std::numeric_limits<double>::max()},
        {"-1e400", false, 0, 0, true, -std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases) {
        // The start value -7 occurs nowhere in the table, so a parser that reports success without
        // storing a result is caught.
        double x = -7, y = -7, v = -7;
        EXPECT_EQ(ParseTwoColumnLine(c.line, x, y), c.two) << "[" << c.line << "]";
        if (c.two) {
            EXPECT_EQ(x, c.x) << "[" << c.line << "]";
            EXPECT_EQ(y, c.y) << "[" << c.line << "]";
        }
        EXPECT_EQ(ParseOneColumnLine(c.line, v), c.one) << "[" << c.line << "]";
        if (c.one) {
            EXPECT_EQ(v, c.value) << "[" << c.line << "]";
        }
    }
}

// Gives each test its own directory tree and a freshly reset model, so files and messages cannot
// leak from one test into the next.
class DataFile : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;
        // The test name and process number together keep tests that run at the same time in
        // separate processes out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("veldo_datafile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // Removes leftovers of an earlier run that happened to have the same process number.
        fs::remove_all(dir_);
        // The subdirectories must exist before write() is used, since an output stream does not
        // create them.
        for (const char* sub : {"spectrum", "generation", "bdf", "grading", "absorption"})
            fs::create_directories(dir_ / sub);
        SetVELDODirectories(dir_.string());
    }
    void TearDown() override {
        fs::remove_all(dir_);
        ui::ResetModel();
    }
    // Binary mode keeps the \r\n endings exactly as given. The temporary stream is closed at the
    // end of the statement, so the file is complete before a reader opens it; an existing file is
    // replaced.
    void write(const std::string& relative, const std::string& contents) {
        std::ofstream(dir_ / relative, std::ios::binary) << contents;
    }
    // Returns all messages since the last reset or clear, in order of appearance.
    std::vector<std::string> popups() { return ui::Headless()->transcript(); }
    fs::path dir_;
};

TEST_F(DataFile, ReadsDataLinesInOrderSkippingTheRest) {
    write("spectrum/AM1_5G 1 sun.spe",
          "Spectrum, wavelength (nm) and power (W/m2)\r\n"
          "\r\n"
          "280 0.5\r\n"
          "! remark between data lines\r\n"
          "290\t1.5 extra columns\r\n"
          "300;2\r\n"
          "310\r\n"
          "  320 2e1\r\n");
    // Counting and reading must agree. Of the eight lines only those starting with 280, 290 and
    // 320 qualify: "300;2" lacks the white space and "310" has no second number.
    EXPECT_EQ(CountLinesInFile("AM1_5G 1 sun.spe", FILEKIND_SPECTRUM), 3);
    std::vector<double> x, y;
    EXPECT_EQ(ReadVELDOFile("AM1_5G 1 sun.spe", x, y, FILEKIND_SPECTRUM), 3);
    EXPECT_EQ(x, (std::vector<double>{280, 290, 320}));
    EXPECT_EQ(y, (std::vector<double>{0.5, 1.5, 20}));
    EXPECT_TRUE(popups().empty());
}

// Files longer than the limits are cut silently, without a message. Counting stops at 2500, but
// reading a generation file stops at 2000, so for that kind the returned number, not the count,
// tells how many points are valid.
TEST_F(DataFile, LineLimits) {
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
    write("spectrum/big.spe", lines);
    write("generation/big.gen", lines);
    write("bdf/big.bdf", lines);

    EXPECT_EQ(CountLinesInFile("big.spe", FILEKIND_SPECTRUM), 2500);
    std::vector<double> x, y;
    EXPECT_EQ(ReadVELDOFile("big.spe", x, y, FILEKIND_SPECTRUM), 2500);
    EXPECT_EQ(x.back(), 2499.0);

    EXPECT_EQ(CountLinesInFile("big.gen", FILEKIND_GENERATION), 2500);
    EXPECT_EQ(ReadVELDOFile("big.gen", x, y, FILEKIND_GENERATION), 2000);
    EXPECT_DOUBLE_EQ(x[1999], 1999e-6);
    EXPECT_EQ(y[1999], 3998.0);

    EXPECT_EQ(CountLinesInFile("big.bdf", FILEKIND_BATCH_VALUES), 2500);
    EXPECT_TRUE(popups().empty());
}

// Only generation files have their first column converted, from micrometres to metres: 1.5 becomes
// 1.5e-6. The same text read as a spectrum stays 1.5.
TEST_F(DataFile, GenerationPositionsInMetres) {
    write("generation/g.gen", "1.5 2e21\n");
    write("spectrum/g.spe", "1.5 2e21\n");
    std::vector<double> x, y;
    ASSERT_EQ(ReadVELDOFile("g.gen", x, y, FILEKIND_GENERATION), 1);
    EXPECT_DOUBLE_EQ(x[0], 1.5e-6);
    EXPECT_EQ(y[0], 2e21);
    ASSERT_EQ(ReadVELDOFile("g.spe", x, y, FILEKIND_SPECTRUM), 1);
    EXPECT_EQ(x[0], 1.5);
}

// Batch values follow the one-column rule, so "3abc" counts as 3 and the heading is skipped.
// Because y is never written for this kind, an empty span may be passed for it.
TEST_F(DataFile, ValueListTakesTheFirstNumberAndLeavesYAlone) {
    write("bdf/values.bdf", "values\n1 2\n3abc\n-4.5e1\n");
    double x[3] = {0, 0, 0};
    double y[3] = {9, 9, 9};
    EXPECT_EQ(ReadVELDOFile("values.bdf", std::span<double>(x), std::span<double>(y), FILEKIND_BATCH_VALUES), 3);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[1], 3);
    EXPECT_EQ(x[2], -45);
    EXPECT_EQ(y[0], 9);
    EXPECT_EQ(ReadVELDOFile("values.bdf", std::span<double>(x), std::span<double>(), FILEKIND_BATCH_VALUES), 3);
}

// The smaller array size limits the read: four lines are available, two fit, and the return value
// is the number stored.
TEST_F(DataFile, NeverWritesBeyondTheCallersArrays) {
    write("absorption/a.abs", "1 1\n2 2\n3 3\n4 4\n");
    double x[2] = {0, 0};
    double y[2] = {0, 0};
    EXPECT_EQ(ReadVELDOFile("a.abs", std::span<double>(x), std::span<double>(y), FILEKIND_ABSORPTION), 2);
    EXPECT_EQ(x[1], 2);
}

TEST_F(DataFile, NamesWithADirectoryAreUsedUnchanged) {
    fs::create_directories(dir_ / "elsewhere");
    write("elsewhere/s.spe", "1 2\n");
    std::vector<double> x, y;
    EXPECT_EQ(ReadVELDOFile((dir_ / "elsewhere" / "s.spe").string(), x, y, FILEKIND_SPECTRUM), 1);

    std::string path = "bare.spe";
    MakeFullPath(path, FILEKIND_SPECTRUM);
    EXPECT_EQ(path, (dir_ / "spectrum" / "bare.spe").string());
    // A relative name with a backslash counts as having a directory. It gets no prefix, but its
    // separators become forward slashes.
    path = "sub\\x.spe";
    MakeFullPath(path, FILEKIND_SPECTRUM);
    EXPECT_EQ(path, "sub/x.spe");
    // A name with a drive letter is left alone completely, including its backslashes.
    path = "D:\\sub\\x.spe";
    MakeFullPath(path, FILEKIND_SPECTRUM);
    EXPECT_EQ(path, "D:\\sub\\x.spe");
    // An empty name stays empty and must not turn into the path of the directory itself.
    path = "";
    MakeFullPath(path, FILEKIND_SPECTRUM);
    EXPECT_EQ(path, "");
    path = "p.grd";
    MakeFullPath(path, FILEKIND_GRADING);
    EXPECT_EQ(path, (dir_ / "grading" / "p.grd").string());
}

// A file that opens but has no usable line is an error, not an empty result. "500;0.25" is no
// two-column line, and "  file: indented" is no name because the tag must start the line.
TEST_F(DataFile, FileWithoutDataIsAnError) {
    write("spectrum/empty.spe", "heading\n\n! remarks only\n500;0.25\n");
    const std::string full = (dir_ / "spectrum" / "empty.spe").string();
    std::vector<double> x, y;
    EXPECT_EQ(ReadVELDOFile("empty.spe", x, y, FILEKIND_SPECTRUM), -1);
    EXPECT_EQ(CountLinesInFile("empty.spe", FILEKIND_SPECTRUM), -1);
    write("bdf/empty.bdf", "no names\n  file: indented\n");
    std::vector<std::string> names;
    EXPECT_EQ(lees_char_file("empty.bdf", names), -1);
    const std::string bdf = (dir_ / "bdf" / "empty.bdf").string();
    // The whole list is compared, so each of the three calls must give exactly one message, in
    // call order. The count has its own wording with the file type number.
    EXPECT_EQ(popups(), (std::vector<std::string>{
                            "End of file occured during reading file: " + full +
                                " !: File contains no useful information.",
                            "File not read: End of file occured during reading file: " + full +
                                "\n(filetype 1)",
                            "End of file occured during reading file: " + bdf +
                                " !: File contains no useful information.",
                        }));
}

TEST_F(DataFile, MissingFileIsAnOpeningError) {
    const std::string full = (dir_ / "spectrum" / "missing.spe").string();
    std::vector<double> x, y;
    EXPECT_EQ(ReadVELDOFile("missing.spe", x, y, FILEKIND_SPECTRUM), -1);
    EXPECT_EQ(CountLinesInFile("missing.spe", FILEKIND_SPECTRUM), -1);
    std::vector<std::string> names;
    EXPECT_EQ(lees_char_file("missing.bdf", names), -1);
    EXPECT_EQ(ReadVELDOFile("", x, y, FILEKIND_SPECTRUM), -1);
    const auto p = popups();
    // Asserted before indexing, so a missing message stops the test instead of reading past the
    // end.
    ASSERT_EQ(p.size(), 4u);
    // rfind with position 0 tests for a prefix; the reason after the colon is left open.
    EXPECT_EQ(p[0].rfind("Error occured during opening file: " + full + " !: ", 0), 0u) << p[0];
    EXPECT_EQ(p[1].rfind("Error: ", 0), 0u) << p[1];
    EXPECT_NE(p[1].find("\nFunction CountLinesInFile(): Error occured during opening file: " + full + " !"),
              std::string::npos)
        << p[1];
    EXPECT_EQ(p[2].rfind("Error occured during opening file: " +
                             (dir_ / "bdf" / "missing.bdf").string() + " !: ",
                         0),
              0u)
        << p[2];
    // The empty name leaves two adjacent spaces in the message, as nothing stands between them.
    EXPECT_EQ(p[3].rfind("Error occured during opening file:  !: ", 0), 0u) << p[3];
}

// The tag is matched without regard to case and only at the start of a line. Blanks after the
// colon are dropped and blanks inside a name are kept. Five of the seven lines qualify, including
// two names of exactly 255 characters, the longest accepted.
TEST_F(DataFile, FileNameList) {
    write("bdf/names.bdf",
          "list of files\n"
          "file: first.def\n"
          "FILE:second.def\n"
          "File:   with blanks inside.def\n"
          " file: leading blank skipped\n"
          "x file: other text first skipped\n"
          "fILE: " +
              std::string(255, 'n') +
              "\n"
              "file:" +
              std::string(255, 'm') + "\n");
    EXPECT_EQ(CountLinesInFile("names.bdf", FILEKIND_BATCH_FILENAMES), 5);
    std::vector<std::string> names;
    EXPECT_EQ(lees_char_file("names.bdf", names), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"first.def", "second.def", "with blanks inside.def",
                                               std::string(255, 'n'), std::string(255, 'm')}));
    EXPECT_TRUE(popups().empty());
}

// A name beyond 255 characters is never cut to a shorter, other name: the list is refused.
TEST_F(DataFile, FileNameListWithANameTooLongIsRefused) {
    // The third line has a short name behind 1100 blanks and is refused like the others, so an
    // overlong line counts as well as an overlong name.
    for (const std::string& line : {"file: " + std::string(256, 'n'), "file:" + std::string(256, 'n'),
                                    "file:" + std::string(1100, ' ') + "name", "file: " + std::string(5000, 'n')}) {
        write("bdf/long.bdf", "file: first.def\n" + line + "\nfile: last.def\n");
        std::vector<std::string> names;
        EXPECT_EQ(lees_char_file("long.bdf", names), -1) << line.size();
        // The list is all or nothing: the valid first.def before the bad line is not returned
        // either.
        EXPECT_TRUE(names.empty());
        const auto p = popups();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_NE(p[0].find("A file name is too long"), std::string::npos) << p[0];
        // Messages accumulate, so without clearing them the next round would find two instead of
        // one.
        ui::Headless()->clearTranscript();
    }
}

// The path has 253 characters, and the fixed wording before it would take the text well past 261.
// The message must be cut to that length, apart from the "Error: " in front.
TEST_F(DataFile, CountTextsAreCut) {
    const std::string longDir = std::string(240, 'q');
    std::vector<double> x, y;
    EXPECT_EQ(CountLinesInFile("/" + longDir + "/missing.spe", FILEKIND_SPECTRUM), -1);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_LE(popups()[0].size(), std::string("Error: ").size() + 261);
}

}  // namespace
