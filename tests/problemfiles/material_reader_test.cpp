// The material-file reader: the load table, hostile files, the save and load commands, and the
// comment header.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "model/ids_addcommentpanel.h"
#include "model/ids_materialsavepanel.h"
#include "optics/absorption_models.h"
#include "problemfiles/material_panel.h"
#include "tests/problemfiles/material_fixture.h"

namespace mattest {
namespace {

std::string GoldenText() {
    return deftest::ReadBytes(fs::path(VELDO_SOURCE_DIR) / "tests/problemfiles/golden/cigs_both.material");
}

// The golden text up to (and with) the first line that begins with `key`.
std::string CutAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\n" + key);
    return text.substr(0, text.find('\n', at + 1) + 1);
}

TEST_F(MaterialFileTest, LoadTable) {
    BuildGoldenLayer(current_layer);
    {  // an older single thermal-velocity line and an older single absorption file line
        LayerParameters layer = current_layer;
        ASSERT_EQ(LoadText("material name : X\nv_th : 2e7\nabsorptionfile : old.abs\n", MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.material.v_th_n.pureA, 2e7);
        EXPECT_EQ(layer.material.v_th_p.pureA, 2e7);
        EXPECT_EQ(layer.material.absorption.absorptionfileA, "old.abs");
        EXPECT_EQ(layer.material.absorption.absorptionfileB, "old.abs");
    }
    {  // "A :" counts only while pure A is the current material
        const std::string before =
            "material name : X\nabsorptionmodel pure A material (y=0) : coefficients A and B\nA : 5e6\nB : 7e3\n"
            "absorption pure B material (y=1), model : coefficients A and B\n";
        LayerParameters layer = current_layer;
        ASSERT_EQ(LoadText(before, MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.material.absorption.traditionalA_pureA, 5e6);
        EXPECT_EQ(layer.material.absorption.traditionalB_pureA, 7e3);
        const std::string after =
            "material name : X\nabsorption pure B material (y=1), model : coefficients A and B\nA : 5e6\nB : 7e3\n"
            "pure B material (y=1), A : 4e6\n";
        layer = current_layer;
        ASSERT_EQ(LoadText(after, MATERIAL_BOTH, layer), 0);
        LayerAbsorption defaults;
        EXPECT_EQ(layer.material.absorption.traditionalA_pureA, defaults.traditionalA_pureA);
        EXPECT_EQ(layer.material.absorption.traditionalB_pureA, defaults.traditionalB_pureA);
        EXPECT_EQ(layer.material.absorption.traditionalA_pureB, 4e6);
    }
    {  // doping lines only with the doping option
        const std::string text = "material name : X\nNd(uniform) : 5e17\nNa(uniform) : 6e17\n";
        for (int doping : {0, 1}) {
            LayerParameters layer = current_layer;
            ASSERT_EQ(LoadText(text, MATERIAL_BOTH, layer, 1, doping, 1), 0);
            EXPECT_EQ(layer.material.Nd.pureA, doping ? 5e17 : 1e16);
            EXPECT_EQ(layer.material.Na.left, doping ? 6e17 : 1e16);
        }
    }
    {  // a long name keeps its first 64 characters, in the layer's name and its material's
        const std::string name(70, 'n');
        LayerParameters layer = current_layer;
        ASSERT_EQ(LoadText("material name : " + name + "\n", MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.name, name.substr(0, 64));
        EXPECT_EQ(layer.material.materialname, name.substr(0, 64));
        layer = current_layer;  // a file without a name keeps the layer's names
        ASSERT_EQ(LoadText("eps : 9\n", MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.name, "CIGS");
        EXPECT_EQ(layer.material.materialname, "CIGS");
    }
    {  // the longest defect-type name found wins; a level written "none" keeps the layer's capture
        const std::string text =
            "material name : X\nsrhrecombination\ntype : doubleacceptor ( 2 level(s) )\nleveltype : 0/-\t-/2-\t\n"
            "optical capture data [electrons]: level 1, none\noptical capture data [electrons]: level 2, two.opt\n";
        LayerParameters layer = current_layer;
        ASSERT_EQ(LoadText(text, MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.srhteller, 1);
        EXPECT_EQ(layer.srh[0][0].defecttype, DEFTYPE_DOUBLEACCEPTOR);
        EXPECT_EQ(layer.srh[0][0].optCaptElectrons.enabled, 1);
        EXPECT_EQ(layer.srh[0][0].optCaptElectrons.filename, "e1.opt");
        EXPECT_EQ(layer.srh[0][1].optCaptElectrons.enabled, 1);
        EXPECT_EQ(layer.srh[0][1].optCaptElectrons.filename, "two.opt");
    }
    {  // a file holding transition 1 only gives transition 1 alone
        const std::string text =
            "material name : X\nsrhrecombination\ntype : acceptor ( 1 level(s) )\n"
            "Metastable properties: transition 1\n\nDonorDefect : -1\nAcceptorDefect :  0\nPhonon frequency : 2e12\n";
        LayerParameters layer;
        InitialiseLayerParameters(&layer, 0, 0);
        ASSERT_EQ(LoadText(text, MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.metadefect[0].allowmeta, 0);
        EXPECT_EQ(layer.metadefect[1].allowmeta, 1);
        EXPECT_EQ(layer.metadefect[1].AcceptorDefect, 0);
        EXPECT_EQ(layer.metadefect[1].phononfrequency, 2e12);
        EXPECT_EQ(layer.srh[0][0].metaTransition, 1);
        EXPECT_EQ(layer.srh[0][0].metaRole, 1);
    }
    {  // without the defects option the defect section ends the reading
        LayerParameters layer = current_layer;
        ASSERT_EQ(
            LoadText("material name : X\nsrhrecombination\ntype : donor\neps : 3\n", MATERIAL_BOTH, layer, 1, 1, 0), 0);
        EXPECT_EQ(layer.srhteller, 1);
        EXPECT_EQ(layer.srh[0][0].defecttype, DEFTYPE_DOUBLEACCEPTOR);
        EXPECT_EQ(layer.material.eps.pureA, 10.0);  // the record's default: the eps line came after
    }
}

TEST_F(MaterialFileTest, ASubmodelAloneComesBackAlone) {
    BuildGoldenLayer(current_layer);
    LayerAbsorption& a = current_layer.material.absorption;
    a.absorptionsourceA = a.absorptionsourceB = 0;
    SetDefaultAbsorptionModel(&a, 0, 2, 62);
    a.absorptionmodelA.Eg = 1.0;
    a.absorptionmodelB.Eg = 1.6;
    Save("m62.material", MATERIAL_BOTH, 0.0, 0, 0, 0);
    LayerParameters fresh;
    InitialiseLayerParameters(&fresh, 0, 0);
    ASSERT_EQ(ReadMaterialFromFile(PathOf("m62.material"), MATERIAL_BOTH, &fresh, 0, 0, 0), 0);
    const int index62 = AbsorptionModelNumberToAbsorptionIndex(62);
    for (const AbsorptionModel* model :
         {&fresh.material.absorption.absorptionmodelA, &fresh.material.absorption.absorptionmodelB})
        for (std::size_t i = 0; i < model->submodels.size(); ++i)
            EXPECT_EQ(model->submodels[i].inuse, static_cast<int>(i) == index62 ? 1 : 0) << i;
    EXPECT_EQ(fresh.material.absorption.absorptionmodelB.Eg, 1.6);
}

TEST_F(MaterialFileTest, HostileFilesAreRefusedAndLeaveTheLayerAsItWas) {
    BuildGoldenLayer(current_layer);
    const std::string head = "material name : X\nsrhrecombination\n";
    std::string eight = head;
    for (int i = 0; i < 8; ++i) eight += "type : donor ( 1 level(s) )\nnext\n";
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        std::string message;
    };
    const Case cases[] = {
        {"unreadable", "", "cannot be opened"},
        {"spectrum", "300\t1e6\n310\t1e6\n", "The file holds no material data; the layer was not changed."},
        {"eighth defect", eight, "more than 7 bulk defects"},
        {"five levels", head + "type : donor ( 5 level(s) )\n", "a defect with 5 levels"},
        {"first kind too low", head + "type : custom multilevel ( 4 level(s) )\nleveltype : -/2-\n",
         "a first level kind"},
        {"capture level", head + "type : donor ( 2 level(s) )\noptical capture data [holes]: level 3, h.opt\n",
         "an optical-capture line for level 3"},
        {"donor defect", head + "type : donor\nMetastable properties: transition 0\nDonorDefect : 1\n",
         "DonorDefect 1"},
        {"law 16", "material name : X\nEg :\t1\t1\t1\t1\t1\t1\t1\t16\t0\t[eV]\n", "graded line"},
        {"1e400", "material name : X\nEg : 1e400\n", "graded line"},
        {"coefficient 1e400", "material name : X\nA : 1e400\n", "beyond the range"},
        {"capture flag 1e14",
         head + "type : donor ( 1 level(s) )\noptical capture of electrons, data from model 1e14\n",
         "line: optical capture of electrons, data from model 1e14"},
        // A graded line that holds a word for a number that is not finite is refused.
        {"grading inf", "material name : X\nabsorption grading :\t     inf\t    -nan\t 0\t 0\t[nm]\n", "graded line"},
    };
    for (const Case& c : cases) {
        const std::string before = Whole(current_layer);
        ui::Headless()->clearTranscript();
        const std::string path = PathOf("hostile.material");
        fs::remove(path);
        if (!c.text.empty()) deftest::WriteBytes(path, c.text);
        EXPECT_EQ(ReadMaterialFromFile(path, MATERIAL_BOTH, &current_layer, 1, 1, 1), -1) << c.name;
        ASSERT_EQ(Popups().size(), 1u) << c.name;
        EXPECT_NE(Popups()[0].find(c.message), std::string::npos) << c.name << ": " << Popups()[0];
        EXPECT_TRUE(Whole(current_layer) == before) << c.name;
    }
}

TEST_F(MaterialFileTest, UnreadableNumbersLineEndsAndCutFiles) {
    BuildGoldenLayer(current_layer);
    {  // a thickness without a number loads, keeps the thickness and is named in a warning
        LayerParameters layer = current_layer;
        ASSERT_EQ(LoadText("material name : X\nd : abc\n", MATERIAL_BOTH, layer), 0);
        EXPECT_EQ(layer.material.d, 2.5);
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_NE(Popups()[0].find("d : abc"), std::string::npos) << Popups()[0];
    }
    const std::string golden = GoldenText();
    LayerParameters lf, crlf;
    InitialiseLayerParameters(&lf, 0, 0);
    InitialiseLayerParameters(&crlf, 0, 0);
    ASSERT_EQ(LoadText(golden, MATERIAL_BOTH, lf), 0);
    std::string withCR;
    for (char ch : golden) withCR += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    ASSERT_EQ(LoadText(withCR, MATERIAL_BOTH, crlf), 0);
    EXPECT_TRUE(Whole(lf) == Whole(crlf));

    // The format has no end mark: a file cut after its band gap gives what it holds.
    LayerParameters cut;
    InitialiseLayerParameters(&cut, 0, 0);
    ASSERT_EQ(LoadText(CutAfter(golden, "Eg :"), MATERIAL_BOTH, cut), 0);
    EXPECT_EQ(cut.name, "CIGS");
    EXPECT_EQ(cut.material.Eg.pureB, 1.6);
    EXPECT_EQ(cut.material.d, 2.5);
    EXPECT_EQ(cut.srhteller, 0);
}

// A word for a number that is not finite is no value: the line keeps its fields (the scanner would
// give them the next number of the line) and the reader's warning lists it.
TEST_F(MaterialFileTest, NonFiniteWordsAreNoValue) {
    BuildGoldenLayer(current_layer);
    const std::string lines[] = {
        "B :      -inf [sqrt(eV)/m]",
        "srhrecombination",
        "type : custom multilevel ( 2 level(s) )",
        "sigma_p : nan\t1e-13\t[cm^2]",
        "Metastable properties: transition 0",
        "Eact_EE :    INF [eV]",
        "UserDefined Activation Energies : nan\t1\t1\t1\t1\t",
    };
    std::string text = "material name : X\n";
    for (const std::string& line : lines) text += line + "\n";
    LayerParameters layer = current_layer;
    ui::Headless()->clearTranscript();
    ASSERT_EQ(LoadText(text, MATERIAL_BOTH, layer), 0);
    EXPECT_EQ(layer.srh[0][0].sigma_p, current_layer.srh[0][0].sigma_p);
    EXPECT_EQ(layer.srh[0][1].sigma_p, current_layer.srh[0][1].sigma_p);
    EXPECT_EQ(layer.metadefect[0].Eact_EE, current_layer.metadefect[0].Eact_EE);
    EXPECT_EQ(layer.metadefect[0].Eactderived, current_layer.metadefect[0].Eactderived);
    ASSERT_EQ(Popups().size(), 1u);
    for (int i : {0, 3, 5, 6}) EXPECT_NE(Popups()[0].find(lines[i]), std::string::npos) << lines[i];
}

// True when a line of the text holds a word for a number that is not finite.
bool HoldsInfOrNan(const std::string& text) {
    static const std::regex word(R"((^|[\s:])[-+]?(inf|nan)($|[\s(]))", std::regex::icase | std::regex::multiline);
    return std::regex_search(text, word);
}

// Files that are read into a fresh layer (some with a note): the first save writes what a new
// read of it gives back, so that every later save writes the same bytes, and no save writes "inf"
// or "nan".
TEST_F(MaterialFileTest, ReadFilesSaveWhatTheyReadBack) {
    struct Case {
        const char* name;
        std::string text;
        std::string note;   // part of the reader's note; empty: none
        std::string saved;  // part of every save
    };
    const Case cases[] = {
        // No absorption lines: the models of the fresh record carry the band gap of the file.
        {"no absorption lines", "material name : plain\nEg :\t1.5\n", "", "Eg :\t  1.500000\t  1.500000\t"},
        {"band gap 0", "material name : gapless\nEg :\t0\n",
         "The band gap of layer 1 is not a positive number for pure A (0.000000 eV) and pure B (0.000000 eV)",
         "absorption grading :\t 1200.00\t 1200.00\t"},
        {"neutral 0/-", "material name : X\nsrhrecombination\ntype : neutral ( 2 level(s) )\nleveltype : 0/-\n",
         "Defect 1 of layer 1 is of type neutral: its levels are read as neutral neutral",
         "leveltype : neutral\tneutral\t\n"},
        // A type line after the level kinds that changes the number of levels: the kinds follow
        // the first level's for the final number (the third level was kept neutral, and a new read
        // of the save made it 2-/3-).
        {"type after level kinds",
         "material name : X\nsrhrecombination\ntype : doubleacceptor ( 2 level(s) )\nleveltype : 0/-\n"
         "type : d 3;\n",
         "", "type : doubleacceptor ( 3 level(s) )\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerParameters layer;
        InitialiseLayerParameters(&layer, 0, 0);
        ui::Headless()->clearTranscript();
        ASSERT_EQ(LoadText(c.text, MATERIAL_BOTH, layer), 0);
        if (c.note.empty()) {
            EXPECT_TRUE(Popups().empty()) << Popups()[0];
        } else {
            ASSERT_EQ(Popups().size(), 1u);
            EXPECT_NE(Popups()[0].find(c.note), std::string::npos) << Popups()[0];
        }
        std::vector<std::string> saves;
        for (int i = 1; i <= 3; ++i) {
            current_layer = layer;
            const std::string name = "save" + std::to_string(i) + ".material";
            saves.push_back(Save(name, MATERIAL_BOTH, 0.0, 1, 1, 1));
            EXPECT_NE(saves.back().find(c.saved), std::string::npos) << saves.back();
            EXPECT_FALSE(HoldsInfOrNan(saves.back())) << saves.back();
            InitialiseLayerParameters(&layer, 0, 0);
            ASSERT_EQ(ReadMaterialFromFile(PathOf(name), MATERIAL_BOTH, &layer, 1, 1, 1), 0);
        }
        EXPECT_EQ(saves[0], saves[1]);
        EXPECT_EQ(saves[1], saves[2]);
    }
}

// The coefficient lines of a square-root law in use are those of the closed form: A = 100 alpha_0 /
// sqrt(Eg), B = 100 beta_0 sqrt(Eg), with alpha_0 and beta_0 in 1/cm and A, B in SI.
TEST_F(MaterialFileTest, CoefficientLinesFollowTheBandGapOfTheFile) {
    LayerParameters layer;
    InitialiseLayerParameters(&layer, 0, 0);
    ASSERT_EQ(LoadText("material name : plain\nEg :\t1.5\t2.0\t1\t1\t1\t1.5\t2.0\t1\t0\n", MATERIAL_BOTH, layer), 0);
    current_layer = layer;
    const std::string saved = Save("plain.material", MATERIAL_BOTH, 0.0, 0, 0, 0);
    const auto number = [&](const std::string& key) {
        const std::size_t at = saved.find(key);
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? 0.0 : std::stod(saved.substr(at + key.size()));
    };
    const double alphaA = number("absorption model A, value of parameter 1 :");
    const double betaA = number("absorption model A, value of parameter 2 :");
    const double alphaB = number("absorption model B, value of parameter 1 :");
    EXPECT_GT(alphaA, 0.0);
    EXPECT_NEAR(number("\nA :") / (100.0 * alphaA / std::sqrt(1.5)), 1.0, 1e-3);
    const double B = 100.0 * betaA * std::sqrt(1.5);
    EXPECT_NEAR(number("\nB :"), B, 1e-3 * std::fabs(B));
    EXPECT_NEAR(number("pure B material (y=1), A :") / (100.0 * alphaB / std::sqrt(2.0)), 1.0, 1e-3);
}

// A value that is not a finite number is not written as "inf" or "nan": the save is refused with
// a message naming the line, and nothing is written.
TEST_F(MaterialFileTest, ANonFiniteValueIsNotSaved) {
    deftest::WriteBytes(Absorption("a.abs"), "300 1\n");
    deftest::WriteBytes(Absorption("b.abs"), "300 1\n");
    for (const auto& [name, spoil] : std::initializer_list<std::pair<const char*, void (*)(LayerParameters&)>>{
             {"K_rad", [](LayerParameters& l) { l.material.K_rad.left = std::numeric_limits<double>::infinity(); }},
             {"Et", [](LayerParameters& l) { l.srh[0][1].energydistribution.Et = std::nan(""); }},
             {"Eact_HC",
              [](LayerParameters& l) { l.metadefect[0].Eact_HC = -std::numeric_limits<double>::infinity(); }},
         }) {
        SCOPED_TRACE(name);
        BuildGoldenLayer(current_layer);
        spoil(current_layer);
        const std::string path = PathOf("spoilt.material");
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
        ASSERT_GE(file, 0);
        ui::Headless()->clearTranscript();
        EXPECT_EQ(SaveMaterialInFile(file, 0, MATERIAL_BOTH, 0.0, 1, 1, 1, "spoilt.material"), -1);
        ui::CloseFile(file);
        EXPECT_EQ(deftest::ReadBytes(path), "");
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_NE(Popups()[0].find(std::string("line \"") + name + "\" is not a finite number"), std::string::npos)
            << Popups()[0];
    }
}

// ---------------------------------------------------------------------------------------------
// The save and load commands
// ---------------------------------------------------------------------------------------------

void Answer(int control, const ui::Value& value) {
    ui::HeadlessBackend::UserAction action;
    action.panel = materialsavepanelhandle;
    action.control = control;
    action.hasValue = true;
    action.value = value;
    ui::Headless()->pushUserAction(action);
}
void Press(int panel, int control) {
    ui::HeadlessBackend::UserAction action;
    action.panel = panel;
    action.control = control;
    ui::Headless()->pushUserAction(action);
}

std::vector<int> RingValues() {
    int count = 0;
    ui::GetNumListItems(materialsavepanelhandle, MATERIALSAVEPANEL_CHOICE, count);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        ui::Value v;
        ui::GetValueFromIndex(materialsavepanelhandle, MATERIALSAVEPANEL_CHOICE, i, v);
        values.push_back(std::get<int>(v));
    }
    return values;
}

TEST_F(MaterialFileTest, TheSaveRingFollowsTheCompositionLaw) {
    struct Case {
        int law;
        std::vector<int> offered;
    };
    for (const Case& c : {Case{LAW_UNIFORM, {0}}, Case{LAW_UNIFORM_PURE_B, {20}}, Case{LAW_LINEAR, {1, 0, 20, 21}}}) {
        current_layer.composition.law = c.law;
        Press(materialsavepanelhandle, MATERIALSAVEPANEL_CANCEL);
        SaveMaterial(layerdefpanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(RingValues(), c.offered) << c.law;
    }
}

TEST_F(MaterialFileTest, SaveAndLoadThroughThePanel) {
    deftest::WriteBytes(Absorption("a.abs"), "300 1\n");
    deftest::WriteBytes(Absorption("b.abs"), "300 1\n");
    BuildGoldenLayer(current_layer);
    const std::string path = PathOf("panel.material");
    Answer(MATERIALSAVEPANEL_CHOICE, MATERIAL_BOTH);
    for (int c : {MATERIALSAVEPANEL_THICKNESS, MATERIALSAVEPANEL_DOPING, MATERIALSAVEPANEL_DEFECTS}) Answer(c, 1);
    Press(materialsavepanelhandle, MATERIALSAVEPANEL_OK);
    ui::Headless()->pushFile(ui::FILE_NEW, path);
    Press(AddCommentpanelhandle, ADDCOMMENTPANEL_SKIP);
    SaveMaterial(layerdefpanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(deftest::ReadBytes(path), GoldenText());

    const LayerParameters saved = current_layer;
    InitialiseLayerParameters(&current_layer, 0, 0);
    current_layer.composition.law = LAW_LINEAR;
    ui::Headless()->pushFile(ui::FILE_EXISTING, path);
    Answer(MATERIALSAVEPANEL_CHOICE, MATERIAL_BOTH);
    Press(materialsavepanelhandle, MATERIALSAVEPANEL_OK);
    LoadMaterial(layerdefpanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The file holds all three optional parts: their boxes come ticked.
    for (int c : {MATERIALSAVEPANEL_THICKNESS, MATERIALSAVEPANEL_DOPING, MATERIALSAVEPANEL_DEFECTS}) {
        int ticked = 0, visible = 0;
        ui::GetCtrlVal(materialsavepanelhandle, c, ticked);
        ui::GetCtrlAttributeInt(materialsavepanelhandle, c, ui::ATTR_VISIBLE, visible);
        EXPECT_EQ(ticked, 1);
        EXPECT_EQ(visible, 1);
    }
    EXPECT_TRUE(FileFields(current_layer) == FileFields(saved));
}

TEST_F(MaterialFileTest, ASaveWhoseWriteFailsLeavesTheOldFile) {
    deftest::WriteBytes(Absorption("a.abs"), "300 1\n");
    deftest::WriteBytes(Absorption("b.abs"), "300 1\n");
    BuildGoldenLayer(current_layer);
    const std::string path = PathOf("old.material");
    for (int n : {1, 2, 10, 40}) {
        deftest::WriteBytes(path, "old bytes\n");
        Answer(MATERIALSAVEPANEL_CHOICE, MATERIAL_BOTH);
        for (int c : {MATERIALSAVEPANEL_THICKNESS, MATERIALSAVEPANEL_DOPING, MATERIALSAVEPANEL_DEFECTS}) Answer(c, 1);
        Press(materialsavepanelhandle, MATERIALSAVEPANEL_OK);
        ui::Headless()->pushFile(ui::FILE_EXISTING, path);
        Press(AddCommentpanelhandle, ADDCOMMENTPANEL_ACCEPT);
        ui::FailNthWriteForTests(n);
        SaveMaterial(layerdefpanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
        ui::FailNthWriteForTests(0);
        EXPECT_EQ(deftest::ReadBytes(path), "old bytes\n") << n;
        EXPECT_EQ(fs::directory_iterator(dir_ / "absorption") == fs::directory_iterator(), false);
    }
    // No temporary file stays beside the target.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(MaterialFileTest, AMaterialFileThatCannotBeCreatedIsReported) {
    BuildGoldenLayer(current_layer);
    const std::string path = (dir_ / "no such directory" / "x.material").string();
    Answer(MATERIALSAVEPANEL_CHOICE, MATERIAL_BOTH);
    Press(materialsavepanelhandle, MATERIALSAVEPANEL_OK);
    ui::Headless()->pushFile(ui::FILE_NEW, path);
    SaveMaterial(layerdefpanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_FALSE(Popups().empty());
    EXPECT_NE(Popups().back().find("cannot be created"), std::string::npos) << Popups().back();
}

// ---------------------------------------------------------------------------------------------
// The comment header
// ---------------------------------------------------------------------------------------------

std::string HeaderWritten(const std::string& path, int answer) {
    const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    if (answer != 0) Press(AddCommentpanelhandle, answer);
    EXPECT_EQ(WriteCommentLinesInFile(file, "Material parameters file"), 0);
    ui::CloseFile(file);
    return deftest::ReadBytes(path);
}

TEST_F(MaterialFileTest, CommentHeader) {
    ui::SetFixedClock({2018, 4, 5, 9, 7, 7});
    wp.deffilename.clear();
    const std::string expected = "> " + VERSION +
                                 "\n> VELDO Material parameters file, saved on \t05-04-2018 at 09:07:07\n"
                                 "> no problem definition file loaded \n\n";
    EXPECT_EQ(HeaderWritten(PathOf("accept.txt"), ADDCOMMENTPANEL_ACCEPT), expected);
    EXPECT_EQ(HeaderWritten(PathOf("skip.txt"), ADDCOMMENTPANEL_SKIP), "");
    EXPECT_EQ(HeaderWritten(PathOf("nobody.txt"), 0), expected);  // nobody to answer: accepted

    // A loaded problem is named with the date of its file.
    wp.deffilename = "new problem";
    const std::string named = HeaderWritten(PathOf("named.txt"), ADDCOMMENTPANEL_ACCEPT);
    EXPECT_NE(named.find("> problem definition file loaded :\n> new problem\n> last saved: \t05-04-2018 at 09:07:07\n"),
              std::string::npos)
        << named;
}

}  // namespace
}  // namespace mattest
