// The illumination block of the working-point panels: the ideal current of a given generation and
// its attenuation, the dimming by the dark switch and the generation switch, the file selectors,
// and the exclusion of a given generation and the optical capture by defect levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "optics_fixture.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// At namespace scope because the stub that fills it must convert to a plain function pointer,
// which a lambda with captures cannot do. It outlives a single test, so SetUp clears it.
std::vector<int> checks;  // the modes the file check was asked for

// Runs each test on the program's own globals: the cell, the first working point, the two mode
// flags and the file check hook are copied in SetUp and put back in TearDown. Tests may therefore
// overwrite wp or zonnecel freely, but a further global changed by a new test needs its own saved
// copy here.
class Illumination : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only leaves that function; the macro makes this
        // one stop too, before it works on a half-prepared program.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterIlluminationCallbacks();
        ErrorMessageMode = 0;
        savedCheck = illuminationFileCheck;
        checks.clear();
        // The stub answers 1, all files found, and records the mode, so tests can tell both that a
        // check was requested and of which kind.
        illuminationFileCheck = [](int mode) {
            checks.push_back(mode);
            return 1;
        };
        savedCell = zonnecel;
        zonnecel.numberoflayers = 1;
        // In um: the cell is thicker than the 1 um profile of FlatProfile, so the whole profile
        // lies inside it.
        zonnecel.layer[0].material.d = 2.0;
        savedPoint = wp;
        savedIPV = IPV_Mode;
        savedMode = Generation_Mode;
        dir = opticstest::ScratchDirectory("veldo_illumination_panel");
        std::filesystem::create_directories(dir);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        illuminationFileCheck = savedCheck;
        zonnecel = savedCell;
        wp = savedPoint;
        IPV_Mode = savedIPV;
        Generation_Mode = savedMode;
        ErrorMessageMode = 0;
        std::filesystem::remove_all(dir);
        programtest::ProgramTest::TearDown();
    }
    // A generation file of two points, x = 0 and 1 um, both at 1e27 /(m3 s): S = 1e21 /(m2 s).
    std::string FlatProfile() {
        const std::filesystem::path path = dir / "flat.gen";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed to a reader.
        std::ofstream(path) << "0 1e27\n1 1e27\n";
        return path.string();
    }
    // Reads switches as well as numeric boxes; small integers are exact in a double, so switch
    // positions can be compared with EXPECT_EQ.
    static double Shown(int panel, int control) {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    // The start value -1 matches neither dimmed state, so a read that leaves it untouched fails
    // the comparison instead of passing as 0.
    static int Dimmed(int panel, int control) {
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, v);
        return v;
    }
    int (*savedCheck)(int) = nullptr;
    CellDefinition savedCell;
    WorkPoint savedPoint;
    int savedIPV = 0;
    int savedMode = 0;
    std::filesystem::path dir;
};

// q S in mA/cm2 for S = 1e21 /(m2 s): 1.602e-19 C x 1e21 /(m2 s) = 160.2 A/m2 = 16.02 mA/cm2.
constexpr double kIdeal = 1.602e-19 * 1e21 * 0.1;

// The ideal current must stay at 16.02 mA/cm2 whatever the attenuation, while the attenuated box
// follows it: 16.02 at 100 percent, 8.01 at 50 and 0 at 0.
TEST_F(Illumination, IdealCurrentOfAFileAtEveryAttenuation) {
    const int a = actiepanelhandle;
    wp.generationfile = FlatProfile();
    ui::SetCtrlVal(a, ACTIEPANEL_DARK, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_SOURCE, 1);
    for (double attenuation : {100.0, 50.0, 0.0}) {
        SCOPED_TRACE(attenuation);
        ui::SetCtrlVal(a, ACTIEPANEL_ATTENUATION, attenuation);
        wp.attenuation = attenuation;  // the reader would scale the rates by it
        ASSERT_EQ(0, SetGxMode(a, ACTIEPANEL_GENERATION_SOURCE, ui::EVENT_COMMIT, nullptr, 0, 0));
        EXPECT_EQ(1, wp.generationfromfile);
        EXPECT_NEAR(kIdeal, wp.idealcurrent, 1e-9);
        EXPECT_NEAR(kIdeal, Shown(a, ACTIEPANEL_IDEAL_CURRENT), 1e-9);
        EXPECT_NEAR(kIdeal * attenuation / 100.0, Shown(a, ACTIEPANEL_ATTENUATED_CURRENT), 1e-9);
    }
    // Ties the constant to a number written out by hand, so a slip in its unit conversion cannot
    // hide in the comparisons above, which all use it.
    EXPECT_NEAR(16.02, kIdeal, 1e-9);
    // The switch asked for a panel check each time, and the file stays chosen while all is found.
    EXPECT_EQ(std::vector<int>({1, 1, 1}), checks);
    EXPECT_EQ(1, Shown(a, ACTIEPANEL_GENERATION_SOURCE));
    // A missing file after the check falls back to the model.
    illuminationFileCheck = [](int) { return 0; };
    SetGxMode(a, ACTIEPANEL_GENERATION_SOURCE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0, wp.generationfromfile);
    EXPECT_EQ(0, Shown(a, ACTIEPANEL_GENERATION_SOURCE));
    int visible = -1;
    ui::GetCtrlAttributeInt(a, ACTIEPANEL_GENERATION_MODEL, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    ui::GetCtrlAttributeInt(a, ACTIEPANEL_SELECT_GENERATION, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);
}

// The current is put straight into secondwp, so no profile is integrated here and only the scaling
// is tested: 50 percent of 16.02 is 8.01.
TEST_F(Illumination, AttenuationScalesTheShownCurrent) {
    const int s = secondwppanelhandle;
    secondwp.idealcurrent = kIdeal;
    ui::SetCtrlVal(s, SECONDWPPANEL_DARK, 0);
    ui::SetCtrlVal(s, SECONDWPPANEL_ATTENUATION, 50.0);
    // Goes through the callback registered in SetUp, so the link between control and handler is
    // tested too; the call further down goes to the handler directly.
    ui::DispatchControlEvent(s, SECONDWPPANEL_ATTENUATION, ui::EVENT_COMMIT);
    EXPECT_EQ(50.0, secondwp.attenuation);
    EXPECT_NEAR(8.01, Shown(s, SECONDWPPANEL_ATTENUATED_CURRENT), 1e-9);
    // The attenuation is still 50 here, so the zero comes from the dark switch alone.
    ui::SetCtrlVal(s, SECONDWPPANEL_DARK, 1);
    UpdateAttenuation(s, SECONDWPPANEL_ATTENUATION, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0.0, Shown(s, SECONDWPPANEL_ATTENUATED_CURRENT));
}

TEST_F(Illumination, TheDarkSwitchAndTheGenerationSwitchDimTheBlocks) {
    const int a = actiepanelhandle;
    const std::vector<int> spectrum = {ACTIEPANEL_SPECTRUM_SOURCE,
                                       ACTIEPANEL_SPECTRUM_FILE,
                                       ACTIEPANEL_SELECT_SPECTRUM,
                                       ACTIEPANEL_SELECT_SPECTRUM_2,
                                       ACTIEPANEL_SPECTRUM_MODEL,
                                       ACTIEPANEL_SPECTRUM_LABEL,
                                       ACTIEPANEL_ND,
                                       ACTIEPANEL_TRANSMISSION,
                                       ACTIEPANEL_P_SPECTRUM,
                                       ACTIEPANEL_P_INCIDENT,
                                       ACTIEPANEL_CUTOFF,
                                       ACTIEPANEL_ILLUMINATION_SIDE};
    const std::vector<int> generation = {ACTIEPANEL_GENERATION_SOURCE, ACTIEPANEL_GENERATION_FILE,
                                         ACTIEPANEL_SELECT_GENERATION, ACTIEPANEL_GENERATION_MODEL,
                                         ACTIEPANEL_ATTENUATION,       ACTIEPANEL_IDEAL_CURRENT,
                                         ACTIEPANEL_ATTENUATED_CURRENT};
    // The cut-off window needs both an active spectrum block and the cut-off switch on, hence a
    // list apart from the spectrum controls.
    const std::vector<int> window = {ACTIEPANEL_CUTOFF_SHORT, ACTIEPANEL_CUTOFF_LONG, ACTIEPANEL_P_AFTERCUTOFF};
    // Three inputs, then the expected dimmed state of four groups. Dark dims everything. In the
    // light, a given generation dims the spectrum and its absence dims the generation block. The
    // row 0, 0, 0 leaves the spectrum active but dims the window, because the cut-off is off.
    const struct {
        int dark, given, cutoff;
        int mode, spectrum, generation, window;
    } rows[] = {
        {1, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 0},
        {0, 0, 0, 0, 0, 1, 1}, {0, 1, 1, 0, 1, 0, 1},
    };
    wp.idealcurrent = kIdeal;
    ui::SetCtrlVal(a, ACTIEPANEL_ATTENUATION, 100.0);
    for (const auto& r : rows) {
        // The three inputs as decimal digits: 101 is dark, not given, cut-off on; leading zeros
        // are dropped, so 11 is light, given, cut-off on.
        SCOPED_TRACE(r.dark * 100 + r.given * 10 + r.cutoff);
        // Set again for every row: the 0 expected in the dark then shows that the call cleared it,
        // and the 1 in the light that the call left it alone.
        ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP_AFTER_VOC, 1);
        ui::SetCtrlVal(a, ACTIEPANEL_DARK, r.dark);
        ui::SetCtrlVal(a, ACTIEPANEL_CUTOFF, r.cutoff);
        DimLightSourceBlocks(r.given, a);
        EXPECT_EQ(r.mode, Dimmed(a, ACTIEPANEL_GENERATION_MODE));
        for (int c : spectrum) EXPECT_EQ(r.spectrum, Dimmed(a, c)) << c;
        for (int c : generation) EXPECT_EQ(r.generation, Dimmed(a, c)) << c;
        for (int c : window) EXPECT_EQ(r.window, Dimmed(a, c)) << c;
        int visible = -1;
        int stop = -1;
        ui::GetCtrlAttributeInt(a, ACTIEPANEL_IV_STOP_AFTER_VOC, ui::ATTR_VISIBLE, visible);
        ui::GetCtrlVal(a, ACTIEPANEL_IV_STOP_AFTER_VOC, stop);
        EXPECT_EQ(r.dark == 1 ? 0 : 1, visible);
        EXPECT_EQ(r.dark == 1 ? 0 : 1, stop);
        EXPECT_EQ(r.dark == 1 ? 0.0 : kIdeal, Shown(a, ACTIEPANEL_ATTENUATED_CURRENT));
    }
}

TEST_F(Illumination, SelectorsAndTheirCancel) {
    const int a = actiepanelhandle;
    // A dimmed spectrum box takes no click: the scripted answer stays unused.
    ui::SetCtrlAttribute(a, ACTIEPANEL_SPECTRUM_FILE, ui::ATTR_DIMMED, 1);
    // A file dialog would consume this queued answer, so a script that is not empty afterwards
    // proves that none was opened.
    ui::Headless()->pushFile(ui::FILE_EXISTING, FlatProfile());
    SetSpectrumPath(a, ACTIEPANEL_SELECT_SPECTRUM, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_FALSE(ui::Headless()->scriptEmpty());
    // Discards the unused answer, which the next selector would otherwise take in place of the
    // cancel.
    ui::Headless()->reset();

    // A cancelled generation choice restores the box and gives -1.
    ui::ResetTextBox(a, ACTIEPANEL_GENERATION_FILE, "before.gen");
    wp.generationfile = "before.gen";
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    EXPECT_EQ(-1, SetGenerationPath(a, ACTIEPANEL_SELECT_GENERATION, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    std::string shown;
    ui::GetCtrlVal(a, ACTIEPANEL_GENERATION_FILE, shown);
    EXPECT_EQ("before.gen", shown);
    EXPECT_EQ("before.gen", wp.generationfile);

    // A chosen file is taken with its ideal current.
    const std::string chosen = FlatProfile();
    ui::SetCtrlVal(a, ACTIEPANEL_ATTENUATION, 100.0);
    wp.attenuation = 100.0;
    wp.generationfromfile = 1;
    // Starts at 0 so that the 1 expected below can only come from choosing the file.
    wp.generationspecified = 0;
    ui::Headless()->pushFile(ui::FILE_EXISTING, chosen);
    EXPECT_EQ(0, SetGenerationPath(a, ACTIEPANEL_SELECT_GENERATION, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    ui::GetCtrlVal(a, ACTIEPANEL_GENERATION_FILE, shown);
    EXPECT_EQ(chosen, shown);
    EXPECT_EQ(chosen, wp.generationfile);
    EXPECT_EQ("flat.gen", wp.generationfilename);
    EXPECT_EQ(1, wp.generationspecified);
    EXPECT_NEAR(kIdeal, Shown(a, ACTIEPANEL_IDEAL_CURRENT), 1e-9);
}

// Switching to a given generation while IPV_Mode is 1 needs consent when messages are shown, and
// happens with a logged message when they are not.
TEST_F(Illumination, AGivenGenerationExcludesOpticalCapture) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_DARK, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_SOURCE, 0);
    // Asked and declined: the working point stays illuminated.
    IPV_Mode = 1;
    ErrorMessageMode = 0;
    // The control already has its new value when the callback runs, as after a user's click, so
    // declining must also turn the switch back.
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODE, 1);
    ui::Headless()->pushConfirm(0);
    SpecifyIlluminationOrGeneration(a, ACTIEPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The queued refusal has been used, which proves that the question was asked.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(0, Shown(a, ACTIEPANEL_GENERATION_MODE));
    EXPECT_EQ(0, Generation_Mode);
    EXPECT_EQ(0, wp.generationspecified);
    EXPECT_EQ(1, IPV_Mode);
    EXPECT_EQ(0, Dimmed(a, ACTIEPANEL_SPECTRUM_SOURCE));

    // Messages logged instead of shown: the change is made and reported.
    ErrorMessageMode = 1;
    // Compared as a difference, so messages counted earlier do not matter.
    const int logged = ErrorMessageNumber;
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODE, 1);
    SpecifyIlluminationOrGeneration(a, ACTIEPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr, 0, -3);
    EXPECT_EQ(1, Generation_Mode);
    EXPECT_EQ(1, wp.generationspecified);
    EXPECT_EQ(0, IPV_Mode);
    EXPECT_EQ(logged + 1, ErrorMessageNumber);
    EXPECT_EQ(1, Dimmed(a, ACTIEPANEL_SPECTRUM_SOURCE));
    EXPECT_EQ(0, Dimmed(a, ACTIEPANEL_GENERATION_SOURCE));
    CloseErrorLog();
    ResetErrorReporting();
    // Back to the illumination: the check is the caller's quiet one.
    checks.clear();
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODE, 0);
    SpecifyIlluminationOrGeneration(a, ACTIEPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr, 0, -3);
    EXPECT_EQ(0, Generation_Mode);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(checks.empty());
    // The -3 passed as the last argument arrives at the check as mode 3, whereas the generation
    // source switch, called with 0, asked for mode 1.
    EXPECT_EQ(3, checks.front());
}

}  // namespace
