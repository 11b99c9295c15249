// The transition record's small operations: the pair ring's codes, the level kinds of the two
// configurations, the validity of a pair, the copy of the linked levels' cross sections and the
// texts naming where they come from, and the in-use test of a cell.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/defect.h"
#include "model/layer.h"
#include "model/meta_mode.h"
#include "model/metastable.h"

namespace {

// The code is donor + 7 * acceptor + 49 * donor charge state, with defects counted from 0: (0, 1,
// 2) gives 0 + 7 + 98 = 105. The acceptor's state lies two below the donor's, so donor states 0
// and 1 have no partner. An invalid state still returns the computed number, and only the label
// reports the error.
TEST(MetaRingCode, PacksAndUnpacksThePair) {
    std::string label;
    EXPECT_EQ(105, MakeMetaRingCode(0, 1, 2, &label));
    EXPECT_EQ("Transition 3-/-:\t between defect 2 (state 3-) (Acceptor) and defect 1 (state -) (Donor)", label);
    EXPECT_EQ(342, MakeMetaRingCode(6, 6, 6, &label));
    EXPECT_EQ("Transition +/3+:\t between defect 7 (state +) (Acceptor) and defect 7 (state 3+) (Donor)", label);
    EXPECT_EQ(203, MakeMetaRingCode(0, 1, 4, &label));
    EXPECT_EQ("Transition -/+:\t between defect 2 (state -) (Acceptor) and defect 1 (state +) (Donor)", label);
    EXPECT_EQ(72, MakeMetaRingCode(2, 3, 1, &label));
    EXPECT_EQ("Error in MakeMetaRingCode", label);
    EXPECT_EQ(7 * 49, MakeMetaRingCode(0, 0, 7, &label));  // no charge type above "3+"
    EXPECT_EQ("Error in MakeMetaRingCode", label);

    int d = -1, a = -1, q = -1;
    interpreteMetaRingCode(105, &d, &a, &q);
    EXPECT_EQ(0, d);
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, q);
    interpreteMetaRingCode(98, &d, &a, &q);
    EXPECT_EQ(0, d);
    EXPECT_EQ(0, a);
    EXPECT_EQ(2, q);
    // Every valid pair round-trips, and the codes are unique within 98 .. 342.
    std::set<int> codes;
    for (int dd = 0; dd < 7; ++dd)
        for (int aa = 0; aa < 7; ++aa)
            for (int qq = 2; qq <= 6; ++qq) {
                const int code = MakeMetaRingCode(dd, aa, qq, &label);
                EXPECT_GE(code, 98);
                EXPECT_LE(code, 342);
                codes.insert(code);
                interpreteMetaRingCode(code, &d, &a, &q);
                EXPECT_EQ(dd, d);
                EXPECT_EQ(aa, a);
                EXPECT_EQ(qq, q);
            }
    // 245 different codes between 98 and 342 fill that range without a gap.
    EXPECT_EQ(7u * 7u * 5u, codes.size());
}

// A donor in state q uses level kind q, which leads one charge down; an acceptor in state q uses
// kind q + 1, which leads one charge up. For the pair -/+ the donor state 4 gives kind 4 and the
// acceptor state 2 gives kind 3, and both levels meet at the neutral state.
TEST(MetaLevelKind, LinksTheIntermediateChargeState) {
    EXPECT_EQ(3, GetDefectLevelFromChargeType(3, 1));  // "0/-" of the donor of 2-/0
    EXPECT_EQ(2, GetDefectLevelFromChargeType(1, 0));  // "-/2-" of its acceptor
    EXPECT_EQ(6, GetDefectLevelFromChargeType(6, 1));
    EXPECT_EQ(5, GetDefectLevelFromChargeType(4, 0));
    EXPECT_EQ(2, GetDefectLevelFromChargeType(2, 1));
    EXPECT_EQ(1, GetDefectLevelFromChargeType(0, 0));
    EXPECT_EQ(-1, GetDefectLevelFromChargeType(0, 1));  // no charge type below "3-"
    EXPECT_EQ(-1, GetDefectLevelFromChargeType(6, 0));  // none above "3+"
}

// A layer of three defects: 0 acceptor ("0/-"), 1 double donor ("2+/+", "+/0"), 2 donor ("+/0").
class MetaPair : public ::testing::Test {
protected:
    void SetUp() override {
        layer->srhteller = 3;
        Defect(0, DEFTYPE_ACCEPTOR, {DEFLEVTYPE_0_MIN});
        Defect(1, DEFTYPE_DOUBLEDONOR, {DEFLEVTYPE_2PLUS_PLUS, DEFLEVTYPE_PLUS_0});
        Defect(2, DEFTYPE_DONOR, {DEFLEVTYPE_PLUS_0});
    }
    // Fills all level slots of a defect, those beyond the given kinds as neutral. The cross
    // sections follow from defect and level, so that a copy shows where it came from: defect 1,
    // level 1 has sigma_n 12e-15 and sigma_p 24e-15. The initialiser runs first and also wipes any
    // link to a transition.
    void Defect(int d, int type, const std::vector<int>& kinds) {
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
            BulkRecombinationParameters& level = layer->srh[d][k];
            InitialiseBulkRecombinationParameters(&level, 0, d);
            level.defecttype = type;
            level.numberoflevels = static_cast<int>(kinds.size());
            level.aard = k < static_cast<int>(kinds.size()) ? kinds[k] : DEFLEVTYPE_NEUTRAL;
            level.sigma_n = 1e-15 * (10 * d + k + 1);
            level.sigma_p = 2e-15 * (10 * d + k + 1);
        }
    }
    // Expects the pair to be rejected and returns the reason. The arguments count from 0 but the
    // messages from 1, so defect 2 is reported as "defect 3" and -1 as "(0)".
    std::string Why(int t, int a, int d, int D) {
        std::string why;
        EXPECT_EQ(0, MetaPairIsValid(*layer, t, a, d, D, &why));
        return why;
    }
    std::unique_ptr<LayerParameters> layer = std::make_unique<LayerParameters>();
};

TEST_F(MetaPair, ValidPairsFollowTheFourRules) {
    // Donor state 4 needs "+/0" in the donor, which defect 2 has, and "0/-" in the acceptor, which
    // defect 0 has.
    EXPECT_EQ(1, MetaPairIsValid(*layer, 0, 0, 2, 4));  // -/+
    EXPECT_EQ(1, MetaPairIsValid(*layer, 0, 0, 1, 4));  // the double donor's second level
    // Donor state 5 needs "2+/+" in the donor and "+/0" in the acceptor. Defect 2 fails the first
    // condition; with defect 1 as donor the first is met and the acceptor, defect 0, fails the
    // second.
    EXPECT_EQ("defect 3 has no level of kind 2+/+", Why(0, 0, 2, 5));
    EXPECT_EQ("defect 1 has no level of kind +/0", Why(0, 0, 1, 5));
    EXPECT_EQ("both configurations are defect 1", Why(0, 0, 0, 4));
    EXPECT_EQ("the donor configuration names no defect of the layer (4)", Why(0, 0, 3, 4));
    EXPECT_EQ("the acceptor configuration names no defect of the layer (0)", Why(0, -1, 2, 4));
    EXPECT_EQ("the donor charge state 1 lies outside 2 to 6", Why(0, 0, 2, 1));
    EXPECT_EQ("the donor charge state 7 lies outside 2 to 6", Why(0, 0, 2, 7));
    layer->srh[2][0].aard = DEFLEVTYPE_NEUTRAL;
    EXPECT_EQ("defect 3 is neutral", Why(0, 0, 2, 4));
    // Each change is undone before the next check, so that only one rule is broken at a time.
    layer->srh[2][0].aard = DEFLEVTYPE_PLUS_0;
    layer->srh[2][0].energydistribution.type = ENERGYDISTR_GAUSS;
    EXPECT_EQ("defect 3 is not a single-energy defect", Why(0, 0, 2, 4));
    layer->srh[2][0].energydistribution.type = ENERGYDISTR_SINGLE;
    // The other transition holds defect 3 while it is in use, and only then.
    layer->metadefect[1].DonorDefect = 2;
    layer->metadefect[1].AcceptorDefect = 1;
    layer->metadefect[1].allowmeta = 0;
    EXPECT_EQ(1, MetaPairIsValid(*layer, 0, 0, 2, 4));
    layer->metadefect[1].allowmeta = 1;
    EXPECT_EQ("defect 3 belongs to metastable transition 2", Why(0, 0, 2, 4));
    // A transition does not block itself: defect 2 is held by transition 1, which is the one being
    // checked here.
    EXPECT_EQ(1, MetaPairIsValid(*layer, 1, 0, 2, 4));  // its own transition
}

TEST_F(MetaPair, LevelsAreFoundByKind) {
    EXPECT_EQ(1, FindDefectLevelOfKind(layer->srh[1], DEFLEVTYPE_PLUS_0));
    EXPECT_EQ(0, FindDefectLevelOfKind(layer->srh[1], DEFLEVTYPE_2PLUS_PLUS));
    EXPECT_EQ(-1, FindDefectLevelOfKind(layer->srh[1], DEFLEVTYPE_0_MIN));
    EXPECT_EQ(-1, FindDefectLevelOfKind(layer->srh[1], -1));
    // A custom multi-level defect whose kinds do not run one apart from level 0 down.
    Defect(1, DEFTYPE_CUSTOMMULTILEVEL, {DEFLEVTYPE_3PLUS_2PLUS, DEFLEVTYPE_PLUS_0});
    EXPECT_EQ(1, FindDefectLevelOfKind(layer->srh[1], DEFLEVTYPE_PLUS_0));
    // Counting down from "3+/2+" would put "2+/+" at index 1, but that slot holds "+/0", so the
    // kinds have to be compared one by one.
    EXPECT_EQ(-1, FindDefectLevelOfKind(layer->srh[1], DEFLEVTYPE_2PLUS_PLUS));
}

TEST_F(MetaPair, SynchronisationCopiesTheLinkedLevelsCrossSections) {
    MetaStableDefectParameters& m = layer->metadefect[1];
    m.donorchargestate = 4;
    m.DonorDefect = 1;
    m.AcceptorDefect = 0;
    // The link is stored in level 0 of the defect: metaTransition is the index of the transition,
    // and metaRole is 0 for the donor and 1 for the acceptor configuration.
    layer->srh[1][0].metaTransition = 1;
    layer->srh[1][0].metaRole = 0;
    layer->srh[0][0].metaTransition = 1;
    layer->srh[0][0].metaRole = 1;
    // The custom kinds put "+/0" at index 1, where (kind of level 0) - kind would point to 2.
    Defect(1, DEFTYPE_CUSTOMMULTILEVEL, {DEFLEVTYPE_3PLUS_2PLUS, DEFLEVTYPE_PLUS_0});
    // Defect() initialised the levels again, so the link has to be set once more.
    layer->srh[1][0].metaTransition = 1;
    layer->srh[1][0].metaRole = 0;
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), 1);
    // Donor state 4 asks for "+/0", found at index 1, although the link itself is in level 0.
    EXPECT_EQ(layer->srh[1][1].sigma_n, m.sigma_don_n);
    EXPECT_EQ(layer->srh[1][1].sigma_p, m.sigma_don_p);
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), 0);
    EXPECT_EQ(layer->srh[0][0].sigma_n, m.sigma_acc_n);
    EXPECT_EQ(layer->srh[0][0].sigma_p, m.sigma_acc_p);

    // No change: a defect outside the layer, without a link, with a bad role, without the kind.
    const MetaStableDefectParameters kept = m;
    // m is a reference into the layer, so each call compares its present values with the copy
    // taken before the calls.
    auto unchanged = [&] {
        EXPECT_EQ(kept.sigma_don_n, m.sigma_don_n);
        EXPECT_EQ(kept.sigma_acc_n, m.sigma_acc_n);
    };
    // The levels now differ from what was copied earlier, so a synchronisation that should have
    // been refused would bring 9.0 into the transition.
    layer->srh[1][0].sigma_n = 9.0;
    layer->srh[1][1].sigma_n = 9.0;
    layer->srh[0][0].sigma_n = 9.0;
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), 3);
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), -1);
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), 2);  // unlinked
    // Only 0 and 1 are roles, so a linked defect with role 2 must not be copied to either side.
    layer->srh[0][0].metaRole = 2;
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), 0);
    m.donorchargestate = 5;  // "2+/+" wanted: the custom defect has none
    SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer.get(), 1);
    unchanged();
}

TEST(MetaCrossSectionTexts, NameTheDefectAndForMultiLevelTypesTheLevel) {
    BulkRecombinationParameters level;
    level.defecttype = DEFTYPE_DOUBLEDONOR;
    level.aard = DEFLEVTYPE_PLUS_0;
    // The last two arguments are the defect and level index from 0, shown counted from 1. The
    // first text is for electrons and the second for holes. A plain donor has just one level, so
    // its text leaves the level out.
    auto texts = MetaCaptureCrossSectionTexts(0, level, 1, 1);
    EXPECT_EQ("= Cn of defect 2 = doubledonor, level 2 = +/0", texts[0]);
    EXPECT_EQ("= Cp of defect 2 = doubledonor, level 2 = +/0", texts[1]);
    level.defecttype = DEFTYPE_DONOR;
    texts = MetaCaptureCrossSectionTexts(1, level, 0, 0);
    EXPECT_EQ("= Cn of defect 1 = donor", texts[0]);
    EXPECT_EQ("= Cp of defect 1 = donor", texts[1]);
}

// The result is 1 only if allowmeta is exactly 1 in a layer below numberoflayers.
TEST(MetaMode, CountsOnlyInUseTransitionsOfTheCellsLayers) {
    auto cell = std::make_unique<CellDefinition>();
    cell->numberoflayers = 2;
    EXPECT_EQ(0, CheckMETAMode(cell.get()));
    cell->layer[1].metadefect[1].allowmeta = 2;  // a cut batch or script value
    EXPECT_EQ(0, CheckMETAMode(cell.get()));
    cell->layer[2].metadefect[0].allowmeta = 1;  // beyond the layer count
    EXPECT_EQ(0, CheckMETAMode(cell.get()));
    cell->layer[1].metadefect[1].allowmeta = 1;
    EXPECT_EQ(1, CheckMETAMode(cell.get()));
    // The transition in layer 1 is still switched on, but no layer counts any more.
    cell->numberoflayers = 0;
    EXPECT_EQ(0, CheckMETAMode(cell.get()));
}

}  // namespace
