/*
 * Batch settings are written to a text file and read back, and the outcome is judged by return
 * codes, file bytes and the messages collected in the headless transcript. Both directions work on
 * the globals theBatch and BatchDisplayMode, which the fixture resets before and after each test.
 * Malformed input has to be refused as a whole with one message, while a well-formed file that
 * names missing definition files still loads, without the part that cannot be used. Comparing
 * saved bytes before and after a load stands in for a comparison of the batch field by field.
 */
#include "batch/batch_settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_settings_panel.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "tests/support/settings_file_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

using namespace std::string_literals;

class BatchSettingsFile : public programtest::SettingsFileTest {
protected:
    BatchSettingsFile() : SettingsFileTest("veldo_sbf_") {}
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function. The wrapper makes it
        // end this one too, before dir_ is used.
        ASSERT_NO_FATAL_FAILURE(SettingsFileTest::SetUp());
        std::filesystem::create_directories(dir_ / "bdf");
        std::filesystem::create_directories(dir_ / "def");
        SetVELDODirectories(dir_.string());
        InitialiseBatch(&theBatch);
        BatchDisplayMode = 0;
    }
    void TearDown() override {
        InitialiseBatch(&theBatch);
        BatchDisplayMode = 0;
        SettingsFileTest::TearDown();
    }
    // A batch of a temperature range, a voltage list and a logarithmic frequency range.
    static void ThreeRows() {
        // Starting from an initialised batch gives the fields not set below their initial values
        // instead of leftovers from an earlier load.
        InitialiseBatch(&theBatch);
        theBatch.nbp = 3;
        BatchParameter& t = theBatch.bp[0];
        t.BP1 = 10;
        // A code of -1 marks a level that offers no choice. Temperature, voltage and frequency are
        // fully named by their first code.
        t.BP2 = t.BP3 = t.BP4 = -1;
        t.startvalue = 280.0;
        t.stopvalue = 320.5;
        t.numberofsteps = 5;
        BatchParameter& v = theBatch.bp[1];
        v.BP1 = 17;
        v.BP2 = v.BP3 = v.BP4 = -1;
        v.fromlist = 1;
        v.valuelist = {0.1, -0.25, 1.5e-3};
        // The three counts have to agree with the length of valuelist, here 3, because the file
        // states the count apart from the entries.
        v.nparameters = v.nvalues = v.numberofsteps = 3;
        BatchParameter& f = theBatch.bp[2];
        f.BP1 = 18;
        f.BP2 = f.BP3 = f.BP4 = -1;
        f.startvalue = 1e2;
        f.stopvalue = 1e6;
        f.numberofsteps = 9;
        f.logarithmic = 1;
        BatchDisplayMode = 1;
    }
    std::string Saved(const std::string& name) {
        // This has to be EXPECT: the ASSERT macros return without a value, which a function
        // returning a string does not allow.
        EXPECT_EQ(0, SaveBatchSettingsFile(Path(name), 0, "test"));
        return Bytes(Path(name));
    }
    static int Switch(int control) {
        // Starts at -1, so a control that was not read cannot pass for a switch that is off (0) or
        // on (1).
        int v = -1;
        ui::GetCtrlVal(batchpanelhandle, control, v);
        return v;
    }
};

TEST_F(BatchSettingsFile, SavedLoadedAndSavedAgainIsByteIdentical) {
    ThreeRows();
    // Numbers are written with eight decimals in exponent form and list entries are counted from
    // 0, so the second voltage, -0.25, appears as parameter 1. The values of ThreeRows fit in
    // those nine digits, which is why the exact comparisons after loading hold.
    const std::string first = Saved("first.sbf");
    EXPECT_NE(first.find("batch display mode = suppressed\n"), std::string::npos);
    EXPECT_NE(first.find("parameter   1:  -2.50000000e-01\n"), std::string::npos);
    EXPECT_NE(first.find("startvalue :   2.80000000e+02\n"), std::string::npos);
    // Wiping the batch and the display mode first makes sure that what is checked below came from
    // the file.
    InitialiseBatch(&theBatch);
    BatchDisplayMode = 0;
    ASSERT_EQ(0, SetBatchFromFile(Path("first.sbf"))) << ui::Headless()->transcript().size();
    EXPECT_TRUE(ui::Headless()->transcript().empty());
    ASSERT_EQ(3, theBatch.nbp);
    EXPECT_EQ(1, BatchDisplayMode);
    EXPECT_EQ(1, Switch(BATCHPANEL_DISPLAY_SUPPRESSED));
    EXPECT_EQ(10, theBatch.bp[0].BP1);
    EXPECT_EQ(320.5, theBatch.bp[0].stopvalue);
    EXPECT_EQ((std::vector<double>{0.1, -0.25, 1.5e-3}), theBatch.bp[1].valuelist);
    EXPECT_EQ(1, theBatch.bp[2].logarithmic);
    EXPECT_EQ(first, Saved("second.sbf"));
}

TEST_F(BatchSettingsFile, HostileFilesAreRefusedAndChangeNothing) {
    const std::string row = "Batch parameter 0 :\nLabel 1 : T\nLabel 2 : nihil\nLabel 3 : nihil\nLabel 4 : nihil\n";
    const std::string list = row + "values from a list :  1\nvalues are file names :  0\n";
    // All ten blocks carry the number 0, so the limit of 9 has to be found by counting the blocks,
    // not from the number in their headings.
    std::string tenRows = "batch display mode = not suppressed\n";
    for (int k = 0; k < 10; ++k) tenRows += row + "startvalue : 300\nstopvalue : 310\nnumber of steps : 2\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"empty", "", "holds no batch settings; nothing was changed"},
        {"only comments", "> a comment\n\n> another\n", "holds no batch settings; nothing was changed"},
        {"truncated inside a row block", list + "number of parameters :    3\nparameter   0: 1\n", "1 list entries"},
        {"list shorter than its count", list + "number of parameters :    3\nparameter   0: 1\nparameter   1: 2\n",
         "2 list entries for a count of 3"},
        {"list longer than its count", list + "number of parameters :    1\nparameter   0: 1\nparameter   1: 2\n",
         "line 10: a list entry beyond"},
        {"a hundred million entries", list + "number of parameters : 100000000\n", "the count lies outside"},
        {"a negative count", list + "number of parameters : -3\n", "the count lies outside"},
        {"entries without a list", row + "parameter   0: 1\n", "a list entry beyond"},
        {"ten rows", tenRows, "more than 9 batch parameters"},
        {"a 10 MB line", "batch display mode = suppressed\n" + std::string(10 * 1024 * 1024, 'x') + "\n",
         "line 2: longer than"},
        {"a NUL byte", "batch display mode = suppressed\nLabel\0 1 : T\n"s, "holds a NUL byte"},
        {"an infinite start", row + "startvalue : inf\nstopvalue : 1\nnumber of steps : 2\n", "not a finite number"},
        {"a list value not a number", list + "number of parameters :    1\nparameter   0: nan\n",
         "not a finite number"},
    };
    ThreeRows();
    const std::string before = Saved("before.sbf");
    for (const Case& c : cases) {
        // The transcript accumulates, so it is emptied for each case; otherwise the demand for
        // exactly one message would fail from the second case on.
        ui::Headless()->clearTranscript();
        const std::string path = Write("hostile.sbf", c.bytes);
        EXPECT_EQ(-1, SetBatchFromFile(path)) << c.what;
        const auto& said = ui::Headless()->transcript();
        // Fatal, unlike the checks around it, because said[0] is read next.
        ASSERT_EQ(1u, said.size()) << c.what;
        EXPECT_NE(said[0].find("Batch Settings File: " + path + "\n"), std::string::npos) << c.what << said[0];
        EXPECT_NE(said[0].find(c.reason), std::string::npos) << c.what << ": " << said[0];
        EXPECT_EQ(1, BatchDisplayMode) << c.what;
        // Equal bytes show that the rows of ThreeRows survived the refused load, so every case
        // starts from the same batch.
        EXPECT_EQ(before, Saved("after.sbf")) << c.what;
    }
}

TEST_F(BatchSettingsFile, UnavailableRowsAndMissingDefinitionFilesAreDiscardedWithAMessage) {
    // The file promises two definition files but names one, which does not exist. Its only row is
    // numbered 3, with no rows 0 to 2 before it.
    const std::string path = Write("rows.sbf",
                                   "batch display mode = not suppressed\n\nvariation of definition files :  1\n"
                                   "number of definition files :   2\ndefinition filename   0:missing.def\n"
                                   "\nBatch parameter 3 :\n\nLabel 1 : T\nLabel 2 : nihil\nLabel 3 : nihil\n"
                                   "Label 4 : nihil\nsimultaneous :  0\nvalues from a list :  0\n"
                                   "startvalue : 300\nstopvalue : 310\nnumber of steps : 3\n");
    ASSERT_EQ(0, SetBatchFromFile(path));
    const auto& said = ui::Headless()->transcript();
    // A lower bound, since only the first two messages and their order are fixed here.
    ASSERT_GE(said.size(), 2u);
    EXPECT_NE(said[0].find("Definition file not found: "), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("Only 0 existing definition files found (should be >= 2)"), std::string::npos) << said[1];
    // Varying definition files needs at least two of them. With none left the switch is turned
    // off, and the rest of the file is still loaded.
    EXPECT_EQ(0, Switch(BATCHPANEL_VARY_DEFFILES));
    // The row headed 3 ends up in slot 0: the rows that are kept are stored without gaps.
    ASSERT_EQ(1, theBatch.nbp);
    EXPECT_EQ(3, theBatch.bp[0].numberofsteps);
}

TEST_F(BatchSettingsFile, SavingWhereNoFileCanBeMadeIsReported) {
    ThreeRows();
    // The parent folder is missing, and saving must neither create it nor fail silently: it
    // returns -1 and leaves one message.
    EXPECT_EQ(-1, SaveBatchSettingsFile(Path("no such directory/x.sbf"), 0, "Saving"));
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_FALSE(std::filesystem::exists(Path("no such directory")));
}

}  // namespace
