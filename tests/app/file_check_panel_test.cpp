// The check-files panel: one line per missing file, each repaired by its own button or replaced through
// "Browse"; the overflow count and check-again for a short panel; closing with files still missing.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/file_check_panel.h"
#include "control/set_problem.h"
#include "datafiles/workpoint_files.h"
#include "editor/cell_edit.h"
#include "editor/control_maps.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_checkfilespanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

// Runs the check-files panel against a one-layer cell and a working point whose files are made to
// be missing, with the user's presses scripted in advance. A test sets up the missing files, calls
// Probe to learn how many lines appear and which control ids come next, queues presses for those
// ids, and then runs the check that consumes them. The problem itself lives in the globals wp and
// zonnecel, which SetUp initialises for each test. Since new lines get new ids on every check,
// presses have to be computed from the last probe plus the lines made since.
class FileCheckPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function; the macro makes this
        // one stop as well.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterFileCheckCallbacks();
        // The panel opens only in this mode. With 1 the check returns 1 and lists nothing, as
        // NoPanelWhenNothingIsMissingOrMessagesAreLogged shows.
        ErrorMessageMode = 0;
        IPV_Mode = 0;
        InitialiseWorkPoint(&wp);
        InitialiseWorkPoint(&secondwp);
        InitialiseCellDefinition(&zonnecel);
        zonnecel.numberoflayers = 1;
        zonnecel.layer[0].name = "absorber";
        // The test name and process id keep the directories of tests running in parallel apart.
        dir_ = fs::temp_directory_path() /
               ("veldo_filecheck_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so the base TearDown runs even if the
        // directory cannot be removed.
        fs::remove_all(dir_, ec);
        programtest::ProgramTest::TearDown();
    }

    // Creates a small two-line file and returns its full path. The stream is a temporary, so the
    // file is written and closed before the path is handed out.
    std::string Existing(const std::string& name) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << "0 1\n1 2\n";
        return p.string();
    }
    // The working point's spectrum file and the band-gap grading file of layer 1 are missing.
    void SpectrumAndGradingMissing() {
        // With a specified generation the spectrum file would not be looked at, so this has to be
        // 0 for the spectrum to count as missing.
        wp.generationspecified = 0;
        wp.spectrumfromfile = 1;
        wp.spectrumfile = (dir_ / "gone.spe").string();
        zonnecel.layer[0].material.Eg.law = LAW_FROM_FILE;
        zonnecel.layer[0].material.Eg.gradingfile = (dir_ / "gone.grd").string();
    }
    // Only queues the press; it takes effect when a later check opens the panel. Presses are
    // consumed in the order they were queued, so a test must queue them in the order the user
    // would act.
    void Press(int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = checkfilespanelhandle;
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    // Runs a panel check that is closed at once and returns the number of its lines; the lines of the next
    // panel check are made after them, so their controls follow on.
    int Probe() {
        Press(CHECKFILESPANEL_CLOSE);
        CanAllFilesBeFound(FILECHECK_PANEL);
        // An empty script shows that the Close press was consumed, and so that the panel really
        // opened.
        EXPECT_TRUE(ui::Headless()->scriptEmpty());
        // The repair button is the last of a line's four controls, so the id after the last repair
        // button is where the next check's first line begins. With no lines there is nothing to
        // count from and 0 is used.
        next_ = FileNotFoundControls[3].empty() ? 0 : FileNotFoundControls[3].back() + 1;
        return NumberOfFilesNotFoundLines;
    }
    // Control ids of line `line` (from 0) of the next panel check, whose lines follow `before` lines of checks
    // run after the probe.
    int Browse(int line, int before = 0) const { return next_ + 4 * (before + line) + 2; }
    int Repair(int line, int before = 0) const { return next_ + 4 * (before + line) + 3; }
    bool Visible(int control) const {
        int v = 0;
        ui::GetCtrlAttributeInt(checkfilespanelhandle, control, ui::ATTR_VISIBLE, v);
        return v != 0;
    }
    std::string Text(int control) const {
        std::string t;
        ui::GetCtrlVal(checkfilespanelhandle, control, t);
        return t;
    }
    int Number(int control) const {
        // Starts at -1, a value none of the counts checked here takes, so it cannot be mistaken
        // for a real 0.
        int v = -1;
        ui::GetCtrlVal(checkfilespanelhandle, control, v);
        return v;
    }

    fs::path dir_;
    int next_ = 0;
};

TEST_F(FileCheckPanel, ListsEachMissingFileUnderItsHeader) {
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    EXPECT_EQ(AllFilesFound, 0);
    EXPECT_EQ(NumberOfFilesNotFound, 2);
    EXPECT_EQ(Number(CHECKFILESPANEL_COUNT), 2);
    ASSERT_EQ(FileNotFoundData.size(), 2u);
    // The first index is the column and the second the line: 0 is the file's description, 1 the
    // message text, 2 Browse and 3 the repair button. The sizes are asserted because the checks
    // below index both lines.
    for (const auto& column : FileNotFoundControls) ASSERT_EQ(column.size(), 2u);

    EXPECT_EQ(Text(FileNotFoundControls[0][0]), "Spectrum file");
    EXPECT_EQ(Text(FileNotFoundControls[0][1]), "Eg grading file");
    std::string repair;
    ui::GetCtrlAttributeString(checkfilespanelhandle, FileNotFoundControls[3][0], ui::ATTR_LABEL_TEXT, repair);
    EXPECT_EQ(repair, "Set to standard AM1.5G spectrum");
    ui::GetCtrlAttributeString(checkfilespanelhandle, FileNotFoundControls[3][1], ui::ATTR_LABEL_TEXT, repair);
    EXPECT_EQ(repair, "Set grading to Linear");
    EXPECT_EQ(FileNotFoundData[0].kind, 1);
    EXPECT_EQ(FileNotFoundData[1].kind, 26);
    // The entry points at the file name inside the cell itself, not at a copy, so it identifies
    // the very field the line stands for.
    EXPECT_EQ(FileNotFoundData[1].fileField, &zonnecel.layer[0].material.Eg.gradingfile);

    // Headers above their first lines; rows 45 apart, a header taking 25 more.
    EXPECT_TRUE(Visible(CHECKFILESPANEL_WP_HEADER));
    EXPECT_TRUE(Visible(CHECKFILESPANEL_LAYER1_HEADER));
    EXPECT_FALSE(Visible(CHECKFILESPANEL_LAYER1_HEADER + 1));
    EXPECT_FALSE(Visible(CHECKFILESPANEL_LEFT_CONTACT_HEADER));
    EXPECT_FALSE(Visible(CHECKFILESPANEL_OVERFLOW));
    EXPECT_FALSE(Visible(CHECKFILESPANEL_CHECK_AGAIN));
    EXPECT_EQ(Text(CHECKFILESPANEL_LAYER1_HEADER), "Layer 1: absorber");
    // The working point header is at 45 and its line at 70. The next row starts 45 lower, at 115,
    // which the layer header takes, pushing the layer's own line down to 140.
    int top = 0;
    ui::GetCtrlAttributeInt(checkfilespanelhandle, CHECKFILESPANEL_LAYER1_HEADER, ui::ATTR_TOP, top);
    EXPECT_EQ(top, 45 + 25 + 45);
    ui::GetCtrlAttributeInt(checkfilespanelhandle, FileNotFoundControls[2][1], ui::ATTR_TOP, top);
    EXPECT_EQ(top, 45 + 25 + 45 + 25);

    // Every control of a line, and only those, names the line.
    EXPECT_EQ(DetermineNumberOfUnknownFile(FileNotFoundControls[2][1]), 1);
    EXPECT_EQ(DetermineNumberOfUnknownFile(FileNotFoundControls[3][0]), 0);
    EXPECT_EQ(DetermineNumberOfUnknownFile(CHECKFILESPANEL_CLOSE), -1);
}

TEST_F(FileCheckPanel, EachRepairTakesOneFileAndTheLastClosesThePanel) {
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    Press(Repair(0));
    // Were this press counted as a second repair, the count of two would reach 0 while the grading
    // file was still missing.
    Press(Repair(0));  // a line acts once
    Press(Repair(1));
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 1);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(AllFilesFound, 1);
    EXPECT_EQ(NumberOfFilesNotFound, 0);
    EXPECT_EQ(wp.spectrumfile, "AM1_5G 1 sun.spe");
    std::string box;
    // The repair has to reach the box on the main panel as well as wp, so that the two show the
    // same spectrum.
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE, box);
    EXPECT_EQ(box, "AM1_5G 1 sun.spe");
    EXPECT_EQ(zonnecel.layer[0].material.Eg.law, LAW_LINEAR);
    EXPECT_EQ(Text(FileNotFoundControls[1][0]), "File not found. Action taken:  Set to standard AM1.5G spectrum");
    int dimmed = 0;
    ui::GetCtrlAttributeInt(checkfilespanelhandle, FileNotFoundControls[3][1], ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    // The repaired problem passes the check.
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_COUNT), 1);
}

TEST_F(FileCheckPanel, RepairsOfGenerationFilterAbsorptionAndCapture) {
    wp.generationspecified = 1;
    wp.generationfromfile = 1;
    wp.generationfile = (dir_ / "gone.gen").string();
    wp.spectrumfromfile = 1;
    wp.spectrumfile = (dir_ / "gone.spe").string();
    ui::ResetTextBox(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE, wp.spectrumfile);
    zonnecel.leftContact.opticalFilter = 1;
    zonnecel.leftContact.wavelengthIndependent = 0;
    zonnecel.leftContact.filterfile = (dir_ / "gone.ftr").string();
    LayerParameters& layer = zonnecel.layer[0];
    layer.compositionMode = MATERIAL_PURE_A;
    layer.material.absorption.absorptionsourceA = 1;
    layer.material.absorption.absorptionfileA = (dir_ / "gone.abs").string();
    layer.srhteller = 1;
    IPV_Mode = 1;
    layer.srh[0][0].optCaptHoles.enabled = 1;
    layer.srh[0][0].optCaptHoles.fromModel = 0;
    layer.srh[0][0].optCaptHoles.filename = (dir_ / "gone.opt").string();
    // Four lines, not five: the missing spectrum is not listed because generation is specified. It
    // matters only after the generation repair switches back to illumination.
    ASSERT_EQ(Probe(), 4);
    EXPECT_EQ(Text(FileNotFoundControls[0][0]), "Generation file");
    EXPECT_EQ(Text(FileNotFoundControls[0][1]), "Filter file");
    EXPECT_EQ(Text(FileNotFoundControls[0][2]), "Absorption file pure A");
    EXPECT_EQ(Text(FileNotFoundControls[0][3]), "Optical capture file of h");
    // The presses go in line order, so the fourth repair is the one that brings the count to 0 and
    // closes the panel.
    for (int line = 0; line < 4; ++line) Press(Repair(line));
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 1);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(wp.generationspecified, 0);
    int generationSwitch = -1;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, generationSwitch);
    EXPECT_EQ(generationSwitch, 0);
    EXPECT_EQ(wp.spectrumfile, "AM1_5G 1 sun.spe");  // the illumination it falls back to needs a spectrum
    EXPECT_EQ(zonnecel.leftContact.wavelengthIndependent, 1);
    EXPECT_EQ(layer.material.absorption.absorptionsourceA, 0);
    EXPECT_EQ(layer.srh[0][0].optCaptHoles.fromModel, 1);
}

TEST_F(FileCheckPanel, BrowseReplacesTheFileOnlyWhenAnExistingOneIsChosen) {
    LayerParameters& layer = zonnecel.layer[0];
    layer.srhteller = 1;
    layer.srh[0][0].Nt.law = LAW_FROM_FILE;
    layer.srh[0][0].Nt.gradingfile = (dir_ / "gone.grd").string();
    ASSERT_EQ(Probe(), 1);
    EXPECT_EQ(Text(FileNotFoundControls[0][0]), "defect density");
    const std::string chosen = Existing("found.grd");
    // File choices and presses are queued separately, and each Browse takes the next choice. The
    // first is a cancelled dialog and the second a name that does not exist yet; both leave the
    // line open, so the same button can be pressed again. Only the third, an existing file,
    // settles the line and lets the check return 1.
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    Press(Browse(0));
    ui::Headless()->pushFile(ui::FILE_NEW, (dir_ / "new.grd").string());
    Press(Browse(0));
    ui::Headless()->pushFile(ui::FILE_EXISTING, chosen);
    Press(Browse(0));
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 1);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(layer.srh[0][0].Nt.gradingfile, chosen);
    // Choosing a file keeps the grading law, whereas the repair button would have changed it to
    // linear.
    EXPECT_EQ(layer.srh[0][0].Nt.law, LAW_FROM_FILE);
    // The message is cut at 120 characters, which a long temporary path can exceed, so the
    // expected text is cut the same way.
    EXPECT_EQ(Text(FileNotFoundControls[1][0]), ("Unfound file replaced with:  " + chosen).substr(0, 120));
}

TEST_F(FileCheckPanel, AChosenSpectrumRefreshesTheIlluminationAndKeepsTheOtherLines) {
    // The refresh runs a check of its own while the panel is open: the panel's lines and counts stay.
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    const std::string chosen = Existing("found.spe");
    ui::Headless()->pushFile(ui::FILE_EXISTING, chosen);
    Press(Browse(0));
    // The grading file is still missing after the spectrum is chosen, so the panel stays open and
    // needs this Close to end.
    Press(CHECKFILESPANEL_CLOSE);
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(wp.spectrumfile, chosen);
    std::string box;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE, box);
    EXPECT_EQ(box, chosen);
    // The count drops to 1 while the number of lines stays 2, because a settled line remains on
    // the panel.
    EXPECT_EQ(NumberOfFilesNotFound, 1);
    EXPECT_EQ(NumberOfFilesNotFoundLines, 2);
    ASSERT_EQ(FileNotFoundData.size(), 2u);
    EXPECT_EQ(FileNotFoundData[1].fileField, &zonnecel.layer[0].material.Eg.gradingfile);
    EXPECT_EQ(Number(CHECKFILESPANEL_COUNT), 1);
}

TEST_F(FileCheckPanel, CloseLeavesTheProblemAsItWasAndTheFilesUnfound) {
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    // Copies taken before the check, so that the comparison below is with the values as they were
    // and not with the live globals.
    const WorkPoint point = wp;
    const Profile eg = zonnecel.layer[0].material.Eg;
    Press(CHECKFILESPANEL_CLOSE);
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 0);
    EXPECT_EQ(AllFilesFound, 0);
    EXPECT_EQ(wp.spectrumfile, point.spectrumfile);
    EXPECT_EQ(zonnecel.layer[0].material.Eg.law, eg.law);
    EXPECT_EQ(zonnecel.layer[0].material.Eg.gradingfile, eg.gradingfile);

    // A repair, then close with one still missing: the repair stays, the result is 0.
    Press(Repair(0, 2));
    // The repair above skips 2 lines because the check just closed made two of its own after the
    // probe. Its button is therefore at next_ + 4 * 2 + 3, which is next_ + 11.
    Press(CHECKFILESPANEL_CLOSE);
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 0);
    EXPECT_EQ(NumberOfFilesNotFound, 1);
    EXPECT_EQ(wp.spectrumfile, "AM1_5G 1 sun.spe");
    EXPECT_EQ(zonnecel.layer[0].material.Eg.law, LAW_FROM_FILE);
}

TEST_F(FileCheckPanel, AShortPanelCountsTheRestAndCheckAgainListsThem) {
    LayerParameters& layer = zonnecel.layer[0];
    // Five profiles of the same layer share one missing file name. Each field still counts as a
    // file of its own, giving five missing files under a single header.
    Profile* graded[] = {&layer.composition, &layer.material.Eg, &layer.material.chi, &layer.material.eps,
                         &layer.material.Nc};
    for (Profile* p : graded) {
        p->law = LAW_FROM_FILE;
        p->gradingfile = (dir_ / "gone.grd").string();
    }
    // Rows at 70, 115, 160, 205, 250: room for the first three.
    ui::SetPanelAttribute(checkfilespanelhandle, ui::PATTR_HEIGHT, 80 + 160);
    // With a height of 240 the row at 160 still fits and the one at 205 does not. Three lines are
    // made, while NumberOfFilesNotFound covers all five and the overflow shows the remaining 2.
    ASSERT_EQ(Probe(), 3);
    EXPECT_EQ(NumberOfFilesNotFound, 5);
    EXPECT_EQ(Number(CHECKFILESPANEL_OVERFLOW), 2);
    EXPECT_TRUE(Visible(CHECKFILESPANEL_OVERFLOW));
    EXPECT_TRUE(Visible(CHECKFILESPANEL_CHECK_AGAIN));

    // The three listed repaired: the panel waits; check-again lists the other two, with room for both.
    for (int line = 0; line < 3; ++line) Press(Repair(line));
    Press(CHECKFILESPANEL_CHECK_AGAIN);
    // The probe made three lines and the panel check three more, so the lines that check-again
    // adds start at next_ + 12. The first repair button among them is at next_ + 15 and the second
    // at next_ + 19.
    Press(Repair(0, 3));
    Press(Repair(1, 3));
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 1);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    for (Profile* p : graded) EXPECT_EQ(p->law, LAW_LINEAR);
    EXPECT_EQ(Number(CHECKFILESPANEL_OVERFLOW), 0);
    EXPECT_FALSE(Visible(CHECKFILESPANEL_CHECK_AGAIN));
}

TEST_F(FileCheckPanel, NoPanelWhenNothingIsMissingOrMessagesAreLogged) {
    // A generation file that exists: the missing spectrum is not looked at.
    wp.generationspecified = 1;
    wp.generationfromfile = 1;
    wp.generationfile = Existing("here.gen");
    wp.spectrumfromfile = 1;
    wp.spectrumfile = (dir_ / "gone.spe").string();
    // No presses are queued, so this check has to return without opening the panel.
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 1);
    EXPECT_TRUE(ui::Headless()->failures().empty());

    SpectrumAndGradingMissing();
    // In this mode a result of 1 does not mean that the files exist: both are still missing, yet
    // the check passes and records no entries.
    ErrorMessageMode = 1;
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_PANEL), 1);
    EXPECT_TRUE(ui::Headless()->failures().empty());
    EXPECT_TRUE(FileNotFoundData.empty());
}

TEST_F(FileCheckPanel, ADoubleClickOnTheStatusOpensThePanel) {
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    // Queued before the double click, because the dispatch below runs the whole panel before it
    // returns.
    Press(Repair(0));
    Press(Repair(1));
    // The probe left files unfound, and in that state the status control carries this callback.
    // Once the last file is repaired the callback is taken off again, as the final check shows.
    ASSERT_EQ(ui::GetCtrlCallback(actiepanelhandle, ACTIEPANEL_STATUS), &CheckUnfoundFiles);
    ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_STATUS, ui::EVENT_LEFT_DOUBLE_CLICK);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(AllFilesFound, 1);
    EXPECT_NE(ui::GetCtrlCallback(actiepanelhandle, ACTIEPANEL_STATUS), &CheckUnfoundFiles);
}

}  // namespace

// OK on the cell panel goes through the check-files panel: the repaired cell is committed; closing the
// panel with a file still missing commits nothing.
class CellOkWithMissingFiles : public FileCheckPanel {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FileCheckPanel::SetUp());
        // Routes the editor's file check to the panel and passes on the cell it is given, so
        // repairs are made in the cell being edited and not directly in zonnecel.
        editorPanelHooks.checkFiles = [](int mode, CellDefinition* cell) { return CanAllFilesBeFound(mode, cell); };
    }
    void TearDown() override {
        // The hooks are global, so they are put back to their defaults before the base fixture is
        // torn down and later tests do not inherit this one.
        editorPanelHooks = EditorPanelHooks{};
        FileCheckPanel::TearDown();
    }
    // Queues OK on the cell panel. It has to come before the check-files presses, because that
    // panel opens only in response to OK.
    static void PressCellOk() {
        ui::HeadlessBackend::UserAction a;
        a.panel = cellpanelhandle;
        a.control = CELLPANEL_OK;
        ui::Headless()->pushUserAction(a);
    }
};

TEST_F(CellOkWithMissingFiles, RepairedFilesAreCommitted) {
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    PressCellOk();
    Press(Repair(0));
    Press(Repair(1));
    // Runs the whole exchange: the queued OK starts the file check, the two repairs settle it, and
    // the edited cell is then stored in zonnecel.
    SetProblem(cellpanelhandle, CELLPANEL_OK, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(AllFilesFound, 1);
    EXPECT_EQ(wp.spectrumfile, "AM1_5G 1 sun.spe");
    EXPECT_EQ(zonnecel.layer[0].material.Eg.law, LAW_LINEAR);
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_COUNT), 1);
}

TEST_F(CellOkWithMissingFiles, ClosingWithAFileMissingCommitsNothing) {
    SpectrumAndGradingMissing();
    ASSERT_EQ(Probe(), 2);
    // Kept as a copy, so the last check can tell whether the stored cell's file name changed.
    const std::string gradingfile = zonnecel.layer[0].material.Eg.gradingfile;
    PressCellOk();
    Press(Repair(1));  // the grading line: the repaired law is in the edit copy only
    Press(CHECKFILESPANEL_CLOSE);
    SetProblem(cellpanelhandle, CELLPANEL_OK, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // The spectrum line was never repaired, so the check fails and the edited cell is dropped
    // together with its repaired law.
    EXPECT_EQ(AllFilesFound, 0);
    EXPECT_EQ(zonnecel.layer[0].material.Eg.law, LAW_FROM_FILE);
    EXPECT_EQ(zonnecel.layer[0].material.Eg.gradingfile, gradingfile);
}
