// The general settings section: the writer's lines read back to the same settings, partial and
// hand-written sections, the level-count check, and files that break off or are no text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>

#include "app/general_settings.h"
#include "model/error_log.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Shares the program's own state: the numerical panel's controls, ErrorMessageMode, ActionListMode
// and parameterset1. They outlive a test, so SetUp and TearDown both put the globals back to their
// defaults. A test fills the panel or a file, calls the writer or the reader, and compares
// Digest(), the bytes of a saved file and the message transcript.
class GeneralSection : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A failed base setup ends SetUp here, so nothing below touches a program that did not
        // start.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        ActionListMode = 0;
        parameterset1 = InputParameters{};
        // The test's name in the path keeps the tests out of each other's files when they run side
        // by side.
        dir_ = fs::temp_directory_path() /
               ("veldo_general_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // Tests count messages exactly, so whatever the program's start put into the transcript
        // must go first.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        ErrorMessageMode = 0;
        ActionListMode = 0;
        parameterset1 = InputParameters{};
        fs::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }

    // Sets the controls only, not the globals. The two sides can therefore differ until a section
    // is read, which is how a test tells a value that came from the file from one that was there
    // before.
    static void SetPanel(int error, int list, double vmax, double dv, int levels, double tail, double gauss) {
        const int p = numericalpanelhandle;
        ui::SetCtrlVal(p, NUMERICALPANEL_ERROR_HANDLING, error);
        ui::SetCtrlVal(p, NUMERICALPANEL_ACTION_LIST, list);
        ui::SetCtrlVal(p, NUMERICALPANEL_RECORD_VMAX, vmax);
        ui::SetCtrlVal(p, NUMERICALPANEL_RECORD_DV_MIN, dv);
        ui::SetCtrlVal(p, NUMERICALPANEL_DISCRETISATIONS, levels);
        ui::SetCtrlVal(p, NUMERICALPANEL_WIDTH_TAIL, tail);
        ui::SetCtrlVal(p, NUMERICALPANEL_WIDTH_GAUSS, gauss);
    }
    // Everything the section can change, as one text.
    static std::string Digest() {
        // The fields are dereferenced unchecked, which needs GeneralSettingsFromPanel to fill all
        // seven. Panel values stand before the bar and the globals after it, so a reader that
        // updated just one side shows up. The two recording voltages appear on the panel side
        // only.
        const GeneralSettings s = GeneralSettingsFromPanel();
        const ConvergenceParameters& c = parameterset1.convParas;
        std::ostringstream o;
        o << *s.errorMessageMode << ' ' << *s.actionListMode << ' ' << *s.recordingVmax << ' ' << *s.recordingDvMin
          << ' ' << *s.discretisations << ' ' << *s.widthTail << ' ' << *s.widthGauss << " | " << ErrorMessageMode
          << ' ' << ActionListMode << ' ' << c.defectdiscretisations << ' ' << c.widthtail << ' ' << c.widthgauss;
        return o.str();
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (dir_ / name).string();
        // Binary mode keeps \r\n and NUL bytes as given. The unnamed stream is destroyed at the
        // end of the statement, so the file is complete before its path is handed to a reader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Writes the section from what the panel holds at this moment; a test sets the values with
    // SetPanel or by reading a file first. The file is closed before returning so that Bytes()
    // sees all of it.
    std::string Save(const std::string& name) const {
        const std::string path = (dir_ / name).string();
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_GE(file, 2);
        SaveGeneralVELDOSettings(file, 0);
        ui::CloseFile(file);
        return path;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Refers to the live transcript, which keeps growing. A test that loops over cases has to
    // clear it in each pass, or a count of one message fails from the second message on.
    const std::vector<std::string>& Messages() const { return ui::Headless()->transcript(); }

    fs::path dir_;
};

// Pins the section letter for letter: the empty line in front, the remarks with their double
// blanks, counts padded to two characters, six and eight decimals for the voltages and four for
// the widths. A change to any format has to be made here too.
TEST_F(GeneralSection, WriterLayoutFollowsItsFormats) {
    SetPanel(1, 2, 1.5, 0.01, 9, 5.5, 4.25);
    EXPECT_EQ(
        "\n"
        "handling of error messages :  1 ; 0=to screen and wait for ackowledgement; 1=append to log file; "
        "2=overwrite log file\n"
        "output list after a convergence error :  2 ; 0=truncate; 1=fill with zero's; 2=fill with white space\n"
        "maximum voltage for the recording of solar cell characteristics (V) :     1.500000\n"
        "minimum voltage increment for the recording of solar cell characteristics (V) :   0.01000000\n"
        "number of energy levels in a distribution :  9 (a defect band is discretised into  separate single "
        "levels)\n"
        "width of tail-like energy distribution (multiple of Echar) :   5.5000 (a defect band is discretised "
        "into  separate single levels)\n"
        "width of gaussian energy distribution (multiple of Echar) :   4.2500 (a defect band is discretised "
        "into  separate single levels)\n",
        Bytes(Save("layout.vld")));
}

TEST_F(GeneralSection, WrittenSectionReadsBackToTheSameSettings) {
    SetPanel(0, 1, 1.25, 0.005, 12, 8.5, 3.75);
    const std::string first = Save("first.vld");
    // Different values go into the panel between writing and reading, so the digest below can
    // match only if they came from the file. The second save takes them from the panel again, so
    // equal bytes show that the panel was updated and that no digits were lost.
    SetPanel(0, 0, 2.0, 0.02, 7, 7.0, 6.0);
    ASSERT_EQ(-2, SetGeneralVELDOSettingsFromFile(first));
    EXPECT_EQ("0 1 1.25 0.005 12 8.5 3.75 | 0 1 12 8.5 3.75", Digest());
    EXPECT_EQ(Bytes(first), Bytes(Save("second.vld")));
    EXPECT_TRUE(Messages().empty());
}

// The text of settings with every setting empty: its number of levels (0 before) is one the reader
// takes as it is, so the text read back gives the same text.
TEST_F(GeneralSection, EmptySettingsWriteATextThatReadsBackToItself) {
    const std::string text = GeneralSettingsText(GeneralSettings{});
    EXPECT_NE(std::string::npos, text.find("\nnumber of energy levels in a distribution :  1 ")) << text;
    GeneralSettings read;
    ASSERT_EQ(-2, ReadGeneralSettingsFile(Write("empty-settings.vld", text), read));
    EXPECT_EQ(text, GeneralSettingsText(read));
    EXPECT_TRUE(Messages().empty());
}

// A number that is not finite could not be read back: the writer refuses it with a message naming
// its line and writes nothing. (The panel's controls do not take such a number; the writer does
// not count on that.)
TEST_F(GeneralSection, ANumberThatIsNotFiniteIsNotWritten) {
    for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        SetPanel(0, 0, 2.0, 0.02, 7, 7.0, 6.0);
        GeneralSettings settings = GeneralSettingsFromPanel();
        // The gaussian width is the section's last line. A writer that checked each number only on
        // reaching it would leave the earlier lines behind; the empty file expected below requires
        // the check to come before any output.
        settings.widthGauss = bad;
        ui::Headless()->clearTranscript();
        const std::string path = (dir_ / "refused.vld").string();
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
        ASSERT_GE(file, 2);
        EXPECT_EQ(-1, WriteGeneralSettings(file, settings, 0)) << bad;
        ui::CloseFile(file);
        EXPECT_EQ("", Bytes(path)) << bad;
        ASSERT_EQ(1u, Messages().size()) << bad;
        EXPECT_NE(std::string::npos, Messages().front().find("\"width of gaussian energy distribution\" is not a "
                                                             "finite number"))
            << Messages().front();
    }
}

TEST_F(GeneralSection, OnlyTheLinesGivenChangeAndCaseAndIndentDoNotMatter) {
    SetPanel(0, 0, 2.0, 0.02, 7, 7.0, 6.0);
    const std::string before = Digest();
    // Three lines must have no effect: the one starting with ">", the one without a number and the
    // unknown one. The indented line counts despite its remark and \r\n ending, and so does the
    // one in capitals.
    const std::string path = Write("partial.vld",
                                   "> width of tail-like energy distribution (multiple of Echar) : 3.0\n"
                                   "   width of gaussian energy distribution (multiple of Echar) : 2.5 (remark)\r\n"
                                   "HANDLING OF ERROR MESSAGES : 1\n"
                                   "number of energy levels in a distribution : (no number)\n"
                                   "an unknown line : 17\n");
    ASSERT_EQ(-2, SetGeneralVELDOSettingsFromFile(path));
    const int mode = ErrorMessageMode;
    // The file has just switched error messages to the log file. The mode is put back before the
    // checks, which is why the digest shows 1 for the panel but 0 for the global. Tail width and
    // levels stay at the panel's 7 and at the 0 of a fresh parameterset1.
    ErrorMessageMode = 0;
    EXPECT_EQ(1, mode);
    EXPECT_EQ("1 0 2 0.02 7 7 2.5 | 0 0 0 0 2.5", Digest());
    EXPECT_NE(before, Digest());
}

// The range of the numerical panel and of the definition file: one level (a single level) too. What
// is kept is written back and read again as it is.
TEST_F(GeneralSection, NumberOfLevelsIsKeptWithinOneToOneHundred) {
    // Both bounds pass without a message, and the first value beyond the lower one does not: 1
    // stays 1, 0 becomes 1 with a warning. At the top, 150 becomes 100.
    const struct {
        int written, kept;
        const char* message;
    } cases[] = {
        {150, 100, "limited to 100 levels"},
        {100, 100, nullptr},
        {2, 2, nullptr},
        {1, 1, nullptr},
        {0, 1, "should higher than 0"},
        {-4, 1, "should higher than 0"},
    };
    for (const auto& c : cases) {
        ui::Headless()->clearTranscript();
        const std::string path =
            Write("levels.vld", "number of energy levels in a distribution : " + std::to_string(c.written) + "\n");
        ASSERT_EQ(-2, SetGeneralVELDOSettingsFromFile(path));
        EXPECT_EQ(c.kept, parameterset1.convParas.defectdiscretisations) << c.written;
        if (c.message) {
            ASSERT_EQ(1u, Messages().size()) << c.written;
            EXPECT_NE(std::string::npos, Messages().front().find(c.message)) << Messages().front();
        } else {
            EXPECT_TRUE(Messages().empty()) << c.written;
        }
        const std::string firstPath = Save("levels-first.vld");
        const std::string first = Bytes(firstPath);
        char line[64];
        // Padded as the writer does it, so a kept 1 is looked for with two blanks in front. The
        // blank at the end stops 100 from matching the start of a longer number.
        std::snprintf(line, sizeof line, "number of energy levels in a distribution : %2d ", c.kept);
        EXPECT_NE(std::string::npos, first.find(line)) << c.written << first;
        ASSERT_EQ(-2, SetGeneralVELDOSettingsFromFile(firstPath));
        EXPECT_EQ(c.kept, parameterset1.convParas.defectdiscretisations) << c.written;
        EXPECT_EQ(first, Bytes(Save("levels-second.vld"))) << c.written;
    }
}

// The widths as the numerical panel holds them (0 to 1e30): a width beyond is taken as the bound,
// with a warning, and what is kept goes round unchanged.
TEST_F(GeneralSection, WidthsAreKeptWithinThePanelsRange) {
    const struct {
        const char* line;
        double tail, gauss;
        const char* message;
    } cases[] = {
        {"width of tail-like energy distribution (multiple of Echar) : -19", 0.0, 6.0, "-19 is taken as 0"},
        {"width of gaussian energy distribution (multiple of Echar) : -0.5", 7.0, 0.0, "-0.5 is taken as 0"},
        {"width of gaussian energy distribution (multiple of Echar) : 2e30", 7.0, 1e30, "2e+30 is taken as 1e+30"},
        {"width of tail-like energy distribution (multiple of Echar) : 0", 0.0, 6.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SetPanel(0, 0, 2.0, 0.02, 7, 7.0, 6.0);
        // Each case gives one width and expects the other at 7 or 6. A read leaves a width that is
        // not in the file alone, so without this reset the tail width of 0 from the first case
        // would still be there in the second.
        parameterset1.convParas.widthtail = 7.0;
        parameterset1.convParas.widthgauss = 6.0;
        ui::Headless()->clearTranscript();
        ASSERT_EQ(-2, SetGeneralVELDOSettingsFromFile(Write("widths.vld", std::string(c.line) + "\n")));
        EXPECT_EQ(c.tail, parameterset1.convParas.widthtail);
        EXPECT_EQ(c.gauss, parameterset1.convParas.widthgauss);
        if (c.message) {
            ASSERT_EQ(1u, Messages().size());
            EXPECT_NE(std::string::npos, Messages().front().find(c.message)) << Messages().front();
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        const std::string firstPath = Save("widths-first.vld");
        const std::string first = Bytes(firstPath);
        ASSERT_EQ(-2, SetGeneralVELDOSettingsFromFile(firstPath));
        EXPECT_EQ(c.tail, parameterset1.convParas.widthtail);
        // Comparing the whole text also covers the gaussian width, which the line above does not
        // check after the second read.
        EXPECT_EQ(first, Bytes(Save("widths-second.vld")));
    }
}

TEST_F(GeneralSection, FilesThatAreNoSectionChangeNothing) {
    // A valid line that would switch the error mode to 1 opens both files with content. The
    // unchanged digest thus shows that a refused file is dropped as a whole, including lines read
    // before the fault.
    const std::string keyword = "handling of error messages : 1\n";
    const struct {
        const char* name;
        std::string bytes;
        bool directory;
    } cases[] = {
        {"long.vld", keyword + std::string(10 * 1024 * 1024, 'x') + "\n", false},
        {"nul.vld", keyword + std::string("width of gaussian energy distribution : 2\0\0\n", 45), false},
        {"folder.vld", "", true},
    };
    for (const auto& c : cases) {
        SetPanel(0, 0, 2.0, 0.02, 7, 7.0, 6.0);
        const std::string before = Digest();
        ui::Headless()->clearTranscript();
        std::string path = (dir_ / c.name).string();
        if (c.directory)
            fs::create_directories(path);
        else
            path = Write(c.name, c.bytes);
        EXPECT_EQ(-1, SetGeneralVELDOSettingsFromFile(path)) << c.name;
        EXPECT_EQ(before, Digest()) << c.name;
        ASSERT_EQ(1u, Messages().size()) << c.name;
        // The single message has to name the file, so the user can tell which one was refused.
        EXPECT_NE(std::string::npos, Messages().front().find(c.name)) << Messages().front();
    }
}

// An absent file has its own result, -3 without a message, while one that exists but cannot be
// used gives -1 and one message. Callers can tell the two apart by the result alone.
TEST_F(GeneralSection, MissingFileIsSilentAndChangesNothing) {
    SetPanel(0, 0, 2.0, 0.02, 7, 7.0, 6.0);
    const std::string before = Digest();
    EXPECT_EQ(-3, SetGeneralVELDOSettingsFromFile((dir_ / "absent.vld").string()));
    EXPECT_EQ(before, Digest());
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
