// The action-list file: a saved list loads into fresh panels and saves again to the same bytes,
// the reader's keyword rules and follow-ups, and files that break off or are no text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "app/action_list.h"
#include "app/action_panel.h"
#include "app/scale_settings.h"
#include "app/second_workpoint_file.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_scalepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/model_table_panel.h"
#include "tests/support/settings_file_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int kActionNumbers[] = {
    ACTIEPANEL_TEMPERATURE,   ACTIEPANEL_VOLTAGE,      ACTIEPANEL_FREQUENCY,    ACTIEPANEL_CUTOFF_SHORT,
    ACTIEPANEL_CUTOFF_LONG,   ACTIEPANEL_ND,           ACTIEPANEL_TRANSMISSION, ACTIEPANEL_ATTENUATION,
    ACTIEPANEL_IV_START,      ACTIEPANEL_IV_STOP,      ACTIEPANEL_IV_INCREMENT, ACTIEPANEL_CV_START,
    ACTIEPANEL_CV_STOP,       ACTIEPANEL_CV_INCREMENT, ACTIEPANEL_CF_START,     ACTIEPANEL_CF_STOP,
    ACTIEPANEL_CF_PER_DECADE, ACTIEPANEL_QE_START,     ACTIEPANEL_QE_STOP,      ACTIEPANEL_QE_INCREMENT,
    ACTIEPANEL_RSH,           ACTIEPANEL_GSH};
constexpr int kActionIntegers[] = {ACTIEPANEL_LIGHT_RAMP_STEPS,
                                   ACTIEPANEL_DARK,
                                   ACTIEPANEL_CUTOFF,
                                   ACTIEPANEL_PAUSE,
                                   ACTIEPANEL_IV_POINTS,
                                   ACTIEPANEL_IV_ON,
                                   ACTIEPANEL_IV_STOP_AFTER_VOC,
                                   ACTIEPANEL_CV_POINTS,
                                   ACTIEPANEL_CV_ON,
                                   ACTIEPANEL_MIS_CV_ON,
                                   ACTIEPANEL_CF_POINTS,
                                   ACTIEPANEL_CF_ON,
                                   ACTIEPANEL_QE_POINTS,
                                   ACTIEPANEL_QE_ON,
                                   ACTIEPANEL_GENERATION_MODE,
                                   ACTIEPANEL_SPECTRUM_SOURCE,
                                   ACTIEPANEL_GENERATION_SOURCE,
                                   ACTIEPANEL_SPECTRUM_MODEL,
                                   ACTIEPANEL_GENERATION_MODEL};
constexpr int kSecondNumbers[] = {SECONDWPPANEL_TEMPERATURE, SECONDWPPANEL_VOLTAGE, SECONDWPPANEL_CUTOFF_SHORT,
                                  SECONDWPPANEL_CUTOFF_LONG, SECONDWPPANEL_ND,      SECONDWPPANEL_TRANSMISSION,
                                  SECONDWPPANEL_ATTENUATION};
constexpr int kSecondIntegers[] = {SECONDWPPANEL_NUMBER_OF_POINTS, SECONDWPPANEL_DARK,
                                   SECONDWPPANEL_CUTOFF,           SECONDWPPANEL_GENERATION_MODE,
                                   SECONDWPPANEL_SPECTRUM_SOURCE,  SECONDWPPANEL_GENERATION_SOURCE,
                                   SECONDWPPANEL_SPECTRUM_MODEL,   SECONDWPPANEL_GENERATION_MODEL};

double Number(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v + 0.0;  // -0 and 0 are the same setting
}

int Whole(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

class ActionList : public programtest::SettingsFileTest {
protected:
    ActionList() : SettingsFileTest("veldo_act_") {}
    // Both panels, the light fields of both working points and the model catalogue.
    static std::string Digest() {
        std::ostringstream o;
        o.precision(12);
        for (int c : kActionNumbers) o << Number(actiepanelhandle, c) << ' ';
        for (int c : kActionIntegers) o << Whole(actiepanelhandle, c) << ' ';
        o << "| ";
        for (int c : kSecondNumbers) o << Number(secondwppanelhandle, c) << ' ';
        for (int c : kSecondIntegers) o << Whole(secondwppanelhandle, c) << ' ';
        for (const WorkPoint* w : {&wp, &secondwp})
            o << "| " << w->generationspecified << ' ' << w->generationfromfile << ' ' << w->spectrumfromfile << ' '
              << w->generationfile << ' ' << w->spectrumfile << ' ' << w->generationmodel.modelnumber << ' '
              << w->spectrummodel.modelnumber << ' ';
        o << "|";
        for (const ModelParameters& m : ActualModelParameters)
            for (double v : m.values) o << ' ' << v;
        return o.str();
    }
    static int GenerationModelWithMostParameters() {
        int best = 21;
        for (int n = 21; n <= 27; ++n)
            if (ModelNumberOfParameters(n) > ModelNumberOfParameters(best)) best = n;
        return best;
    }
};

TEST_F(ActionList, SavedListLoadsIntoFreshPanelsAndSavesTheSameBytes) {
    const int model = GenerationModelWithMostParameters();
    const int a = actiepanelhandle;
    const int s = secondwppanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_TEMPERATURE, 285.25);
    ui::SetCtrlVal(a, ACTIEPANEL_VOLTAGE, 0.35);
    ui::SetCtrlVal(a, ACTIEPANEL_LIGHT_RAMP_STEPS, 13);
    ui::SetCtrlVal(a, ACTIEPANEL_DARK, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_CUTOFF, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_CUTOFF_SHORT, 400.0);
    ui::SetCtrlVal(a, ACTIEPANEL_CUTOFF_LONG, 1200.0);
    ui::SetCtrlVal(a, ACTIEPANEL_ND, 2.0);
    ui::SetCtrlVal(a, ACTIEPANEL_TRANSMISSION, 1.0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_SOURCE, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODEL, model);
    for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) ui::SetCtrlVal(a, c, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_START, -0.2);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP, 0.8);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_POINTS, 11);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_INCREMENT, 0.1);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_START, 1e3);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_STOP, 1e5);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_PER_DECADE, 10.0);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_POINTS, 21);
    // A count whose increment is written rounded (700 nm / 1499 = 0.467 nm, written 0.47): the
    // count is kept, not re-derived from the rounded increment (which gave 1490).
    ui::SetCtrlVal(a, ACTIEPANEL_QE_START, 300.0);
    ui::SetCtrlVal(a, ACTIEPANEL_QE_STOP, 1000.0);
    ui::SetCtrlVal(a, ACTIEPANEL_QE_POINTS, 1500);
    UpdateNumberOfPoints(a, ACTIEPANEL_QE_POINTS, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlVal(s, SECONDWPPANEL_TEMPERATURE, 330.0);
    ui::SetCtrlVal(s, SECONDWPPANEL_NUMBER_OF_POINTS, 9);
    ModelParameters& entry = ActualModelParameters[ModelNumberToActualParametersIndex(model)];
    for (int i = 0; i < ModelNumberOfParameters(model); ++i)
        entry.values[static_cast<std::size_t>(i)] = 2.5e2 * (i + 1) + 0.5;

    ASSERT_EQ(0, SaveActionListFile(Path("first.act"), 1));
    const std::string first = Bytes(Path("first.act"));
    const std::string before = Digest();
    EXPECT_EQ(std::string::npos, first.find("\nspectrum model")) << "G(x) from a model writes no spectrum lines";
    EXPECT_EQ(std::string::npos, first.find("\nincident spectrum"));
    EXPECT_NE(std::string::npos, first.find("\nFrequency :   1.0000e+06 Hz\n"));
    EXPECT_NE(std::string::npos, first.find("\nQE_points : 1500\nQE_increment :     0.47 nm\n")) << first;

    ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    InitialiseModelParameters();
    FillStartUpModelRings();
    wp = WorkPoint{};
    secondwp = WorkPoint{};
    EXPECT_EQ(0, SetActionPanelFromFile(Path("first.act")));
    ASSERT_EQ(0, SaveActionListFile(Path("second.act"), 1));
    EXPECT_EQ(first, Bytes(Path("second.act")));
    EXPECT_EQ(before, Digest());
}

// The neutral density is taken from its own line, not from the transmission rounded to four
// decimals, and the second working point's spectrum file is written where its panel's box shows
// none: a reloaded list gives the same light and saves the same bytes.
TEST_F(ActionList, NeutralDensityAndSecondSpectrumGoRoundUnchanged) {
    const int a = actiepanelhandle;
    const int s = secondwppanelhandle;
    for (const auto& [panel, dark, nd] : {std::tuple{a, ACTIEPANEL_DARK, ACTIEPANEL_ND},
                                          std::tuple{s, SECONDWPPANEL_DARK, SECONDWPPANEL_ND}}) {
        ui::SetCtrlVal(panel, dark, 0);
        ui::SetCtrlVal(panel, nd, 0.3);
        UpdateIllumination(panel, nd, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    ASSERT_EQ(0.3, Number(s, SECONDWPPANEL_ND));
    ui::SetCtrlVal(s, SECONDWPPANEL_GENERATION_MODE, 0);
    ui::SetCtrlVal(s, SECONDWPPANEL_SPECTRUM_SOURCE, 1);
    ui::ResetTextBox(s, SECONDWPPANEL_SPECTRUM_FILE, "");
    secondwp.spectrumfilename = "AM1_5G 1 sun.spe";
    secondwp.spectrumfile = VELDO_SPECTRUM_DIRECTORY + "/AM1_5G 1 sun.spe";
    ASSERT_EQ(0, SaveActionListFile(Path("first.act"), 0));
    const std::string first = Bytes(Path("first.act"));
    EXPECT_NE(std::string::npos, first.find("\nSecondworkpoint incident spectrum from file :AM1_5G 1 sun.spe\n"));

    ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    InitialiseModelParameters();
    FillStartUpModelRings();
    wp = WorkPoint{};
    secondwp = WorkPoint{};
    ui::Headless()->clearTranscript();
    EXPECT_EQ(0, SetActionPanelFromFile(Path("first.act")));
    for (const std::string& said : ui::Headless()->transcript()) ADD_FAILURE() << said;
    // The panels were loaded anew: their handles are new.
    EXPECT_EQ(0.3, Number(actiepanelhandle, ACTIEPANEL_ND));
    EXPECT_EQ(0.3, Number(secondwppanelhandle, SECONDWPPANEL_ND));
    EXPECT_EQ(0.3, wp.ND);
    EXPECT_EQ(0.3, secondwp.ND);
    EXPECT_EQ("AM1_5G 1 sun.spe", secondwp.spectrumfilename);
    ASSERT_EQ(0, SaveActionListFile(Path("second.act"), 0));
    EXPECT_EQ(first, Bytes(Path("second.act")));
}

// The load and save buttons of the action, second working-point and scale panels are bound to their
// file routines; a click on the action panel's load button with a file chosen loads that list.
TEST_F(ActionList, PanelButtonsReachTheFileRoutines) {
    RegisterActionListCallbacks();
    RegisterScaleSettingsCallbacks();
    RegisterSecondWorkpointFileCallbacks();
    ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    const struct {
        int panel;
        int control;
        const char* callback;
    } buttons[] = {
        {actiepanelhandle, ACTIEPANEL_LOAD_ACTION_LIST, "LoadActionList"},
        {actiepanelhandle, ACTIEPANEL_SAVE_ACTION_LIST, "SaveActionList"},
        {secondwppanelhandle, SECONDWPPANEL_LOAD, "LoadWP2Settings"},
        {secondwppanelhandle, SECONDWPPANEL_SAVE, "SaveWP2Settings"},
        {scalepanelhandle, SCALEPANEL_LOAD, "LoadScaleSettings"},
        {scalepanelhandle, SCALEPANEL_SAVE, "SaveScaleSettings"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.callback);
        ASSERT_NE(ui::FindControlCallback(b.callback), nullptr);
        EXPECT_EQ(ui::GetCtrlCallback(b.panel, b.control), ui::FindControlCallback(b.callback));
    }
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_TEMPERATURE, 300.0);
    ui::Headless()->pushFile(ui::FILE_EXISTING, Write("click.act", "TEMPERATURE : 280\n"));
    EXPECT_EQ(0, ui::GetCtrlCallback(a, ACTIEPANEL_LOAD_ACTION_LIST)(a, ACTIEPANEL_LOAD_ACTION_LIST,
                                                                     ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(280.0, Number(a, ACTIEPANEL_TEMPERATURE));
}

TEST_F(ActionList, KeywordsAndFollowUps) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_TEMPERATURE, 300.0);
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, 300.0);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_START, 0.0);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP, 1.0);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_POINTS, 11);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_INCREMENT, 0.1);
    ui::SetCtrlVal(a, ACTIEPANEL_SPECTRUM_SOURCE, 1);

    EXPECT_EQ(0, SetActionPanelFromFile(Write("one.act", " Temperature : 250\nTEMPERATURE : 280\n")));
    EXPECT_EQ(280.0, Number(a, ACTIEPANEL_TEMPERATURE));

    EXPECT_EQ(0, SetActionPanelFromFile(Write("two.act", "Secondworkpoint Temperature : 310\n")));
    EXPECT_EQ(280.0, Number(a, ACTIEPANEL_TEMPERATURE));
    EXPECT_EQ(310.0, Number(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE));

    EXPECT_EQ(0, SetActionPanelFromFile(Write("three.act", "Gsh : 0.001\n")));
    EXPECT_DOUBLE_EQ(0.001, Number(a, ACTIEPANEL_GSH));
    EXPECT_NEAR(1000.0, Number(a, ACTIEPANEL_RSH), 1e-9);

    // The increment read last decides the number of points: (1 - 0) / 0.05 + 1.
    EXPECT_EQ(0, SetActionPanelFromFile(Write("four.act", "IV_points : 41\nIV_increment : 0.05\n")));
    EXPECT_EQ(21, Whole(a, ACTIEPANEL_IV_POINTS));

    // An increment that only repeats, in its written digits, the one the count read before it gives
    // leaves the count: 700 nm / 1499 = 0.467 nm, written 0.47 (which alone gives 1490 points).
    EXPECT_EQ(0, SetActionPanelFromFile(Write("six.act", "QE_startlambda : 300\nQE_stoplambda : 1000\n"
                                                         "QE_points : 1500\nQE_increment : 0.47\n")));
    EXPECT_EQ(1500, Whole(a, ACTIEPANEL_QE_POINTS));

    // A start or stop after the count (or without one) takes the count from the increment, as the
    // panel does when a start is typed; a list that gave the QE range only (the count kept at 21
    // beside an increment of 30 nm) saved a count that its reload made 11.
    ui::SetCtrlVal(a, ACTIEPANEL_QE_POINTS, 21);
    ui::SetCtrlVal(a, ACTIEPANEL_QE_INCREMENT, 30.0);
    EXPECT_EQ(0, SetActionPanelFromFile(Write("seven.act", "QE_startlambda : 300\nQE_stoplambda : 0\n")));
    EXPECT_EQ(11, Whole(a, ACTIEPANEL_QE_POINTS));
    EXPECT_EQ(30.0, Number(a, ACTIEPANEL_QE_INCREMENT));
    EXPECT_EQ(0, SetActionPanelFromFile(Write("eight.act", "IV_points : 11\nIV_increment : 0.1\nIV_stopV : 2\n")));
    EXPECT_EQ(21, Whole(a, ACTIEPANEL_IV_POINTS));
    ASSERT_EQ(0, SaveActionListFile(Path("seven-first.act"), 0));
    ASSERT_EQ(0, SetActionPanelFromFile(Path("seven-first.act")));
    ASSERT_EQ(0, SaveActionListFile(Path("seven-second.act"), 0));
    EXPECT_EQ(Bytes(Path("seven-first.act")), Bytes(Path("seven-second.act")));

    // A transmission just above 100 % gives a small negative density; its line is written as 0
    // (a "-0.0000" was read back as zero and written "0.0000" by the next save).
    EXPECT_EQ(0, SetActionPanelFromFile(Write("nine.act", "transmission : 100.002\n")));
    EXPECT_LT(Number(a, ACTIEPANEL_ND), 0.0);
    ASSERT_EQ(0, SaveActionListFile(Path("nine-first.act"), 0));
    EXPECT_NE(std::string::npos, Bytes(Path("nine-first.act")).find("\nneutral density :     0.0000\n"));
    ASSERT_EQ(0, SetActionPanelFromFile(Path("nine-first.act")));
    ASSERT_EQ(0, SaveActionListFile(Path("nine-second.act"), 0));
    EXPECT_EQ(Bytes(Path("nine-first.act")), Bytes(Path("nine-second.act")));

    // A number of 63 digits or more was cut by the writer and read back as another number.
    EXPECT_EQ(0, SetActionPanelFromFile(Write("ten.act", "Voltage : 8.9e63\n")));
    ASSERT_EQ(0, SaveActionListFile(Path("ten-first.act"), 0));
    EXPECT_NE(std::string::npos, Bytes(Path("ten-first.act")).find(".0000 V\n"));
    ASSERT_EQ(0, SetActionPanelFromFile(Path("ten-first.act")));
    ASSERT_EQ(0, SaveActionListFile(Path("ten-second.act"), 0));
    EXPECT_EQ(Bytes(Path("ten-first.act")), Bytes(Path("ten-second.act")));
    ui::SetCtrlVal(a, ACTIEPANEL_VOLTAGE, 0.0);

    // A start with more digits than its line holds (-1.000115 V, written -1.0001): the increment is
    // written as the written start gives it (0.100005 V); the one of the full start (0.100006) was
    // applied on reload and written 0.100005 by the next save.
    EXPECT_EQ(0, SetActionPanelFromFile(Write("eleven.act", "CV_points : 21\nCV_stopV : 1\nCV_startV : -1.000115\n")));
    EXPECT_EQ(21, Whole(a, ACTIEPANEL_CV_POINTS));
    ASSERT_EQ(0, SaveActionListFile(Path("eleven-first.act"), 0));
    EXPECT_NE(std::string::npos, Bytes(Path("eleven-first.act")).find("\nCV_increment :     0.100005 V\n"));
    ASSERT_EQ(0, SetActionPanelFromFile(Path("eleven-first.act")));
    ASSERT_EQ(0, SaveActionListFile(Path("eleven-second.act"), 0));
    EXPECT_EQ(Bytes(Path("eleven-first.act")), Bytes(Path("eleven-second.act")));

    // A second spectrum's file part beginning with blanks (after a directory or a quote) or ending
    // with carriage returns: the line keeps no blanks after its colon and its end takes a carriage
    // return, so the name is taken without them (the first save wrote them, the second fewer).
    for (const char* name : {"spectra/   blank.spe", "\"  blank.spe\"", "blank.spe\r\r\r"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0, SetActionPanelFromFile(Write("twelve.act", std::string("Secondworkpoint dark : 0\n"
                                                                            "Secondworkpoint incident illumination "
                                                                            "specified\nSecondworkpoint incident "
                                                                            "spectrum from file :") +
                                                                    name + "\n")));
        EXPECT_EQ("blank.spe", secondwp.spectrumfilename);
        ASSERT_EQ(0, SaveActionListFile(Path("twelve-first.act"), 0));
        EXPECT_NE(std::string::npos, Bytes(Path("twelve-first.act"))
                                         .find("\nSecondworkpoint incident spectrum from file :blank.spe\n"));
        ASSERT_EQ(0, SetActionPanelFromFile(Path("twelve-first.act")));
        ASSERT_EQ(0, SaveActionListFile(Path("twelve-second.act"), 0));
        EXPECT_EQ(Bytes(Path("twelve-first.act")), Bytes(Path("twelve-second.act")));
    }

    // A transmission alone (0.098250 %, density 3.007668): the transmission written is the one of
    // the written density (3.0077 gives 0.0982 %); the panel's 0.0983 % did not repeat it, the reload
    // applied it and the next save wrote the density 3.0074.
    for (const char* line : {"transmission :  0.098250\n", "Secondworkpoint transmission :  0.098250\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(0, SetActionPanelFromFile(Write("thirteen.act", line)));
        ASSERT_EQ(0, SaveActionListFile(Path("thirteen-first.act"), 0));
        const std::string first = Bytes(Path("thirteen-first.act"));
        EXPECT_NE(std::string::npos, first.find("neutral density :     3.0077\n")) << first;
        EXPECT_NE(std::string::npos, first.find("transmission :     0.0982 %\n")) << first;
        ASSERT_EQ(0, SetActionPanelFromFile(Path("thirteen-first.act")));
        ASSERT_EQ(0, SaveActionListFile(Path("thirteen-second.act"), 0));
        EXPECT_EQ(first, Bytes(Path("thirteen-second.act")));
    }

    const std::string before = Digest();
    EXPECT_EQ(0, SetActionPanelFromFile(Write("five.act", "spectrum model, value of parameter 6 : 1.0\n")));
    EXPECT_EQ(before, Digest());
}

TEST_F(ActionList, HostileFilesChangeNothing) {
    const std::string good = "Temperature : 250\n";
    const struct {
        const char* name;
        std::string bytes;
        bool directory;
    } cases[] = {
        {"empty.act", "", false},
        {"comments.act", "> a comment\n* another\n\n", false},
        {"long.act", good + std::string(10 * 1024 * 1024, 'x') + "\n", false},
        {"nul.act", good + std::string("Voltage : 1\0\n", 13), false},
        {"truncated.act", good + "generation model, value of parameter 2 :\n", false},
        {"beyond-double.act", good + "Voltage : 1e400\n", false},
        // Densities whose transmission has no double: neither could be written back as it was read.
        {"overflowing-density.act", good + "neutral density : -2000\n", false},
        {"overflowing-second-density.act", good + "Secondworkpoint neutral density : -400\n", false},
        {"folder.act", "", true},
    };
    for (const auto& c : cases) {
        const std::string before = Digest();
        ui::Headless()->clearTranscript();
        std::string path = Path(c.name);
        if (c.directory)
            fs::create_directories(path);
        else
            Write(c.name, c.bytes);
        EXPECT_EQ(-1, SetActionPanelFromFile(path)) << c.name;
        EXPECT_EQ(before, Digest()) << c.name;
        ASSERT_EQ(1u, ui::Headless()->transcript().size()) << c.name;
        EXPECT_NE(std::string::npos, ui::Headless()->transcript().front().find(c.name))
            << ui::Headless()->transcript().front();
    }
}

}  // namespace
