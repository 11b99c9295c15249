// Appending, duplicating, splitting and removing layers: which layers and interfaces move where,
// which start from their defaults, and that nothing else in the written cell changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/cell_operations.h"
#include "editor/defect_operations.h"
#include "model/profile.h"
#include "tests/editor/cell_edit_fixture.h"

namespace {

using celledit::CellSections;
using celledit::CellText;
using celledit::Sections;

// A negative number cannot be confused with the index of a section, so it can stand in the same
// lists as the real indices.
constexpr int D = -1;  // a section that must hold the defaults of its kind

// Compares cells as sections of their written text. before_ describes the fresh three-layer cell;
// tests may rebuild cell_ in a loop and still compare with it, because they build it in the same
// way.
class CellOperations : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        cell_ = celledit::ThreeLayerCell();
        before_ = CellSections(cell_);
        // The text of a default interface is made by resetting interface 0 of a copy and taking
        // its section. This way the expectation follows the program's own defaults instead of
        // repeating them here.
        CellDefinition defaults = cell_;
        celledit::ResetInterface(defaults.interface[0], 0);
        defaultInterface_ = CellSections(defaults).interfaces[0];
    }

    // The cell's sections are those of the cell before, moved as `layers` and `interfaces` say
    // (an index of the section before, or D for a default interface); the lines before the first
    // layer and after the last are unchanged.
    void ExpectSections(const std::vector<int>& layers, const std::vector<int>& interfaces) {
        // Comparing the whole text also catches a change in a field that no test names. The sizes
        // are asserted before the loops because the loops index both lists.
        const Sections after = CellSections(cell_);
        EXPECT_EQ(after.head, before_.head);
        EXPECT_EQ(after.tail, before_.tail);
        ASSERT_EQ(after.layers.size(), layers.size());
        for (std::size_t i = 0; i < layers.size(); ++i)
            EXPECT_EQ(after.layers[i], before_.layers[static_cast<std::size_t>(layers[i])]) << "layer " << i;
        ASSERT_EQ(after.interfaces.size(), interfaces.size());
        for (std::size_t i = 0; i < interfaces.size(); ++i)
            EXPECT_EQ(after.interfaces[i], interfaces[i] == D
                                               ? defaultInterface_
                                               : before_.interfaces[static_cast<std::size_t>(interfaces[i])])
                << "interface " << i;
    }

    CellDefinition cell_;
    Sections before_;
    std::vector<std::string> defaultInterface_;
};

// `layers` and `interfaces` say, for each place after the operation, which earlier section it
// holds. {0, 0, 1, 2} means that the first layer appears twice and the others moved up by one.
struct LayerCase {
    const char* name;
    std::function<int(CellDefinition&)> operation;
    std::vector<int> layers;
    std::vector<int> interfaces;
};

TEST_F(CellOperations, LayersAndInterfacesMoveTogether) {
    // Declared outside the table because the Append case captures it by reference and fills it
    // only when the operation runs.
    LayerParameters given;
    // An interface survives only while the two layers it joined are still neighbours. Between a
    // layer and its copy a default interface appears; removing the middle layer drops both old
    // interfaces, and the outer layers meet at a default one, {D}.
    const LayerCase cases[] = {
        {"DuplicateFirst", [](CellDefinition& c) { return duplicate_layer_in_cell(&c, 0); }, {0, 0, 1, 2}, {D, 0, 1}},
        {"DuplicateMiddle", [](CellDefinition& c) { return duplicate_layer_in_cell(&c, 1); }, {0, 1, 1, 2}, {0, D, 1}},
        {"DuplicateLast", [](CellDefinition& c) { return duplicate_layer_in_cell(&c, 2); }, {0, 1, 2, 2}, {0, 1, D}},
        {"RemoveFirst", [](CellDefinition& c) { return remove_layer_from_cell(&c, 0); }, {1, 2}, {1}},
        {"RemoveMiddle", [](CellDefinition& c) { return remove_layer_from_cell(&c, 1); }, {0, 2}, {D}},
        {"RemoveLast", [](CellDefinition& c) { return remove_layer_from_cell(&c, 2); }, {0, 1}, {0}},
        {"Append",
         [&given](CellDefinition& c) {
             // Append takes a copy of layer 1, so the new last section must read like section 1.
             // The position 3 equals the number of layers, the one place where a layer can be
             // added.
             given = c.layer[1];
             given.newLayer = 1;
             return add_layer_to_cell(&c, &given, 3);
         },
         {0, 1, 2, 1},
         {0, 1, D}},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh cell, since the operation of the case before has changed
        // cell_.
        cell_ = celledit::ThreeLayerCell();
        // The operations return 0 when done and -1 when refused.
        ASSERT_EQ(c.operation(cell_), 0);
        EXPECT_EQ(cell_.numberoflayers, static_cast<int>(c.layers.size()));
        ExpectSections(c.layers, c.interfaces);
        celledit::ExpectNumbered(cell_);
    }
}

TEST_F(CellOperations, AppendingClearsTheAddingFlagOfCopyAndGivenRecord) {
    // The layer is built for position 5 but added at position 3, so the numbers in its defects
    // have to be rewritten, as the last check shows.
    LayerParameters given = celledit::MakeLayer(5, "new", 0.3, 1.5, 1);
    given.newLayer = 1;
    ASSERT_EQ(add_layer_to_cell(&cell_, &given, 3), 0);
    EXPECT_EQ(given.newLayer, 0);
    EXPECT_EQ(cell_.layer[3].newLayer, 0);
    EXPECT_EQ(cell_.layer[3].name, "new");
    EXPECT_EQ(cell_.layer[3].srh[0][0].layernumber, 3);
}

TEST_F(CellOperations, RemovingFreesTheLastPositions) {
    // Layers 1 and 2 move down to 0 and 1, which leaves slot 2 free. The interfaces do the same:
    // the old interface 1 becomes interface 0 and slot 1 is cleared, so no removed data can
    // reappear when a layer is added later.
    ASSERT_EQ(remove_layer_from_cell(&cell_, 0), 0);
    EXPECT_EQ(cell_.layer[2].newLayer, 1);  // the freed slot waits to be added
    EXPECT_EQ(cell_.layer[2].name, "");
    EXPECT_EQ(cell_.layer[2].srhteller, 0);
    EXPECT_EQ(cell_.interface[1].interfacename, "");
    EXPECT_EQ(cell_.interface[1].numberofIFdefects, 0);
    EXPECT_EQ(cell_.interface[0].interfacename, "back iface");
}

TEST_F(CellOperations, RefusalsLeaveTheCellAsItWas) {
    CellDefinition full = celledit::ThreeLayerCell();
    // Fills slots 3 to 6 and the interfaces in front of them. Interface i - 1 joins layers i - 1
    // and i, so layer 3 brings interface 2.
    for (int i = 3; i < MAX_NUM_LAYERS; ++i) {
        full.layer[static_cast<std::size_t>(i)] = celledit::MakeLayer(i, "extra", 0.1, 1.0 + 0.1 * i, 0);
        full.interface[static_cast<std::size_t>(i - 1)].interfacename = "extra iface";
    }
    full.numberoflayers = MAX_NUM_LAYERS;
    CellDefinition single = celledit::ThreeLayerCell();
    // The data of the other layers remains in its slots; the count alone makes this a cell with
    // one layer.
    single.numberoflayers = 1;

    LayerParameters given = celledit::MakeLayer(0, "new", 0.3, 1.5, 0);
    // With three layers the valid indices are 0 to 2, so 3 and -1 are the nearest wrong ones on
    // both sides. NaN compares false with everything and would slip through a plain range limit,
    // so it is refused, whereas a fraction outside 0 to 1 is limited.
    const struct {
        const char* name;
        CellDefinition start;
        std::function<int(CellDefinition&)> operation;
    } cases[] = {
        {"AddToAFullCell", full, [&](CellDefinition& c) { return add_layer_to_cell(&c, &given, 7); }},
        {"DuplicateInAFullCell", full, [](CellDefinition& c) { return duplicate_layer_in_cell(&c, 0); }},
        {"SplitInAFullCell", full, [](CellDefinition& c) { return split_layer_in_cell(&c, 6, 0.5, 0); }},
        {"AddAtAnotherPosition", cell_, [&](CellDefinition& c) { return add_layer_to_cell(&c, &given, 1); }},
        {"DuplicateBeyondTheList", cell_, [](CellDefinition& c) { return duplicate_layer_in_cell(&c, 3); }},
        {"DuplicateBeforeTheList", cell_, [](CellDefinition& c) { return duplicate_layer_in_cell(&c, -1); }},
        {"SplitBeyondTheList", cell_, [](CellDefinition& c) { return split_layer_in_cell(&c, 3, 0.5, 0); }},
        {"SplitAtNoFraction", cell_, [](CellDefinition& c) { return split_layer_in_cell(&c, 1, std::nan(""), 0); }},
        {"RemoveTheOnlyLayer", single, [](CellDefinition& c) { return remove_layer_from_cell(&c, 0); }},
        {"RemoveLayer5Of3", cell_, [](CellDefinition& c) { return remove_layer_from_cell(&c, 5); }},
        {"RemoveBeforeTheList", cell_, [](CellDefinition& c) { return remove_layer_from_cell(&c, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The operation works on a copy, so c.start can serve as the reference for the count
        // afterwards.
        CellDefinition cell = c.start;
        const std::string text = CellText(cell);
        // The lambdas see `given` by reference. The flag is set again for every case, so that the
        // last check of each round tests that round only.
        given.newLayer = 1;
        EXPECT_EQ(c.operation(cell), -1);
        EXPECT_EQ(cell.numberoflayers, c.start.numberoflayers);
        EXPECT_EQ(CellText(cell), text);
        // The flag is cleared only by a successful addition. If a refusal cleared it, the layer
        // would no longer count as waiting to be added.
        EXPECT_EQ(given.newLayer, 1);
    }
}

// Only the name and the thickness of the two parts differ from the layer before.
std::vector<std::string> WithoutNameAndThickness(const std::vector<std::string>& lines) {
    // rfind with position 0 tests whether the line begins with the text. All lines with these
    // beginnings are dropped, wherever they stand in the section, so both sides of a comparison
    // must pass through this function.
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l.rfind("name :", 0) != 0 && l.rfind("d :", 0) != 0) kept.push_back(l);
    return kept;
}

TEST_F(CellOperations, SplitWithoutThePopup) {
    // The absorber is 1 um thick, so the fraction x and the left thickness have the same value.
    // The fractions 0 and -3 both give a left part of 1e-5, and 1 gives a right part of 1e-5:
    // neither part may vanish.
    const struct {
        double x, left, right;
    } cases[] = {{0.5, 0.5, 0.5}, {0.0, 1e-5, 0.99999}, {1.0, 0.99999, 1e-5}, {-3.0, 1e-5, 0.99999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        cell_ = celledit::ThreeLayerCell();
        ASSERT_EQ(split_layer_in_cell(&cell_, 1, c.x, 0), 0);
        ASSERT_EQ(cell_.numberoflayers, 4);
        EXPECT_NEAR(cell_.layer[1].material.d, c.left, 1e-15);
        EXPECT_NEAR(cell_.layer[2].material.d, c.right, 1e-15);
        // However the fraction was limited, the two parts together must keep the thickness of the
        // layer that was split.
        EXPECT_DOUBLE_EQ(cell_.layer[1].material.d + cell_.layer[2].material.d, 1.0);
        EXPECT_EQ(cell_.layer[1].name, "absorber left");
        EXPECT_EQ(cell_.layer[2].name, "absorber right");
        celledit::ExpectNumbered(cell_);

        // The neighbours keep their sections, and the old interface 1 moves to place 2. The new
        // interface between the two halves has the defaults, because nothing was defined there
        // before.
        const Sections after = CellSections(cell_);
        EXPECT_EQ(after.head, before_.head);
        EXPECT_EQ(after.tail, before_.tail);
        ASSERT_EQ(after.layers.size(), 4u);
        EXPECT_EQ(after.layers[0], before_.layers[0]);
        EXPECT_EQ(WithoutNameAndThickness(after.layers[1]), WithoutNameAndThickness(before_.layers[1]));
        EXPECT_EQ(WithoutNameAndThickness(after.layers[2]), WithoutNameAndThickness(before_.layers[1]));
        EXPECT_EQ(after.layers[3], before_.layers[2]);
        ASSERT_EQ(after.interfaces.size(), 3u);
        EXPECT_EQ(after.interfaces[0], before_.interfaces[0]);
        EXPECT_EQ(after.interfaces[1], defaultInterface_);
        EXPECT_EQ(after.interfaces[2], before_.interfaces[1]);
    }
}

TEST_F(CellOperations, SplitNamesFitTheNameField) {
    // A name of full length has no room for a suffix. " left" takes 5 characters and " right"
    // takes 6, so the original name is cut by that much and the suffix is kept whole.
    const std::string name(MAX_LAYERNAME_LENGTH, 'n');
    cell_.layer[1].name = name;
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.5, 0), 0);
    EXPECT_EQ(cell_.layer[1].name, name.substr(0, MAX_LAYERNAME_LENGTH - 5) + " left");
    EXPECT_EQ(cell_.layer[2].name, name.substr(0, MAX_LAYERNAME_LENGTH - 6) + " right");

    cell_ = celledit::ThreeLayerCell();
    // Each half is shortened on its own: 62 + 5 = 67 characters fit, 62 + 6 = 68 do not, so the
    // right name keeps 61 characters and also ends at 67.
    cell_.layer[1].name = std::string(62, 'm');  // 62 + " left" fits, 62 + " right" does not
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.5, 0), 0);
    EXPECT_EQ(cell_.layer[1].name, std::string(62, 'm') + " left");
    EXPECT_EQ(cell_.layer[2].name, std::string(61, 'm') + " right");
}

TEST_F(CellOperations, SplitDividesThePositionGradedProfiles) {
    LayerParameters& a = cell_.layer[1];
    a.composition.law = LAW_LINEAR;
    a.composition.dependence = DEPENDENCE_POSITION;
    a.composition.left = 0.0;
    a.composition.right = 1.0;
    a.material.Nd.law = LAW_LINEAR;
    a.material.Nd.dependence = DEPENDENCE_POSITION;
    a.material.Nd.left = 1e16;
    a.material.Nd.right = 2e16;
    a.material.Na.law = LAW_LINEAR;  // graded on the composition: follows the split composition
    a.material.Na.dependence = DEPENDENCE_COMPOSITION;
    // The pure values and the end values are set alike, so the unchanged ends after the split show
    // that a profile graded on composition was not divided.
    a.material.Na.pureA = a.material.Na.left = 1e15;
    a.material.Na.pureB = a.material.Na.right = 3e15;
    // Defect 1 has two levels graded on position; the editor keeps their profiles equal.
    a.srh[1][0].numberoflevels = 2;
    for (int j = 0; j < 2; ++j) {
        Profile& nt = a.srh[1][static_cast<std::size_t>(j)].Nt;
        nt.law = LAW_LINEAR;
        nt.dependence = DEPENDENCE_POSITION;
        nt.left = 1e14;
        nt.right = 6e14;
    }
    a.srh[1][2].Nt.right = 7e14;  // a level not in use
    // At the fraction 0.4 every linear profile over position gets the value left + 0.4 * (right -
    // left) at the cut: 0.4 for the composition, 1.4e16 for Nd and 1e14 + 0.4 * 5e14 = 3e14 for
    // Nt.
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.4, 0), 0);
    const LayerParameters& l = cell_.layer[1];
    const LayerParameters& r = cell_.layer[2];
    EXPECT_DOUBLE_EQ(l.composition.left, 0.0);
    EXPECT_NEAR(l.composition.right, 0.4, 1e-15);
    EXPECT_NEAR(r.composition.left, 0.4, 1e-15);
    EXPECT_DOUBLE_EQ(r.composition.right, 1.0);
    // The profile stores the index of its layer, so the right half, first copied from layer 1,
    // must be told that it is now layer 2.
    EXPECT_EQ(l.composition.layer, 1);
    EXPECT_EQ(r.composition.layer, 2);
    // The tolerance scales with the density, here 100 on 1.4e16, which is far above rounding error
    // but far below any real difference.
    EXPECT_NEAR(l.material.Nd.right, 1.4e16, 1e16 * 1e-14);
    EXPECT_NEAR(r.material.Nd.left, 1.4e16, 1e16 * 1e-14);
    EXPECT_DOUBLE_EQ(l.material.Na.right, 3e15);  // untouched
    EXPECT_DOUBLE_EQ(r.material.Na.left, 1e15);
    // Both levels in use must be divided alike; dividing only the first would leave the two with
    // different profiles.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(l.srh[1][static_cast<std::size_t>(j)].Nt.right, 3e14, 1e14 * 1e-14);
        EXPECT_NEAR(r.srh[1][static_cast<std::size_t>(j)].Nt.left, 3e14, 1e14 * 1e-14);
        EXPECT_DOUBLE_EQ(r.srh[1][static_cast<std::size_t>(j)].Nt.right, 6e14);
    }
    EXPECT_EQ(l.srh[1][2].Nt.right, 7e14);  // the level not in use stays as it was
    EXPECT_EQ(r.srh[1][2].Nt.right, 7e14);
}

TEST_F(CellOperations, RenumberingWritesTheLayerOfEveryLevel) {
    // Writes a wrong number into every level of every defect slot of layer 2, in use or not, to
    // show that the renumbering does not depend on the defect counts.
    for (auto& defect : cell_.layer[2].srh)
        for (BulkRecombinationParameters& level : defect) level.layernumber = 6;
    cell_.layer[5].srh[0][0].layernumber = 4;  // beyond the layers in use: left alone
    UpdateDefectLayerNumbers(&cell_);
    celledit::ExpectNumbered(cell_);
    EXPECT_EQ(cell_.layer[5].srh[0][0].layernumber, 4);
}

}  // namespace

namespace {

// The lines of a section before its first line `until` (its own records, without its defects).
std::vector<std::string> Before(const std::vector<std::string>& lines, const std::string& until) {
    // Cuts at the first line that equals `until` exactly; if there is none, the whole section is
    // returned. Empty lines at the end are dropped, so a changed number of blank lines before the
    // defects does not count as a difference.
    std::vector<std::string> kept;
    for (const std::string& l : lines) {
        if (l == until) break;
        kept.push_back(l);
    }
    while (!kept.empty() && kept.back().empty()) kept.pop_back();
    return kept;
}

TEST_F(CellOperations, DefectOperationsChangeOnlyTheirOwnLayerOrInterface) {
    // In each row exactly one of the two indices is set. The -1 in the other matches no section,
    // so all sections of that kind are required to stay unchanged.
    const struct {
        const char* name;
        std::function<int(CellDefinition&)> operation;
        int layer;      // the layer whose defects change, or -1
        int interface;  // the interface whose defects change, or -1
    } cases[] = {
        {"RemoveBulk", [](CellDefinition& c) { return remove_defect_from_layer(&c.layer[1], 0); }, 1, -1},
        {"DuplicateBulk", [](CellDefinition& c) { return duplicate_defect_in_layer(&c.layer[1], 1); }, 1, -1},
        {"AddBulk", [](CellDefinition& c) { return add_defect_to_layer(&c.layer[2]); }, 2, -1},
        {"RemoveInterface", [](CellDefinition& c) { return remove_defect_from_interface(&c.interface[0], 0); }, -1, 0},
        {"DuplicateInterface", [](CellDefinition& c) { return duplicate_defect_in_interface(&c.interface[1], 0); }, -1,
         1},
        {"AddInterface", [](CellDefinition& c) { return add_defect_to_interface(&c.interface[1]); }, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cell_ = celledit::ThreeLayerCell();
        ASSERT_EQ(c.operation(cell_), 0);
        const Sections after = CellSections(cell_);
        EXPECT_EQ(after.head, before_.head);
        EXPECT_EQ(after.tail, before_.tail);
        ASSERT_EQ(after.layers.size(), 3u);
        ASSERT_EQ(after.interfaces.size(), 2u);
        for (std::size_t i = 0; i < 3; ++i) {
            // Every layer except the one operated on must be written exactly as before, which also
            // covers an operation that reaches into a neighbouring slot.
            if (static_cast<int>(i) != c.layer) {
                EXPECT_EQ(after.layers[i], before_.layers[i]) << "layer " << i;
            } else {
                // The section must differ, otherwise an operation that returned 0 without doing
                // anything would pass.
                EXPECT_NE(after.layers[i], before_.layers[i]);
                // The lines before "srhrecombination" are the layer's own records. A defect
                // operation may alter what follows them but not these.
                EXPECT_EQ(Before(after.layers[i], "srhrecombination"), Before(before_.layers[i], "srhrecombination"));
            }
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (static_cast<int>(i) != c.interface) {
                EXPECT_EQ(after.interfaces[i], before_.interfaces[i]) << "interface " << i;
            } else {
                EXPECT_NE(after.interfaces[i], before_.interfaces[i]);
                // The same rule for an interface, whose own records end where "interface
                // recombination" begins.
                EXPECT_EQ(Before(after.interfaces[i], "interface recombination"),
                          Before(before_.interfaces[i], "interface recombination"));
            }
        }
    }
}

}  // namespace
