// The working point's defaults and its check of the file names on the action panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "datafiles/workpoint_files.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Runs InitialiseWorkPoint against the loaded panels and a program directory of the test's own,
// and checks what it stores in the point and what it writes back to the text boxes. The fixture
// makes def, spectrum and generation directories and points the program at them, so that names
// typed in a box are looked up there. A test writes its files, fills the boxes, initialises a
// point and compares paths and box texts. Panels, directory settings and the global points are
// shared by the whole process, so the set-up must come before any box is touched.
class WorkPointInit : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside the loader only leaves the loader itself; the macro passes it on,
        // so that set-up stops here and the test body does not run without panels.
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        // Test name and process number together keep tests that run at the same time apart: the
        // test Defaults in process 4711 gets veldo_workpoint_Defaults_4711.
        program_ = fs::temp_directory_path() /
                   ("veldo_workpoint_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(::getpid()));
        // Process numbers come round again, so a directory left by a broken-off run could bring
        // old files into the lookups. Removing a path that does not exist is no error.
        fs::remove_all(program_);
        for (const char* d : {"def", "spectrum", "generation"}) fs::create_directories(program_ / d);
        SetVELDODirectories(program_.string());
    }
    void TearDown() override {
        fs::remove_all(program_);
        // The directory setting outlives the test; without this, later tests in the same process
        // would look for files under a directory that has just been removed.
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        ui::ResetModel();
    }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the point is initialised.
    void write(const fs::path& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }
    void setBox(int control, const std::string& text) { ui::ResetTextBox(actiepanelhandle, control, text); }
    std::string box(int panel, int control) {
        std::string text;
        ui::GetCtrlVal(panel, control, text);
        return text;
    }
    // Only the path is built here. The set-up does not create this file, so the tests expect the
    // default to be stored even when no such file exists.
    std::string defaultSpectrum() const { return (program_ / "spectrum" / "AM1_5G 1 sun.spe").string(); }
    std::string defaultGeneration() const { return (program_ / "generation" / "*.gen").string(); }
    fs::path program_;
};

TEST_F(WorkPointInit, Defaults) {
    WorkPoint p;
    // The start values differ from the expected defaults (T is 1 here, 300 afterwards), so a
    // default that is not assigned shows up. The seven from numberofpoints on, without the
    // spectrum model's number, must come through unchanged.
    p.T = 1.0;
    p.f = 5.0;
    p.dark = 0;
    p.illuminatedfrom = 0;
    p.spectrummodel.modelnumber = 44;
    p.numberofpoints = 17;
    p.P_spectrum = 1000.0;
    p.P_aftercutoff = 900.0;
    p.P_incident = 90.0;
    p.allowreferencechange = 1;
    p.Vappliedto = 1;
    p.referencesystem = 0;
    InitialiseWorkPoint(&p);
    EXPECT_EQ(p.T, 300.0);
    EXPECT_EQ(p.V, 0.0);
    EXPECT_EQ(p.f, 1e6);
    EXPECT_EQ(p.ND, 0.0);
    EXPECT_EQ(p.dark, 1);
    EXPECT_EQ(p.illuminatedfrom, 1);
    EXPECT_EQ(p.spectrumcutoff, 0);
    EXPECT_EQ(p.shortlambda, 200.0);
    EXPECT_EQ(p.longlambda, 2000.0);
    EXPECT_EQ(p.generationspecified, 0);
    EXPECT_EQ(p.attenuation, 100.0);
    EXPECT_EQ(p.idealcurrent, 0.0);
    EXPECT_EQ(p.seriesresistance, 0);
    EXPECT_EQ(p.Rs, 0.0);
    EXPECT_EQ(p.shuntconductance, 0);
    EXPECT_EQ(p.Gsh, 0.0);
    EXPECT_EQ(p.spectrumfromfile, 1);
    EXPECT_EQ(p.generationfromfile, 0);
    EXPECT_EQ(p.spectrummodel.modelname, "analytical model for the spectrum");
    EXPECT_EQ(p.spectrummodel.kind, 0);
    EXPECT_EQ(p.spectrummodel.modelnumber, 42);
    EXPECT_EQ(p.generationmodel.modelname, "analytical model for the generation G(x)");
    EXPECT_EQ(p.generationmodel.kind, 1);
    EXPECT_EQ(p.generationmodel.modelnumber, 21);
    // Left as they were: the panel readers fill them.
    EXPECT_EQ(p.numberofpoints, 17);
    EXPECT_EQ(p.P_spectrum, 1000.0);
    EXPECT_EQ(p.P_aftercutoff, 900.0);
    EXPECT_EQ(p.P_incident, 90.0);
    EXPECT_EQ(p.allowreferencechange, 1);
    EXPECT_EQ(p.Vappliedto, 1);
    EXPECT_EQ(p.referencesystem, 0);
}

TEST_F(WorkPointInit, EmptyBoxesGiveTheDefaultFiles) {
    setBox(ACTIEPANEL_PROBLEM_FILE, "");
    setBox(ACTIEPANEL_SPECTRUM_FILE, "");
    setBox(ACTIEPANEL_GENERATION_FILE, "");
    WorkPoint p;
    InitialiseWorkPoint(&p);
    // The problem file has no default path: this text stands for a problem without a file, so it
    // carries no directory, unlike the two defaults below.
    EXPECT_EQ(p.deffilename, "new problem");
    EXPECT_EQ(p.spectrumfile, defaultSpectrum());
    EXPECT_EQ(p.spectrumfilename, "AM1_5G 1 sun.spe");
    EXPECT_EQ(p.generationfile, defaultGeneration());
    EXPECT_EQ(p.generationfilename, "*.gen");
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE), "new problem");
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE), defaultSpectrum());
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_GENERATION_FILE), defaultGeneration());
}

// A bare name found in its kind's directory is stored with that directory; the box keeps the
// text as typed.
TEST_F(WorkPointInit, BareNamesAreStoredWithTheirDirectory) {
    // The files need some content: a spectrum file of length zero counts as not found, as the
    // empty.spe case further down shows.
    write(program_ / "spectrum" / "lamp.spe", "400 1\n500 2\n");
    write(program_ / "generation" / "profile.gen", "0 1e20\n1 1e19\n");
    write(program_ / "def" / "cell.def", "layers : 1\n");
    setBox(ACTIEPANEL_SPECTRUM_FILE, "lamp.spe");
    setBox(ACTIEPANEL_GENERATION_FILE, "profile.gen");
    setBox(ACTIEPANEL_PROBLEM_FILE, "cell.def");
    WorkPoint p;
    InitialiseWorkPoint(&p);
    EXPECT_EQ(p.spectrumfile, (program_ / "spectrum" / "lamp.spe").string());
    EXPECT_EQ(p.spectrumfilename, "lamp.spe");
    EXPECT_EQ(p.generationfile, (program_ / "generation" / "profile.gen").string());
    EXPECT_EQ(p.generationfilename, "profile.gen");
    // Despite its name, deffilename holds the whole path. Only the spectrum and the generation
    // keep a separate bare name beside it.
    EXPECT_EQ(p.deffilename, (program_ / "def" / "cell.def").string());
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE), "lamp.spe");
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE), "cell.def");
}

// Names from files written on a case-blind system find their file whatever its case.
TEST_F(WorkPointInit, CaseOfABareNameDoesNotMatter) {
    write(program_ / "spectrum" / "Lamp.spe", "400 1\n");
    setBox(ACTIEPANEL_SPECTRUM_FILE, "LAMP.SPE");
    WorkPoint p;
    InitialiseWorkPoint(&p);
    // The stored path has the spelling on disk, not the typed one; on a case-sensitive file system
    // LAMP.SPE would not open the file.
    EXPECT_EQ(p.spectrumfile, (program_ / "spectrum" / "Lamp.spe").string());
}

// Missing, empty and pattern names fall back to the defaults; a full path that exists is kept.
TEST_F(WorkPointInit, NamesThatFindNoFileAreReplaced) {
    write(program_ / "spectrum" / "empty.spe", "");
    // This file lies beside the spectrum directory, not in it, so a search for bare names there
    // cannot find it and only the full path leads to it.
    write(program_ / "elsewhere.spe", "400 1\n");
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"missing.spe", defaultSpectrum()},
        {"empty.spe", defaultSpectrum()},
        {(program_ / "nodir" / "x.spe").string(), defaultSpectrum()},
        {(program_ / "elsewhere.spe").string(), (program_ / "elsewhere.spe").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setBox(ACTIEPANEL_SPECTRUM_FILE, c.text);
        // A new point for each case keeps a path stored by the case before from passing as the
        // result of this one.
        WorkPoint p;
        InitialiseWorkPoint(&p);
        EXPECT_EQ(p.spectrumfile, c.expected);
    }
    // The generation pattern names no file: it is put back again.
    setBox(ACTIEPANEL_GENERATION_FILE, defaultGeneration());
    WorkPoint p;
    InitialiseWorkPoint(&p);
    EXPECT_EQ(p.generationfile, defaultGeneration());
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_GENERATION_FILE), defaultGeneration());
    // The remark line of a new problem is no file either.
    setBox(ACTIEPANEL_PROBLEM_FILE, "Problem file: new problem");
    InitialiseWorkPoint(&p);
    EXPECT_EQ(p.deffilename, "new problem");
    EXPECT_EQ(box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE), "new problem");
}

// Whatever point is initialised, the action panel is read (and reset), not the second panel.
TEST_F(WorkPointInit, SecondPointReadsTheActionPanel) {
    write(program_ / "spectrum" / "lamp.spe", "400 1\n");
    setBox(ACTIEPANEL_SPECTRUM_FILE, "lamp.spe");
    // No other.spe exists, so reading the wrong panel would not give the path of lamp.spe expected
    // below.
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_FILE, "other.spe");
    // The text is read back instead of assumed, so the last check compares the box with its own
    // earlier state.
    const std::string secondBefore = box(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_FILE);
    InitialiseWorkPoint(&secondwp);
    EXPECT_EQ(secondwp.spectrumfile, (program_ / "spectrum" / "lamp.spe").string());
    EXPECT_EQ(secondwp.f, 1e6);
    EXPECT_EQ(box(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_FILE), secondBefore);
}

// Working points are plain values: a copy is independent of its source.
TEST_F(WorkPointInit, CopiesAreIndependent) {
    // Initialising gives T = 300 and a first generation parameter of 1, the numbers that the copy
    // must still hold after the source is changed.
    InitialiseWorkPoint(&wp);
    wp_vorig = wp;
    wp.T = 350.0;
    wp.spectrumfile = "changed";
    // An element inside a nested model is changed as well, since a copy that shared its storage
    // would show the 7 here while T still looked right.
    wp.generationmodel.values[0] = 7.0;
    EXPECT_EQ(wp_vorig.T, 300.0);
    EXPECT_NE(wp_vorig.spectrumfile, "changed");
    EXPECT_EQ(wp_vorig.generationmodel.values[0], 1.0);
}

}  // namespace
