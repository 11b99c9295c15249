/*
 * Checks how definition files are read line by line and how the remark boxes on the panels are
 * filled. The fixture loads the panels, and open() writes a text to a temporary file and opens it,
 * so each reading test hands file_ to the reader and compares three things: the returned length or
 * negative code, the remarks box of the cell panel, and the popups recorded by the headless
 * interface. The later tests call InitializeRemarks and read the text boxes of the panels it
 * fills. Panels, clock and error mode are global state, so they are set before a test and put back
 * after it.
 */
#include "datafiles/line_reader.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// The transcript holds a popup as its title, a colon with a blank, and the message, so
// expectations are built as READ_TITLE + ": ...".
const std::string READ_TITLE = "Error whilst reading the def file";

class LineReader : public ::testing::Test {
protected:
    void SetUp() override {
        // If loading fails, SetUp returns here with path_ empty and file_ at -1; TearDown still
        // runs and has to cope with that.
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        ErrorMessageMode = 0;
        // Test name and process id keep tests that run in parallel processes from writing to each
        // other's file.
        path_ = fs::temp_directory_path() /
                ("veldo_line_reader_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(::getpid()));
    }
    void TearDown() override {
        // The handle is closed before its file is removed. A test that closes the file itself sets
        // file_ to -1, so that it is not closed twice.
        if (file_ >= 0) ui::CloseFile(file_);
        fs::remove(path_);
        ui::SetFixedClock({});
        ui::ResetModel();
    }
    void open(const std::string& contents) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading. Binary mode keeps \r\n as written, which the
        // line-end test depends on.
        std::ofstream(path_, std::ios::binary) << contents;
        file_ = ui::OpenFile(path_.string(), ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
        ASSERT_GE(file_, 0);
    }
    std::vector<std::string> box(int panel, int control) {
        int lines = 0;
        ui::GetNumTextBoxLines(panel, control, lines);
        std::vector<std::string> out;
        for (int i = 0; i < lines; ++i) {
            std::string line;
            ui::GetTextBoxLine(panel, control, i, line);
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> remarks() { return box(cellpanelhandle, CELLPANEL_REMARKS); }
    std::vector<std::string> popups() { return ui::Headless()->transcript(); }

    fs::path path_;
    int file_ = -1;
};

TEST_F(LineReader, PassesOverCommentAndBlankLines) {
    open(
        "> header\n"
        "<angle\n"
        "*star\n"
        "!bang\n"
        "/slash\n"
        "\\backslash\n"
        "\n"
        "   \t\n"
        "first data\n"
        " > leading blank makes data\n"
        ";semicolon\n"
        "#hash\n"
        "?question\n"
        "   x\n");
    std::string line;
    const std::vector<std::string> expected = {
        "first data", " > leading blank makes data", ";semicolon", "#hash", "?question", "   x"};
    for (const std::string& e : expected) {
        EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 0), static_cast<int>(e.size()));
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 0), -2);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(remarks(), (std::vector<std::string>{"header", "angle", "star", "bang", "slash", "backslash"}));
}

TEST_F(LineReader, RemarksOnlyForDefinitionFiles) {
    // Comments are skipped for these kinds as well, but only kind 0 copies them to the remarks box
    // in these tests.
    for (int kind : {-1, 13, 8, 11}) {
        // The loop runs within one test, so the box is emptied to keep a failure for one kind from
        // showing up under the next.
        ui::ResetTextBox(cellpanelhandle, CELLPANEL_REMARKS, "");
        open("> remark\n* another\ndata\n");
        std::string line;
        EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 119, kind, 1, 0), 4);
        EXPECT_TRUE(remarks().empty()) << "kind " << kind;
        // open() overwrites file_, so the handle of this round has to be closed before the next
        // one.
        ui::CloseFile(file_);
        file_ = -1;
    }
}

// The sign and at most one blank after it are dropped: ">" leaves an empty remark and ">  two
// blanks" keeps its second blank. The last line has no line end and still counts as data.
TEST_F(LineReader, LoneCommentSignGivesEmptyRemark) {
    open(">\n>  two blanks\ndata");
    std::string line;
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 1), 4);
    EXPECT_EQ(line, "data");
    EXPECT_EQ(remarks(), (std::vector<std::string>{"", " two blanks"}));
}

// The part beyond maxLength is thrown away, not handed out by the next call: with 255, the
// remaining 45 characters vanish and the second read gives "next".
TEST_F(LineReader, LongLinesAreCutAndTheRestIsLost) {
    for (int maxLength : {255, 261, 119}) {
        const std::string longLine(300, 'a');
        open(longLine + "\nnext\n");
        std::string line;
        EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, maxLength, -1, 1, 0), maxLength);
        EXPECT_EQ(line, std::string(static_cast<size_t>(maxLength), 'a'));
        EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, maxLength, -1, 1, 0), 4);
        EXPECT_EQ(line, "next");
        ui::CloseFile(file_);
        file_ = -1;
    }
}

// The limit applies to the raw line with its sign, so of 301 characters 255 are kept, and 254
// remain once the ">" is dropped.
TEST_F(LineReader, LongCommentIsCutToo) {
    open(">" + std::string(300, 'r') + "\ndata\n");
    std::string line;
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 0), 4);
    EXPECT_EQ(remarks(), (std::vector<std::string>{std::string(254, 'r')}));
}

// The \r is no part of a line: "one\r\n" has length 3, "\r\n" and "  \r\n" count as blank, and the
// remark ends without a \r.
TEST_F(LineReader, CrLfAndLfLineEnds) {
    open("> remark\r\none\r\n\r\n  \r\ntwo\nthree");
    std::string line;
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 1), 3);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 1), 3);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 1), 5);
    EXPECT_EQ(line, "three");
    EXPECT_EQ(remarks(), (std::vector<std::string>{"remark"}));
}

// The last argument decides whether reaching the end raises a popup; the result is -2 either way.
// The second call starts at the end already and reports it again.
TEST_F(LineReader, EndOfFileReportedOnlyWhenAsked) {
    open("> only a comment\n\n   \n");
    std::string line;
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 0), -2);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(ReadNonEmptyNonCommentLine(file_, line, 255, 0, 1, 1), -2);
    EXPECT_EQ(popups(), (std::vector<std::string>{READ_TITLE + ": The def-file is empty or incomplete."}));
}

TEST_F(LineReader, ReadErrorGivesMinusOne) {
    open("data\n");
    // The old handle number is kept to provoke a read error, while file_ is reset so that TearDown
    // leaves it alone.
    const int closed = file_;
    ui::CloseFile(file_);
    file_ = -1;
    std::string line;
    // With the fifth argument 0 the error is returned without a popup, even though the last
    // argument is 1.
    EXPECT_EQ(ReadNonEmptyNonCommentLine(closed, line, 255, 0, 0, 1), -1);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(ReadNonEmptyNonCommentLine(closed, line, 255, 0, 1, 1), -1);
    ASSERT_EQ(popups().size(), 1u);
    // Finding the prefix at position 0 is a starts-with test; the reason that follows the colon is
    // left open.
    EXPECT_EQ(popups()[0].rfind(READ_TITLE + ": An error ocurred while reading the def-file: ", 0), 0u) << popups()[0];
}

// This lower layer skips comments only: the empty line returns 0 and the line of two blanks 2, so
// 0 is a valid length here and not the end.
TEST_F(LineReader, NonCommentLayerReturnsBlankLines) {
    open("> c\n\n  \nx\n");
    std::string line;
    EXPECT_EQ(ReadNonCommentLine(file_, line, 255, -1), 0);
    EXPECT_EQ(ReadNonCommentLine(file_, line, 255, -1), 2);
    EXPECT_EQ(ReadNonCommentLine(file_, line, 255, -1), 1);
    EXPECT_EQ(ReadNonCommentLine(file_, line, 255, -1), -2);
}

// Day, month and time are printed without leading zeros. The first line of the cell panel's box is
// the directory, empty for a name without one.
TEST_F(LineReader, RemarksForANewProblem) {
    ui::SetFixedClock({2018, 6, 5, 9, 7, 3});
    InitializeRemarks("NEW Problem");
    EXPECT_EQ(box(cellpanelhandle, CELLPANEL_PROBLEM_FILE),
              (std::vector<std::string>{"", "NEW Problem", "set up on: 5-6-2018 at 9:7:3"}));
    const std::vector<std::string> result = {"Problem file: NEW Problem", "set up on: 5-6-2018 at 9:7:3"};
    EXPECT_EQ(box(ivpanelhandle, 2), result);
    EXPECT_EQ(box(recresultpanelhandle, 8), result);
    EXPECT_EQ(box(ASpanelhandle, 7), result);
    EXPECT_EQ(box(cvpanelhandle, 10), result);
    EXPECT_EQ(box(cfpanelhandle, 7), result);
    EXPECT_EQ(box(qepanelhandle, 7), result);
    EXPECT_EQ(box(acpanelhandle, 13), result);
    EXPECT_EQ(box(ebpanelhandle, 8), result);
    // This box gets the name without the date line.
    EXPECT_EQ(box(actiepanelhandle, 31), (std::vector<std::string>{"Problem file: NEW Problem"}));
}

TEST_F(LineReader, RemarksForAFileReplaceTheOldOnes) {
    // Fills the boxes first, so that the exact comparisons below fail if old lines are left
    // standing.
    InitializeRemarks("new problem");
    std::ofstream(path_, std::ios::binary) << "x";
    InitializeRemarks(path_.string());
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // The date comes back as month, day, year, but is shown as day-month-year.
    ASSERT_GE(ui::GetFileDate(path_.string(), month, day, year), 0);
    ASSERT_GE(ui::GetFileTime(path_.string(), hours, minutes, seconds), 0);
    const std::string date = "last saved: " + std::to_string(day) + "-" + std::to_string(month) + "-" +
                             std::to_string(year) + " at " + std::to_string(hours) + ":" + std::to_string(minutes) +
                             ":" + std::to_string(seconds);
    EXPECT_EQ(box(cellpanelhandle, CELLPANEL_PROBLEM_FILE),
              (std::vector<std::string>{path_.parent_path().string() + "/", path_.filename().string(), date}));
    EXPECT_EQ(box(cvpanelhandle, 10), (std::vector<std::string>{"Problem file: " + path_.string(), date}));
    EXPECT_EQ(box(actiepanelhandle, 31), (std::vector<std::string>{"Problem file: " + path_.string()}));
}

TEST_F(LineReader, RemarksForAnEmptyPathHaveNoDateLine) {
    InitializeRemarks("");
    EXPECT_EQ(box(cellpanelhandle, CELLPANEL_PROBLEM_FILE), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(box(ivpanelhandle, 2), (std::vector<std::string>{"Problem file: "}));
}

// The name has 210 characters; with the 14 of "Problem file: " it makes 224, cut to 155. The
// directory line, 202 long, is cut to the same length.
TEST_F(LineReader, RemarkLinesAreCutAt155) {
    const std::string longName = "/" + std::string(200, 'd') + "/cell.def";
    InitializeRemarks(longName);
    const auto lines = box(ivpanelhandle, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ("Problem file: " + longName).substr(0, 155));
    EXPECT_EQ(box(cellpanelhandle, CELLPANEL_PROBLEM_FILE)[0].size(), 155u);
}

}  // namespace
