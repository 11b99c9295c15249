// Batch list files and the panels that load, edit and save them: the reading rules, hostile
// files refused with the row and the panel as they were, writers that refuse before they write,
// the number forms of the value table, and the definition-file list of a batch over definition
// files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "../support/program_fixture.h"
#include "batch/availability.h"
#include "batch/batch_layout.h"
#include "batch/batch_lists.h"
#include "batch/batch_panel.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchfilelistpanel.h"
#include "model/ids_batchfiletablepanel.h"
#include "model/ids_batchpanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Checks batch lists from the file on disk up to the panels, with a temporary program directory
// for each test. WriteAll puts down the input, then a test calls a reader or writer directly, or
// sets the panel controls and calls the panel's callback as a click would. The global theBatch,
// the panel controls and the headless transcript are the shared state; the fixtures reset the
// batch and the transcript first. File dialogs are answered from a queue, so the answer must be
// pushed before the callback runs. Derived fixtures add definition files, a row on the example
// cell, or an empty batch panel.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps carriage returns and NUL bytes exactly as the test gives them. The stream
// closes when the function returns, so the file can be read straight afterwards. The directory
// must already exist.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A program directory of its own, with the data directories the lists use.
class BatchLists : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal assertion in the base set-up returns from that function alone; this wrapper
        // makes the derived set-up stop as well.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        // Seed and test name keep the directories of different tests apart. The name of a
        // parameterised test contains a slash, so its directory lies one level deeper;
        // create_directories makes the parents too.
        dir_ = fs::temp_directory_path() /
               ("veldo_batchlists_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        for (const char* sub : {"bdf", "def", "spectrum", "generation"}) fs::create_directories(dir_ / sub);
        // Points the program's data directories at the new tree. The sub-directories are made
        // first, because tests write into them straight away.
        SetVELDODirectories(dir_.string());
        InitialiseBatch(&theBatch);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        InitialiseBatch(&theBatch);
        cellinfo.clear();
        // The program goes back to the common test directory before the temporary one is deleted,
        // so its directories do not point at a removed tree.
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        fs::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }
    static const std::vector<std::string>& Messages() { return ui::Headless()->transcript(); }
    // Returns the texts shown in a list control, in order. The value behind an item can differ
    // from its text, for example a name with its directory, and has to be read separately.
    static std::vector<std::string> Labels(int panel, int control) {
        std::vector<std::string> labels;
        int n = 0;
        ui::GetNumListItems(panel, control, n);
        for (int i = 0; i < n; ++i) {
            std::string l;
            ui::GetLabelFromIndex(panel, control, i, l);
            labels.push_back(l);
        }
        return labels;
    }
    // Gives a path in the bdf directory, where the list files of these tests are kept.
    std::string Path(const std::string& name) const { return (dir_ / "bdf" / name).string(); }

    fs::path dir_;
};

TEST_F(BatchLists, NamesAreTakenFromLinesThatBeginWithTheFileWord) {
    // Three of the lines count. The word may be in capitals, but a space before it or a missing
    // colon rules a line out, which drops c.spe and the last line. Spaces and the carriage return
    // at the end are cut off, while the space inside "d e.spe" stays.
    WriteAll(Path("names.bdf"),
             "> header line\n\nFILE: a.spe\nFile: b.spe\n file: c.spe\nfile:   d e.spe  \r\nfiles\n");
    std::vector<std::string> names;
    std::vector<double> values;
    std::string why;
    ASSERT_EQ(3, ReadBatchListFile(Path("names.bdf"), true, names, values, why)) << why;
    EXPECT_EQ((std::vector<std::string>{"a.spe", "b.spe", "d e.spe"}), names);
}

TEST_F(BatchLists, ValuesAreTakenFromLinesThatBeginWithANumber) {
    // The number has to come first, after blanks at most, and text behind it is ignored. A header
    // line does not count even with a digit in it, and "information 9" gives nothing although it
    // begins like "inf".
    WriteAll(Path("values.bdf"), "> VELDO file\n> 3 remarks\n\n2.5 volts\n\t-1.0e-3\nabc 4\n+7\ninformation 9\n");
    std::vector<std::string> names;
    std::vector<double> values;
    std::string why;
    ASSERT_EQ(3, ReadBatchListFile(Path("values.bdf"), false, names, values, why)) << why;
    EXPECT_EQ((std::vector<double>{2.5, -1.0e-3, 7.0}), values);
}

TEST_F(BatchLists, OnlyFiniteNumbersAreValues) {
    struct Case {
        const char* line;
        int result;
        double value;
    };
    // ValueOfListLine has three results: 1 for a value, 0 for a line to skip and -1 for a number
    // that must be refused. The difference matters to the reader: a 0 line is passed over, but a
    // -1 line such as "nan" or the overflowing 1e999 makes it reject the whole file.
    for (const Case& c :
         {Case{"2.5 volts", 1, 2.5}, Case{"\t42", 1, 42.0}, Case{"1e-300", 1, 1e-300}, Case{"nan", -1, 0.0},
          Case{"-inf", -1, 0.0}, Case{"Infinity", -1, 0.0}, Case{"1e999", -1, 0.0}, Case{"information", 0, 0.0},
          Case{"> 3", 0, 0.0}, Case{"", 0, 0.0}, Case{"+-1", 0, 0.0}}) {
        SCOPED_TRACE(c.line);
        // An unlikely starting value, so that a result of 1 without a stored number would be
        // noticed.
        double v = -12345.0;
        EXPECT_EQ(c.result, ValueOfListLine(c.line, v));
        if (c.result == 1) {
            EXPECT_EQ(c.value, v);
        }
    }
}

// Hostile list files: each is refused with a message and leaves the row's list and counts.
struct Hostile {
    // Becomes the last part of the test name, so it must be unique and hold nothing but letters,
    // digits and underscores.
    const char* name;
    // True when the row takes file names, false when it takes numbers; it selects the reading
    // rule.
    bool names;
    // A function and not a string, so that the contents, ten megabytes in two cases, are built
    // when the test runs and not when the table is set up.
    std::function<std::string()> bytes;
};

// Makes n valid entries numbered from zero: Lines(2, true) gives "file: f0.spe" and "file:
// f1.spe", Lines(2, false) gives 0 and 1. The last number is therefore n - 1.
std::string Lines(int n, bool names) {
    std::string s;
    for (int i = 0; i < n; ++i) s += names ? "file: f" + std::to_string(i) + ".spe\n" : std::to_string(i) + "\n";
    return s;
}

// BatchLists already brings the googletest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class HostileListFile : public BatchLists, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileListFile, IsRefusedAndChangesNothing) {
    const Hostile& h = GetParam();
    WriteAll(Path("hostile.bdf"), h.bytes());
    theBatch.nbp = 1;
    BatchParameter& row = theBatch.bp[0];
    row.filenamevalues = h.names ? 1 : 0;
    row.fromlist = 1;
    row.filepath = Path("hostile.bdf");
    // Both lists are filled, with different lengths and counts, whichever kind the file is. A
    // reader that emptied or partly filled one of them before refusing the file would show up in
    // the comparisons.
    row.valuelist = {1.0, 2.0, 3.0};
    row.valuelistChartype = {"x.spe", "y.spe"};
    row.nparameters = 3;
    row.nfilenames = 2;
    row.nvalues = row.numberofsteps = h.names ? 2 : 3;
    // A copy, because row refers to the batch that ReadBDF works on.
    const BatchParameter before = row;
    EXPECT_EQ(-1, ReadBDF(&theBatch, 0));
    EXPECT_FALSE(Messages().empty());
    EXPECT_EQ(before.valuelist, row.valuelist);
    EXPECT_EQ(before.valuelistChartype, row.valuelistChartype);
    EXPECT_EQ(before.nparameters, row.nparameters);
    EXPECT_EQ(before.nfilenames, row.nfilenames);
    EXPECT_EQ(before.nvalues, row.nvalues);
    EXPECT_EQ(before.numberofsteps, row.numberofsteps);
}

// 2501 entries are one more than the limit of 2500. "NotANumber" has two good values before the
// bad one, so it shows that a file is not taken in part. The header of "HeaderOnlyValues" contains
// a 2 that must not count as a value. The name with a NUL needs its length of 26 given: built from
// the bare literal, the string would end after "file: a", seven characters in.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileListFile,
    ::testing::Values(Hostile{"EmptyNames", true, [] { return std::string(); }},
                      Hostile{"EmptyValues", false, [] { return std::string(); }},
                      Hostile{"HeaderOnlyNames", true, [] { return std::string("> VELDO file\n> saved\n\n"); }},
                      Hostile{"HeaderOnlyValues", false, [] { return std::string("> VELDO file\n> 2 saved\n\n"); }},
                      Hostile{"TooManyNames", true, [] { return Lines(2501, true); }},
                      Hostile{"TooManyValues", false, [] { return Lines(2501, false); }},
                      Hostile{"HugeNameLine", true, [] { return "file: " + std::string(10u << 20, 'a') + "\n"; }},
                      Hostile{"HugeTextLine", false, [] { return std::string(10u << 20, 'x') + "\n"; }},
                      Hostile{"NotANumber", false, [] { return std::string("1\n2\nnan\n"); }},
                      Hostile{"NulInName", true, [] { return std::string("file: a\0b.spe\nfile: c.spe\n", 26); }},
                      Hostile{"NulBytesOnly", false, [] { return std::string(64, '\0'); }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BatchLists, TheMostEntriesAllowedAreRead) {
    // The upper limit itself is accepted. Lines counts from zero, so the last of the 2500 values
    // is 2499.
    WriteAll(Path("full.bdf"), Lines(2500, false));
    theBatch.nbp = 1;
    theBatch.bp[0].filepath = Path("full.bdf");
    EXPECT_EQ(2500, ReadBDF(&theBatch, 0));
    EXPECT_EQ(2500u, theBatch.bp[0].valuelist.size());
    EXPECT_EQ(2500, theBatch.bp[0].numberofsteps);
    EXPECT_EQ(2499.0, theBatch.bp[0].valuelist.back());
}

TEST_F(BatchLists, ANonFiniteValueIsRefusedWithItsLine) {
    WriteAll(Path("nan.bdf"), "> header\n\n1.0\nnan\n");
    theBatch.nbp = 1;
    theBatch.bp[0].filepath = Path("nan.bdf");
    EXPECT_EQ(-1, ReadBDF(&theBatch, 0));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find("(line 4)")) << Messages()[0];
}

TEST_F(BatchLists, WritersRefuseFewerThanTwoEntriesAndKeepTheOldFile) {
    const std::string old = "> my list\n\nfile: a.spe\nfile: b.spe\n";
    WriteAll(Path("old.bdf"), old);
    // One name is below the minimum of two. The refusal has to come before the file is opened for
    // writing, or the old list would be lost.
    EXPECT_EQ(-1, SaveFileNameListInFile(Path("old.bdf"), BATCH_LIST_FILENAMES, {"a.spe"}));
    EXPECT_EQ(old, ReadAll(Path("old.bdf")));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(
        "File name list not saved: The number of files should be at least 2",
        Messages()[0]);
    EXPECT_EQ(-1, SaveFileParameterListInFile(Path("old.bdf"), {1.0}));
    // Two names would be enough; here the list type 3 is what gets refused. Three refusals in a
    // row leave three messages.
    EXPECT_EQ(-1, SaveFileNameListInFile(Path("old.bdf"), 3, {"a.spe", "b.spe"}));
    EXPECT_EQ(old, ReadAll(Path("old.bdf")));
    EXPECT_EQ(3u, Messages().size());
    // The directory must hold one entry, old.bdf, so the refused writers have left no temporary
    // file behind.
    EXPECT_EQ(0u, std::distance(fs::directory_iterator(dir_ / "bdf"), fs::directory_iterator()) - 1);
}

TEST_F(BatchLists, ValuesAreWrittenInTheExponentFormAndReadBack) {
    EXPECT_EQ("  1.50000000e-03", ExponentFormOfValue(0.0015));
    const std::vector<double> values = {0.0015, -2.0, 6.02214076e23};
    ASSERT_EQ(3, SaveFileParameterListInFile(Path("v.bdf"), values));
    const std::string text = ReadAll(Path("v.bdf"));
    // The search text starts with two line ends: the header, then a blank line, then the values,
    // each 16 characters wide.
    EXPECT_NE(std::string::npos, text.find("\n\n  1.50000000e-03\n -2.00000000e+00\n  6.02214076e+23\n")) << text;
    std::vector<std::string> names;
    std::vector<double> back;
    std::string why;
    ASSERT_EQ(3, ReadBatchListFile(Path("v.bdf"), false, names, back, why)) << why;
    // Eight decimals in the exponent form round the mantissa by at most 5e-9. The mantissa is at
    // least 1, so the same number bounds the relative error.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], back[i], 5e-9 * std::fabs(values[i]));
}

TEST_F(BatchLists, TheTextBoxShowsEveryValueInOneForm) {
    // Expected texts from the rule, written out with Python's "%16.8f" and "%16.8e".
    EXPECT_EQ("      0.50000000\n      2.00000000\n    300.00000000", DisplayFormOfValues({0.5, 2.0, 300.0}));
    EXPECT_EQ("  5.00000000e-01\n  2.00000000e+00\n  3.00000000e+02\n  0.00000000e+00",
              DisplayFormOfValues({0.5, 2.0, 300.0, 0.0}));
    // A single value decides for the whole box: 0.5, 2 and 300 are plain on their own, but adding
    // 0 or 1e7 puts them in the exponent form too. There is no line end after the last value.
    EXPECT_EQ("  5.00000000e-01\n  2.00000000e+00\n  3.00000000e+02\n  1.00000000e+07",
              DisplayFormOfValues({0.5, 2.0, 300.0, 1e7}));
    EXPECT_EQ("", DisplayFormOfValues({}));
}

TEST_F(BatchLists, UpdateKeepsTheNumbersInTheirOrderOrSortsThem) {
    // The line without a number is dropped and the order kept. Sorting is a separate step that
    // works in place: 1 sorts upwards, -1 downwards.
    std::vector<double> v = ValuesOfLines({"3", "x", "1", "2"});
    EXPECT_EQ((std::vector<double>{3.0, 1.0, 2.0}), v);
    SortBatchValues(v, 1);
    EXPECT_EQ((std::vector<double>{1.0, 2.0, 3.0}), v);
    SortBatchValues(v, -1);
    EXPECT_EQ((std::vector<double>{3.0, 2.0, 1.0}), v);
}

TEST_F(BatchLists, UnknownKindsShareOneDescription) {
    // -1 is also what FileKindOfRings returns for a row without files, so the text has to exist
    // for it.
    EXPECT_EQ("files of unknown type", KindWordsOf(-1));
    EXPECT_EQ("files of unknown type", KindWordsOf(17));
    EXPECT_EQ("spectrum files", KindWordsOf(1));
}

// The panels: a value table without values, the file-name list and its list files.
TEST_F(BatchLists, AnEmptyValueTableIsRefusedAtClosing) {
    theBatch.nbp = 1;
    theBatch.bp[0].valuelist = {4.0, 5.0};
    theBatch.bp[0].nparameters = theBatch.bp[0].numberofsteps = 2;
    // The panel keeps the index of the row it edits in a control. The test sets it by hand,
    // because it does not open the panel from the batch panel.
    ui::SetCtrlVal(batchfiletablepanelhandle, BATCHFILETABLEPANEL_ROW, 0);
    ui::ResetTextBox(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TEXTBOX, "no numbers here");
    // Closing reads the text box again. Without a number in it the callback returns -1, and the
    // row keeps its old list of 4 and 5 and its two steps.
    EXPECT_EQ(-1, CloseBatchParameterInputPanel(batchfiletablepanelhandle, BATCHFILETABLEPANEL_OK, ui::EVENT_COMMIT,
                                                nullptr, 0, 0));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ("No values for the batch: You should set at least one value", Messages().back());
    EXPECT_EQ((std::vector<double>{4.0, 5.0}), theBatch.bp[0].valuelist);
    EXPECT_EQ(2, theBatch.bp[0].numberofsteps);
    // One value makes a row of one step.
    ui::ResetTextBox(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TEXTBOX, "7.5");
    // A value table may hold a single value, unlike a list file, whose writers ask for at least
    // two entries.
    EXPECT_EQ(0, CloseBatchParameterInputPanel(batchfiletablepanelhandle, BATCHFILETABLEPANEL_OK, ui::EVENT_COMMIT,
                                               nullptr, 0, 0));
    EXPECT_EQ((std::vector<double>{7.5}), theBatch.bp[0].valuelist);
    EXPECT_EQ(1, theBatch.bp[0].numberofsteps);
}

TEST_F(BatchLists, AListNamingADirectoryShowsAndSavesBareNames) {
    WriteAll(Path("sub.bdf"), "file: sub/a.spe\nfile: b.spe\n");
    theBatch.nbp = 1;
    const int panel = batchfilelistpanelhandle;
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_ROW, 0);
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_KIND, 1);
    // Queues the answer to the file dialog that the next callback opens.
    ui::Headless()->pushFile(ui::FILE_EXISTING, Path("sub.bdf"));
    ASSERT_EQ(0, LoadFileNameList(panel, BATCHFILELISTPANEL_LOAD, ui::EVENT_COMMIT, nullptr, 0, 0));
    // The list shows the bare name, while the value behind the item keeps "sub/a.spe" as read from
    // the file.
    EXPECT_EQ((std::vector<std::string>{"a.spe", "b.spe"}), Labels(panel, BATCHFILELISTPANEL_LIST));
    ui::Value full;
    ui::GetValueFromIndex(panel, BATCHFILELISTPANEL_LIST, 0, full);
    EXPECT_EQ("sub/a.spe", std::get<std::string>(full));
    EXPECT_EQ(1, theBatch.bp[0].listsaved);

    ui::Headless()->pushFile(ui::FILE_NEW, Path("saved.bdf"));
    ASSERT_EQ(0, SaveFileNameList(panel, BATCHFILELISTPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, 0));
    const std::string text = ReadAll(Path("saved.bdf"));
    // Saving writes the names as shown, so the directory is gone from the new file. Closing the
    // panel likewise hands the bare names to the row and sets its step count to 2.
    EXPECT_NE(std::string::npos, text.find("\nfile: a.spe\nfile: b.spe\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("sub/"));
    EXPECT_EQ(0, CloseBatchFilePanel(panel, BATCHFILELISTPANEL_CLOSE, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"a.spe", "b.spe"}), theBatch.bp[0].valuelistChartype);
    EXPECT_EQ(2, theBatch.bp[0].numberofsteps);
}

TEST_F(BatchLists, AHostileFileLeavesTheNameListPanelAsItWas) {
    WriteAll(Path("good.bdf"), "file: a.spe\nfile: b.spe\nfile: c.spe\n");
    WriteAll(Path("bad.bdf"), Lines(2501, true));
    theBatch.nbp = 1;
    const int panel = batchfilelistpanelhandle;
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_ROW, 0);
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_KIND, 1);
    ui::Headless()->pushFile(ui::FILE_EXISTING, Path("good.bdf"));
    ASSERT_EQ(0, LoadFileNameList(panel, BATCHFILELISTPANEL_LOAD, ui::EVENT_COMMIT, nullptr, 0, 0));
    // Taken after the good list has been loaded, so the comparisons at the end show that the
    // refused file changed neither the names, the path nor the count of the row.
    const BatchParameter before = theBatch.bp[0];
    ui::Headless()->clearTranscript();
    ui::Headless()->pushFile(ui::FILE_EXISTING, Path("bad.bdf"));
    EXPECT_EQ(-1, LoadFileNameList(panel, BATCHFILELISTPANEL_LOAD, ui::EVENT_COMMIT, nullptr, 0, 0));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find("The file holds more than 2500 entries"));
    // The labels, the file name on the panel and the row are checked separately, because they are
    // three places that hold the same list and must still agree after a refusal.
    EXPECT_EQ((std::vector<std::string>{"a.spe", "b.spe", "c.spe"}), Labels(panel, BATCHFILELISTPANEL_LIST));
    std::string shown;
    ui::GetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, shown);
    EXPECT_EQ("good.bdf", shown);
    EXPECT_EQ(before.valuelistChartype, theBatch.bp[0].valuelistChartype);
    EXPECT_EQ(before.filepath, theBatch.bp[0].filepath);
    EXPECT_EQ(before.nfilenames, theBatch.bp[0].nfilenames);
}

TEST_F(BatchLists, TheTableTakesTheNumbersOfTheTextBox) {
    theBatch.nbp = 1;
    const int panel = batchfiletablepanelhandle;
    ui::SetCtrlVal(panel, BATCHFILETABLEPANEL_ROW, 0);
    // Marks the list as saved before the loop, so the first button has to clear the mark and the
    // later ones must not set it again.
    theBatch.bp[0].listsaved = 1;
    struct Case {
        int control;
        std::vector<double> table;
    };
    for (const Case& c :
         {Case{BATCHFILETABLEPANEL_UPDATE, {3.0, 1.0, 2.0}}, Case{BATCHFILETABLEPANEL_SORT_UP, {1.0, 2.0, 3.0}},
          Case{BATCHFILETABLEPANEL_SORT_DOWN, {3.0, 2.0, 1.0}}}) {
        SCOPED_TRACE(c.control);
        // The text is put back for each button, because a button rewrites the box with the numbers
        // it has taken; the next case would otherwise start from sorted values.
        ui::ResetTextBox(panel, BATCHFILETABLEPANEL_TEXTBOX, "3\nx\n1\n2");
        UpdateTable(panel, c.control, ui::EVENT_COMMIT, nullptr, 0, 0);
        int rows = 0;
        ui::GetNumTableRows(panel, BATCHFILETABLEPANEL_TABLE, rows);
        ASSERT_EQ(3, rows);
        // Table rows count from 1, whereas the expected vector and the lines of the text box count
        // from 0.
        for (int r = 1; r <= rows; ++r) {
            ui::Value v;
            ui::GetTableCellVal(panel, BATCHFILETABLEPANEL_TABLE, r, 1, v);
            EXPECT_EQ(c.table[static_cast<std::size_t>(r - 1)], std::get<double>(v));
        }
        std::string line;
        ui::GetTextBoxLine(panel, BATCHFILETABLEPANEL_TEXTBOX, 0, line);
        // A value is shown 16 characters wide, so the first 16 characters of the display form are
        // its first line. After the update button that is 3 in the plain form.
        EXPECT_EQ(DisplayFormOfValues(c.table).substr(0, 16), line);
        EXPECT_EQ(0, theBatch.bp[0].listsaved);
    }
}

TEST_F(BatchLists, TheKindOfARowsFilesFollowsItsDeepestFileRing) {
    struct Case {
        int r1, r2, r3, r4, kind;
    };
    // The same code can mean different files in different rings: 29 gives kind 26 in ring 2 but 21
    // in ring 3. Ring 4 can decide as well: below 0 and 54, code 8 gives kind 26 and code 5 gives
    // none.
    for (const Case& c :
         {Case{24, -1, -1, -1, 30}, Case{0, 27, -1, -1, 2}, Case{0, 28, -1, -1, 2}, Case{0, 29, -1, -1, 26},
          Case{0, 40, -1, -1, 31}, Case{7, 108, -1, -1, 3}, Case{20, 307, -1, -1, 1}, Case{28, 308, -1, -1, 4},
          Case{0, 0, 29, -1, 21}, Case{0, 0, 30, -1, 22}, Case{0, 54, -1, 8, 26}, Case{0, 54, -1, 5, -1},
          Case{10, -1, -1, 10, -1}}) {
        SCOPED_TRACE(std::to_string(c.r1) + " " + std::to_string(c.r2) + " " + std::to_string(c.r3) + " " +
                     std::to_string(c.r4));
        std::string title;
        EXPECT_EQ(c.kind, FileKindOfRings(c.r1, c.r2, c.r3, c.r4, &title));
        // The title is empty exactly when the kind is -1.
        EXPECT_EQ(c.kind == -1, title.empty());
    }
}

// A batch over definition files.
class DefinitionFileBatch : public BatchLists {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BatchLists::SetUp());
        // The files are empty, since these tests deal with names and not with definitions. The
        // list control is cleared so that the labels checked later come from the test's own
        // actions.
        for (const char* name : {"x.def", "y.def", "z.def"}) WriteAll(dir_ / "def" / name, "");
        ui::ClearListCtrl(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST);
    }
    // Sets the switch before calling its callback, in the order a user's click would produce, so
    // the callback finds the new state in the control.
    static void SwitchOn() {
        ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 1);
        BatchWithDefinitionFiles(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
};

TEST_F(DefinitionFileBatch, SwitchingOnWithoutAListTakesTheFirstTwoDefinitionFiles) {
    SwitchOn();
    // Of the three files in the directory, the first two by name are offered. They stand in the
    // panel alone: the list in theBatch stays empty and unsaved.
    EXPECT_EQ((std::vector<std::string>{"x.def", "y.def"}), Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
    EXPECT_TRUE(theBatch.deffilenamelist.empty());
    EXPECT_EQ(0, theBatch.deflistsaved);
    int visible = 0;
    ui::GetCtrlAttributeInt(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
}

TEST_F(DefinitionFileBatch, SwitchingOnWithoutAListReadsTheDefaultListFile) {
    WriteAll(Path("default definition file list.bdf"), "> list\n\nfile: z.def\nfile: x.def\nfile: y.def\n");
    SwitchOn();
    // The order of the file is kept, not sorted, and the limit of two does not apply to a list
    // that was read. Unlike the offered pair, this list goes into theBatch too and counts as
    // saved.
    EXPECT_EQ((std::vector<std::string>{"z.def", "x.def", "y.def"}),
              Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
    EXPECT_EQ((std::vector<std::string>{"z.def", "x.def", "y.def"}), theBatch.deffilenamelist);
    EXPECT_EQ(1, theBatch.deflistsaved);
    int count = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, count);
    EXPECT_EQ(3, count);
}

TEST_F(DefinitionFileBatch, MovingTheFirstItemUpChangesNothing) {
    SwitchOn();
    ui::SetCtrlIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, 0);
    // One callback serves the up, down, insert, add and replace buttons and tells them apart by
    // the control passed. Moving up from index 0 leaves both the order and the selection, so the
    // move down that follows swaps x.def and y.def.
    InsertDeffileInBatch(batchdeffilepanelhandle, BATCHDEFFILEPANEL_UP, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"x.def", "y.def"}), Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
    InsertDeffileInBatch(batchdeffilepanelhandle, BATCHDEFFILEPANEL_DOWN, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"y.def", "x.def"}), Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
}

TEST_F(DefinitionFileBatch, AListOfTwoCannotLoseOne) {
    SwitchOn();
    // Drops whatever switching on has reported, so that the warning is the one message left.
    ui::Headless()->clearTranscript();
    RemoveDeffileFromBatch(batchdeffilepanelhandle, BATCHDEFFILEPANEL_REMOVE, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("Warning: Number of files: At least 2 definition files should be present in the list.", Messages()[0]);
    EXPECT_EQ(2u, Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST).size());
}

TEST_F(DefinitionFileBatch, ChosenFilesKeepTheDialogsOrder) {
    const std::string d = (dir_ / "def").string() + "/";
    // The files are queued in an order that is not alphabetical, so sorting would be noticed. The
    // list is empty at this point, which makes this an insertion without a selected item.
    ui::Headless()->pushFiles({d + "z.def", d + "x.def", d + "y.def"});
    InsertDeffileInBatch(batchdeffilepanelhandle, BATCHDEFFILEPANEL_INSERT_BEFORE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"z.def", "x.def", "y.def"}),
              Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
    // Index 2 is y.def, the last item, so the two new files go to the end.
    ui::SetCtrlIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, 2);
    ui::Headless()->pushFiles({d + "a.def", d + "b.def"});
    InsertDeffileInBatch(batchdeffilepanelhandle, BATCHDEFFILEPANEL_ADD_AFTER, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"z.def", "x.def", "y.def", "a.def", "b.def"}),
              Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
    // Index 1 is x.def. Two files take the place of one, so five items become six, with the new
    // ones where the old one stood.
    ui::SetCtrlIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, 1);
    ui::Headless()->pushFiles({d + "p.def", d + "q.def"});
    InsertDeffileInBatch(batchdeffilepanelhandle, BATCHDEFFILEPANEL_REPLACE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"z.def", "p.def", "q.def", "y.def", "a.def", "b.def"}),
              Labels(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST));
    EXPECT_EQ(0, theBatch.deflistsaved);
}

// A row's file list taken over from the default list of its kind.
class SpectrumFileRow : public BatchLists {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BatchLists::SetUp());
        wp_ = wp;
        generation_ = Generation_Mode;
        wp.generationspecified = 0;
        Generation_Mode = 0;
        // The cell comes from the source tree, because the temporary def directory is empty; the
        // spectrum files come from the temporary tree.
        SetShortCellInfoFor({std::string(VELDO_SOURCE_DIR) + "/data/def/example.def"}, true);
        ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 0);
        theBatch.nbp = 1;
        theBatch.bp[0].BP1 = 0;
        theBatch.bp[0].BP2 = 53;
        // Lays out the row on the thickness of the first layer, so the rings of the panel offer
        // valid codes before Pick changes them.
        UpdateBatch(&theBatch, &cell_for_batch);
    }
    void TearDown() override {
        wp = wp_;
        Generation_Mode = generation_;
        BatchLists::TearDown();
    }
    // Puts a code in a control of row 0 and runs the callback for that control. Ring 1 has to be
    // picked before ring 2, because the choices in ring 2 depend on it.
    static void Pick(int column, int code) {
        const int control = batchControls[0][column];
        ui::SetCtrlVal(batchpanelhandle, control, code);
        ChangeBatchParas(batchpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    static int Attribute(int column, int attribute) {
        int v = 0;
        ui::GetCtrlAttributeInt(batchpanelhandle, batchControls[0][column], attribute, v);
        return v;
    }
    WorkPoint wp_;
    int generation_ = 0;
};

TEST_F(SpectrumFileRow, ChoosingSpectrumFileTakesTheKindsFirstTwoFiles) {
    // Created out of order, and before the ring is picked, since the pick itself looks for files.
    // The names taken are a.spe and b.spe, so the order of names counts and not that of creation.
    for (const char* name : {"c.spe", "a.spe", "b.spe"}) WriteAll(dir_ / "spectrum" / name, "500 1\n");
    Pick(BATCHCOL_RING1, 20);
    ASSERT_EQ(20, theBatch.bp[0].BP1);
    Pick(BATCHCOL_RING2, 307);
    const BatchParameter& row = theBatch.bp[0];
    EXPECT_EQ(307, row.BP2);
    EXPECT_EQ(1, row.fromlist);
    EXPECT_EQ(1, row.filenamevalues);
    EXPECT_EQ(1, row.filekind);
    EXPECT_EQ((std::vector<std::string>{"a.spe", "b.spe"}), row.valuelistChartype);
    EXPECT_EQ(2, row.numberofsteps);
    std::string description;
    ui::GetCtrlVal(batchpanelhandle, batchControls[0][BATCHCOL_DESCRIPTION], description);
    EXPECT_EQ("unsaved list of 2 spectrum files", description);
    int listSwitch = 0;
    ui::GetCtrlVal(batchpanelhandle, batchControls[0][BATCHCOL_LISTSWITCH], listSwitch);
    EXPECT_EQ(1, listSwitch);
    // A row of file names has no start or stop value. The list switch is therefore on and locked,
    // and the range controls are hidden.
    EXPECT_EQ(1, Attribute(BATCHCOL_LISTSWITCH, ui::ATTR_DIMMED));
    for (int c : {BATCHCOL_START, BATCHCOL_STOP, BATCHCOL_STEPS, BATCHCOL_LOG, BATCHCOL_RANGE})
        EXPECT_EQ(0, Attribute(c, ui::ATTR_VISIBLE)) << c;
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SpectrumFileRow, ADirectoryWithOneFileGivesAListThatCannotBeTaken) {
    WriteAll(dir_ / "spectrum" / "only.spe", "500 1\n");
    Pick(BATCHCOL_RING1, 20);
    Pick(BATCHCOL_RING2, 307);
    // The single file is still shown in the list panel, but a row needs two names, so the attempt
    // to take the list ends in the message checked below.
    EXPECT_EQ((std::vector<std::string>{"only.spe"}), Labels(batchfilelistpanelhandle, BATCHFILELISTPANEL_LIST));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ("Too few file names for the batch: You should set at least two filenames", Messages().back());
}

}  // namespace

namespace {

// The add and remove buttons of the batch panel.
class BatchPanelRows : public BatchLists {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BatchLists::SetUp());
        SetShortCellInfoFor({std::string(VELDO_SOURCE_DIR) + "/data/def/example.def"}, true);
        ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 0);
        // The base set-up has emptied theBatch, so this shows a panel without rows, the starting
        // point for the button tests.
        UpdateBatch(&theBatch, &cell_for_batch);
    }
    static int Visible(int control) {
        int v = 0;
        ui::GetCtrlAttributeInt(batchpanelhandle, control, ui::ATTR_VISIBLE, v);
        return v;
    }
    static std::string Label(int control) {
        std::string s;
        ui::GetCtrlAttributeString(batchpanelhandle, control, ui::ATTR_LABEL_TEXT, s);
        return s;
    }
    // One button per row does both jobs: it adds a row when it stands on the first free row and
    // removes the row when it stands on a used one.
    static void Press(int row) {
        AddBatchParas(batchpanelhandle, batchControls[row][BATCHCOL_BUTTON], ui::EVENT_COMMIT, nullptr, 0, 0);
    }
};

TEST_F(BatchPanelRows, RowsAreAddedAtTheEndAndRemovedWhereTheyStand) {
    EXPECT_EQ(1, Visible(batchControls[0][BATCHCOL_BUTTON]));
    EXPECT_EQ("Add", Label(batchControls[0][BATCHCOL_BUTTON]));
    EXPECT_EQ(0, Visible(BATCHPANEL_FIRST_ROW));  // no row: the batch buttons of the action panel stay dimmed
    for (int row = 1; row < MAX_NUM_BATCHPARAMETERS; ++row) EXPECT_EQ(0, Visible(batchControls[row][BATCHCOL_BUTTON]));

    // The order matters: the button of a row becomes usable once the rows above it are in use.
    for (int row = 0; row < 3; ++row) Press(row);
    ASSERT_EQ(3, theBatch.nbp);
    EXPECT_EQ(0, theBatch.bp[0].BP1);  // a new row varies the thickness of the first layer
    EXPECT_EQ(53, theBatch.bp[0].BP2);
    EXPECT_EQ(1, Visible(BATCHPANEL_FIRST_ROW));
    EXPECT_EQ("Remove", Label(batchControls[2][BATCHCOL_BUTTON]));
    EXPECT_EQ("Add", Label(batchControls[3][BATCHCOL_BUTTON]));

    // Different start values mark the rows, which are otherwise new and alike, so the move up
    // after the removal can be seen.
    theBatch.bp[1].startvalue = 0.2;
    theBatch.bp[2].startvalue = 0.3;
    Press(0);
    ASSERT_EQ(2, theBatch.nbp);
    EXPECT_EQ(0.2, theBatch.bp[0].startvalue);
    EXPECT_EQ(0.3, theBatch.bp[1].startvalue);
    // The add button has moved up from row 3 to row 2, where the ring is now hidden, and the
    // button of row 3 is hidden again.
    EXPECT_EQ("Add", Label(batchControls[2][BATCHCOL_BUTTON]));
    EXPECT_EQ(0, Visible(batchControls[2][BATCHCOL_RING1]));
    EXPECT_EQ(0, Visible(batchControls[3][BATCHCOL_BUTTON]));
}

}  // namespace
