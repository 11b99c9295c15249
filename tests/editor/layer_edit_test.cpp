// Editing a layer without a panel: what the panel shows, the checks of typed values, and the rules
// by which an accepted edit is written into the layer and its contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "editor/cell_edit.h"
#include "editor/cell_operations.h"
#include "editor/layer_edit.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/input_set.h"
#include "model/layer.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "tests/editor/cell_edit_fixture.h"
#include "tests/support/program_fixture.h"

namespace {

// Checks the editing of a layer as plain data. ReadLayerEdit takes out what the panel shows, a
// test changes fields, ValidateLayerEdit accepts the edit or names the bad field, and
// ApplyLayerEdit writes it into the layer and, for an outer layer, into the contact beside it. The
// fixture's Edit() runs this chain on a cell loaded anew for each test. Whole cells are compared
// through their text form, which is in SI units, while edits hold thickness in um and densities in
// cm^-3.
constexpr double kT300 = 0.0259;  // eV, the thermal energy the contact check uses at 300 K

class LayerEditTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        input_ = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input_.get()));
        parameterset1_to_2(&cell_, input_.get());
        // The contact energies depend on this shared temperature, and kT300 fits them only at 300
        // K.
        wp.T = 300.0;
    }
    // Edits layer n of the cell as a user would: read, change, check, apply.
    template <class Change>
    void Edit(int n, Change change) {
        // A reference into cell_, so the edit changes the cell itself, and ApplyLayerEdit receives
        // both the layer and the cell that holds it.
        LayerParameters& layer = cell_.layer[static_cast<std::size_t>(n)];
        LayerEdit e = ReadLayerEdit(layer);
        change(e);
        std::string message;
        // A refused edit leaves this helper before anything is written. The assertion returns from
        // Edit only; the calling test goes on, marked as failed.
        ASSERT_TRUE(ValidateLayerEdit(e, message)) << message;
        ApplyLayerEdit(layer, e, cell_);
    }
    std::unique_ptr<InputParameters> input_;
    CellDefinition cell_;
};

TEST(ThicknessUnit, ChosenBySizeUnlessStored) {
    struct Row {
        double stored, t, unit;
        int digits;
    };
    // A stored unit other than 0 wins whatever the size. Otherwise a thickness below 0.01 um takes
    // 0.001, one above 1000 um takes 1000, and the rest 1; both limits themselves belong to the
    // middle range, as the rows 0.01 and 1000.0 show.
    for (const Row& r : {Row{0.0, 0.005, 0.001, 2}, Row{0.0, 2.0, 1.0, 3}, Row{0.0, 2000.0, 1000.0, 3},
                         Row{0.0, 0.01, 1.0, 3}, Row{0.0, 1000.0, 1.0, 3}, Row{0.0, 0.0099, 0.001, 2},
                         Row{0.0, 1000.5, 1000.0, 3}, Row{0.0001, 2.0, 0.0001, 1}, Row{1.0, 0.005, 1.0, 3}}) {
        SCOPED_TRACE(std::to_string(r.t));
        EXPECT_EQ(ThicknessUnitFor(r.stored, r.t), r.unit);
        // The digits go with the unit, not with the thickness: 0.005 um shows 2 digits in its own
        // unit but 3 when the stored unit is 1.
        EXPECT_EQ(ThicknessPrecision(ThicknessUnitFor(r.stored, r.t)), r.digits);
    }
}

TEST_F(LayerEditTest, AnUntouchedEditLeavesTheCellAsItWas) {
    const std::string before = celledit::CellText(cell_);
    // This includes the outer layers, whose contacts are worked out again on applying, so the
    // loaded contacts must already agree with that calculation.
    for (int n = 0; n < cell_.numberoflayers; ++n) Edit(n, [](LayerEdit&) {});
    EXPECT_EQ(celledit::CellText(cell_), before);
}

TEST_F(LayerEditTest, ContactsFollowTheOuterLayersFlatBand) {
    Edit(0, [](LayerEdit&) {});
    // p-type absorber: Fi_m = chi + Eg - kT ln(NV / NA); right: n-type window chi + kT ln(NC / ND).
    EXPECT_NEAR(cell_.leftContact.Fi_m, 4.30 + 1.20 - kT300 * std::log(1.5e25 / 5e21), 1e-9);
    // The barrier of a p-type contact is chi + Eg - Fi_m. With NV / NA = 3000 that is 0.0259 *
    // 8.006 = 0.207 eV, and Fi_m is 5.293 eV.
    EXPECT_NEAR(cell_.leftContact.barrierHeight, 1.20 - (4.30 + 1.20 - kT300 * std::log(1.5e25 / 5e21)) + 4.30, 1e-9);
    EXPECT_NEAR(cell_.leftContact.bandBending, 0.0, 1e-9);
    Edit(2, [](LayerEdit&) {});
    // The ratio NC / ND is 2 here, so the window's Fermi level lies only 0.018 eV below its
    // conduction band.
    EXPECT_NEAR(cell_.rightContact.Fi_m, 4.40 + kT300 * std::log(2.0), 1e-9);
    EXPECT_NEAR(cell_.rightContact.barrierHeight, kT300 * std::log(2.0), 1e-9);
    // Raising NA of the absorber to 1e16 cm-3 moves the left work function at once.
    Edit(0, [](LayerEdit& e) { e.property[PROPERTY_NA].a = 1e16; });
    // NV / NA falls from 3000 to 1500, which raises the work function by kT ln 2 = 0.018 eV. The
    // densities are in cm^-3 here and in m^-3 above; only their ratio counts.
    EXPECT_NEAR(cell_.leftContact.Fi_m, 4.30 + 1.20 - kT300 * std::log(1.5e19 / 1e16), 1e-9);
    // A middle layer leaves both contacts alone.
    const double left = cell_.leftContact.Fi_m, right = cell_.rightContact.Fi_m;
    Edit(1, [](LayerEdit& e) { e.property[PROPERTY_ND].a = 1e19; });
    // Exact equality is meant: the contacts must not be touched at all, not merely come out nearly
    // the same.
    EXPECT_EQ(cell_.leftContact.Fi_m, left);
    EXPECT_EQ(cell_.rightContact.Fi_m, right);
}

TEST_F(LayerEditTest, TheBufferEditStoresThicknessAndDopingOnly) {
    // The text is split by layer, so a stray change in a neighbour shows up apart from the wanted
    // ones.
    const auto before = celledit::CellSections(cell_);
    Edit(1, [](LayerEdit& e) {
        e.thickness = 0.08;
        e.property[PROPERTY_ND].a = 1e17;
        e.property[PROPERTY_ND].b = 1e17;
    });
    EXPECT_EQ(cell_.layer[1].material.d, 0.08);
    EXPECT_EQ(cell_.layer[1].material.Nd.pureA, 1e17);
    const auto after = celledit::CellSections(cell_);
    ASSERT_EQ(before.layers.size(), after.layers.size());
    EXPECT_EQ(before.layers[0], after.layers[0]);
    EXPECT_EQ(before.layers[2], after.layers[2]);
    std::vector<std::string> changed;
    // Lines are compared by position; the size test comes first so that a line added to the new
    // text counts as changed and does not read past the end of the old one.
    for (std::size_t k = 0; k < after.layers[1].size(); ++k)
        if (k >= before.layers[1].size() || before.layers[1][k] != after.layers[1][k])
            changed.push_back(after.layers[1][k]);
    ASSERT_EQ(changed.size(), 2u);
    // The 0.08 um typed above is 8e-08 m in the text.
    EXPECT_EQ(changed[0], "d : 8.000e-08 [m]");
    // rfind with start 0 can match only at the beginning, so this tests how the line starts
    // without searching all of it.
    EXPECT_EQ(changed[1].rfind("Nd(uniform)", 0), 0u);
    EXPECT_NE(changed[1].find("1.0"), std::string::npos);
}

TEST_F(LayerEditTest, AUniformDensityTakesOneValueForBothEnds) {
    struct Row {
        int compositionLaw;
        int storedDependence;
        double expected;
    };
    // A and B differ; a uniform density of a pure-B layer takes B, elsewhere A.
    for (const Row& r : {Row{LAW_UNIFORM_PURE_B, DEPENDENCE_UNIFORM, 3e16}, Row{LAW_UNIFORM, DEPENDENCE_UNIFORM, 2e16},
                         Row{LAW_LINEAR, DEPENDENCE_UNIFORM, 2e16}, Row{LAW_UNIFORM, DEPENDENCE_COMPOSITION, 2e16},
                         Row{LAW_UNIFORM_PURE_B, DEPENDENCE_COMPOSITION, 3e16}}) {
        SCOPED_TRACE(std::to_string(r.compositionLaw) + "/" + std::to_string(r.storedDependence));
        LayerParameters& l = cell_.layer[1];
        l.composition.law = r.compositionLaw;
        l.material.Nd.dependence = r.storedDependence;
        // Stored as linear on purpose, so that the uniform law found after applying must have been
        // written by the edit.
        l.material.Nd.law = LAW_LINEAR;
        LayerEdit e = ReadLayerEdit(l);
        // A composition of one pure material offers no dependence on it: shown as uniform.
        EXPECT_EQ(e.ndDependence, r.storedDependence == DEPENDENCE_COMPOSITION &&
                                          (r.compositionLaw == LAW_UNIFORM || r.compositionLaw == LAW_UNIFORM_PURE_B)
                                      ? DEPENDENCE_UNIFORM
                                      : r.storedDependence);
        // The two ends differ so that the result tells which one was taken, and the law is again
        // linear although the dependence shown is uniform.
        e.property[PROPERTY_ND] = {LAW_LINEAR, 2e16, 3e16};
        // Applied directly and not through Edit(), because the dependence that was read has to be
        // looked at in between.
        ApplyLayerEdit(l, e, cell_);
        EXPECT_EQ(l.material.Nd.dependence, DEPENDENCE_UNIFORM);
        EXPECT_EQ(l.material.Nd.law, LAW_UNIFORM);
        // Both pure values end up the same: 3e16 for a pure-B layer, 2e16 otherwise. The last row
        // shows that this also holds when the stored dependence was on composition, since it was
        // read as uniform.
        EXPECT_EQ(l.material.Nd.pureA, r.expected);
        EXPECT_EQ(l.material.Nd.pureB, r.expected);
    }
}

TEST_F(LayerEditTest, CompositionCodeFollowsTheLaw) {
    struct Row {
        int law, code;
    };
    const LayerParameters original = cell_.layer[0];
    // The three constant compositions have codes of their own, 0, 20 and 21; the two laws that
    // vary through the layer share code 1.
    for (const Row& r : {Row{LAW_UNIFORM, 0}, Row{LAW_UNIFORM_PURE_B, 20}, Row{LAW_UNIFORM_Y, 21}, Row{LAW_LINEAR, 1},
                         Row{LAW_PARABOLIC, 1}}) {
        SCOPED_TRACE(r.law);
        // Each row starts from the loaded layer, so no code or end value is left over from the row
        // before.
        cell_.layer[0] = original;
        Edit(0, [&](LayerEdit& e) {
            e.compositionLaw = r.law;
            e.compositionLeft = 0.2;
            e.compositionRight = 0.8;
        });
        EXPECT_EQ(cell_.layer[0].compositionMode, r.code);
        // The same code is kept in two places, and an edit must change both together.
        EXPECT_EQ(cell_.layer[0].material.materialchoice, r.code);
        EXPECT_EQ(cell_.layer[0].composition.law, r.law);
        // The two fields give the pure values as well as the end values.
        EXPECT_EQ(cell_.layer[0].composition.pureA, 0.2);
        EXPECT_EQ(cell_.layer[0].composition.pureB, 0.8);
    }
}

TEST_F(LayerEditTest, AbsorptionCutOffsAndFileSources) {
    Edit(0, [](LayerEdit& e) {
        e.property[1] = {LAW_LINEAR, 1.5, 1.0};  // band gap of pure A and pure B
        e.sourceA = 1;
        e.fileA = "a.abs";
    });
    const LayerAbsorption& a = cell_.layer[0].material.absorption;
    // The cut-off is the wavelength in nm of a photon with the band gap energy, 1239.977 / Eg: 1.5
    // eV gives 826.651 and 1.0 eV gives 1239.977. A smaller gap therefore means a longer cut-off.
    EXPECT_NEAR(a.absorptiongrading.pureA, 826.651333, 1e-6);
    EXPECT_NEAR(a.absorptiongrading.pureB, 1239.977, 1e-9);
    // Once pure A takes its absorption from a file, its model constants are cleared; pure B, left
    // on its model, keeps a nonzero one.
    EXPECT_EQ(a.traditionalA_pureA, 0.0);
    EXPECT_EQ(a.traditionalB_pureA, 0.0);
    EXPECT_EQ(a.absorptionsourceA, 1);
    EXPECT_EQ(a.absorptionfileA, "a.abs");
    EXPECT_NE(a.traditionalA_pureB, 0.0);  // pure B still from its model
}

TEST_F(LayerEditTest, ValuesOutsideTheirRangesAreRefusedNamingTheField) {
    struct Row {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(LayerEdit&);
        const char* word;
    };
    // Each row breaks one rule only. NaN needs a row of its own because every ordered comparison
    // with it is false, so a check that only looks for "too small" or "too large" would let it
    // pass.
    const Row rows[] = {
        {"too thick", [](LayerEdit& e) { e.thickness = 2e6; }, "thickness"},
        {"too thin", [](LayerEdit& e) { e.thickness = 5e-6; }, "thickness"},
        {"not a number", [](LayerEdit& e) { e.thickness = std::numeric_limits<double>::quiet_NaN(); }, "thickness"},
        {"infinite ND", [](LayerEdit& e) { e.property[PROPERTY_ND].b = std::numeric_limits<double>::infinity(); },
         "ND"},
        {"composition", [](LayerEdit& e) { e.compositionRight = 1.5; }, "composition"},
        {"long name", [](LayerEdit& e) { e.name = std::string(65, 'x'); }, "name"},
        {"law", [](LayerEdit& e) { e.property[1].law = 16; }, "band gap"},
        {"kind", [](LayerEdit& e) { e.kind = 4; }, "kind"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LayerEdit e = ReadLayerEdit(cell_.layer[0]);
        std::string message;
        // The unchanged edit has to pass first; otherwise the refusal below could come from the
        // loaded layer and not from the change.
        ASSERT_TRUE(ValidateLayerEdit(e, message));
        r.change(e);
        EXPECT_FALSE(ValidateLayerEdit(e, message));
        EXPECT_NE(message.find(r.word), std::string::npos) << message;
    }
    LayerEdit e = ReadLayerEdit(cell_.layer[0]);
    std::string message;
    // Both limits of the thickness, 1e-5 and 1e6 um, are themselves allowed.
    for (double t : {1e-5, 1e6}) {
        e.thickness = t;
        EXPECT_TRUE(ValidateLayerEdit(e, message)) << t;
    }
}

TEST_F(LayerEditTest, ACellBuiltFromNothingIsSavedAndLoadedBackUnchanged) {
    CellDefinition cell = cell_;  // contacts and settings of a loaded problem
    // Setting the count to 0 makes the cell empty for add_layer_to_cell; the contacts and settings
    // copied with it stay, as the saved problem needs them.
    cell.numberoflayers = 0;
    struct Row {
        const char* name;
        double d, nd, na;
    };
    const Row rows[] = {{"back", 1.5, 0.0, 2e16}, {"middle", 0.07, 3e17, 0.0}, {"front", 0.25, 4e18, 0.0}};
    for (int n = 0; n < 3; ++n) {
        LayerParameters layer;
        InitialiseLayerParameters(&layer, n, 1);
        // The default layer is converted before it is read, because ReadLayerEdit and
        // ApplyLayerEdit work on the converted form.
        LayerParameters1_to_2(&layer);
        LayerEdit e = ReadLayerEdit(layer);
        e.name = rows[n].name;
        e.thickness = rows[n].d;
        e.ndDependence = e.naDependence = DEPENDENCE_UNIFORM;
        e.property[PROPERTY_ND] = {LAW_UNIFORM, rows[n].nd, rows[n].nd};
        e.property[PROPERTY_NA] = {LAW_UNIFORM, rows[n].na, rows[n].na};
        std::string message;
        ASSERT_TRUE(ValidateLayerEdit(e, message)) << message;
        // The layer is still a local variable here and not part of the cell; it joins the cell
        // only through the next call, at position n.
        ApplyLayerEdit(layer, e, cell);
        ASSERT_EQ(add_layer_to_cell(&cell, &layer, n), 0);
    }
    prepare_celldef_panel(&cell);
    ASSERT_EQ(cell.numberoflayers, 3);
    EXPECT_EQ(cell.layer[1].name, "middle");
    EXPECT_EQ(cell.layer[2].material.Nd.pureA, 4e18);

    // Taken before saving, so that the comparison at the end is with the cell as it was built.
    const std::string text = celledit::CellText(cell);
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "layer_edit_built";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "built.def").string();
    // DefinitionFileText is not given the cell, so the cell must first be put into the parameter
    // set from which that text is made.
    parameterset2_to_1(cell);
    {
        // The inner block closes the stream, and so writes out its buffer, before the file is read
        // back. Binary mode keeps the line ends as they are in the text.
        std::ofstream out(file, std::ios::binary);
        out << DefinitionFileText(1, file);
    }
    // A fresh set, apart from the one the fixture loaded, so that each value compared comes from
    // the new file.
    auto back = std::make_unique<InputParameters>();
    ASSERT_LE(0, lees_structuurfile(file, back.get()));
    CellDefinition loaded;
    parameterset1_to_2(&loaded, back.get());
    // The remark lines at the head are the problem's comments, not the cell.
    auto body = [](const std::string& t) { return t.substr(t.find("\nconvergence")); };
    // Both texts are compared from the "convergence" line on. If that line were missing, find
    // would return npos and substr would throw, so the test cannot pass on two empty rests.
    EXPECT_EQ(body(celledit::CellText(loaded)), body(text));
    std::filesystem::remove_all(dir);
}

}  // namespace
