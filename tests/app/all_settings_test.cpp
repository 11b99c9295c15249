/*
 * Checks the single file that carries all settings of the program, where each section stands
 * between a begin and an end marker and is handed to the loader for its kind. The tests save from
 * the global batch, recorder, fitter and definition state, load the result back, and compare
 * globals or whole file texts. Round trips must reproduce the same bytes, and a malformed file
 * must be refused with one message before it changes anything. Because the state is global, the
 * fixture sets up a known batch and recorder first and clears them afterwards.
 */
#include "app/all_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/batch_settings_panel.h"
#include "model/batch_setup.h"
#include "model/curve_fitter.h"
#include "model/directories.h"
#include "model/cell.h"
#include "model/input_set.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "tests/support/settings_file_fixture.h"
#include "ui/headless.h"

namespace {

using namespace std::string_literals;

// Gives each test a program directory of its own, a fixed version text, and a batch and recorder
// with one entry each, so that a lost or overwritten section shows.
class AllSettingsFile : public programtest::SettingsFileTest {
protected:
    AllSettingsFile() : SettingsFileTest("veldo_all_") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SettingsFileTest::SetUp());
        // Both folders must exist before the program is pointed at the directory; the batch
        // section, for one, is copied to a temporary file in bdf while loading.
        for (const char* d : {"bdf", "def"}) std::filesystem::create_directories(dir_ / d);
        SetVELDODirectories(dir_.string());
        // The version text as the program forms it: the definition writer knows its own header by it.
        version_ = VERSION;
        // A fixed text that begins like the header of a definition file. The real one is kept in
        // version_ and put back by TearDown.
        VERSION = "VELDO 3.3.07 test";
        InitialiseBatch(&theBatch);
        theBatch.nbp = 1;
        theBatch.bp[0].BP1 = 10;
        // Only the first label is used; -1 marks the other three as empty, the same way as in the
        // recorder row and in the fitter's BP_constant.
        theBatch.bp[0].BP2 = theBatch.bp[0].BP3 = theBatch.bp[0].BP4 = -1;
        theBatch.bp[0].startvalue = 290.0;
        theBatch.bp[0].stopvalue = 310.0;
        theBatch.bp[0].numberofsteps = 3;
        theRecorder = Recorder{};
        theRecorder.rpteller = 1;
        theRecorder.rp[0] = {0, 3, -1, -1, -1};
        BatchDisplayMode = 0;
    }
    // These globals outlive the fixture, so they are emptied here. theCurveFitter is not among
    // them: the tests that fill it reset it themselves.
    void TearDown() override {
        VERSION = version_;
        InitialiseBatch(&theBatch);
        theRecorder = Recorder{};
        SettingsFileTest::TearDown();
    }
    std::string version_;
    // The batch state as the text its own writer gives. Comparing two such texts covers everything
    // that writer puts out, not just a few chosen fields.
    std::string BatchNow() {
        EXPECT_EQ(0, SaveBatchSettingsFile(Path("batch-now.sbf"), 0, "test"));
        return Bytes(Path("batch-now.sbf"));
    }
};

TEST_F(AllSettingsFile, SavedLoadedAndSavedAgainIsByteIdentical) {
    // A fit set-up over the batch's temperature: the curve-fitting section carries it.
    theCurveFitter = CurveFitter{};
    theCurveFitter.maxsteps = 37;
    theCurveFitter.chisqstop = 2.5e-5;
    theCurveFitter.nparameters = 1;
    theCurveFitter.BP_constant[0] = {10, -1, -1, -1};
    theCurveFitter.minimum[0] = 290.0;  // the batch row's range
    theCurveFitter.maximum[0] = 310.0;
    theCurveFitter.logarithmic[0] = 0;
    ASSERT_EQ(0, SaveAllVELDOSettingsFile(Path("first.veldo"), 1, "test"));
    const std::string first = Bytes(Path("first.veldo"));
    // The markers include line breaks and padding, so the layout is checked along with the
    // presence: 37 is padded to the width of its field and the maximum 310 is written as
    // 3.10000000e+02.
    for (const char* marker : {">> begin of problem definition file", ">> end of action list file",
                               ">> begin of batch settings file", ">> end of recorder settings file",
                               "\n>> begin of curve fitting settings file\n\nMax number of steps whilst curve fitting :   37\n",
                               "\nCurve fitting parameter  0 :\n\nlabel 1 : ",
                               "maximum value :   3.10000000e+02\n",
                               ">> end of general VELDO settings file"})
        EXPECT_NE(first.find(marker), std::string::npos) << marker;
    // The batch, recorder and fitter are emptied before loading, so the values checked next can
    // only have come from the file.
    InitialiseBatch(&theBatch);
    theRecorder = Recorder{};
    theCurveFitter = CurveFitter{};
    ui::Headless()->clearTranscript();
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(Path("first.veldo")));
    EXPECT_EQ(37, theCurveFitter.maxsteps);
    ASSERT_EQ(1, theCurveFitter.nparameters);
    EXPECT_EQ(10, theCurveFitter.BP_constant[0][0]);
    EXPECT_EQ(310.0, theCurveFitter.maximum[0]);
    ASSERT_EQ(1, theBatch.nbp);
    EXPECT_EQ(310.0, theBatch.bp[0].stopvalue);
    EXPECT_EQ(1, theRecorder.rpteller);
    // After a load the all-settings file itself counts as the definition file.
    EXPECT_EQ(Path("first.veldo"), wp.deffilename);
    // Once loaded, the settings go round unchanged; the comment header names the file loaded. (The
    // definition section is its own writer's and reader's matter and is left out here.)
    ASSERT_EQ(0, SaveAllVELDOSettingsFile(Path("second.veldo"), 1, "test"));
    // Two more rounds are needed because the first save was made before any load. The second and
    // third both follow one, and differ in the name of the file loaded.
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(Path("second.veldo")));
    ASSERT_EQ(0, SaveAllVELDOSettingsFile(Path("third.veldo"), 1, "test"));
    // Keeps the text from the action list onwards. Were that marker absent, substr would throw and
    // fail the test rather than compare two empty strings.
    const auto sections = [](const std::string& text) {
        return text.substr(text.find("\n>> begin of action list file"));
    };
    EXPECT_EQ(sections(Bytes(Path("second.veldo"))), sections(Bytes(Path("third.veldo"))));
    EXPECT_NE(Bytes(Path("third.veldo")).find("Curve fitting parameter  0 :"), std::string::npos);
    // Other messages are let through; only a complaint about the all-settings file itself counts
    // as a failure.
    for (const std::string& said : ui::Headless()->transcript())
        EXPECT_EQ(said.find("All settings file"), std::string::npos) << said;
    theCurveFitter = CurveFitter{};
}

// A definition of one level per distributed defect (a single level) and no general section keeps it
// through the file: the general section of its save, written from the numerical panel, said 2, and
// the reload took that.
TEST_F(AllSettingsFile, OneDefectLevelGoesRoundUnchanged) {
    std::ifstream in(std::filesystem::path(VELDO_SOURCE_DIR) / "data" / "def" / "example.def", std::ios::binary);
    std::string cell(std::istreambuf_iterator<char>(in), {});
    ASSERT_NE(cell.find("back contact"), std::string::npos);
    // The level count is put ahead of the first contact. The ASSERT above guards this line, as
    // inserting at npos would throw.
    cell.insert(cell.find("back contact"), "convergence\n\ndefectdiscretisations :     1\n\n");
    // Only a definition section is written, so the count of 1 can come from nowhere else.
    Write("one.veldo", ">> begin of problem definition file\n" + cell + "\n>> end of problem definition file\n");
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(Path("one.veldo")));
    // Shows that a cell was really read, without which the count below would say little.
    ASSERT_GE(zonnecel.numberoflayers, 1);
    EXPECT_EQ(1, parameterset1.convParas.defectdiscretisations);
    // A lambda that returns a value cannot use ASSERT, which returns without one; hence the EXPECT
    // on the save.
    const auto saved = [this](const std::string& name) {
        EXPECT_EQ(0, SaveAllVELDOSettingsFile(Path(name), 0, "test"));
        return Bytes(Path(name));
    };
    // Unlike the sections lambda above, a missing marker gives an empty string here. The check
    // that the first save's general section names 1 level keeps two empty strings from passing as
    // equal at the end.
    const auto general = [](const std::string& text) {
        return text.substr(std::min(text.size(), text.find(">> begin of general VELDO settings file")));
    };
    const std::string first = saved("first.veldo");
    EXPECT_NE(first.find("\ndefectdiscretisations :     1\n"), std::string::npos) << first;
    EXPECT_NE(general(first).find("\nnumber of energy levels in a distribution :  1 "), std::string::npos) << first;
    ui::Headless()->clearTranscript();
    // This file holds the count twice, in the definition and in the general section, and loading
    // both must still leave 1.
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(Path("first.veldo")));
    EXPECT_EQ(1, parameterset1.convParas.defectdiscretisations);
    for (const std::string& said : ui::Headless()->transcript())
        EXPECT_EQ(said.find("discretisationlevels"), std::string::npos) << said;
    const std::string second = saved("second.veldo");
    EXPECT_NE(second.find("\ndefectdiscretisations :     1\n"), std::string::npos) << second;
    EXPECT_EQ(general(first), general(second));
}

// The comment line is 202 characters long. It must arrive in the section's temporary file neither
// cut nor split, and the setting after it must still take effect.
TEST_F(AllSettingsFile, LongLinesReachTheSectionWhole) {
    const std::string remark = "> " + std::string(200, 'r');
    const std::string path =
        Write("long.veldo", ">> begin of batch settings file\n" + remark +
                                "\nbatch display mode = suppressed\n>> end of batch settings file\n");
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(path));
    const std::string copied = Bytes((dir_ / "bdf" / "temporary batch settings file.sbf").string());
    // The copy holds exactly the lines between the markers, without the markers themselves.
    EXPECT_EQ(remark + "\nbatch display mode = suppressed\n", copied);
    EXPECT_EQ(1, BatchDisplayMode);
}

// Loading is all or nothing: the whole file is checked before the first section is acted on, so
// even a valid section ahead of the bad part must leave no trace.
TEST_F(AllSettingsFile, HostileFilesAreRefusedBeforeAnySectionIsLoaded) {
    const std::string batch = ">> begin of batch settings file\nbatch display mode = suppressed\n";
    const std::string recorder = ">> begin of recorder settings file\n>> end of recorder settings file\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"a section without end marker", batch + recorder,
         "The batch settings section has no end marker before line 3"},
        {"the last section without end marker", recorder + batch, "The batch settings section has no end marker"},
        {"a 10 MB line", batch + std::string(10 * 1024 * 1024, 'x') + "\n>> end of batch settings file\n",
         "line 3: longer than"},
        {"a NUL byte", batch + "a\0b\n>> end of batch settings file\n"s, "line 3: holds a NUL byte"},
        {"an empty file", "", "holds no section of settings"},
        {"no section", "> only a comment\n\n", "holds no section of settings"},
    };
    // Taken once before the loop; since every case must leave the batch alone, the same text
    // serves for all of them.
    const std::string before = BatchNow();
    for (const Case& c : cases) {
        // Cleared for each case, so that exactly one message per refusal can be required.
        ui::Headless()->clearTranscript();
        const std::string path = Write("hostile.veldo", c.bytes);
        EXPECT_EQ(-1, SetAllVELDOSettingsFromFile(path)) << c.what;
        const auto& said = ui::Headless()->transcript();
        ASSERT_EQ(1u, said.size()) << c.what;
        EXPECT_NE(said[0].find("All settings file: " + path + "\n"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.reason), std::string::npos) << c.what << ": " << said[0];
        // Several of the files ask for suppressed display, which would turn this into 1 if their
        // batch section were loaded.
        EXPECT_EQ(0, BatchDisplayMode) << c.what;
        EXPECT_EQ(1, theRecorder.rpteller) << c.what;
        EXPECT_EQ(before, BatchNow()) << c.what;
        // Not even the copy for the batch loader may have been made.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "bdf" / "temporary batch settings file.sbf")) << c.what;
    }
}

// A file with a single section is valid, and loading it leaves the batch text unchanged. It gives
// no maximum step size, for which 0.1 is expected all the same.
TEST_F(AllSettingsFile, ACurveFittingSectionSetsTheFitterAndNothingElse) {
    theCurveFitter = CurveFitter{};
    const std::string path = Write("fit.veldo",
                                   ">> begin of curve fitting settings file\n"
                                   "Max number of steps whilst curve fitting :   40\n"
                                   "Stop criterion for Chi square :   2.50000000e-05\n"
                                   ">> end of curve fitting settings file\n");
    const std::string before = BatchNow();
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(path));
    EXPECT_TRUE(ui::Headless()->transcript().empty());
    EXPECT_EQ(40, theCurveFitter.maxsteps);
    EXPECT_EQ(2.5e-5, theCurveFitter.chisqstop);
    EXPECT_EQ(0.1, theCurveFitter.maxstepsize);
    EXPECT_EQ(before, BatchNow());
    theCurveFitter = CurveFitter{};
}

}  // namespace

// A definition section whose working-point lines the reader does not take (a garbled heading) in a
// program whose cell panel shows the reference controls: the action list's section takes the
// working point from the panels, references included; every section is written from that one
// working point, so the first save is what the next load and save give.
TEST_F(AllSettingsFile, EverySectionIsWrittenFromOneWorkingPoint) {
    std::ifstream in(std::filesystem::path(VELDO_SOURCE_DIR) / "fuzz" / "seeds" / "allsettings" /
                         "RT16-reference-lines-on-second-save-035f71cf.vld",
                     std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened also reads as empty text, so this stops the test when the seed
    // is not found.
    ASSERT_FALSE(text.empty());
    Write("input.vld", text);
    // Set before loading, so the run starts from a known value whatever an earlier test left
    // behind.
    wp.allowreferencechange = 0;
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(Path("input.vld")));
    ASSERT_EQ(0, SaveAllVELDOSettingsFile(Path("first.vld"), 0, "test"));
    ASSERT_EQ(0, SetAllVELDOSettingsFromFile(Path("first.vld")));
    ASSERT_EQ(0, SaveAllVELDOSettingsFile(Path("second.vld"), 0, "test"));
    // Here the complete files are compared, definition section included, whereas the first
    // round-trip test starts at the action list.
    EXPECT_EQ(Bytes(Path("first.vld")), Bytes(Path("second.vld")));
}
