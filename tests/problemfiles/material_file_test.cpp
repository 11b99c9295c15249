// Material files: the golden file, save and reload, and the conversions between layer and
// material.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "model/ids_addcommentpanel.h"
#include "optics/absorption_models.h"
#include "optics/layer_alpha.h"
#include "tests/problemfiles/material_fixture.h"

namespace mattest {
namespace {

std::string Golden() {
    return deftest::ReadBytes(fs::path(VELDO_SOURCE_DIR) / "tests/problemfiles/golden/cigs_both.material");
}

class MaterialGoldenTest : public MaterialFileTest {
protected:
    // The golden layer names a.abs and b.abs. A save that does not find one of them in the
    // absorption directory raises a warning, so a test that expects no popup must make both first.
    // Both get the same flat spectrum from 300 to 1300.
    void MakeAbsorptionFiles(const std::string& a, const std::string& b) {
        for (const std::string& name : {a, b}) deftest::WriteBytes(Absorption(name), "300 1e6\n1300 1e6\n");
    }
};

TEST_F(MaterialGoldenTest, BothWithAllOptionsMatchesTheHandWrittenFileAndSurvivesAReload) {
    MakeAbsorptionFiles("a.abs", "b.abs");
    BuildGoldenLayer(current_layer);
    const LayerParameters original = current_layer;
    const std::string first = Save("cigs.material", MATERIAL_BOTH, 0.0, 1, 1, 1);
    EXPECT_EQ(first, Golden());
    EXPECT_TRUE(Popups().empty()) << Popups()[0];

    LayerParameters fresh;
    InitialiseLayerParameters(&fresh, 0, 0);
    ASSERT_EQ(ReadMaterialFromFile(PathOf("cigs.material"), MATERIAL_BOTH, &fresh, 1, 1, 1), 0);
    EXPECT_TRUE(FileFields(fresh) == FileFields(original));
    EXPECT_EQ(IPV_Mode, 1);  // the electron capture of level 1 asks for optical capture
    // Save writes from current_layer. Without this line the second save would write the layer as
    // built once more and prove nothing about the reload.
    current_layer = fresh;
    EXPECT_EQ(Save("again.material", MATERIAL_BOTH, 0.0, 1, 1, 1), first);
}

TEST_F(MaterialGoldenTest, WithTheCommentHeaderTheReloadedMaterialSavesTheSameBytes) {
    MakeAbsorptionFiles("a.abs", "b.abs");
    BuildGoldenLayer(current_layer);
    wp.deffilename.clear();
    auto saveWithHeader = [&](const std::string& name) {
        const std::string path = PathOf(name);
        const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
        // The answer to the comment panel is queued before the save starts, because the panel is
        // run inside SaveMaterialInFile. The second argument 1 of that call asks for the header;
        // the fixture's Save passes 0.
        ui::HeadlessBackend::UserAction accept;
        accept.panel = AddCommentpanelhandle;
        accept.control = ADDCOMMENTPANEL_ACCEPT;
        ui::Headless()->pushUserAction(accept);
        EXPECT_EQ(SaveMaterialInFile(file, 1, MATERIAL_BOTH, 0.0, 1, 1, 1, name), 0);
        ui::CloseFile(file);
        return deftest::ReadBytes(path);
    };
    const std::string first = saveWithHeader("cigs.material");
    // The header, closed by an empty line, stands in front of the same bytes that a save without
    // it gives. The reload below therefore also checks that the reader passes over the header
    // lines.
    EXPECT_EQ(first, "> " + VERSION +
                         "\n> VELDO Material parameters file, saved on \t05-06-2018 at 09:07:03\n"
                         "> no problem definition file loaded \n\n" +
                         Golden());
    LayerParameters fresh;
    InitialiseLayerParameters(&fresh, 0, 0);
    ASSERT_EQ(ReadMaterialFromFile(PathOf("cigs.material"), MATERIAL_BOTH, &fresh, 1, 1, 1), 0);
    current_layer = fresh;
    EXPECT_EQ(saveWithHeader("again.material"), first);
}

TEST_F(MaterialGoldenTest, AnAbsorptionFileMissingFromTheAbsorptionDirectoryIsNamedInAWarning) {
    // other.abs takes the place of b.abs, so a.abs is found and b.abs is not: exactly one warning
    // is due.
    MakeAbsorptionFiles("a.abs", "other.abs");
    BuildGoldenLayer(current_layer);
    EXPECT_EQ(Save("cigs.material", MATERIAL_BOTH, 0.0, 1, 1, 1), Golden());  // written in full all the same
    ASSERT_EQ(Popups().size(), 1u);
    const std::string popup = Popups()[0];
    // rfind with start position 0 matches at the very beginning or not at all, so this checks that
    // the popup starts with the text.
    EXPECT_EQ(popup.rfind("Warning !: The absorptionfile  'b.abs', used in this material", 0), 0u) << popup;
    EXPECT_NE(popup.find("opening this material-file 'cigs.material' in the future"), std::string::npos) << popup;
}

// ---------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------

TEST_F(MaterialFileTest, PureAAndPureYOfACompositionGradedBandGap) {
    BuildGoldenLayer(current_layer);
    SetProfile(current_layer.material.Eg, {1.0, 1.6, 1.0, 1.0, 1.0, 1.0, 1.6}, LAW_LINEAR, DEPENDENCE_COMPOSITION);
    current_layer.material.absorption.absorptiongrading.law = LAW_LINEAR;  // no interpolated file here
    struct Case {
        int choice;
        double y;
        double expected;
    };
    // For y = 0.3 the gap lies 0.3 of the way from 1.0 to 1.6: 1.0 + 0.3 * 0.6 = 1.18.
    for (const Case& c : {Case{MATERIAL_PURE_A, 0.0, 1.0}, Case{MATERIAL_PURE_B, 0.0, 1.6},
                          Case{MATERIAL_PURE_Y, 0.3, 1.0 + 0.3 * 0.6}}) {
        MaterialParameters m;
        InitialiseMaterialParameters(&m, 0, 1);
        ASSERT_EQ(LayerToMaterial(current_layer, m, c.choice, c.y, 0, 0, 0, "m.material"), 0);
        EXPECT_EQ(m.Eg.law, LAW_UNIFORM) << c.choice;
        // A uniform profile repeats its one value in both pure materials and at both ends, so the
        // four must agree. The tolerance leaves room for rounding in the interpolated value.
        for (double v : {m.Eg.pureA, m.Eg.pureB, m.Eg.left, m.Eg.right}) EXPECT_NEAR(v, c.expected, 1e-12) << c.choice;
    }
}

TEST_F(MaterialFileTest, PureAOfAnInterpolatedAbsorptionGivesPureBTheSourceOfPureA) {
    BuildGoldenLayer(current_layer);
    LayerAbsorption& a = current_layer.material.absorption;
    // Pure A now comes from coefficients, pure B still from b.abs. The sides differ in source,
    // file name and coefficients, so a value taken from the wrong side shows.
    a.absorptionsourceA = 0;
    a.absorptionfileA = "";
    a.traditionalA_pureA = 3e7;
    a.traditionalB_pureA = 2e5;
    for (int choice : {MATERIAL_PURE_A, MATERIAL_PURE_B}) {
        MaterialParameters m;
        InitialiseMaterialParameters(&m, 0, 1);
        ASSERT_EQ(LayerToMaterial(current_layer, m, choice, 0.0, 0, 0, 0, "m.material"), 0);
        const LayerAbsorption& r = m.absorption;
        // The chosen side must fill both sides of the result. For pure A that is source 0, no
        // file, 3e7 and 2e5; for pure B it is source 1, b.abs and the zero coefficients of the
        // golden layer.
        const bool toA = choice == MATERIAL_PURE_A;
        EXPECT_EQ(r.absorptionsourceA, toA ? 0 : 1);
        EXPECT_EQ(r.absorptionsourceB, toA ? 0 : 1);
        EXPECT_EQ(r.absorptionfileA, toA ? "" : "b.abs");
        EXPECT_EQ(r.absorptionfileB, toA ? "" : "b.abs");
        EXPECT_EQ(r.traditionalA_pureB, toA ? 3e7 : 0.0);
        EXPECT_EQ(r.traditionalB_pureA, toA ? 2e5 : 0.0);
    }
}

// A two-column absorption file: wavelengths from `first` in steps of 10 nm, one absorption (1/m).
void WriteSpectrum(const std::string& path, double first, int count, double alpha) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) out << first + 10.0 * i << "\t" << alpha << "\n";
}

// A final line break adds no empty entry, so the size is the number of lines written and can be
// compared with header plus rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(MaterialFileTest, PureYOfTwoAbsorptionFilesWritesTheInterpolatedSpectrum) {
    // The grids lie 5 nm apart, 300 to 1300 and 305 to 1305, and share no wavelength. The merged
    // file must therefore have 101 + 101 = 202 rows after its 8 header lines.
    WriteSpectrum(Absorption("A.abs"), 300.0, 101, 1e6);
    WriteSpectrum(Absorption("B.abs"), 305.0, 101, 1e8);
    BuildGoldenLayer(current_layer);
    MaterialParameters& layerMaterial = current_layer.material;
    Uniform(layerMaterial.Eg, 1.2);  // the alloy's gap equals the material's: no wavelength shift
    // 1239.977 / 1.2 is about 1033.3, the wavelength in nm that belongs to the 1.2 eV gap. Both
    // pure materials get the same one, in step with the uniform gap above.
    SetProfile(layerMaterial.absorption.absorptiongrading, {1239.977 / 1.2, 1239.977 / 1.2, 250, 250, 0, 0, 0},
               LAW_ALPHA_INTERPOLATION, DEPENDENCE_COMPOSITION);
    layerMaterial.absorption.absorptionfileA = "A.abs";
    layerMaterial.absorption.absorptionfileB = "B.abs";

    const std::string saved = Save("m.material", MATERIAL_PURE_Y, 0.3, 0, 0, 0);
    // The saved material no longer has two different sides, so both of its lines name the one
    // interpolated spectrum, called after the material file with .abs added.
    EXPECT_NE(saved.find("absorptionfile pure A material (y=0) : m.material.abs\n"), std::string::npos);
    EXPECT_NE(saved.find("absorption pure B material (y=1), file : m.material.abs\n"), std::string::npos);
    EXPECT_TRUE(Popups().empty()) << Popups()[0];

    const std::vector<std::string> lines = Lines(deftest::ReadBytes(Absorption("m.material.abs")));
    ASSERT_EQ(lines.size(), 8u + 202u);
    const std::vector<std::string> header = {">Absorption characteristics calculated from file:",
                                             ">File made for material saving in VELDO",
                                             ">Material file:\tm.material",
                                             "Interpolation between materials A and B with y=0.300000",
                                             "Material A (from file):\tA.abs",
                                             "Material B (from file):\tB.abs",
                                             ">",
                                             ">wavelength (nm)\t absorption (1/cm)"};
    for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]);
    double previous = 0.0;
    for (std::size_t i = header.size(); i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The fixed width is what makes the substr calls valid: characters 0 to 13 hold the
        // wavelength, 14 the tab, and 15 onwards the absorption.
        ASSERT_EQ(line.size(), 28u) << line;  // 14 + tab + 13
        const double lambda = std::stod(line.substr(0, 14));
        EXPECT_GT(lambda, previous);
        previous = lambda;
        // 1e4^0.7 * 1e6^0.3 1/cm
        EXPECT_EQ(line.substr(15), " 3.981072e+04") << line;
    }
    // 300 lies below the first point of B and 1305 beyond the last of A, so the end rows check
    // that a spectrum is continued outside its own range. The inputs 1e6 and 1e8 1/m are 1e4 and
    // 1e6 1/cm; their exponents mix to 0.7 * 4 + 0.3 * 6 = 4.6, and 10^4.6 is about 39810.72.
    EXPECT_EQ(lines[8], "    300.000000\t 3.981072e+04");
    EXPECT_EQ(lines.back(), "   1305.000000\t 3.981072e+04");
}

TEST_F(MaterialFileTest, PureYOfTwoModelsListsEveryWavelengthOfBothGridsOnce) {
    BuildGoldenLayer(current_layer);
    LayerAbsorption& a = current_layer.material.absorption;
    a.absorptionsourceA = a.absorptionsourceB = 0;
    a.absorptionmodelA.Eg = 1.0;
    a.absorptionmodelB.Eg = 1.6;
    for (AbsorptionModel* model : {&a.absorptionmodelA, &a.absorptionmodelB})
        for (ModelParameters& sub : model->submodels) sub.values[4] = model->Eg;
    // The grids of the two models, as the conversion builds them.
    std::vector<double> gridA(MODEL_TABLE_POINTS), gridB(MODEL_TABLE_POINTS), alpha(MODEL_TABLE_POINTS);
    // DetermineLayerAlpha works on a copy, so nothing it does to its record can reach the layer
    // saved below.
    LayerAbsorption work = a;
    gridA[0] = gridB[0] = EMPTY_TABLE_WAVELENGTH;
    ASSERT_EQ(DetermineLayerAlpha(work, gridA.data(), alpha.data(), MODEL_TABLE_POINTS, 0, 0), 0);
    ASSERT_EQ(DetermineLayerAlpha(work, gridB.data(), alpha.data(), MODEL_TABLE_POINTS, 1, 0), 0);

    Save("m.material", MATERIAL_PURE_Y, 0.5, 0, 0, 0);
    const std::vector<std::string> lines = Lines(deftest::ReadBytes(Absorption("m.material.abs")));
    ASSERT_GT(lines.size(), 8u);
    std::vector<double> merged;
    for (std::size_t i = 8; i < lines.size(); ++i) merged.push_back(std::stod(lines[i].substr(0, 14)));
    for (std::size_t i = 1; i < merged.size(); ++i) EXPECT_GT(merged[i], merged[i - 1]);
    // The file holds rounded numbers, so wavelengths are matched within one part in a million,
    // with a margin of at least 1e-6. At 1000 nm the margin is 0.001 nm.
    auto listed = [&](double lambda) {
        for (double m : merged)
            if (std::fabs(m - lambda) <= 1e-6 * std::max(1.0, lambda)) return true;
        return false;
    };
    std::vector<double> all = gridA;
    all.insert(all.end(), gridB.begin(), gridB.end());
    for (double lambda : all) EXPECT_TRUE(listed(lambda)) << lambda;
    // std::unique drops equal neighbours, so the sort must come first. The loop above shows that
    // no grid point is missing from the file; the equal count then shows that the file adds none.
    std::sort(all.begin(), all.end());
    const auto distinct = static_cast<std::size_t>(std::unique(all.begin(), all.end()) - all.begin());
    EXPECT_EQ(merged.size(), distinct);
    EXPECT_NE(lines[4].find("Material A (from model):\tA="), std::string::npos) << lines[4];
}

TEST_F(MaterialFileTest, PureYWhosePureMaterialFileHoldsNoDataIsRefusedAndWritesNothing) {
    // A.abs exists but holds a comment line and no data row, so the refusal must come from its
    // contents and not from a missing file.
    deftest::WriteBytes(Absorption("A.abs"), "> nothing here\n");
    WriteSpectrum(Absorption("B.abs"), 305.0, 101, 1e8);
    BuildGoldenLayer(current_layer);
    current_layer.material.absorption.absorptionfileA = "A.abs";
    current_layer.material.absorption.absorptionfileB = "B.abs";
    const std::string path = PathOf("m.material");
    deftest::WriteBytes(path, "old");
    const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    EXPECT_EQ(SaveMaterialInFile(file, 0, MATERIAL_PURE_Y, 0.3, 0, 0, 0, "m.material"), -1);
    ui::CloseFile(file);
    EXPECT_EQ(deftest::ReadBytes(path), "");  // the caller's handle: an atomic save keeps the old file
    EXPECT_FALSE(fs::exists(Absorption("m.material.abs")));
    ASSERT_FALSE(Popups().empty());
    EXPECT_NE(Popups().back().find("nothing was saved"), std::string::npos) << Popups().back();
}

TEST_F(MaterialFileTest, LoadingIntoOnePureMaterialMakesAUniformPropertyLinear) {
    BuildGoldenLayer(current_layer);
    const std::string text = "material name : X\neps : 10\nEg :\t1.1\n";
    for (int choice : {MATERIAL_PURE_A, MATERIAL_PURE_B}) {
        // Each choice starts from a new copy; otherwise the values loaded into A would show up as
        // the kept values of A when B is loaded.
        LayerParameters layer = current_layer;
        ASSERT_EQ(LoadText(text, choice, layer), 0);
        const bool intoA = choice == MATERIAL_PURE_A;
        // eps starts uniform at 13.6. With 10 loaded into one side the pure materials differ,
        // which a uniform law cannot express, so the law must change.
        EXPECT_EQ(layer.material.eps.law, LAW_LINEAR);
        EXPECT_EQ(layer.material.eps.pureA, intoA ? 10.0 : 13.6);
        EXPECT_EQ(layer.material.eps.pureB, intoA ? 13.6 : 10.0);
        EXPECT_EQ(layer.material.Eg.law, LAW_LINEAR);  // already graded: keeps its law
        EXPECT_EQ(layer.material.Eg.pureA, intoA ? 1.1 : 1.0);
        EXPECT_EQ(layer.material.Eg.pureB, intoA ? 1.6 : 1.1);
        EXPECT_EQ(layer.material.chi.law, LAW_LINEAR);  // the record's default goes to the chosen side
        EXPECT_EQ(layer.material.eps.left, 13.6);       // the layer's own ends stay
    }
}

}  // namespace
}  // namespace mattest
