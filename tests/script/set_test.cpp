// The set command and its sub-handlers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control/workpoint_panel.h"
#include "model/defaults.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "script/set_command.h"
#include "tests/script/script_fixture.h"

namespace {

using scripttest::ScriptTest;

// Runs set commands as one-line scripts and checks the globals and panel controls they change,
// together with the count of failed lines. The base class gives an empty cell and fresh script
// variables; the set-up here adds the modes, input parameters, light settings and generation
// parameters. Several tests send a bad value after a good one, to see that a refused line leaves
// the earlier setting in place.
class ScriptSet : public ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        ActionListMode = 0;
        QuitScriptMode = 0;
        BatchDisplayMode = 0;
        InitialiseInputParameters(&parameterset1);
        InitialiseLightSettings();
        InitialiseGenerationParameters(&generatieparameters, nullptr);
        NW = DefaultParameters.nw;
        // The flags start at 1, so a test can see which of them a command clears.
        DefaultParameters.allAtDefaults = DefaultParameters.nwAtDefaults = DefaultParameters.convergenceAtDefaults = 1;
    }
    // Runs one set line; returns its failure count.
    int set(const std::string& rest) { return run("set " + rest + "\n"); }
};

TEST_F(ScriptSet, ErrorHandlingLastsUntilTheFileEnds) {
    // In append mode the next error goes to the log (in the current directory), not to a popup.
    const std::string previous = ui::GetDir();
    // The log must be closed before the directory changes, otherwise a file opened earlier would
    // stay in use.
    CloseErrorLog();
    ui::SetDir(dir_.string());
    EXPECT_EQ(run("set errorhandling.appendtofile\nset abc 1\n"), 1);
    CloseErrorLog();
    ui::SetDir(previous);
    // The script switched to append mode, and the mode is back at popups once its file has ended.
    EXPECT_EQ(ErrorMessageMode, 0);
    EXPECT_TRUE(messages().empty());
    std::ifstream log(dir_ / "VELDOErrorLogFile.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("First part not recognisedabc"), std::string::npos);
}

TEST_F(ScriptSet, OutputListQuitAndDisplayModes) {
    EXPECT_EQ(set("errorhandling.outputlist.fillwhite"), 0);
    EXPECT_EQ(ActionListMode, 2);
    // The output list setting shares its first word with the error handling, but must not change
    // where errors go.
    EXPECT_EQ(ErrorMessageMode, 0);
    EXPECT_EQ(set("quitscript.quitveldo"), 0);
    EXPECT_EQ(QuitScriptMode, 1);
    EXPECT_EQ(set("quitscript.no"), 0);
    EXPECT_EQ(QuitScriptMode, 0);
    EXPECT_EQ(set("batch_display_mode.suppressed"), 0);
    EXPECT_EQ(BatchDisplayMode, 1);
    // The mode is kept in a global and on the batch panel, and the command updates both.
    EXPECT_EQ(whole(batchpanelhandle, BATCHPANEL_DISPLAY_SUPPRESSED), 1);
    EXPECT_EQ(set("script_display_mode.fully_"), 0);
    EXPECT_EQ(ScriptDisplayMode, 2);
    EXPECT_EQ(set("script_display_mode.partly"), 0);
    EXPECT_EQ(ScriptDisplayMode, 0);
}

TEST_F(ScriptSet, UnrecognisedWordsFailAndChangeNothing) {
    struct Case {
        const char* line;
        const char* said;
    };
    for (const Case& c : {Case{"errorhandling.tofile", "Second part not recognised: tofile"},
                          Case{"errorhandling.outputlist.blanks", "Third part not recognised: blanks"},
                          Case{"external.Foo 5", "Second part not recognised: Foo"},
                          Case{"internal.absorption 0.5", "Second part not recognised: absorption"},
                          Case{"qe.photons 1", "Second part not recognised: photons"},
                          Case{"numerical.NW 1", "Second part not recognised: NW"},
                          Case{"numerical.CV-analysis.foo 1", "Third part not recognised: foo"},
                          Case{"abc 1", "First part not recognisedabc"}}) {
        // Cleared for each case, so that a message of an earlier line cannot satisfy the check.
        ui::Headless()->clearTranscript();
        EXPECT_EQ(set(c.line), 1) << c.line;
        EXPECT_TRUE(said(c.said)) << c.line;
    }
    EXPECT_EQ(ErrorMessageMode, 0);
    EXPECT_EQ(ActionListMode, 0);
    // The N(W) line with an unknown third part clears no default flag.
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 1);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 1);
}

TEST_F(ScriptSet, ExternalResistances) {
    // Zero is refused, and the series resistance is not switched on by the failed line.
    EXPECT_EQ(set("external.Rs 0"), 1);
    EXPECT_TRUE(said("Script command: set external.Rs 0\nValue not recognised as a positive number"));
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_RS_ON), 0);
    EXPECT_EQ(set("external.Rsh 2000"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_RSH), 2000.0);
    // The shunt is stored as a conductance too: 2000 gives 1/2000 = 5e-4. Setting the resistance
    // also switches the conductance on.
    EXPECT_DOUBLE_EQ(number(actiepanelhandle, ACTIEPANEL_GSH), 1.0 / 2000.0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GSH_ON), 1);
    EXPECT_EQ(set("external.Rseries 5"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_RS), 5.0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_RS_ON), 1);
}

// Reflection and transmission add up to 1, so setting one derives the other: 0.3 gives 0.7. The
// accepted range excludes 0 and includes 1, which is why a transmission of 1.0 is allowed and
// leaves a reflection of 0.
TEST_F(ScriptSet, FrontReflectionAndTransmission) {
    EXPECT_EQ(set("internal.reflection 0.3"), 0);
    EXPECT_EQ(Rfront, 0.3);
    EXPECT_DOUBLE_EQ(Tfront, 0.7);
    EXPECT_DOUBLE_EQ(number(cellpanelhandle, CELLPANEL_TFRONT), 0.7);
    for (const char* bad : {"1.01", "0"}) {
        ui::Headless()->clearTranscript();
        EXPECT_EQ(set(std::string("internal.transmission ") + bad), 1) << bad;
        EXPECT_TRUE(said("Value not recognised as a positive number <= 1.0")) << bad;
    }
    EXPECT_EQ(Rfront, 0.3);
    EXPECT_EQ(set("internal.transmission 1.0"), 0);
    EXPECT_EQ(Tfront, 1.0);
    EXPECT_EQ(Rfront, 0.0);
    EXPECT_EQ(number(cellpanelhandle, CELLPANEL_RFRONT), 0.0);
}

TEST_F(ScriptSet, QEProbeLight) {
    EXPECT_EQ(set("qe.photonpower 0.5"), 0);
    EXPECT_EQ(generatieparameters.QEmode, 0);
    // The power is stored ten times as large as typed, and the flux below 1e4 times: 3e18 becomes
    // 3e22.
    EXPECT_DOUBLE_EQ(generatieparameters.incidentpower, 5.0);
    EXPECT_EQ(whole(numericalpanelhandle, NUMERICALPANEL_QE_MODE), 0);
    EXPECT_EQ(set("qe.photonflux 3e18"), 0);
    EXPECT_EQ(generatieparameters.QEmode, 1);
    EXPECT_DOUBLE_EQ(generatieparameters.numberofphotons, 3e22);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 0);
    // This form selects the mode only; the flux set before stays stored.
    EXPECT_EQ(set("qe.constant_photonpower"), 0);
    EXPECT_EQ(generatieparameters.QEmode, 0);
    EXPECT_DOUBLE_EQ(generatieparameters.numberofphotons, 3e22);
    EXPECT_EQ(set("qe.photonflux -1"), 1);
    EXPECT_EQ(generatieparameters.QEmode, 0);
}

// The typed layer counts from 1 and the stored one from 0. The fraction is dropped and the result
// kept within the cell: 2.7 becomes 1, 99 becomes 2 with three layers, and 0.5 becomes 0. Zero
// itself is refused.
TEST_F(ScriptSet, NWLayerRuleOnThreeLayers) {
    zonnecel.numberoflayers = 3;
    struct Case {
        const char* value;
        int layer;
    };
    for (const Case& c : {Case{"0.5", 0}, Case{"2.7", 1}, Case{"99", 2}}) {
        EXPECT_EQ(set(std::string("numerical.CV-analysis.layer ") + c.value), 0) << c.value;
        EXPECT_EQ(NW.layer, c.layer) << c.value;
    }
    EXPECT_EQ(set("numerical.CV-analysis.layer 0"), 1);
    EXPECT_EQ(NW.layer, 2);
    // Only the sign counts for the side, so -3 is stored as -1.
    EXPECT_EQ(set("numerical.CV-analysis.side -3"), 0);
    EXPECT_EQ(NW.side, -1);
    EXPECT_EQ(set("numerical.CV-analysis.NW-mode.actual"), 0);
    EXPECT_EQ(NW.epsilonMode, 1);
    EXPECT_EQ(set("numerical.Cf-analysis.eh.electron"), 0);
    EXPECT_EQ(NW.ehType, -1);
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 0);
}

TEST_F(ScriptSet, CfDefectRuleNeedsDefects) {
    zonnecel.numberoflayers = 2;
    NW.layer = 1;
    NW.defect = 0;
    EXPECT_EQ(set("numerical.Cf-analysis.defect 2"), 1);
    EXPECT_TRUE(said("The chosen layer has no defects"));
    EXPECT_EQ(set("numerical.Cf-analysis.level 1"), 1);
    // Gives the second layer two defects and the second of these two levels. Defect 5 is then
    // limited to index 1, and level 2 becomes index 1.
    zonnecel.layer[1].srhteller = 2;
    zonnecel.layer[1].srh[1][0].numberoflevels = 2;
    EXPECT_EQ(set("numerical.Cf-analysis.defect 5"), 0);
    EXPECT_EQ(NW.defect, 1);
    EXPECT_EQ(set("numerical.Cf-analysis.level 2"), 0);
    EXPECT_EQ(NW.level, 1);
}

TEST_F(ScriptSet, AdaptiveMesh) {
    parameterset1.convParas.recalculate_mesh = 0;
    EXPECT_EQ(set("numerical.recalculate_mesh.max_ratio 1.5"), 0);
    // Giving a ratio also switches the recalculation on, although it was off before the line.
    EXPECT_EQ(parameterset1.convParas.recalculate_mesh, 1);
    EXPECT_EQ(parameterset1.convParas.max_ratio, 1.5);
    EXPECT_EQ(DefaultParameters.convergenceAtDefaults, 0);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 0);
    // Only the convergence flag and the overall flag are cleared; the N(W) settings were not
    // touched.
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 1);
    EXPECT_EQ(set("numerical.recalculate_mesh 0"), 0);
    EXPECT_EQ(parameterset1.convParas.recalculate_mesh, 0);
    // A refused ratio must not switch the recalculation on again.
    EXPECT_EQ(set("numerical.recalculate_mesh.min_ratio 0"), 1);
    EXPECT_EQ(parameterset1.convParas.recalculate_mesh, 0);
}

TEST_F(ScriptSet, ScriptVariableScalars) {
    EXPECT_EQ(run("set scriptvariable.maxiteration 40.9\nset scriptvariable.mode -2.5\nset scriptvariable.Xvalue 3\n"
                  "set scriptvariable.wname two words\n"),
              0);
    // Whole-number variables drop the fraction towards zero: 40.9 gives 40 and -2.5 gives -2.
    EXPECT_EQ(theScript.maxiteration, 40);
    EXPECT_EQ(theScript.mode, -2);
    EXPECT_EQ(theScript.value[0], 3.0);
    EXPECT_EQ(theScript.name[5], "two words");
    EXPECT_EQ(set("scriptvariable.qvalue 1"), 1);
    EXPECT_TRUE(said("Error in interpreting target of Set scriptvariable command"));
    // A value that cannot be read stores nothing.
    EXPECT_EQ(set("scriptvariable.xvalue abc"), 1);
    EXPECT_EQ(theScript.value[0], 3.0);
}

TEST_F(ScriptSet, ScriptVariableVectors) {
    ResizeScriptVector(theScript, 1, 3);
    // The target is found by its fixed name, so renaming the vector does not change how a script
    // addresses it.
    theScript.name[1] = "renamed";
    EXPECT_EQ(set("scriptvariable.yvector[3] 1"), 1);
    EXPECT_TRUE(said("Index of target yvector out of range\nIndex = 3; min = 0; max = 2"));
    // Index -1 appends an element. The vector grows before the value is worked out, so "ny"
    // already counts the new element and gives 4.
    EXPECT_EQ(set("scriptvariable.yvector[-1] ny"), 0);
    ASSERT_EQ(theScript.dimension[1], 4);
    EXPECT_EQ(theScript.svector[1][3], 4.0);
    EXPECT_EQ(set("scriptvariable.yvector[last] 7"), 0);
    EXPECT_EQ(theScript.svector[1][3], 7.0);
    // A growing element whose value cannot be read leaves the length.
    EXPECT_EQ(set("scriptvariable.yvector[-1] abc"), 1);
    EXPECT_EQ(theScript.dimension[1], 4);

    ResizeScriptVector(theScript, 2, 3);
    theScript.svector[2] = {1, 2, 3};
    // Without an index the value is put in front and the others move up one place, so the length
    // becomes 4.
    EXPECT_EQ(set("scriptvariable.zvector 5"), 0);
    EXPECT_EQ(theScript.svector[2], (std::vector<double>{5, 1, 2, 3}));
    EXPECT_EQ(set("scriptvariable.nz 10"), 0);
    EXPECT_EQ(theScript.dimension[2], 10);
    // Lengthening keeps the values already there.
    EXPECT_EQ(theScript.svector[2][2], 2.0);
    EXPECT_EQ(set("scriptvariable.nz -1"), 1);
    EXPECT_EQ(theScript.dimension[2], 10);
    // Names of lengths are case-sensitive, so "Nz" is unknown although "nz" works. The loop
    // counter cannot be set by this command.
    for (const char* target : {"Nz", "loopcounter"}) {
        ui::Headless()->clearTranscript();
        EXPECT_EQ(set(std::string("scriptvariable.") + target + " 10"), 1);
        EXPECT_TRUE(said(std::string("Second part of argument not recognised: ") + target));
    }
}

TEST_F(ScriptSet, ScriptVariableFileName) {
    EXPECT_EQ(set("scriptvariable.filename.veldo cell.def"), 0);
    // A bare name of this type is completed with the definition directory of the program.
    EXPECT_EQ(ScriptFileName(theScript), (dir_ / "def" / "cell.def").string());
    EXPECT_EQ(set("scriptvariable.filename"), 0);
    EXPECT_EQ(ScriptFileName(theScript), "");
    EXPECT_EQ(set("scriptvariable.filename.other x"), 1);
}

TEST_F(ScriptSet, CellDefinitionFieldsOfACellWithoutLayers) {
    EXPECT_EQ(set("layer1.thickness 2"), 1);
    // The cell has no layers, so the upper bound in the message is 0 and no layer number can pass.
    // The contact below does not depend on layers and can be set.
    EXPECT_TRUE(said("Layer number 1 should be positive and < 0"));
    EXPECT_EQ(set("contactl.sn 100"), 0);
    EXPECT_EQ(zonnecel.leftContact.Sn, 100.0);
}

}  // namespace
