// The choice rings of a batch row on the shipped example cell (three layers, the first interface
// named, the second not) and on variants of it, and the default codes of the lower levels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "batch/availability.h"
#include "batch/batch_rings.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/light_settings.h"
#include "model/workpoint.h"
#include "ui/headless.h"

namespace {

const std::string kExample = std::string(VELDO_SOURCE_DIR) + "/data/def/example.def";

// Labels and Values split the ring entries into two parallel vectors, so that a failed comparison
// prints the whole ring instead of the first entry that differs.
std::vector<std::string> Labels(const RingEntries& e) {
    std::vector<std::string> labels;
    for (const RingEntry& x : e) labels.push_back(x.label);
    return labels;
}
std::vector<int> Values(const RingEntries& e) {
    std::vector<int> values;
    for (const RingEntry& x : e) values.push_back(x.value);
    return values;
}

// The rings are built from global state: the active cell zonnecel, its digest cell_for_batch, both
// working points and Generation_Mode. The fixture saves what it overwrites and puts it back, so a
// test may change zonnecel or wp freely, but must call Digest() before the rings show a change to
// the cell.
class BatchRings : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ErrorMessageMode = 0;
        saved_ = std::make_unique<CellDefinition>();
        // CopyCellParameters takes the destination first. This call saves the active cell and has
        // to come before the copy below that overwrites it.
        CopyCellParameters(saved_.get(), &zonnecel);
        wp_ = wp;
        secondwp_ = secondwp;
        generation_ = Generation_Mode;
        wp.generationspecified = 0;
        Generation_Mode = 0;
        // The example cell, read as a batch over one definition file reads it, then made the
        // active cell so that variants of it can be digested.
        SetShortCellInfoFor({kExample}, true);
        // A failure here leaves SetUp at once, before zonnecel is overwritten. The test body is
        // then skipped, while TearDown still runs and restores from the values saved above.
        ASSERT_EQ(3, cell_for_batch.numberoflayers);
        CopyCellParameters(&zonnecel, &cell_for_batch);
        Digest();
    }
    void TearDown() override {
        cellinfo.clear();
        CopyCellParameters(&zonnecel, saved_.get());
        wp = wp_;
        secondwp = secondwp_;
        Generation_Mode = generation_;
        ProgramTest::TearDown();
    }
    // Digests the active cell as the batch panel does with the definition-file switch off.
    static void Digest() { SetShortCellInfoFor({}, false); }

    std::unique_ptr<CellDefinition> saved_;
    WorkPoint wp_;
    WorkPoint secondwp_;
    int generation_ = 0;
};

TEST_F(BatchRings, ObjectsOfTheExampleCellInCellOrder) {
    // The codes do not rise along the ring: the named interface I1 has code 11 and stands between
    // layers 0 and 1, while the unnamed second interface leaves no entry between buffer and
    // window. Both separators carry the code -1.
    const RingEntries e = Ring1Entries(cell_for_batch);
    const std::string sep = BATCH_RING_SEPARATOR;
    const std::vector<std::string> expected = {"left contact...",
                                               "absorber (L1)",
                                               "absorber/buffer (I1)",
                                               "buffer (L2)",
                                               "window (L3)",
                                               "right contact...",
                                               sep,
                                               "internal reflectance at front",
                                               "internal transmission at front",
                                               "allow tunneling processes",
                                               sep,
                                               "T [K]",
                                               "V [V] (for C-f and QE)",
                                               "f [Hz] (for CV)",
                                               "Rs [Ohm.cm2]",
                                               "Rsh [Ohm.cm2]",
                                               "Gsh [S/cm2]",
                                               "illumination..."};
    EXPECT_EQ(expected, Labels(e));
    EXPECT_EQ((std::vector<int>{7, 0, 11, 1, 2, 8, -1, 9, 21, 25, -1, 10, 17, 18, 19, 22, 23, 20}), Values(e));
}

TEST_F(BatchRings, GenerationProfileWorkingPointOffersItsOwnIlluminationParameters) {
    wp.generationspecified = 1;
    Generation_Mode = 1;
    Digest();
    RingEntries e;
    EXPECT_EQ(1, Ring2Entries(cell_for_batch, 20, e));
    EXPECT_EQ((std::vector<std::string>{"off/on", "left/right (for QE only)", "Generation file",
                                        "Transmission attenuation filter [%]", "Generation model"}),
              Labels(e));
    EXPECT_EQ((std::vector<int>{300, 301, 308, 306, 311}), Values(e));
    int bp2 = 0;
    // The default is chosen from wp at the moment of the call. It moves from 306 to 303 once
    // generationspecified is cleared, without a new Digest() and with Generation_Mode still 1.
    SetDefaultBP2(&bp2, 20);
    EXPECT_EQ(306, bp2);
    wp.generationspecified = 0;
    SetDefaultBP2(&bp2, 20);
    EXPECT_EQ(303, bp2);
}

TEST_F(BatchRings, CompositionOfUniformLawOffersOnlyItsUniformValue) {
    zonnecel.layer[0].composition.law = 11;
    Digest();
    RingEntries e;
    // The arguments after the cell are the codes picked at levels 1 to 3: layer 0, its property
    // 20, and -1 for a level without a choice.
    EXPECT_EQ(1, Ring4Entries(cell_for_batch, 0, 20, -1, e));
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ("uniform value", e[0].label);
    EXPECT_EQ(5, e[0].value);
}

TEST_F(BatchRings, PositionGradedPropertyDefaultsToItsLeftSide) {
    // Only layer 1 gets a graded band gap. Layer 2 keeps the one of the example cell and serves
    // below as the uniform counterpart for the same property code 54.
    zonnecel.layer[1].material.Eg.law = 1;
    zonnecel.layer[1].material.Eg.dependence = 1;
    Digest();
    int bp4 = -1;
    SetDefaultBP4(&bp4, 1, 54, -1);
    EXPECT_EQ(5, bp4);
    // A uniform property offers no level-4 choice, so the code is left as it was.
    bp4 = 42;
    SetDefaultBP4(&bp4, 2, 54, -1);
    EXPECT_EQ(42, bp4);
}

TEST_F(BatchRings, TemperatureHasNoParameterLevel) {
    RingEntries e;
    EXPECT_EQ(0, Ring2Entries(cell_for_batch, 10, e));
    EXPECT_TRUE(e.empty());
    // Starting from 7 shows that the code is really overwritten: where level 2 has no entries the
    // default becomes -1, whereas SetDefaultBP4 leaves its code alone when there is nothing to
    // choose.
    int bp2 = 7;
    SetDefaultBP2(&bp2, 10);
    EXPECT_EQ(-1, bp2);
}

TEST_F(BatchRings, PickingASeparatorTurnsTheObjectIntoTheIllumination) {
    BatchParameter row;
    row.BP1 = 0;
    row.BP2 = 53;
    // The second argument is the level that was changed and the third the code picked there. The
    // separator's -1 becomes object 20, after which the lower codes are checked against that new
    // object. SetUp cleared generationspecified, hence the default 303 and not 306.
    SettleBatchCodes(row, 1, -1);
    EXPECT_EQ(20, row.BP1);
    EXPECT_EQ(303, row.BP2);  // the thickness does not apply to the illumination: its default
    // A layer property that the next layer offers too survives a change of layer.
    row.BP1 = 0;
    row.BP2 = 54;
    SettleBatchCodes(row, 1, 1);
    EXPECT_EQ(1, row.BP1);
    EXPECT_EQ(54, row.BP2);
}

TEST_F(BatchRings, EnergyLabelsFollowTheDefectsDistribution) {
    // level refers into zonnecel itself, so the two assignments below alter the active cell, and
    // the Digest() after them carries them into cell_for_batch.
    auto& level = zonnecel.layer[0].srh[0][0];
    ASSERT_GE(zonnecel.layer[0].srhteller, 1);
    level.energydistribution.type = 4;
    level.energydistribution.reference = 0;
    Digest();
    RingEntries e;
    ASSERT_EQ(1, Ring3Entries(cell_for_batch, 0, 0, e));
    // Records that the entry with value 2 was met, since the loop by itself would also pass on a
    // ring that lacks it.
    bool level2 = false;
    for (const RingEntry& x : e) {
        if (x.value == 2) {
            EXPECT_EQ("peak energy level Et above EV [eV]", x.label);
            level2 = true;
        }
        if (x.value == 5) {
            EXPECT_EQ("characteristic tail energy Ekar [eV]", x.label);
        }
    }
    EXPECT_TRUE(level2);
}

}  // namespace
