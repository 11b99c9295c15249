// Cell definition: initial state, sign rule, deep copies and release of the tables.
#include <gtest/gtest.h>

#include <memory>

#include "model/cell.h"

namespace {

// The record holds every layer, defect and level slot inline, so it is built on the heap and
// handed over with sole ownership. InitialiseCellDefinition has to run before a test reads
// anything, because the expected starting values, such as voltageAppliedTo = -1, come from there.
std::unique_ptr<CellDefinition> NewCell() {
    auto cell = std::make_unique<CellDefinition>();
    InitialiseCellDefinition(cell.get());
    return cell;
}

// Allocation comes first because it gives wavelengths and sigmas their n entries; the loop only
// writes by index. With n = 12 and sigmaScale = 1e-20 the last entry is 510.0 with 1.2e-19. The
// factor i + 1 keeps the first sigma at sigmaScale instead of 0, so a copied table cannot be
// mistaken for a zeroed one.
void FillOpticalCapture(OpticalCaptureProperties& ocp, int n, double sigmaScale) {
    AllocateOpticalCaptureProperties(&ocp, n);
    for (int i = 0; i < n; ++i) {
        ocp.wavelengths[static_cast<std::size_t>(i)] = 400.0 + 10.0 * i;
        ocp.sigmas[static_cast<std::size_t>(i)] = sigmaScale * (i + 1);
    }
    ocp.enabled = 1;
    ocp.filename = "trap.opt";
}

// Here the lists are sized directly, so nf has to be set to the same n by hand. For n = 8 the
// positions run from 0 to 0.7 and the densities from 1e20 to 8e20.
void FillDensityTable(Profile& nt, int n) {
    nt.law = LAW_TABLE;
    nt.dependence = DEPENDENCE_POSITION;
    nt.nf = n;
    nt.xlist.resize(static_cast<std::size_t>(n));
    nt.ylist.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        nt.xlist[static_cast<std::size_t>(i)] = 0.1 * i;
        nt.ylist[static_cast<std::size_t>(i)] = 1e20 * (i + 1);
    }
}

}  // namespace

// The loops run to the array capacities although numberoflayers is 0: spare slots must carry their
// own indices too, since a layer may come into use later without a new initialisation.
TEST(CellDefinition, FreshCellHoldsInitialisedSlots) {
    auto cell = NewCell();
    EXPECT_EQ(cell->numberoflayers, 0);
    EXPECT_EQ(cell->voltageAppliedTo, -1);
    EXPECT_EQ(cell->cellReferenceSystem, 1);
    EXPECT_EQ(cell->signV, 1);
    EXPECT_EQ(cell->signJ, 1);
    for (int i = 0; i < MAX_NUM_LAYERS; ++i) {
        const LayerParameters& l = cell->layer[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.layernumber, i);
        EXPECT_EQ(l.newLayer, 1);
        for (int k = 0; k < MAX_NUM_DEFECTS; ++k)
            for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
                // A level record repeats the indices of the layer and defect that contain it.
                // Swapped or missing numbering in the nested loops of the initialiser shows up
                // here.
                const auto& level = l.srh[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
                EXPECT_EQ(level.layernumber, i);
                EXPECT_EQ(level.defectnumber, k);
            }
    }
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) {
        const InterfaceParameters& f = cell->interface[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.interfacenumber, i);
        for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k) {
            EXPECT_EQ(f.IFdefect[static_cast<std::size_t>(k)].interfacenumber, i);
            EXPECT_EQ(f.IFdefect[static_cast<std::size_t>(k)].defectnumber, k);
        }
    }
    // The two contacts mirror each other: Sn and Sp trade their values 1e3 and 1e5 between left
    // and right.
    EXPECT_DOUBLE_EQ(cell->leftContact.Sn, 1e3);
    EXPECT_DOUBLE_EQ(cell->leftContact.Sp, 1e5);
    EXPECT_DOUBLE_EQ(cell->rightContact.Sn, 1e5);
    EXPECT_DOUBLE_EQ(cell->rightContact.Sp, 1e3);
}

// (contact the voltage is applied to, reference system) -> (signV, signJ)
struct SignCase {
    // -1 stands for the left contact, +1 for the right one.
    int appliedTo;
    // 1 is the consumer convention, 0 the generator convention.
    int reference;
    int signV;
    int signJ;
};

class SignRule : public ::testing::TestWithParam<SignCase> {};

// Each case is checked twice: through the two functions that return a sign, and through
// SetSignsFromReferences, which must store the same results in the cell. Both input fields are set
// before that call because it reads them from the cell.
TEST_P(SignRule, GivesSigns) {
    const SignCase c = GetParam();
    EXPECT_EQ(SignVFromReferences(c.appliedTo, c.reference), c.signV);
    EXPECT_EQ(SignJFromReferences(c.appliedTo, c.reference), c.signJ);
    auto cell = NewCell();
    cell->voltageAppliedTo = c.appliedTo;
    cell->cellReferenceSystem = c.reference;
    SetSignsFromReferences(cell.get());
    EXPECT_EQ(cell->signV, c.signV);
    EXPECT_EQ(cell->signJ, c.signJ);
}

// signV follows the contact alone, while signJ equals signV for a consumer and is its opposite for
// a generator. Right with generator therefore gives -1 and +1.
INSTANTIATE_TEST_SUITE_P(Table, SignRule,
                         ::testing::Values(SignCase{-1, 1, 1, 1},    // left, consumer (the default)
                                           SignCase{-1, 0, 1, -1},   // left, generator
                                           SignCase{+1, 1, -1, -1},  // right, consumer
                                           SignCase{+1, 0, -1, 1}),  // right, generator
                         [](const ::testing::TestParamInfo<SignCase>& info) {
                             // The first operand is made a std::string because two character
                             // literals cannot be joined with +. GoogleTest needs a distinct name
                             // for each case; the two parts give four, from LeftConsumer to
                             // RightGenerator.
                             return std::string(info.param.appliedTo < 0 ? "Left" : "Right") +
                                    (info.param.reference == 1 ? "Consumer" : "Generator");
                         });

// Guards against a change of the default contact or reference system that forgets the stored
// signs, which would leave a fresh cell inconsistent until the signs are next set.
TEST(CellDefinition, DefaultsSatisfyTheSignRule) {
    auto cell = NewCell();
    EXPECT_EQ(cell->signV, SignVFromReferences(cell->voltageAppliedTo, cell->cellReferenceSystem));
    EXPECT_EQ(cell->signJ, SignJFromReferences(cell->voltageAppliedTo, cell->cellReferenceSystem));
}

// A cell with an optical-capture table and a tabulated defect density is copied, the source
// released, the copy changed and released: every table of the copy is its own.
TEST(CellDefinition, CopyIsDeepAndSurvivesReleaseOfTheSource) {
    auto src = NewCell();
    src->numberoflayers = 2;
    src->layer[1].srhteller = 1;
    BulkRecombinationParameters& s = src->layer[1].srh[0][0];
    FillOpticalCapture(s.optCaptElectrons, 12, 1e-20);
    FillOpticalCapture(s.optCaptHoles, 5, 3e-21);
    FillDensityTable(s.Nt, 8);
    // With numberoflayers at 2 only layers 0 and 1 are in use, so finding this table in the copy
    // proves that the copy runs over the slots and not over the layers in use.
    FillOpticalCapture(src->layer[6].srh[6][3].optCaptHoles, 3, 1e-19);  // a spare slot too

    auto dst = NewCell();
    // The source holds 1 here from its initialisation. Setting the target to 0 makes the two
    // differ, so the later check can tell a kept flag from a copied one.
    dst->layer[1].newLayer = 0;
    CopyCellParameters(dst.get(), src.get());

    // The source is released before the copy is read, so storage shared between the two would show
    // up as emptied tables in the copy.
    FreeCellDefinition(src.get());
    // A release has to reset the counts along with the lists; a count left at 12 over an empty
    // vector would send later loops out of range.
    EXPECT_EQ(src->layer[1].srh[0][0].optCaptElectrons.npoints, 0);
    EXPECT_TRUE(src->layer[1].srh[0][0].optCaptElectrons.sigmas.empty());
    EXPECT_TRUE(src->layer[1].srh[0][0].Nt.xlist.empty());
    EXPECT_EQ(src->layer[1].srh[0][0].Nt.nf, 0);
    // From here on the reference s dangles and must not be used.
    src.reset();

    const BulkRecombinationParameters& d = dst->layer[1].srh[0][0];
    // The sizes are asserted, not just expected, because the loop below indexes up to 11 and must
    // not run on a shorter table.
    ASSERT_EQ(d.optCaptElectrons.npoints, 12);
    ASSERT_EQ(d.optCaptElectrons.sigmas.size(), 12u);
    ASSERT_EQ(d.optCaptElectrons.wavelengths.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(d.optCaptElectrons.wavelengths[static_cast<std::size_t>(i)], 400.0 + 10.0 * i);
        EXPECT_DOUBLE_EQ(d.optCaptElectrons.sigmas[static_cast<std::size_t>(i)], 1e-20 * (i + 1));
    }
    EXPECT_EQ(d.optCaptHoles.npoints, 5);
    EXPECT_EQ(d.optCaptElectrons.filename, "trap.opt");
    EXPECT_EQ(d.optCaptElectrons.enabled, 1);
    ASSERT_EQ(d.Nt.nf, 8);
    ASSERT_EQ(d.Nt.xlist.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(d.Nt.xlist[static_cast<std::size_t>(i)], 0.1 * i);
        EXPECT_DOUBLE_EQ(d.Nt.ylist[static_cast<std::size_t>(i)], 1e20 * (i + 1));
    }
    EXPECT_EQ(dst->layer[6].srh[6][3].optCaptHoles.npoints, 3);
    EXPECT_EQ(dst->numberoflayers, 2);
    EXPECT_EQ(dst->layer[1].newLayer, 0);  // not copied
    EXPECT_EQ(dst->layer[2].newLayer, 1);

    // The copy can be changed and released on its own.
    BulkRecombinationParameters& dm = dst->layer[1].srh[0][0];
    // Going from 12 to 30 points is what makes index 29 valid in the next line.
    AllocateOpticalCaptureProperties(&dm.optCaptElectrons, 30);
    dm.optCaptElectrons.sigmas[29] = 7.0;
    dm.Nt.ylist[7] = 5.0;
    FreeCellDefinition(dst.get());
    FreeCellDefinition(dst.get());  // twice is harmless
    // dm may still be read here: the release empties the tables, but the record itself lives until
    // dst goes out of scope.
    EXPECT_EQ(dm.optCaptElectrons.npoints, 0);
}

TEST(CellDefinition, ChangingTheSourceAfterACopyLeavesTheCopy) {
    auto src = NewCell();
    FillOpticalCapture(src->layer[0].srh[2][1].optCaptHoles, 4, 1e-20);
    FillDensityTable(src->layer[0].srh[2][0].Nt, 3);
    auto dst = NewCell();
    CopyCellParameters(dst.get(), src.get());

    // The opposite direction to the test above: the source stays alive and is overwritten. -1.0 is
    // a value the fill helpers do not produce, so it would stand out in the copy.
    src->layer[0].srh[2][1].optCaptHoles.sigmas[0] = -1.0;
    src->layer[0].srh[2][0].Nt.ylist[0] = -1.0;
    EXPECT_DOUBLE_EQ(dst->layer[0].srh[2][1].optCaptHoles.sigmas[0], 1e-20);
    EXPECT_DOUBLE_EQ(dst->layer[0].srh[2][0].Nt.ylist[0], 1e20);
}

TEST(CellDefinition, CopyOntoACellWithLargerTablesShrinksThem) {
    auto src = NewCell();
    FillOpticalCapture(src->layer[0].srh[0][0].optCaptElectrons, 2, 1e-20);
    auto dst = NewCell();
    FillOpticalCapture(dst->layer[0].srh[0][0].optCaptElectrons, 50, 1e-18);
    // The source has no tables in this slot, so the copy must empty it, not skip it. The slot
    // above covers the other case, where 50 points must shrink to 2.
    FillOpticalCapture(dst->layer[3].srh[1][0].optCaptHoles, 10, 1e-18);
    FillDensityTable(dst->layer[3].srh[1][0].Nt, 10);
    CopyCellParameters(dst.get(), src.get());
    EXPECT_EQ(dst->layer[0].srh[0][0].optCaptElectrons.npoints, 2);
    EXPECT_EQ(dst->layer[0].srh[0][0].optCaptElectrons.sigmas.size(), 2u);
    EXPECT_EQ(dst->layer[3].srh[1][0].optCaptHoles.npoints, 0);
    EXPECT_TRUE(dst->layer[3].srh[1][0].optCaptHoles.sigmas.empty());
    EXPECT_EQ(dst->layer[3].srh[1][0].Nt.nf, 0);
    EXPECT_TRUE(dst->layer[3].srh[1][0].Nt.xlist.empty());
}

// Release concerns the tables only. Values set by the caller and values set by the initialisation
// both have to survive, including pureA, which sits in the same Nt record as the lists that are
// emptied.
TEST(CellDefinition, FreeOnAFreshCellChangesNothing) {
    auto cell = NewCell();
    cell->numberoflayers = 3;
    cell->layer[2].srhteller = 2;
    FreeCellDefinition(cell.get());
    EXPECT_EQ(cell->numberoflayers, 3);
    EXPECT_EQ(cell->layer[2].srhteller, 2);
    EXPECT_DOUBLE_EQ(cell->layer[2].srh[0][0].sigma_n, 1e-19);
    EXPECT_DOUBLE_EQ(cell->layer[2].srh[0][0].Nt.pureA, 1e20);
    EXPECT_DOUBLE_EQ(cell->leftContact.Fi_m, 5.0);
}
