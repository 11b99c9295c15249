// The recorder rings on the example cell: which layers, interfaces, defects, levels and
// metastable transitions they offer, and which code of the composed row they settle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/recorder_codes.h"
#include "batch/recorder_rings.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/recorder.h"
#include "problemfiles/definition_file.h"

namespace {

// Each test gets a cell of its own, read afresh from example.def, so a test may rename interfaces
// or drop layers without touching the next one. The tests hand a recorder row to Labels and check
// two things: the labels offered, and the codes the call leaves in the row.
class RecorderRings : public ::testing::Test {
protected:
    void SetUp() override {
        ErrorMessageMode = 0;
        cell = std::make_unique<CellDefinition>();
        // Any result of 0 or more counts as read. A negative one ends SetUp, and gtest then skips
        // the test body, so no test works on a half-filled cell.
        ASSERT_LE(0,
                  ReadCeldefVariableFromDefFile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", cell.get()));
        // The expected lists rest on these counts: three layer names followed by layers 4 to 7 as
        // absent, and one defect with one level in the first layer. If example.def changes, the
        // tests stop here and not in long list mismatches.
        ASSERT_EQ(3, cell->numberoflayers);
        ASSERT_EQ(1, cell->layer[0].srhteller);
        ASSERT_EQ(1, cell->layer[0].srh[0][0].numberoflevels);
    }
    // The row is passed by reference because filling a ring also settles the row's own field for
    // it. Calls on one row therefore build on each other: the defect ring works on the layer that
    // the layer ring left behind.
    std::vector<std::string> Labels(RecorderParameter& item, int ring, int* result = nullptr,
                                    RecordRing* out = nullptr) {
        RecordRing r;
        const int n = RecordRingContents(item, ring, *cell, r);
        if (result != nullptr) *result = n;
        if (out != nullptr) *out = r;
        std::vector<std::string> labels;
        for (const auto& e : r.entries) labels.push_back(e.first);
        return labels;
    }
    std::unique_ptr<CellDefinition> cell;
};

// Both bounds are included and count from 1 as on screen, so 4 to 7 gives four labels; a range
// with from above to gives none.
std::vector<std::string> Absent(const char* word, int from, int to, const char* suffix) {
    std::vector<std::string> labels;
    for (int i = from; i <= to; ++i) labels.push_back(std::string(word) + " " + std::to_string(i) + suffix);
    return labels;
}

// It starts with a space because Absent puts it straight behind the number.
constexpr const char* NOT_PRESENT = " (not present in current def-file)";

TEST_F(RecorderRings, OccupationOfALayerDefectAndLevel) {
    RecorderParameter item{3, 50, 0, -1, -1};
    std::vector<std::string> layers = {"absorber", "buffer", "window"};
    for (const std::string& s : Absent("layer", 4, 7, NOT_PRESENT)) layers.push_back(s);
    RecordRing ring;
    int n = 0;
    EXPECT_EQ(layers, Labels(item, RECORDPAN_RECORDRING_3, &n, &ring));
    EXPECT_EQ(7, n);
    EXPECT_EQ("layer", ring.label);
    EXPECT_EQ(0, item.layer);

    std::vector<std::string> defects = {"Metastable 1", "Metastable 2", "Defect 1"};
    for (const std::string& s : Absent("Defect", 2, 7, NOT_PRESENT)) defects.push_back(s);
    EXPECT_EQ(defects, Labels(item, RECORDPAN_RECORDRING_4, &n, &ring));
    // The second part of an entry is the code that goes into the row, which is not its place in
    // the list: Metastable 1 stands first with code 100, while Defect 1 stands third with code 0.
    EXPECT_EQ(100, ring.entries[0].second);
    EXPECT_EQ(0, ring.entries[2].second);

    // The level ring depends on the chosen defect, so the defect is set by hand before the ring is
    // asked for.
    item.defect = 0;
    std::vector<std::string> levels = {"Level 1"};
    for (const std::string& s : Absent("Level", 2, 4, NOT_PRESENT)) levels.push_back(s);
    EXPECT_EQ(levels, Labels(item, RECORDPAN_RECORDRING_5));

    // A metastable defect has no level to choose: the ring shrinks to one dimmed placeholder and
    // the level in the row stays at -1.
    item.defect = REC_DEFECT_METADEFECT1;
    EXPECT_EQ(std::vector<std::string>{"---"}, Labels(item, RECORDPAN_RECORDRING_5, &n, &ring));
    EXPECT_TRUE(ring.dimmed);
    EXPECT_EQ(-1, item.level);
}

TEST_F(RecorderRings, ActivationEnergyOffersMetastableDefectsAndTransitions) {
    RecorderParameter item{7, 150, 0, -1, -1};
    std::vector<std::string> layers = {"All layers", "absorber", "buffer", "window"};
    for (const std::string& s : Absent("layer", 4, 7, NOT_PRESENT)) layers.push_back(s);
    EXPECT_EQ(layers, Labels(item, RECORDPAN_RECORDRING_3));
    EXPECT_EQ((std::vector<std::string>{"Metastable 1", "Metastable 2"}), Labels(item, RECORDPAN_RECORDRING_4));
    RecordRing ring;
    // The row came in with defect -1 and no defect is set by hand, so this ring works on what the
    // defect ring left. The transition codes go into the level field and run from 20 for TR to 24
    // for HE.
    EXPECT_EQ((std::vector<std::string>{"TR", "EC", "EE", "HC", "HE"}),
              Labels(item, RECORDPAN_RECORDRING_5, nullptr, &ring));
    EXPECT_EQ(20, ring.entries[0].second);
    EXPECT_EQ(24, ring.entries[4].second);
    EXPECT_EQ("transition", ring.label);
}

TEST_F(RecorderRings, WholeCellQuantitiesHaveNoLayer) {
    // Each row comes in with a layer and defect left over from another choice, and the rings must
    // put them back to -1. The loop variable is a copy because Labels changes the row it gets.
    for (RecorderParameter item :
         {RecorderParameter{0, 1, 2, 3, 1}, RecorderParameter{2, 60, 2, 3, 1}, RecorderParameter{7, 131, 1, 0, 0}}) {
        RecordRing ring;
        int n = 0;
        EXPECT_EQ(std::vector<std::string>{"---"}, Labels(item, RECORDPAN_RECORDRING_3, &n, &ring));
        // The placeholder counts as an entry, so the result is 1 and not 0.
        EXPECT_EQ(1, n);
        EXPECT_TRUE(ring.dimmed);
        EXPECT_TRUE(ring.label.empty());
        EXPECT_EQ(-1, item.layer);
        EXPECT_EQ(std::vector<std::string>{"---"}, Labels(item, RECORDPAN_RECORDRING_4));
        EXPECT_EQ(-1, item.defect);
    }
}

TEST_F(RecorderRings, TypePropertyAndACRings) {
    RecorderParameter item{5, 91, -1, -1, -1};
    int n = 0;
    Labels(item, RECORDPAN_TYPERING, &n);
    EXPECT_EQ(8, n);
    // The row came in with type 5, yet filling the type ring leaves it at type 0; the tests below
    // therefore set the type again.
    EXPECT_EQ(0, item.type);
    item.type = 4;
    RecordRing ring;
    Labels(item, RECORDPAN_RECORDRING_2, &n, &ring);
    EXPECT_EQ(14, n);
    EXPECT_EQ(87, item.property);
    // For type 4 this ring holds the parts of a complex quantity in place of layers, and the
    // choice is kept in the layer field.
    EXPECT_EQ((std::vector<std::string>{"Both real and imaginary part", "Real part", "Imaginary part"}),
              Labels(item, RECORDPAN_RECORDRING_3));
    EXPECT_EQ(REC_LAYER_AC_REAL, item.layer);
    item.type = 9;
    // The type ring offers 8 types, so 9 names none of them. The -1 differs from the 0 of a valid
    // ring that has nothing to offer.
    EXPECT_EQ(-1, RecordRingContents(item, RECORDPAN_RECORDRING_2, *cell, ring));
    EXPECT_EQ(-1, RecordRingContents(item, RECORDPAN_RECORDRING_3, *cell, ring));
    // No ring offers the second code of the cumulative recombination.
    item.type = 1;
    Labels(item, RECORDPAN_RECORDRING_2, nullptr, &ring);
    for (const auto& e : ring.entries) EXPECT_NE(26, e.second);
}

TEST_F(RecorderRings, InterfacesAndTheirDefects) {
    cell->interface[0].interfacename = "absorber/buffer";
    cell->interface[0].numberofIFdefects = 1;
    cell->interface[1].interfacename.clear();
    RecorderParameter item{6, 120, 5, -1, -1};
    RecordRing ring;
    // Three layers have two interfaces between them. The second has no name, so it is shown by
    // number and marked as not active. Layer field 5 names neither and is settled to 0.
    EXPECT_EQ((std::vector<std::string>{"absorber/buffer", "interface 2 (not active in current def-file)"}),
              Labels(item, RECORDPAN_RECORDRING_3, nullptr, &ring));
    EXPECT_EQ("interface", ring.label);
    EXPECT_EQ(0, item.layer);
    EXPECT_EQ((std::vector<std::string>{"Defect 1", std::string("Defect 2") + NOT_PRESENT,
                                        std::string("Defect 3") + NOT_PRESENT}),
              Labels(item, RECORDPAN_RECORDRING_4, nullptr, &ring));
    EXPECT_EQ("IF defect", ring.label);
    cell->numberoflayers = 1;
    // The odd start value shows that the 0 below comes from the call: a single layer has no
    // interface, so the ring is empty without being an error.
    int n = -5;
    EXPECT_TRUE(Labels(item, RECORDPAN_RECORDRING_3, &n).empty());
    EXPECT_EQ(0, n);
}

TEST_F(RecorderRings, DefectDensityOfAllLayers) {
    RecorderParameter item{7, 145, REC_LAYER_ALL, -1, -1};
    std::vector<std::string> defects;
    // For all layers together no defect is marked as absent, although the first layer has only
    // one, and the metastable ones come last, not first as in the occupation ring.
    for (int i = 1; i <= 7; ++i) defects.push_back("Defect " + std::to_string(i));
    defects.push_back("Metastable 1");
    defects.push_back("Metastable 2");
    EXPECT_EQ(defects, Labels(item, RECORDPAN_RECORDRING_4));
    item.property = 149;
    item.defect = 0;
    // With property 149 every level carries the mark, Level 1 included.
    std::vector<std::string> levels = Absent("Level", 1, 4, NOT_PRESENT);
    EXPECT_EQ(levels, Labels(item, RECORDPAN_RECORDRING_5));
}

}  // namespace
