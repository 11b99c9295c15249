// Start-up and shut-down of the global records, run headless in a program directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "model/batch_setup.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/diagnostics.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cdiagnose.h"
#include "model/ids_ebpanel.h"
#include "model/ids_morenumericalpanel.h"
#include "model/input_set.h"
#include "model/measurement.h"
#include "model/meta_mode.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "script/script_files.h"
#include "script/script_state.h"
#include "tests/support/run_modes.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Runs Initialise and Terminate in a temporary program directory and checks the global records,
// the panels, the popups and the error log around them. The fixture builds the data directories
// listed here, copies in the few files that start-up needs, points the program at them and sets
// the defaults; each test then calls Initialise itself. Messages have two outlets, the headless
// transcript for popups and a log file in the program directory, and the tests check which of them
// was used.
const char* const kDataDirectories[] = {"def",     "absorption", "generation", "script",  "filter",
                                        "grading", "materials",  "occupation", "optcapt", "measurements",
                                        "scaling", "spectrum",   "bdf",        "results"};

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can leave the temporary directory before deleting it.
        savedDir_ = ui::GetDir();
        dir_ = fs::temp_directory_path() /
               ("veldo_startup_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name depends only on the seed and the test, so an earlier run that was cut short may
        // have left files here, an old log among them.
        fs::remove_all(dir_);
        for (const char* d : kDataDirectories) fs::create_directories(dir_ / d);
        const fs::path bin = VELDO_TEST_BIN_DIR;
        fs::copy_file(bin / PANEL_RESOURCE_FILE, dir_ / PANEL_RESOURCE_FILE);
        fs::copy_file(bin / "spectrum" / DEFAULT_SPECTRUM_NAME, dir_ / "spectrum" / DEFAULT_SPECTRUM_NAME);
        fs::copy_file(bin / SCRIPT_DESCRIPTION_FILE, dir_ / SCRIPT_DESCRIPTION_FILE);

        programtest::ResetRunModes();
        ui::ResetModel();
        ui::Headless()->clearTranscript();
        ui::SetFixedClock({2018, 6, 5, 9, 7, 2});
        // The directories are redirected before the defaults are set and before a test starts the
        // program, so that paths such as that of the default spectrum come out under dir_.
        ui::SetProjectDirForTests(dir_.string());
        SetVELDODirectories(dir_.string());
        ASSERT_EQ(0, ui::SetDir(dir_.string()));
        SetDefaultValues();
    }
    void TearDown() override {
        // Directory, clock, project paths and error-log state are process-wide, so they are put
        // back for the tests that run later in the same process.
        ui::SetDir(savedDir_);
        ui::SetFixedClock({});
        ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        ErrorMessageMode = 0;
        ErrorMessageNumber = 0;
        VELDOErrorLogFileHandle = 0;
        ui::ResetModel();
        fs::remove_all(dir_);
    }

    fs::path logPath() const { return dir_ / VELDO_ERROR_LOG_FILE; }
    std::string log() const {
        // Gives an empty string if there is no log; tests that need its absence check the path
        // itself.
        std::ifstream in(logPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<std::string>& popups() const { return ui::Headless()->transcript(); }

    // Leaves traces of an earlier session in every global record that start-up resets.
    void dirtyGlobals() {
        // Many globals are zero when the process starts, so without these values a record that
        // start-up forgets could pass for one that was reset. The switches whose default is 1 get
        // another value, such as -1 for teken_Jn.
        theRecorder.rpteller = 5;
        resultsofrecording.stepcount = 3;
        resultsofrecording.steps.resize(3);
        theBatch.nbp = 2;
        theBatch.deffileindex = 4;
        theBatch.bp[1].valuelist = {1.0, 2.0};
        QuitScriptMode = 1;
        ScriptDisplayMode = 1;
        BatchDisplayMode = 1;
        SuppressDisplayUpdating = 0;
        ActionListMode = 2;
        teken_Jn = -1;
        VersieKD = 0;
        NumericalDiagnosticsEnable = 1;
        parameterset1.deffilename = "old.def";
        parameterset1.cellParas.numberoflayers = 2;
        zonnecel.numberoflayers = 3;
        eerstemeting.listindex = 4;
        EBplots.ft_min = 0.1;
        EBplots.ft_max = 0.9;
        kleurindex = 5;
        gradingcolorindex = 2;
        SingleShotSimulationNumber = 7;
        BatchSimulationNumber = 8;
        CurveFitSimulationNumber = 9;
        META_Mode = 1;
        MIS_mode = 1;
        AllFilesFound = 0;
    }

    fs::path dir_;
    std::string savedDir_;
};

TEST_F(StartUp, EveryGlobalRecordHoldsItsDefaults) {
    dirtyGlobals();
    Initialise();
    ASSERT_TRUE(AllPanelsLoaded());
    // Start-up must not open a popup; the first one is printed if it does.
    EXPECT_TRUE(popups().empty()) << popups().front();

    EXPECT_EQ(0, theRecorder.rpteller);
    EXPECT_EQ(0, resultsofrecording.stepcount);
    EXPECT_TRUE(resultsofrecording.steps.empty());
    EXPECT_EQ(0, theBatch.nbp);
    EXPECT_EQ(-1, theBatch.deffileindex);
    EXPECT_TRUE(theBatch.bp[1].valuelist.empty());

    EXPECT_EQ(0, ErrorMessageMode);
    EXPECT_EQ(0, ErrorMessageNumber);
    EXPECT_EQ(0, VELDOErrorLogFileHandle);
    EXPECT_EQ(0, ActionListMode);
    // One sum covers four flags: with 0 or 1 in each, it is zero just when none of them is set.
    EXPECT_EQ(0, QuitScriptMode + ScriptDisplayMode + BatchDisplayMode + SuppressDisplayUpdating);

    // Diagnostic switches and the thirteen that the diagnostics panel shows.
    EXPECT_EQ(1, teken_Jn);
    EXPECT_EQ(1, VersieKD);
    EXPECT_EQ(0, NumericalDiagnosticsEnable);
    // Pairs of control and default. The panel is read here, not the variables behind it, so a
    // switch that is reset but not shown fails.
    const struct {
        int control;
        int value;
    } shown[] = {{CDIAGNOSE_TEKEN_JN, 1},
                 {CDIAGNOSE_TEKEN_JP, 1},
                 {CDIAGNOSE_TEKEN_JDISPLACEMENT, 1},
                 {CDIAGNOSE_COEF_BERN, 1},
                 {CDIAGNOSE_VERSIESCHATTING, 0},
                 {CDIAGNOSE_CALCULATION_OF_CURRENT, 1},
                 {CDIAGNOSE_VERSIEJACOBIAAN, 0},
                 {CDIAGNOSE_COEF_DC, 0},
                 {CDIAGNOSE_COEF_DC_IF, 0},
                 {CDIAGNOSE_COEF_THERMIONIC, 1},
                 {CDIAGNOSE_VERSIERECOMBINATIE, 0},
                 {CDIAGNOSE_EXCLUDE_LINES1, 0},
                 {CDIAGNOSE_VERSIEJAC, 0}};
    for (const auto& s : shown) {
        // -99 is not among the expected values, so a control that cannot be read does not pass by
        // chance.
        int value = -99;
        EXPECT_EQ(0, ui::GetCtrlVal(CDiagnosehandle, s.control, value)) << s.control;
        EXPECT_EQ(s.value, value) << s.control;
    }
    // Starts at 1, the opposite of what is expected, so that the 0 has to come from the panel.
    int visible = 1;
    ui::GetCtrlAttributeInt(morenumericalpanelhandle, MORENUMERICALPANEL_DIAGNOSTICS, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);

    // The working points, the problem and the solver state of an empty problem.
    for (const WorkPoint* p : {&wp, &secondwp}) {
        EXPECT_EQ(300.0, p->T);
        EXPECT_EQ(1, p->dark);
        EXPECT_EQ(NEW_PROBLEM_TEXT, p->deffilename);
        // The path lies in the temporary directory, which shows that start-up used the redirected
        // directories.
        EXPECT_EQ((dir_ / "spectrum" / DEFAULT_SPECTRUM_NAME).string(), p->spectrumfile);
    }
    EXPECT_TRUE(parameterset1.deffilename.empty());
    EXPECT_EQ(0, parameterset1.cellParas.numberoflayers);
    EXPECT_EQ(DefaultParameters.convergence.clamp_psi, parameterset1.convParas.clamp_psi);
    EXPECT_EQ(DefaultParameters.convergence.maxiter, parameterset3.convParas.maxiter);
    EXPECT_EQ(0, generatieparameters.nlambda);
    EXPECT_EQ(DefaultParameters.QEmode, generatieparameters.QEmode);
    EXPECT_EQ(DefaultParameters.incidentpower, secondgeneratieparameters.incidentpower);
    // Of the four calculation records only currentCalcVars points at a parameter set and a
    // generation record. The other three hold null pointers after start-up, so code that uses them
    // has to set these first.
    EXPECT_EQ(&parameterset3, currentCalcVars.calcParas);
    EXPECT_EQ(&generatieparameters, currentCalcVars.gpBias);
    for (const CalculationVariables* cv : {&evenwichtcv, &kortsluitcv, &werkpuntcv}) {
        EXPECT_EQ(nullptr, cv->calcParas);
        EXPECT_EQ(nullptr, cv->gpBias);
    }
    EXPECT_EQ(0, zonnecel.numberoflayers);

    EXPECT_EQ(-1, eerstemeting.listindex);
    // The limits start inverted, so the first value replaces both: from 0.3 the minimum becomes
    // min(1e30, 0.3) = 0.3 and the maximum max(-1e30, 0.3) = 0.3.
    EXPECT_EQ(1e30, EBplots.ft_min);
    EXPECT_EQ(-1e30, EBplots.ft_max);

    EXPECT_EQ(0xFFFFFF, kleur[0]);
    EXPECT_EQ(0xFF0000, kleur[1]);
    EXPECT_EQ(0x0000FF, kleur[2]);
    EXPECT_EQ(0x008080, kleur[10]);
    EXPECT_EQ(0xC0C0C0, kleur[13]);
    EXPECT_EQ(0x000000, kleur[15]);
    EXPECT_EQ(0xFFC0FF, WARNING_COLOR);
    EXPECT_EQ(0xF0F0F0, VERY_LT_GRAY);
    EXPECT_EQ(0xD2D2D2, LT_LT_GRAY);
    EXPECT_EQ(0, kleurindex + gradingcolorindex);
    EXPECT_EQ(0, SingleShotSimulationNumber + BatchSimulationNumber + CurveFitSimulationNumber);

    std::string status;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_STATUS, status);
    EXPECT_EQ("Set Problem", status);
    ui::GetCtrlVal(ebpanelhandle, EBPANEL_STATUS, status);
    EXPECT_EQ("Set Problem", status);

    EXPECT_EQ(0, META_Mode);
    ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_METASTABLE, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);
    EXPECT_EQ(1, AllFilesFound);
    EXPECT_EQ(0, MIS_mode);

    // Comes after the checks on the defaults, because it empties the arrays tested below.
    Terminate();
    // A session without messages leaves no log behind.
    EXPECT_FALSE(fs::exists(logPath()));
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(generatieparameters.lambda.empty());
    // Goes down through layers, defects and levels to the innermost arrays, which have to be empty
    // in all four records.
    for (const CalculationVariables* cv : {&currentCalcVars, &evenwichtcv, &kortsluitcv, &werkpuntcv})
        for (const auto& layer : cv->rdata)
            for (const auto& defect : layer)
                for (const auto& level : defect) EXPECT_TRUE(level.empty());
}

// Start-up hands every routine of the higher libraries to the lower ones that call it: the
// internal-error branches of the run modes, the metastable pass and the result buttons cannot be
// reached in the program.
TEST_F(StartUp, RegistersEveryRoutineTheLowerLibrariesCall) {
    Initialise();
    // Adds one failure per missing name and goes on, so a single run lists them all.
    for (const std::string& missing : MissingStartupHooks()) ADD_FAILURE() << "not registered: " << missing;
    for (const std::string& p : popups()) EXPECT_EQ(p.find("Internal error"), std::string::npos) << p;
}

TEST_F(StartUp, AllFilesFoundEvenWithoutTheDefaultSpectrum) {
    // Only the spectrum file goes; its directory stays. Its absence must neither clear
    // AllFilesFound nor open a popup.
    fs::remove(dir_ / "spectrum" / DEFAULT_SPECTRUM_NAME);
    Initialise();
    EXPECT_EQ(1, AllFilesFound);
    EXPECT_TRUE(popups().empty());
    Terminate();
}

TEST_F(StartUp, CleanStartWritesNoLogAndLeavesAnOldOneAlone) {
    // A log of an earlier session; nothing at start-up has a problem to report.
    const std::string entries = "VELDO error message #1 of an earlier session\nold entry\n";
    std::ofstream(logPath()) << entries;
    Initialise();

    EXPECT_TRUE(popups().empty()) << popups().front();
    EXPECT_EQ(entries, log());

    // After start-up errors are popups again, and the log is left alone.
    EXPECT_EQ(0, ErrorMessageMode);
    EXPECT_EQ(0, ErrorMessageNumber);
    EXPECT_EQ(0, VELDOErrorLogFileHandle);
    // With the mode back at 0 the title and the text are joined by a colon into one popup.
    VELDOErrorMessage("Later problem", "shown to the user");
    // Fatal on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(1u, popups().size());
    EXPECT_EQ("Later problem: shown to the user", popups()[0]);
    EXPECT_EQ(entries, log());

    std::string status;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_STATUS, status);
    EXPECT_EQ("Set Problem", status);
    Terminate();
    EXPECT_EQ(entries, log());
}

TEST_F(StartUp, AMissingLanguageDescriptionIsLoggedAndTheWorkingCopyIsMade) {
    // Unlike the missing spectrum this is reported, but in the log and not as a popup: messages go
    // to the file while start-up runs, and the mode is 0 again when it is done.
    fs::remove(dir_ / SCRIPT_DESCRIPTION_FILE);
    Initialise();
    EXPECT_TRUE(popups().empty()) << popups().front();
    EXPECT_NE(std::string::npos, log().find("Script language description not read"));
    EXPECT_NE(std::string::npos,
              log().find("Could not find or open the languagedescriptionfile\nscriptdescription3307.txt"));
    // The working copy in the script directory is made even though the description could not be
    // read.
    EXPECT_TRUE(fs::exists(dir_ / "script" / INTERNAL_SCRIPT_FILE));
    EXPECT_EQ(0, ErrorMessageMode);
}

TEST_F(StartUp, TerminateClosesALogOpenedDuringTheSession) {
    Initialise();
    // Mode 1 sends messages to the log. The file is opened by the first message, which is why the
    // handle is above zero only after the call below.
    ErrorMessageMode = 1;
    VELDOErrorMessage("Error whilst reading a file", "the text");
    EXPECT_GT(VELDOErrorLogFileHandle, 0);
    Terminate();
    EXPECT_EQ(0, VELDOErrorLogFileHandle);
    // Read after Terminate, as closing the file brings out whatever was still buffered.
    const std::string entries = log();
    // Start-up sets the message counter to zero, so the first message of the session is number 1.
    EXPECT_NE(std::string::npos, entries.find("VELDO error message #1 written on"));
    EXPECT_NE(std::string::npos, entries.find("the text\n"));
    EXPECT_TRUE(popups().empty());
}

TEST_F(StartUp, RepeatedStartUpAndShutDown) {
    for (int i = 0; i < 2; ++i) {
        // Clears the panels of the previous round, so that Initialise has to load them again.
        ui::ResetModel();
        Initialise();
        ASSERT_TRUE(AllPanelsLoaded());
        // The second round shows that the pointer is set again after a shut-down.
        EXPECT_EQ(&parameterset3, currentCalcVars.calcParas);
        Terminate();
    }
    EXPECT_FALSE(fs::exists(logPath()));
}

}  // namespace
