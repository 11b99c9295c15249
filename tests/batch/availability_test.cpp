// Which batch parameters a cell offers: digests of small cells built by hand, checked level by
// level against the rules for objects, parameters, sub-parameters and sub-sub-parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/availability.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/light_settings.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/profile.h"
#include "problemfiles/short_cell.h"
#include "ui/headless.h"

namespace {

// Everything but the layer count keeps its initialised value; tests change further fields on the
// returned copy.
ShortCellDefinition Cell(int layers) {
    ShortCellDefinition c;
    InitialiseShortCellDefinition(&c);
    c.numberoflayers = layers;
    return c;
}

// The checks depend on globals: the digests in cellinfo and the generation mode. The fixture fixes
// both modes at 0, restores them afterwards and empties cellinfo.
class Availability : public ::testing::Test {
protected:
    void SetUp() override {
        generation_ = Generation_Mode;
        secondGeneration_ = secondGeneration_Mode;
        Generation_Mode = 0;
        secondGeneration_Mode = 0;
        InitialiseModelParameters();
        ErrorMessageMode = 0;
        // An empty transcript at the start lets a test attribute any message found later to its
        // own calls.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        cellinfo.clear();
        Generation_Mode = generation_;
        secondGeneration_Mode = secondGeneration_;
    }
    // Puts digests in place directly, without the refresh, so cell_for_batch is not set. The cells
    // are copies: after changing its own digest, a test must call this again for the change to
    // count.
    static void Use(std::vector<ShortCellDefinition> cells) { cellinfo = std::move(cells); }

    // The ring pattern: the level tested carries its code, the levels below BP_ANY.
    static int Object(int bp1) { return CheckAvailability(1, bp1, BP_ANY, BP_ANY, BP_ANY); }
    static int Parameter(int bp1, int bp2) { return CheckAvailability(1, bp1, bp2, BP_ANY, BP_ANY); }
    static int Sub(int bp1, int bp2, int bp3) { return CheckAvailability(1, bp1, bp2, bp3, BP_ANY); }

    int generation_ = 0;
    int secondGeneration_ = 0;
};

TEST_F(Availability, EveryCheckFailsBeforeTheFirstRefresh) {
    // With no digest at all even BP_ANY fails, whichever first argument is given. A digest of a
    // cell without layers behaves differently: there BP_ANY passes.
    cellinfo.clear();
    EXPECT_EQ(0, CheckAvailability(1, BP_ANY, BP_ANY, BP_ANY, BP_ANY));
    EXPECT_EQ(0, CheckAvailability(0, 10, -1, -1, -1));
    EXPECT_EQ(0, CheckAvailability(0, 7, 100, -1, -1));
}

TEST_F(Availability, OneLayerCellOffersItsLayerOnly) {
    Use({Cell(1)});
    EXPECT_EQ(1, Object(0));
    // Layer codes count from 0, so code 0 is the first layer and 1 to 6 are layers this cell
    // lacks. Codes from 11 stand for the interfaces between layers, of which a single layer has
    // none.
    for (int bp1 = 1; bp1 <= 6; ++bp1) EXPECT_EQ(0, Object(bp1)) << bp1;
    for (int bp1 = 11; bp1 <= 16; ++bp1) EXPECT_EQ(0, Object(bp1)) << bp1;
    // These objects do not depend on the number of layers. Codes 24, 26, 27 and 28 are left out
    // because they need a metastable transition.
    for (int bp1 : {7, 8, 9, 10, 17, 18, 19, 20, 21, 22, 23, 25}) EXPECT_EQ(1, Object(bp1)) << bp1;
}

TEST_F(Availability, UndefinedInterfaceIsNotOffered) {
    // Three layers have two interfaces between them, with codes 11 and 12 for entries 0 and 1.
    // Both fit the layer count, so the defined flag alone makes the difference.
    ShortCellDefinition c = Cell(3);
    c.interface[0].defined = 1;
    c.interface[1].defined = 0;
    Use({c});
    EXPECT_EQ(1, Object(11));
    EXPECT_EQ(0, Object(12));
}

TEST_F(Availability, CompositionLawDecidesCompositionAndSecondAbsorption) {
    ShortCellDefinition c = Cell(1);
    // A composition read from file offers code 29, the composition file, in place of code 20, the
    // composition value.
    c.layer[0].compositionLaw = LAW_FROM_FILE;
    c.layer[0].absorptionLaw = LAW_LINEAR;
    Use({c});
    EXPECT_EQ(1, Parameter(0, 29));
    EXPECT_EQ(0, Parameter(0, 20));
    EXPECT_EQ(1, Parameter(0, 16));
    EXPECT_EQ(1, Parameter(0, 19));

    c.layer[0].compositionLaw = LAW_UNIFORM;
    Use({c});
    // With a uniform composition both forms disappear, and so do 16, 28 and 19, while the
    // thickness (53) and code 15 remain.
    for (int bp2 : {20, 29, 16, 28, 19}) EXPECT_EQ(0, Parameter(0, bp2)) << bp2;
    EXPECT_EQ(1, Parameter(0, 53));
    EXPECT_EQ(1, Parameter(0, 15));
}

TEST_F(Availability, DefectLinkedByMetastableTransitionHasNoDensity) {
    ShortCellDefinition c = Cell(1);
    ShortLayer& layer = c.layer[0];
    // Two defects, so that both ends of the transition, entries 0 and 1, exist in the layer.
    layer.srhteller = 2;
    layer.srh[0][0].numberoflevels = 1;
    layer.srh[0][0].distributiontype = 1;
    layer.metadefect[0].active = 1;
    layer.metadefect[0].DonorDefect = 0;
    layer.metadefect[0].AcceptorDefect = 1;
    Use({c});
    // Codes 3 and 4 are the defect's densities. The transition takes away just these two; the
    // defect's other sub-parameters stay.
    EXPECT_EQ(0, Sub(0, 0, 3));
    EXPECT_EQ(0, Sub(0, 0, 4));
    for (int bp3 : {0, 1, 2}) EXPECT_EQ(1, Sub(0, 0, bp3)) << bp3;

    // The same defect without the transition offers both densities.
    c.layer[0].metadefect[0].active = 0;
    Use({c});
    EXPECT_EQ(1, Sub(0, 0, 3));
    EXPECT_EQ(1, Sub(0, 0, 4));
}

TEST_F(Availability, DefectLevelsAreOfferedOnlyForSeveralLevels) {
    ShortCellDefinition c = Cell(1);
    // Defect 0 has one level and defect 1 has three. Level codes start at 101, so three levels
    // offer 101 to 103 and 104 must fail. A single level leaves nothing to choose: 101 fails,
    // while -1 passes.
    c.layer[0].srhteller = 2;
    c.layer[0].srh[0][0].numberoflevels = 1;
    c.layer[0].srh[1][0].numberoflevels = 3;
    Use({c});
    EXPECT_EQ(0, CheckAvailability(1, 0, 0, 0, 101));
    EXPECT_EQ(1, CheckAvailability(1, 0, 0, 0, -1));
    for (int bp4 : {101, 102, 103}) EXPECT_EQ(1, CheckAvailability(1, 0, 1, 0, bp4)) << bp4;
    EXPECT_EQ(0, CheckAvailability(1, 0, 1, 0, 104));
    // Defects count from 0 as second-level codes, so two defects give 0 and 1.
    EXPECT_EQ(0, Parameter(0, 2)) << "a third defect the layer lacks";
}

TEST_F(Availability, GradedPropertyOffersItsGradingElements) {
    ShortCellDefinition c = Cell(1);
    // Codes 54 to 57 address these four properties in this order. Each has a different mix of law
    // and dependence, as these two together decide which grading elements are offered.
    c.layer[0].Eg = ShortProfile{LAW_LINEAR, DEPENDENCE_POSITION};
    c.layer[0].chi = ShortProfile{LAW_FROM_FILE, DEPENDENCE_POSITION};
    c.layer[0].eps = ShortProfile{LAW_LINEAR, DEPENDENCE_UNIFORM};
    c.layer[0].Nc = ShortProfile{LAW_LINEAR, DEPENDENCE_COMPOSITION};
    Use({c});
    // The grading element sits on the fourth level, with the third left at -1.
    auto passes = [](int bp2, int bp4) { return CheckAvailability(1, 0, bp2, -1, bp4); };
    // A linear law over position offers elements 5 and 6 but not 1 and 2; a profile from file
    // offers 8 and none of the others tried.
    EXPECT_EQ(1, passes(54, 5));
    EXPECT_EQ(1, passes(54, 6));
    EXPECT_EQ(0, passes(54, 1));
    EXPECT_EQ(0, passes(54, 2));
    for (int bp4 : {1, 2, 3, 4, 5, 6, 7, 12}) EXPECT_EQ(0, passes(55, bp4)) << bp4;
    EXPECT_EQ(1, passes(55, 8));
    // Without dependence, or over y in a layer of uniform composition: nothing to choose.
    for (int bp2 : {56, 57})
        for (int bp4 : {1, 2, 5, 6}) EXPECT_EQ(0, passes(bp2, bp4)) << bp2 << " " << bp4;
    // Choosing nothing, or asking for anything, passes even for the two properties without a
    // grading element to offer.
    for (int bp2 : {54, 55, 56, 57}) {
        EXPECT_EQ(1, passes(bp2, -1));
        EXPECT_EQ(1, passes(bp2, BP_ANY));
    }
}

TEST_F(Availability, GenerationModeChoosesTheIlluminationParameters) {
    Use({Cell(1)});
    // The mode is changed without a new digest, and the answers change with it: the checks read
    // the global at the time of the call, not when the digest was made.
    Generation_Mode = 1;
    for (int bp2 : {300, 301, 306, 308, 311}) EXPECT_EQ(1, Parameter(20, bp2)) << bp2;
    for (int bp2 : {302, 303, 304, 305, 307, 310}) EXPECT_EQ(0, Parameter(20, bp2)) << bp2;
    for (int bp3 = 51; bp3 <= 57; ++bp3) EXPECT_EQ(1, Sub(20, 311, bp3)) << bp3;
    Generation_Mode = 0;
    for (int bp2 : {302, 303, 304, 305, 307, 310}) EXPECT_EQ(1, Parameter(20, bp2)) << bp2;
    for (int bp2 : {306, 308, 311}) EXPECT_EQ(0, Parameter(20, bp2)) << bp2;
}

TEST_F(Availability, InitialWorkingPointNeedsAMetastableTransition) {
    ShortCellDefinition c = Cell(1);
    Use({c});
    for (int bp1 : {24, 26, 27, 28}) EXPECT_EQ(0, Object(bp1)) << bp1;
    // Code 10 is the temperature. It is offered in any case, but its fourth-level choice 11 needs
    // the transition; with -1 there the row passes without one.
    EXPECT_EQ(0, CheckAvailability(1, 10, -1, -1, 11));
    EXPECT_EQ(1, CheckAvailability(1, 10, -1, -1, -1));

    // The second entry is switched on, not the first, so an active transition counts wherever it
    // stands in the list.
    c.layer[0].metadefect[1].active = 1;
    Use({c});
    for (int bp1 : {24, 26, 27, 28}) EXPECT_EQ(1, Object(bp1)) << bp1;
    EXPECT_EQ(1, CheckAvailability(1, 10, -1, -1, 11));
    EXPECT_EQ(1, CheckAvailability(1, 26, -1, -1, 11));
}

TEST_F(Availability, AbsorptionModelParametersFollowTheModel) {
    ShortCellDefinition c = Cell(1);
    Use({c});
    for (int bp3 = 61; bp3 <= 66; ++bp3) {
        // The expected count comes from the model table, so the test follows the table if it
        // changes. A model with two parameters, for example, must pass for k = 1 and 2 and fail
        // for 3 to 5. SetUp initialises the table first.
        const int index = BP_ModelNumberToActualParametersIndex(bp3);
        const int count = ActualModelParameters[index].nparameters;
        for (int k = 1; k <= 5; ++k) {
            const int expected = k <= count ? 1 : 0;
            EXPECT_EQ(expected, CheckAvailability(1, 0, 15, bp3, 300 + k)) << bp3 << " " << k;
            // A file stores the parameter as a model parameter; it is meant the same.
            EXPECT_EQ(expected, CheckAvailability(1, 0, 15, bp3, 200 + k)) << bp3 << " " << k;
        }
    }
}

TEST_F(Availability, AllDefinitionsMustOfferTheObject) {
    // Code 2 is the third layer, which only the first cell has. A first argument of 0 lets it pass
    // all the same; with 1 the two-layer cell makes it fail, while the second layer, present in
    // both, passes.
    Use({Cell(3), Cell(2)});
    EXPECT_EQ(1, CheckAvailability(0, 2, BP_ANY, BP_ANY, BP_ANY));
    EXPECT_EQ(0, CheckAvailability(1, 2, BP_ANY, BP_ANY, BP_ANY));
    EXPECT_EQ(1, CheckAvailability(1, 1, BP_ANY, BP_ANY, BP_ANY));
}

TEST_F(Availability, AnyAndNothingPassAtEveryLevel) {
    // There is a digest, but of a cell without layers. Codes that name no particular object still
    // pass; the first layer fails, although its lower levels ask for nothing.
    Use({Cell(0)});
    EXPECT_EQ(1, CheckAvailability(1, BP_ANY, BP_ANY, BP_ANY, BP_ANY));
    EXPECT_EQ(1, CheckAvailability(1, -1, -1, -1, -1));
    EXPECT_EQ(0, CheckAvailability(1, 0, -1, -1, -1));
}

TEST_F(Availability, CandidateListsStayWithinTheirRoom) {
    // The fullest digest there is: every switch on, every count at its capacity.
    ShortCellDefinition c = Cell(MAX_NUM_LAYERS);
    // These values are matched to fields by position, here and for the levels below, so a field
    // added or moved in either struct changes what is switched on.
    c.leftContact = ShortContact{0, 1, 1, 1, 1};
    for (ShortLayer& l : c.layer) {
        l.compositionLaw = LAW_LINEAR;
        l.absorptionLaw = LAW_LINEAR;
        l.TunnelingInLayer = 1;
        l.srhteller = MAX_NUM_DEFECTS;
        for (auto& d : l.srh)
            for (ShortLevel& k : d) k = ShortLevel{MAX_NUM_LEVELS, 1, 1, 1, 1, 0, {LAW_EXPONENTIAL, 1}};
        for (ShortMetaDefect& m : l.metadefect) m.active = 1;
    }
    for (ShortInterface& i : c.interface) {
        i.defined = 1;
        i.numberofIFdefects = MAX_NUM_IFDEFECTS;
        for (ShortIFDefect& d : i.IFdefect) d.distributiontype = 1;
    }
    BP1List l1;
    BP2List l2;
    BP3List l3;
    BP4List l4;
    AvailableBP1_Constants(c, l1);
    // The last entry must still be the -1 that ends a list, which shows that even the fullest cell
    // does not use up the room.
    EXPECT_EQ(-1, l1.back());
    // The loop goes past the object codes, 0 to 28, on both sides, and the lower codes are
    // combined without regard to whether they belong together: a list must be properly ended for
    // meaningless rows too.
    for (int bp1 = -1; bp1 <= 30; ++bp1) {
        AvailableBP2_Constants(c, l2, bp1);
        EXPECT_EQ(-1, l2.back()) << bp1;
        for (int bp2 : {0, 6, 15, 30, 200, 202, 304, 305, 310, 311}) {
            AvailableBP3_Constants(c, l3, bp1, bp2);
            EXPECT_EQ(-1, l3.back());
            for (int bp3 : {0, 3, 7, 11, 37, 41, 51, 61}) {
                AvailableBP4_Constants(c, l4, bp1, bp2, bp3);
                EXPECT_EQ(-1, l4.back());
                // The fourth-level list opens with BP_ANY even when there is nothing else to
                // offer.
                EXPECT_EQ(BP_ANY, l4.front());
            }
        }
    }
}

TEST_F(Availability, RefreshDigestsTheActiveCellWhenFilesAreNotVaried) {
    // This fixture does not look after the active cell, so the test saves and restores it itself.
    // The checks are EXPECT for that reason: a failing ASSERT would return before the restore.
    auto saved = std::make_unique<CellDefinition>();
    CopyCellParameters(saved.get(), &zonnecel);
    InitialiseCellRecords(&zonnecel);
    zonnecel.numberoflayers = 2;
    zonnecel.interface[0].interfacename = "junction";
    // With false as second argument the listed name plays no part; the digest comes from the
    // active cell.
    SetShortCellInfoFor({"ignored.def"}, false);
    EXPECT_EQ(1u, cellinfo.size());
    EXPECT_EQ(2, cell_for_batch.numberoflayers);
    EXPECT_EQ("junction", cell_for_batch.interface[0].interfacename);
    EXPECT_EQ(1, Object(1));
    EXPECT_EQ(0, Object(2));
    EXPECT_EQ(1, Object(11));
    CopyCellParameters(&zonnecel, saved.get());
}

TEST_F(Availability, RefreshReadsEveryListedDefinitionFile) {
    const std::string example = std::string(VELDO_SOURCE_DIR) + "/data/def/example.def";
    const std::string missing = (std::filesystem::temp_directory_path() / "veldo_no_such_batch_file.def").string();
    // A file that cannot be read still gets a digest, one without layers, so the digests keep the
    // order and number of the list. cell_for_batch has the layer count of the first file.
    SetShortCellInfoFor({example, missing}, true);
    ASSERT_EQ(2u, cellinfo.size());
    EXPECT_EQ(3, cellinfo[0].numberoflayers);
    EXPECT_EQ(3, cell_for_batch.numberoflayers);
    EXPECT_EQ(0, cellinfo[1].numberoflayers);
    EXPECT_FALSE(ui::Headless()->transcript().empty()) << "the missing file is reported";
    // Only objects outside the layers pass for both files.
    EXPECT_EQ(1, CheckAvailability(0, 2, BP_ANY, BP_ANY, BP_ANY));
    // The empty digest of the missing file makes the first layer fail when all definitions must
    // offer it, whereas 19, the series resistance, needs no layers.
    EXPECT_EQ(0, CheckAvailability(1, 0, BP_ANY, BP_ANY, BP_ANY));
    EXPECT_EQ(1, CheckAvailability(1, 19, -1, -1, -1));

    // Varied over an empty list: one empty digest.
    SetShortCellInfoFor({}, true);
    ASSERT_EQ(1u, cellinfo.size());
    EXPECT_EQ(0, cellinfo[0].numberoflayers);
}

}  // namespace
