// Loading a definition file as the problem, a new problem, the check of the files a problem names,
// the batch reader and the shipped example.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/file_check_panel.h"
#include "datafiles/workpoint_files.h"
#include "model/edit_buffers.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/remarks.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "problemfiles/definition_panel.h"
#include "tests/problemfiles/definition_fixture.h"

namespace {

using deftest::Box;
using deftest::DefinitionFileTest;
using deftest::ReadBytes;
using deftest::WriteBytes;

// Takes the hand-over route into the load callback: a commit on the load control with the file
// name as callback data. The callback takes that data as a pointer to non-const, hence the cast.
// The tests expect 0 from a load that succeeds; for refused files they look at popups and state
// instead.
int LoadHandedOver(const std::string& name) {
    return Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, const_cast<char*>(name.c_str()), 0, 0);
}

// Joins the lines of the status box with a newline between them and none at the end, so a box of
// two lines compares with one string "a\nb". An empty box gives an empty string.
std::string StatusBox() {
    std::string text;
    for (const std::string& line : Box(actiepanelhandle, ACTIEPANEL_STATUS)) text += (text.empty() ? "" : "\n") + line;
    return text;
}

TEST_F(DefinitionFileTest, ExampleLoadsByBareName) {
    ASSERT_EQ(LoadHandedOver("example.def"), 0);
    // The message after << is evaluated only when the assertion fails, so Popups()[0] is not
    // reached while the list is empty.
    ASSERT_TRUE(Popups().empty()) << Popups()[0];
    ASSERT_EQ(zonnecel.numberoflayers, 3);
    const MaterialParameters& absorber = zonnecel.layer[0].material;
    EXPECT_NEAR(absorber.d, 2.5, 1e-12);  // display units: um
    EXPECT_NEAR(absorber.Eg.pureA, 1.20, 1e-12);
    EXPECT_NEAR(absorber.chi.pureA, 4.30, 1e-12);
    EXPECT_NEAR(absorber.eps.pureA, 12.0, 1e-12);
    // The tolerances grow with the values: 1e6 on 2.0e18 is a relative 5e-13. Doubles of that size
    // lie 256 apart, so the 1e-12 used for the small values would demand exact equality here.
    EXPECT_NEAR(absorber.Nc.pureA, 2.0e18, 1e6);
    EXPECT_NEAR(absorber.Nv.pureA, 1.5e19, 1e7);
    EXPECT_NEAR(absorber.Na.pureA, 5e15, 1e3);
    EXPECT_NEAR(absorber.mu_n.pureA, 80.0, 1e-9);
    EXPECT_NEAR(absorber.mu_p.pureA, 20.0, 1e-9);
    EXPECT_NEAR(absorber.v_th_n.pureA, 1e7, 1e-3);
    EXPECT_NEAR(zonnecel.layer[1].material.d, 0.05, 1e-12);
    EXPECT_NEAR(zonnecel.layer[1].material.Nd.pureA, 5e16, 1e4);
    EXPECT_NEAR(zonnecel.layer[2].material.Eg.pureA, 3.30, 1e-12);
    EXPECT_NEAR(zonnecel.layer[2].material.Nd.pureA, 1e18, 1e6);
    EXPECT_EQ(zonnecel.layer[0].srhteller, 1);
    EXPECT_EQ(zonnecel.interface[0].numberofIFdefects, 1);
    EXPECT_EQ(zonnecel.interface[0].IFdefect[0].energydistribution.reference, 3);
    EXPECT_EQ(zonnecel.leftContact.flatband, 1);
    EXPECT_EQ(wp.illuminatedfrom, 1);
    EXPECT_EQ(AllFilesFound, 1);
    // The load has to fill the editor's buffers as well as zonnecel, so both are checked.
    EXPECT_EQ(current_cell.numberoflayers, 3);
    EXPECT_EQ(current_layers[2].name, "window");
    // The box shows the bare name, while wp.deffilename holds the path in the definition
    // directory, although the call passed only the bare name.
    EXPECT_EQ(Box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE), std::vector<std::string>{"example.def"});
    EXPECT_EQ(wp.deffilename, VELDO_DEFINITION_DIRECTORY + "/example.def");

    // Load, save, load, save of the example is byte-identical.
    SaveThroughPanel(PathOf("e1.def"));
    ASSERT_EQ(LoadHandedOver(PathOf("e1.def")), 0);
    SaveThroughPanel(PathOf("e2.def"));
    ASSERT_EQ(LoadHandedOver(PathOf("e2.def")), 0);
    SaveThroughPanel(PathOf("e3.def"));
    // e1 is written from the shipped file, e2 from e1 and e3 from e2. The comparison is therefore
    // between two saves whose input was itself a saved file.
    EXPECT_EQ(ReadBytes(dir_ / "e3.def"), ReadBytes(dir_ / "e2.def"));
}

TEST_F(DefinitionFileTest, OnlyAHandedOverNameChecksTheContacts) {
    // Through the dialog: the flat-band contacts keep the work function of the file (default 5 eV).
    ui::Headless()->pushFile(ui::FILE_EXISTING, VELDO_DEFINITION_DIRECTORY + "/example.def");
    // With a null data pointer the callback gets its file from the dialog. The answer must already
    // be queued with pushFile when the callback runs.
    Laad_data_uit_file(cellpanelhandle, CELLPANEL_LOAD, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(zonnecel.numberoflayers, 3);
    EXPECT_EQ(zonnecel.leftContact.Fi_m, 5.0);
    EXPECT_EQ(zonnecel.rightContact.Fi_m, 5.0);
    // Handed over: the flat-band work functions of the doped edges at 300 K, chi + Eg - kT ln(Nv/Na)
    // at the p-type absorber and chi + kT ln(Nc/Nd) at the n-type window.
    ASSERT_EQ(LoadHandedOver("example.def"), 0);
    // Boltzmann's constant times 300 K, in eV.
    const double kT = 0.025852;
    // ln(1.5e19 / 5e15) = ln 3000 = 8.006, times kT is 0.207, so the left contact is expected near
    // 5.50 - 0.207 = 5.293 eV. On the right, kT ln 2 = 0.018 gives 4.418 eV. The difference,
    // 0.875, lies within the tolerance of the value two lines down.
    EXPECT_NEAR(zonnecel.leftContact.Fi_m, 4.30 + 1.20 - kT * std::log(1.5e19 / 5e15), 2e-3);
    EXPECT_NEAR(zonnecel.rightContact.Fi_m, 4.40 + kT * std::log(2.0e18 / 1e18), 2e-3);
    EXPECT_NEAR(zonnecel.leftContact.Fi_m - zonnecel.rightContact.Fi_m, 0.8747, 3e-3);
}

TEST_F(DefinitionFileTest, LoaderRefusalsChangeNothing) {
    ASSERT_EQ(LoadHandedOver("example.def"), 0);
    // The snapshot is taken with a complete problem loaded, so a refused load that cleared or
    // half-filled the state would show up as a difference.
    const std::string before = Digest();
    const auto editorLayer = current_layers[0].name;
    ui::Headless()->clearTranscript();
    LoadHandedOver("no such problem.def");
    ASSERT_EQ(Popups().size(), 1u);
    // A bare name that is not found is reported with the definition directory in front, the place
    // where it was looked for.
    EXPECT_EQ(Popups()[0], "Def file could not be loaded: " + VELDO_DEFINITION_DIRECTORY + "/no such problem.def");
    // Compared inside EXPECT_TRUE, so a failure does not print both digests in full.
    EXPECT_TRUE(Digest() == before);

    // The first text has no section at all. The second has a nine-number Eg line with law 16, a
    // code that graded_line_test.cpp expects the line reader to refuse. The third has a defect
    // that announces 5 levels. The same file is overwritten in each round.
    for (const std::string& hostile :
         {std::string("hello\n"), std::string("back contact\n\nlayer\n\nEg :\t1\t1\t1\t1\t1\t1\t1\t16\t0\n"),
          std::string("back contact\n\nlayer\n\nsrhrecombination\n\ntype : acceptor ( 5 level(s) )\n")}) {
        WriteBytes(dir_ / "bad.def", hostile);
        LoadHandedOver(PathOf("bad.def"));
        EXPECT_TRUE(Digest() == before) << hostile;
        EXPECT_EQ(current_layers[0].name, editorLayer);
        EXPECT_EQ(current_cell.numberoflayers, 3);
    }
}

TEST_F(DefinitionFileTest, LoadingOpticalCaptureSwitchesGenerationToTheLight) {
    // Both modes start at 1, so the zeros expected below can only come from the load.
    Generation_Mode = 1;
    secondGeneration_Mode = 1;
    WriteBytes(dir_ / "ipv.def",
               "back contact\n\nlayer\n\nsrhrecombination\n\noptical capture data (holes): h.opt\n"
               "\nfront contact\n\nworking point\n\nilluminated from : right");
    // The load itself succeeds although nothing here creates h.opt. A missing data file is left to
    // the file check and does not make the definition file invalid.
    ASSERT_EQ(LoadHandedOver(PathOf("ipv.def")), 0);
    EXPECT_EQ(IPV_Mode, 1);
    EXPECT_EQ(Generation_Mode, 0);
    EXPECT_EQ(secondGeneration_Mode, 0);
    // The optical-capture file is missing: the check after the load counts it.
    EXPECT_EQ(AllFilesFound, 0);
    EXPECT_EQ(StatusBox(), "Unfound files in problem\nDouble click to check / correct");
}

TEST_F(DefinitionFileTest, NewProblem) {
    ASSERT_EQ(LoadHandedOver("example.def"), 0);
    // Set to a non-zero value first, so that the reset by the new problem is visible.
    IPV_Mode = 1;
    const std::string deffile = wp.deffilename;
    const int layersInInputSet = parameterset1.cellParas.numberoflayers;
    CreateNewProblem(cellpanelhandle, CELLPANEL_NEW_PROBLEM, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(zonnecel.numberoflayers, 0);
    EXPECT_EQ(current_cell.numberoflayers, 0);
    EXPECT_EQ(IPV_Mode, 0);
    // The former file name stays in the work point although the panels now show "new problem".
    // Code that needs to know whether a file is loaded cannot go by wp.deffilename alone.
    EXPECT_EQ(wp.deffilename, deffile);
    EXPECT_EQ(parameterset1.cellParas.numberoflayers, layersInInputSet);
    EXPECT_EQ(Box(ivpanelhandle, 2)[0], "Problem file: new problem");
    EXPECT_EQ(Box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE)[0], "Problem file: new problem");
}

// Calls CanAllFilesBeFound directly, without loading a definition file. Work points and cell start
// out freshly initialised, and each test then switches on just the file references it wants
// checked.
class FileCheckTest : public DefinitionFileTest {
protected:
    void SetUp() override {
        DefinitionFileTest::SetUp();
        ErrorMessageMode = 0;
        InitialiseWorkPoint(&wp);
        InitialiseWorkPoint(&secondwp);
        InitialiseCellDefinition(&zonnecel);
        // Cleared last, so that messages raised during set-up are not counted by Popups() in the
        // tests.
        ui::Headless()->clearTranscript();
    }
    // Gives the cell one layer to hang defects and absorption files on. The name matters: the
    // popup text quotes it as "Layer abs".
    void AddLayer() {
        zonnecel.numberoflayers = 1;
        zonnecel.layer[0].name = "abs";
    }
};

TEST_F(FileCheckTest, GenerationAndSpectrumBothMissing) {
    wp.generationspecified = 1;
    wp.generationfromfile = 1;
    wp.generationfile = "nothere.gen";
    wp.spectrumfromfile = 1;
    wp.spectrumfile = "nothere.spe";
    Generation_Mode = 1;
    // The result is 1 although both files are missing, because repair mode replaces each reference
    // with something usable and nothing is left unfound. The popups follow the order of the
    // checks, generation before spectrum.
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_REPAIR), 1);
    const auto p = Popups();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NE(p[0].find("Generation file " + VELDO_GENERATION_DIRECTORY +
                        "/nothere.gen not found; illumination mode "
                        "set to internal VELDO model"),
              std::string::npos)
        << p[0];
    EXPECT_NE(p[1].find("not found; standard VELDO AM1.5G 1 sun spectrum set"), std::string::npos) << p[1];
    EXPECT_EQ(Generation_Mode, 0);
    // The standard spectrum, found in the spectrum directory by the illumination's own check.
    EXPECT_EQ(wp.spectrumfile, VELDO_SPECTRUM_DIRECTORY + "/AM1_5G 1 sun.spe");
}

TEST_F(FileCheckTest, ExistingGenerationFileAndMissingSpectrumSayNothing) {
    // The file needs some content, because one of size 0 counts as missing.
    WriteBytes(dir_ / "g.gen", "0 1\n");
    wp.generationspecified = 1;
    wp.generationfromfile = 1;
    wp.generationfile = PathOf("g.gen");
    wp.spectrumfromfile = 1;
    wp.spectrumfile = "nothere.spe";
    // The spectrum is as absent as in the test before, but the generation file exists this time,
    // and then no message about the spectrum is expected.
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_REPAIR), 1);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(FileCheckTest, BareNamesGradingIPVAndEmptyFiles) {
    AddLayer();
    // A bare name found in its kind's directory gets the path.
    wp.spectrumfromfile = 1;
    wp.spectrumfile = "AM1_5G 1 sun.spe";
    LayerParameters& layer = zonnecel.layer[0];
    layer.srhteller = 2;
    // srh[1] is the second of the two defects. The message below calls it "defect 1", so its
    // numbering starts at 0, as the index does.
    layer.srh[1][0].Nt.law = LAW_FROM_FILE;
    layer.srh[1][0].Nt.gradingfile = "missing.grd";
    layer.srh[0][0].optCaptElectrons.enabled = 1;
    layer.srh[0][0].optCaptElectrons.filename = "missing.opt";
    // With IPV_Mode 0 the missing optical-capture file of defect 0 is passed over, which is why
    // only the grading popup is expected.
    IPV_Mode = 0;
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_REPAIR), 1);
    EXPECT_EQ(wp.spectrumfile, VELDO_SPECTRUM_DIRECTORY + "/AM1_5G 1 sun.spe");
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_NE(Popups()[0].find("Layer abs defect 1: Defect density grading file " + VELDO_GRADING_DIRECTORY +
                               "/missing.grd not found; Nt grading set to Linear"),
              std::string::npos)
        << Popups()[0];
    EXPECT_EQ(layer.srh[1][0].Nt.law, LAW_LINEAR);

    // A file of size 0 counts as missing; mode 3 only counts.
    WriteBytes(dir_ / "empty.abs", "");
    layer.material.absorption.absorptionsourceA = 1;
    layer.material.absorption.absorptionfileA = PathOf("empty.abs");
    IPV_Mode = 1;
    zonnecel.leftContact.opticalFilter = 1;
    zonnecel.leftContact.filterfile = "missing.ftr";
    ui::Headless()->clearTranscript();
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_COUNT), 0);
    // The three are empty.abs, missing.opt, which counts now that IPV_Mode is 1, and missing.ftr.
    // The grading file is no longer among them, because the repair above changed its law to
    // linear.
    EXPECT_EQ(NumberOfFilesNotFound, 3);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(StatusBox(), "Unfound files in problem\nDouble click to check / correct");
}

TEST_F(FileCheckTest, StandardSpectrumMissingTooIsCountedNotRepaired) {
    const std::filesystem::path program = dir_ / "program";
    // The spectrum directory exists but stays empty, so the fallback spectrum cannot be found
    // either.
    std::filesystem::create_directories(program / "spectrum");
    SetVELDODirectories(program.string());
    wp.spectrumfromfile = 1;
    wp.spectrumfile = "gone.spe";
    // Here repair has nothing to fall back on, so the result is 0 and the user gets a single
    // message covering both files.
    EXPECT_EQ(CanAllFilesBeFound(FILECHECK_REPAIR), 0);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_NE(Popups()[0].find("the standard spectrum AM1_5G 1 sun.spe is missing too"), std::string::npos);
    EXPECT_NE(wp.spectrumfile, "AM1_5G 1 sun.spe");
    // The directories are global, so the tests that follow need them set back.
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
}

TEST_F(DefinitionFileTest, BatchReaderFillsOnlyItsCell) {
    const std::string text =
        "convergence\n\nclamp_psi : 0.9\n\nback contact\n\nTunneling to contact: 1\n\n"
        "layer\n\nd : 2e-6\n\nsrhrecombination\n\nnext\n\n"
        "Metastable properties: transition 0\n\nDonorDefect : 0\nMetastable properties: transition 1\n\n"
        "AcceptorDefect : 1\n\nfront contact\n\n\nworking point\n\nilluminated from : left\ninternal Rfront : 0.5\n"
        "voltage V applied to :  1\ncell reference system :  0";
    WriteBytes(dir_ / "batch.def", text);
    // The remarks box and IPV_Mode get their values before the digest is taken, so that it
    // describes the state the batch reader must leave alone.
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_REMARKS, "kept");
    IPV_Mode = 1;
    const std::string before = Digest();
    CellDefinition cell;
    InitialiseCellDefinition(&cell);
    ASSERT_EQ(ReadCeldefVariableFromDefFile(PathOf("batch.def"), &cell), 1);
    EXPECT_TRUE(Digest() == before);
    // The batch cell keeps the number as the file has it, 2e-6. The interactive load in the first
    // test gives d in um instead, so the two results cannot be compared directly.
    EXPECT_EQ(cell.layer[0].material.d, 2e-6);
    EXPECT_EQ(cell.leftContact.tunnelingToContact, 0);
    // "voltage V applied to :  1" and "cell reference system :  0" in the text lead to a signV of
    // -1 and a signJ of 1.
    EXPECT_EQ(cell.signV, -1);
    EXPECT_EQ(cell.signJ, 1);
    EXPECT_EQ(cell.layer[0].metadefect[0].allowmeta, 1);
    EXPECT_EQ(cell.layer[0].metadefect[1].allowmeta, 1);
    EXPECT_EQ(cell.layer[0].metadefect[1].AcceptorDefect, 1);
    EXPECT_EQ(cell.layer[0].srh[0][0].metaTransition, -1);

    // The cell now holds the data of the good file. A refused file must return -1 and leave this
    // image unchanged, so the reader may not write into the caller's cell before it has accepted
    // the whole file.
    const std::string keep = calcset_test::ImageOf(cell);
    WriteBytes(dir_ / "nolayer.def", "back contact\n\nfront contact\n\nworking point\n\nilluminated from : right");
    EXPECT_EQ(ReadCeldefVariableFromDefFile(PathOf("nolayer.def"), &cell), -1);
    EXPECT_EQ(calcset_test::ImageOf(cell), keep);
    WriteBytes(dir_ / "eight.def",
               "back contact\n\nlayer\n\nsrhrecombination\n\ntype : acceptor ( 5 level(s) )\n"
               "front contact\n\nworking point\n\nx");
    EXPECT_EQ(ReadCeldefVariableFromDefFile(PathOf("eight.def"), &cell), -1);
    EXPECT_EQ(calcset_test::ImageOf(cell), keep);
}

}  // namespace
