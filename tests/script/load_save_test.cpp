// The load and save commands, file-name lists and input files written from script vectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "control/simulate.h"
#include "control/workpoint_panel.h"
#include "datafiles/workpoint_files.h"
#include "model/batch_setup.h"
#include "model/conversions.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "results/writers.h"
#include "script/load_command.h"
#include "tests/script/script_fixture.h"
#include "ui/files.h"

namespace {

namespace fs = std::filesystem;
using scripttest::ScriptTest;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> lines;
    std::istringstream in(Bytes(p));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A definition file of one layer with the band gap `eg`.
std::string OneLayerDefinition(const std::string& eg) {
    return "back contact\n\nlayer\n\nEg :\t" + eg +
           "\n\n\nfront contact\n\n\nworking point\n\nilluminated from : right";
}

class ScriptFiles : public ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        for (const char* sub : {"def", "bdf", "absorption", "grading", "filter", "measurements"})
            fs::create_directories(dir_ / sub);
        previousDir_ = ui::GetDir();
        ui::SetDir(dir_.string());  // list files are named relative to the current directory
        InitialiseLightSettings();
        InitialiseWorkPoint(&wp);
        InitialiseGenerationParameters(&generatieparameters, nullptr);
        InitialiseInputParameters(&parameterset1);
        InitialiseCellDefinition(&zonnecel);
        InitialiseCellDefinition(&current_cell);
    }
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        ui::SetDir(previousDir_);
        ScriptTest::TearDown();
    }
    void file(const fs::path& relative, const std::string& text) {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    // A single-shot record holding a dark I-V point.
    void addIVRecord() {
        auto fresh = std::make_unique<SimulationRecord>();
        SimulationRecord& r = *fresh;
        InitialiseWorkPoint(&r.workpoint);
        r.workpoint.deffilename = NEW_PROBLEM_TEXT;
        r.requests[REQUEST_IV] = {1, 0.0, 1.0, 1, 1};
        for (std::vector<double>* a :
             {&r.iv_as, &r.ivcurrent, &r.TotalRec, &r.TotalGen, &r.ivbulk, &r.ivifr, &r.ivleftcontact,
              &r.ivrightcontact, &r.recSRH, &r.recRadiative, &r.recAuger, &r.rec_v_as})
            a->assign(1, 0.25);
        pointer_naar_huidige = fresh.get();
        pointer_naar_eerste = std::move(fresh);
    }

    std::string previousDir_;
};

TEST_F(ScriptFiles, DefinitionLoadsFromItsDirectory) {
    file("def/cell.def", OneLayerDefinition("1.24"));
    EXPECT_EQ(run("load definition cell.def\n"), 0);
    EXPECT_EQ(zonnecel.numberoflayers, 1);
    EXPECT_EQ(current_cell.numberoflayers, 1);
    EXPECT_EQ(wp.deffilename, (dir_ / "def" / "cell.def").string());
    // The word "filename" stands for the script's file name.
    file("def/other.def", OneLayerDefinition("1.5"));
    EXPECT_EQ(run("set scriptvariable.filename other.def\nload definition FileName\n"), 0);
    EXPECT_EQ(wp.deffilename, (dir_ / "def" / "other.def").string());
}

TEST_F(ScriptFiles, MissingDefinitionIsReportedAndChangesNothing) {
    EXPECT_EQ(run("load DEFINITION missing.def\n"), 1);
    EXPECT_TRUE(
        said("Error whilst processing load command in script: Script command: load DEFINITION "
             "missing.def\ndefinition file not found"));
    EXPECT_EQ(zonnecel.numberoflayers, 0);
    ui::Headless()->clearTranscript();
    EXPECT_EQ(run("load wp2 x.wp2\n"), 1);
    EXPECT_TRUE(said("Command not recognised"));
}

TEST_F(ScriptFiles, MalformedDefinitionAfterAGoodOneChangesNothing) {
    // Both saves carry the time of writing: one fixed moment, so that a second boundary between
    // them cannot tell the files apart.
    struct FixedClock {
        FixedClock() { ui::SetFixedClock({2026, 7, 5, 14, 7, 9}); }
        ~FixedClock() { ui::SetFixedClock({}); }
    } clock;
    file("def/good.def", OneLayerDefinition("1.24"));
    file("def/bad.def", "this is no definition file\n");
    EXPECT_EQ(run("load definition good.def\nsave setting.definition first.def\nload definition bad.def\n"
                  "save setting.definition second.def\n"),
              1);
    EXPECT_EQ(wp.deffilename, (dir_ / "def" / "good.def").string());
    EXPECT_EQ(zonnecel.numberoflayers, 1);
    const std::string first = Bytes(dir_ / "def" / "first.def");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, Bytes(dir_ / "def" / "second.def"));
}

// With no problem loaded (a refused file and nothing before it) a save would replace a good file by
// one without layers: refused with a message, the good file stays. Such a file is not loaded.
TEST_F(ScriptFiles, NoProblemIsNotSavedNorLoaded) {
    file("def/mycell.def", "a good file");
    file("def/bad.def", "this is no definition file\n");
    EXPECT_EQ(run("load definition bad.def\nsave setting.definition mycell.def\n"), 2);
    EXPECT_EQ("a good file", Bytes(dir_ / "def" / "mycell.def"));
    EXPECT_TRUE(said("The cell has no layers (no problem is loaded): nothing was saved"));
    file("def/empty.def", "back contact\n\nfront contact\n\nworking point\n\nilluminated from : right");
    ui::Headless()->clearTranscript();
    EXPECT_EQ(run("load definition empty.def\n"), 1);
    EXPECT_TRUE(said("no layer after its contacts"));
    EXPECT_EQ(zonnecel.numberoflayers, 0);
}

TEST_F(ScriptFiles, SavedDefinitionLoadsAsTheSameCell) {
    file("def/cell.def", OneLayerDefinition("1.37"));
    EXPECT_EQ(run("load definition cell.def\nsave setting.definition c.def\nload definition c.def\n"
                  "save setting.definition d.def\n"),
              0);
    EXPECT_EQ(zonnecel.numberoflayers, 1);
    EXPECT_DOUBLE_EQ(zonnecel.layer[0].material.Eg.pureA, 1.37);
    // The problem itself (all but the comment header) travels unchanged.
    const auto problem = [&](const char* name) {
        const std::string text = Bytes(dir_ / "def" / name);
        return text.substr(std::min(text.find("\nconvergence\n"), text.size()));
    };
    EXPECT_FALSE(problem("c.def").empty());
    EXPECT_EQ(problem("c.def"), problem("d.def"));
}

TEST_F(ScriptFiles, SpectrumLoadReachesTheWorkingPoint) {
    file("spectrum/my.spe", "500 1\n600 1\n");
    wp.spectrumfromfile = 0;
    EXPECT_EQ(run("load spectrum my.spe\n"), 0);
    const std::string path = (dir_ / "spectrum" / "my.spe").string();
    std::string shown;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE, shown);
    EXPECT_EQ(shown, path);
    EXPECT_EQ(wp.spectrumfile, path);
    EXPECT_EQ(wp.spectrumfilename, "my.spe");
    EXPECT_EQ(wp.spectrumfromfile, 1);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_SPECTRUM_SOURCE), 1);
}

TEST_F(ScriptFiles, GenerationLoadSetsTheSourceSwitch) {
    file("generation/g.gen", "0 1e20\n1 1e20\n");
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 0);
    EXPECT_EQ(run("load generation g.gen\n"), 0);
    EXPECT_EQ(wp.generationfile, (dir_ / "generation" / "g.gen").string());
    EXPECT_EQ(wp.generationfromfile, 1);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE), 1);
}

TEST_F(ScriptFiles, GenerationLoadIntegratesTheIdealCurrent) {
    // 1e27 /m3/s over 1 um: q x 1e21 /m2/s = 16.02 mA/cm2, before the attenuation.
    file("generation/two.gen", "0 1e27\n1 1e27\n");
    wp.idealcurrent = 0.0;
    wp.attenuation = 50.0;
    EXPECT_EQ(run("load generation two.gen\n"), 0);
    EXPECT_NEAR(wp.idealcurrent, 16.02, 1e-10);
}

TEST_F(ScriptFiles, SingleShotBatchFile) {
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, 300.0);
    EXPECT_EQ(run("load singleshotbatch\n"), 0);
    // One temperature row of one step at the panel's temperature.
    ASSERT_EQ(theBatch.nbp, 1);
    EXPECT_EQ(theBatch.bp[0].BP1, 10);
    EXPECT_EQ(theBatch.bp[0].numberofsteps, 1);
    EXPECT_EQ(theBatch.bp[0].startvalue, 300.0);
    EXPECT_EQ(theBatch.bp[0].stopvalue, 300.0);
    EXPECT_EQ(theBatch.bp[0].fromlist, 0);
    const std::vector<std::string> lines = Lines(dir_ / "bdf" / SINGLE_SHOT_BATCH_FILE);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "DO NOT EDIT THIS FILE: THIS IS A VELDO SYSTEM FILE");
    EXPECT_EQ(lines[3], "Batch parameter 0 :");
    EXPECT_EQ(lines[5], "Label 1 : T");
    EXPECT_EQ(lines[8], "Label 4 : nihil");
    EXPECT_EQ(lines[9], "simultaneous :  0");
    EXPECT_EQ(lines[11], "startvalue :   3.00000000e+02");
    EXPECT_EQ(lines[12], "stopvalue :   3.00000000e+02");
    EXPECT_EQ(lines[13], "number of steps :    1");
    EXPECT_EQ(lines[14], "logarithmic variation :  0");
}

TEST_F(ScriptFiles, ListWalkedByALoop) {
    for (const char* eg : {"1.1", "1.2", "1.3"}) file(std::string("def/") + eg + ".def", OneLayerDefinition(eg));
    const std::string d = (dir_ / "def").string() + "/";
    file("list.txt", d + "1.1.def\n" + d + "1.2.def\n" + d + "1.3.def\n");
    file("out.txt", d + "o1.def\n" + d + "o2.def\n" + d + "o3.def\n");
    EXPECT_EQ(run("loop maxiteration 3\nloop start\nload definition.filenamelist list.txt[loopcounter]\n"
                  "save setting.definition.filenamelist out.txt[loopcounter]\nloop stop\n"),
              0);
    for (const char* pair : {"o1.def=1.1.def", "o2.def=1.2.def", "o3.def=1.3.def"}) {
        const std::string p = pair;
        const std::string out = Bytes(dir_ / "def" / p.substr(0, 6));
        EXPECT_FALSE(out.empty()) << pair;
        // Each pass saved the cell it loaded.
        EXPECT_NE(out.find("Eg :\t  " + p.substr(7, 3) + "00000\t"), std::string::npos) << pair;
    }
    EXPECT_EQ(run("load definition.filenamelist list.txt[last]\n"), 0);
    EXPECT_DOUBLE_EQ(zonnecel.layer[0].material.Eg.pureA, 1.3);
}

TEST_F(ScriptFiles, ListRefusals) {
    const std::string d = (dir_ / "def").string() + "/";
    file("def/a.def", OneLayerDefinition("1.1"));
    file("short.txt", d + "a.def\n" + d + "a.def\n\n" + d + "a.def\n");
    struct Case {
        const char* line;
        const char* said;
    };
    for (const Case& c :
         {Case{"load definition.filenamelist short.txt[2]", "out of its range [0,1]\nindex= 2"},
          Case{"load definition.filenamelist short.txt[]", "no index [...] found after the name/path"},
          Case{"load definition.filenamelist short.txt[-1]", "out of its range [0,1]\nindex= -1"},
          Case{"load definition.filenamelist short.txt[next]", "could not be interpreted:\nindex: [next]"},
          Case{"load definition.filenamelist nolist.txt[0]", "file with list of filenames not found:"}}) {
        ui::Headless()->clearTranscript();
        EXPECT_EQ(run(std::string(c.line) + "\n"), 1) << c.line;
        EXPECT_TRUE(said(c.said)) << c.line;
    }
    EXPECT_EQ(zonnecel.numberoflayers, 0);
    EXPECT_EQ(run("load definition.filenamelist short.txt[LAST]\n"), 0);
    EXPECT_EQ(zonnecel.numberoflayers, 1);
    // A bare entry names a file in the current directory, not in the definition directory.
    file("here.def", OneLayerDefinition("1.6"));
    file("def/here.def", OneLayerDefinition("1.7"));
    file("bare.txt", "here.def\n");
    EXPECT_EQ(run("load definition.filenamelist bare.txt[0]\n"), 0);
    EXPECT_DOUBLE_EQ(zonnecel.layer[0].material.Eg.pureA, 1.6);
}

TEST_F(ScriptFiles, ResultFileHasTheScriptHeaderThenTheWriter) {
    addIVRecord();
    EXPECT_EQ(run("save result.iv out.iv\n"), 0);
    const std::string written = Bytes(dir_ / "results" / "out.iv");
    // What the writer writes by itself into an open file.
    const std::string direct = (dir_ / "direct.txt").string();
    const int h = ui::OpenFile(direct, ui::FILE_WRITE, ui::FILE_TRUNCATE);
    ASSERT_GE(h, 2);
    ASSERT_EQ(iv_naar_file(WRITER_CALLER_FILE, h), 0);
    ui::CloseFile(h);
    const std::string header = ScriptOutputHeader((dir_ / "script" / "test.script").string(), "save result.iv out.iv");
    EXPECT_EQ(written, header + "\n" + Bytes(direct));
    EXPECT_EQ(Lines(dir_ / "results" / "out.iv")[0], "VELDO output generated by a script");

    // Nothing calculated: the writer's message, the old file untouched.
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
    ui::Headless()->clearTranscript();
    EXPECT_EQ(run("save result.iv out.iv\n"), 1);
    EXPECT_TRUE(said("No IV-calculation is made yet: nothing to save or to show !"));
    EXPECT_EQ(Bytes(dir_ / "results" / "out.iv"), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "results"), fs::directory_iterator()), 1);
}

// Run buttons standing in for the calculation: one refused before it made a record, one cut short
// after it made its record (a new record in place of the old), one that ran to its end.
int RefusedRun(int, int, int, void*, int, int) {
    lastSimulateResult = -1;
    return 0;
}
int CutRun(int, int, int, void*, int, int) {
    pointer_naar_eerste = std::make_unique<SimulationRecord>(std::move(*pointer_naar_eerste));
    pointer_naar_huidige = pointer_naar_eerste.get();
    lastSimulateResult = -1;
    return 0;
}
int WholeRun(int, int, int, void*, int, int) { return 0; }

TEST_F(ScriptFiles, AfterARefusedCalculationNoResultIsSaved) {
    addIVRecord();
    zonnecel.numberoflayers = 1;
    struct Case {
        int (*run)(int, int, int, void*, int, int);
        int failedLines;
        bool saved;
    };
    int k = 0;
    for (const Case& c : {Case{RefusedRun, 2, false}, Case{CutRun, 1, true}, Case{RefusedRun, 2, false},
                          Case{WholeRun, 0, true}}) {
        ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, c.run, nullptr);
        ui::Headless()->clearTranscript();
        const std::string name = "after" + std::to_string(++k) + ".iv";
        EXPECT_EQ(run("calculate\nsave result.iv " + name + "\n"), c.failedLines) << k;
        EXPECT_EQ(fs::exists(dir_ / "results" / name), c.saved) << k;
        EXPECT_EQ(said("The last calculation was refused and made no results; those shown are an earlier "
                       "calculation's: nothing was saved"),
                  !c.saved)
            << k;
    }
    // A refused calculation of an earlier script does not hold the next one's save.
    ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, RefusedRun, nullptr);
    EXPECT_EQ(run("calculate\n"), 1);
    EXPECT_EQ(run("save result.iv later.iv\n"), 0);
    EXPECT_TRUE(fs::exists(dir_ / "results" / "later.iv"));
}

TEST_F(ScriptFiles, UnknownSaveKindsMakeNoFile) {
    EXPECT_EQ(run("save result.jv x\nsave setting.defs y\n"), 2);
    EXPECT_TRUE(said("File kind not recognised: jv"));
    EXPECT_TRUE(said("File kind not recognised: defs"));
    EXPECT_TRUE(fs::is_empty(dir_ / "results"));
    EXPECT_TRUE(fs::is_empty(dir_ / "def"));
}

TEST_F(ScriptFiles, AbsorptionFileFromScriptVectors) {
    ui::SetFixedClock({2018, 3, 5, 9, 7, 0});
    ResizeScriptVector(theScript, 0, 1);
    ResizeScriptVector(theScript, 1, 1);
    theScript.svector[0][0] = 0.5;
    theScript.svector[1][0] = 1e16;
    EXPECT_EQ(run("save scriptvector.asVELDOabsorptionfile xy a.abs\n"), 0);
    ui::SetFixedClock({});
    const std::vector<std::string> lines = Lines(dir_ / "absorption" / "a.abs");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], VERSION);
    EXPECT_EQ(lines[1], "VELDO input file created by the script");
    EXPECT_EQ(lines[2], "Script name\t" + (dir_ / "script" / "test.script").string());
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "This input file was created at\t05-03-2018 at 09:07:00");
    EXPECT_EQ(lines[6], "Input filetype\tabsorption file");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "wavelength(nm)\tabsorption constant (1/m)");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "     0.500000\t  1.00000000e+16");
}

TEST_F(ScriptFiles, GradingFileRefusals) {
    EXPECT_EQ(run("save scriptvector.asVELDOgradingfile.grading(compo ab g.grd\n"), 1);
    EXPECT_TRUE(said("no valid scriptvector (should be like 'xy', or 'uv')"));
    ResizeScriptVector(theScript, 0, 3);
    ResizeScriptVector(theScript, 1, 4);
    ui::Headless()->clearTranscript();
    EXPECT_EQ(run("save scriptvector.asVELDOgradingfile.grading(compo xy g.grd\n"), 1);
    EXPECT_TRUE(said("The length of the abscissa xvector is 3; of the ordinate vector yvector it is 4"));
    ResizeScriptVector(theScript, 1, 3);
    ui::Headless()->clearTranscript();
    EXPECT_EQ(run("save scriptvector.asVELDOgradingfile xy g.grd\n"), 1);
    EXPECT_TRUE(said("Grading origin (y or x or x/d) not recognised"));
    EXPECT_TRUE(fs::is_empty(dir_ / "grading"));
    theScript.name[1] = "Eg (eV)";
    EXPECT_EQ(run("save scriptvector.asVELDOgradingfile.grading(abs_pos xy g.grd\n"), 0);
    const std::vector<std::string> lines = Lines(dir_ / "grading" / "g.grd");
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[7], "Grading as a function of\tabsolute position x (\xB5m)");
    EXPECT_EQ(lines[9], "position x (\xB5m)\tEg (eV)");
}

TEST_F(ScriptFiles, ScriptVectorFileFromAListTakesTheOriginFromLevelThree) {
    ResizeScriptVector(theScript, 3, 2);
    const std::string target = (dir_ / "grading" / "listed.grd").string();
    file("names.txt", target + "\n");
    EXPECT_EQ(run("save scriptvector.asVELDOgradingfile.filenamelist.grading(rel_pos uu names.txt[0]\n"), 0);
    const std::vector<std::string> lines = Lines(target);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[7], "Grading as a function of\trelative position x/d");
    EXPECT_EQ(lines[12], "     0.000000\t  0.00000000e+00");
    // Without a vector pair x and y are taken, with a warning, and the line goes on.
    EXPECT_EQ(run("save scriptvector.asVELDOfilterfile f.ftr\n"), 0);
    EXPECT_TRUE(said("Warning: no scriptvectors specified; (xvector, yvector) assumed"));
    EXPECT_EQ(Lines(dir_ / "filter" / "f.ftr")[8], "wavelength(nm)\tR or T (%%)");
}

TEST_F(ScriptFiles, ScriptVariablesDump) {
    theScript.mode = 7;
    EXPECT_EQ(run("save scriptvar vars.txt\n"), 0);
    EXPECT_NE(Bytes(dir_ / "results" / "vars.txt").find("mode\t   7"), std::string::npos);
}

}  // namespace
