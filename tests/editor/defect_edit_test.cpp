// The panel-free rules of the defect editors: panel modes, level kinds of a defect type, the
// checks of a multi-level defect, peak and total densities, the correlation energy and the storing
// of an edited defect.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "editor/defect_edit.h"
#include "model/conversions.h"
#include "model/layer.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"

namespace {

// The first argument is the defect type and the second the level, with -1 for the defect as a
// whole. Types 3 to 6 have several levels and so tell the whole from one level; the other values
// tried, among them -1 and 7 just outside that range and beyond, give the single panel whatever
// the level.
TEST(DefectPanelKind, FollowsTypeAndLevel) {
    for (int t : {-1, 0, 1, 2, 7}) {
        EXPECT_EQ(DEFPANEL_SINGLE, givePaneltype(t, -1)) << t;
        EXPECT_EQ(DEFPANEL_SINGLE, givePaneltype(t, 1)) << t;
    }
    for (int t = 3; t <= 6; ++t) {
        EXPECT_EQ(DEFPANEL_MULTIWHOLE, givePaneltype(t, -1)) << t;
        EXPECT_EQ(DEFPANEL_MULTILEVEL, givePaneltype(t, 0)) << t;
    }
    // The conditional takes the whole or-expression as its test, so the expected value is 0 for 2
    // and 4 and 1 for the other eight values.
    for (int r = 0; r <= 9; ++r) EXPECT_EQ(r == 2 || r == 4 ? 0 : 1, bepaalAboveBelow(r)) << r;
}

TEST(DefectLevelKinds, TypesFixTheirLevels) {
    // A kind1 of -1 marks a type with one level, whose second element is then not looked at; count
    // is the number of levels the type must set.
    struct Case {
        int type, count, kind0, kind1;
    };
    const Case cases[] = {{0, 1, DEFLEVTYPE_NEUTRAL, -1},
                          {1, 1, DEFLEVTYPE_0_MIN, -1},
                          {2, 1, DEFLEVTYPE_PLUS_0, -1},
                          {3, 2, DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN},
                          {4, 2, DEFLEVTYPE_2PLUS_PLUS, DEFLEVTYPE_PLUS_0},
                          {5, 2, DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}};
    for (const Case& c : cases) {
        auto levels = std::make_unique<DefectLevels>();
        // The array starts with a kind and a count that no row expects, so a value that
        // DetermineLevelAards left unwritten shows up as a failure instead of passing by chance.
        for (auto& l : *levels) l.aard = DEFLEVTYPE_3PLUS_2PLUS, l.numberoflevels = 3;
        DetermineLevelAards(*levels, c.type);
        EXPECT_EQ(c.kind0, (*levels)[0].aard) << c.type;
        if (c.kind1 >= 0) {
            EXPECT_EQ(c.kind1, (*levels)[1].aard) << c.type;
        }
        // The count must stand in each element of the array, also in those past the last level in
        // use, so that the number of levels can be read from whichever element is at hand.
        for (const auto& l : *levels) EXPECT_EQ(c.count, l.numberoflevels) << c.type;
    }
    auto custom = std::make_unique<DefectLevels>();
    // The custom type is the exception: its kinds and count are the user's own, so the values put
    // in here must come back unchanged in all elements.
    for (auto& l : *custom) l.aard = DEFLEVTYPE_2MIN_3MIN, l.numberoflevels = 3;
    DetermineLevelAards(*custom, DEFTYPE_CUSTOMMULTILEVEL);
    for (const auto& l : *custom) {
        EXPECT_EQ(3, l.numberoflevels);
        EXPECT_EQ(DEFLEVTYPE_2MIN_3MIN, l.aard);
    }
}

TEST(MultiLevelRules, ChargeStates) {
    // The level is the 1-based number of the level the verdict blames, and says is a part of its
    // message. Rows that are accepted leave both without meaning.
    struct Case {
        std::vector<int> kinds;
        bool ok;
        int level;
        std::string says;
    };
    const Case cases[] = {
        {{DEFLEVTYPE_2PLUS_PLUS, DEFLEVTYPE_PLUS_0}, true, 0, ""},
        {{DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN}, true, 0, ""},
        {{DEFLEVTYPE_PLUS_0, DEFLEVTYPE_MIN_2MIN},
         false,
         1,
         "If the charge condition of level 1 equals +/0, the one of level 2 should be 0/-."},
        {{DEFLEVTYPE_MIN_2MIN, DEFLEVTYPE_2MIN_3MIN, DEFLEVTYPE_2MIN_3MIN},
         false,
         2,
         "The most negative charge state available in VELDO 3.3.07 is 2-/3-.\nHence the chargestate of level 2 "
         "should be more positive."},
        {{DEFLEVTYPE_NEUTRAL, DEFLEVTYPE_NEUTRAL}, true, 0, ""},
        {{DEFLEVTYPE_NEUTRAL, DEFLEVTYPE_0_MIN},
         false,
         2,
         "If one of the levels has a neutral charge type, all the others should be neutral as well."},
    };
    for (const Case& c : cases) {
        const LevelVerdict v = CheckChargeStates(c.kinds.data(), static_cast<int>(c.kinds.size()));
        EXPECT_EQ(c.ok, v.ok) << c.says;
        // An accepted row stops here, because level and message are only given a meaning by a
        // refusal.
        if (c.ok) continue;
        EXPECT_EQ(c.level, v.level) << c.says;
        EXPECT_NE(std::string::npos, v.message.find(c.says)) << v.message;
    }
    // A step from +/0 to -/2- skips 0/-. The general introduction has to open the message, hence
    // the position 0; the loop above only asked for the specific sentence somewhere in the text.
    const int wrong[] = {DEFLEVTYPE_PLUS_0, DEFLEVTYPE_MIN_2MIN};
    EXPECT_EQ(0u, CheckChargeStates(wrong, 2).message.find(
                      "The charge states of the different levels should be assigned in an increasing way.\n"
                      "The most positive condition for level 1, the most negative for level 2\n"));
}

TEST(MultiLevelRules, EnergyOrderFollowsTheReference) {
    // Counted upwards from EV, level 1 must not lie above level 2, so 0.3 followed by 0.2 is
    // refused. Counted downwards from EC the same pair is in order, since the larger distance then
    // belongs to the lower level. The last argument is the wording that the message quotes for the
    // reference.
    const double falling[] = {0.3, 0.2};
    const LevelVerdict up = CheckEnergyOrder(falling, 2, EREF_ABOVE_EV, "above EV");
    EXPECT_FALSE(up.ok);
    EXPECT_EQ(
        "Energylevels should be defined in descending order\nwhen the energyreference is set as \"above EV\".\n"
        "(Level 1 having the lowest energy and Level 2 the highest)\nSo the energy of Level 2 can't be smaller than "
        "the energy of Level 1\nDo you still want to proceed?",
        up.message);
    EXPECT_TRUE(CheckEnergyOrder(falling, 2, EREF_BELOW_EC, "below EC").ok);

    // The mirror case: 0.2 followed by 0.3 below EC puts level 1 above level 2 and is refused,
    // while above EV it is accepted. The message swaps the two level numbers along with the
    // direction.
    const double rising[] = {0.2, 0.3};
    const LevelVerdict down = CheckEnergyOrder(rising, 2, EREF_BELOW_EC, "below EC");
    EXPECT_FALSE(down.ok);
    EXPECT_NE(std::string::npos, down.message.find("ascending order\nwhen the energyreference is set as \"below EC\""));
    EXPECT_NE(std::string::npos,
              down.message.find("So the energy of Level 1 can't be smaller than the energy of Level 2"));
    EXPECT_TRUE(CheckEnergyOrder(rising, 2, EREF_ABOVE_EV, "above EV").ok);

    // Levels that coincide are in order under either reference, so the comparison between
    // neighbours has to be a strict one.
    const double equal[] = {0.4, 0.4, 0.4};
    EXPECT_TRUE(CheckEnergyOrder(equal, 3, EREF_ABOVE_EV, "above EV").ok);
    EXPECT_TRUE(CheckEnergyOrder(equal, 3, EREF_BELOW_EC, "below EC").ok);
}

// With one level left, 0/- is an acceptor, +/0 a donor and neutral stays neutral. A level such as
// -/2- has no single-level type to turn into, so the defect stays a custom one.
TEST(MultiLevelRules, OneCustomLevelTakesItsType) {
    EXPECT_EQ(DEFTYPE_ACCEPTOR, OneLevelDefectType(DEFLEVTYPE_0_MIN));
    EXPECT_EQ(DEFTYPE_DONOR, OneLevelDefectType(DEFLEVTYPE_PLUS_0));
    EXPECT_EQ(DEFTYPE_NEUTRAL, OneLevelDefectType(DEFLEVTYPE_NEUTRAL));
    EXPECT_EQ(DEFTYPE_CUSTOMMULTILEVEL, OneLevelDefectType(DEFLEVTYPE_MIN_2MIN));
    EXPECT_EQ("As you defined only one level, the defect type will be changed to acceptor.",
              OneLevelTypeMessage(DEFTYPE_ACCEPTOR));
}

// Peak = total x r with r = 1, 1/Ekar or 1/(sqrt(pi) Ekar).
TEST(PeakAndTotal, RatiosOfTheDistributions) {
    struct Case {
        int kind;
        double Ekar, total, peak;
    };
    const double sqrtPi = std::sqrt(std::numbers::pi);
    const Case cases[] = {
        {ENERGYDISTR_GAUSS, 0.1, 1e14, 1e15 / sqrtPi},        // 5.641896e14
        {ENERGYDISTR_GAUSS, 0.1, 1e15 * 0.1 * sqrtPi, 1e15},  // 1.772454e14
        {ENERGYDISTR_UNIFORM, 0.05, 5.0e13, 1e15},
        {ENERGYDISTR_CBTAIL, 0.03, 1e14, 1e14 / 0.03},  // 3.333333e15
        {ENERGYDISTR_VBTAIL, 0.03, 1e14, 1e14 / 0.03},
        {ENERGYDISTR_SINGLE, 0.0, 1e14, 1e14},
        {ENERGYDISTR_UNIFORM, 0.1, 1e11, 1e12},  // an interface: cm^-2
    };
    // Both directions are checked on each row, which makes the two functions inverses of one
    // another. The tolerance is relative because the values run from 1e11 to about 3e15, where one
    // absolute tolerance would not suit all.
    for (const Case& c : cases) {
        EXPECT_NEAR(c.peak, PeakFromTotal(c.kind, c.Ekar, c.total), 1e-12 * c.peak) << c.kind;
        EXPECT_NEAR(c.total, TotalFromPeak(c.kind, c.Ekar, c.peak), 1e-12 * c.total) << c.kind;
    }
    // The same gauss results against written-out numbers, so that they do not rest on the root of
    // pi computed above. With seven digits of about 1e14 the last digit is worth 1e8, which sets
    // the tolerance.
    EXPECT_NEAR(5.641896e14, PeakFromTotal(ENERGYDISTR_GAUSS, 0.1, 1e14), 1e8);
    EXPECT_NEAR(1.772454e14, TotalFromPeak(ENERGYDISTR_GAUSS, 0.1, 1e15), 1e8);
}

TEST(PeakAndTotal, CharacteristicEnergyMustBePositiveForADistribution) {
    // The kinds from 1 upwards have a width and divide by it, so zero, a negative value, a NaN and
    // infinity are all unusable. A NaN needs its own care, because it compares false with
    // everything and slips past a plain test for values below or equal to zero.
    for (int kind = 1; kind < NENERGYDISTRTYPE; ++kind)
        for (double e : {0.0, -0.1, std::nan(""), double(INFINITY)})
            EXPECT_FALSE(CharacteristicEnergyUsable(kind, e)) << kind;
    // A single level has no width and its ratio is 1, so an Ekar of zero does no harm there.
    EXPECT_TRUE(CharacteristicEnergyUsable(ENERGYDISTR_SINGLE, 0.0));
    EXPECT_TRUE(CharacteristicEnergyUsable(ENERGYDISTR_GAUSS, 1e-3));
}

TEST(CorrelationEnergy, KeepsTwoLevelsApart) {
    // Switch off: U from the energies, its sign by the direction of counting.
    EXPECT_NEAR(0.2, CorrelationRule(0, 1, EREF_ABOVE_EV, 0.3, 0.5, 0.0).U, 1e-12);
    // Above EV the result is E2 - E1 = 0.5 - 0.3 = 0.2; below EC energies count downwards, so the
    // same numbers give 0.3 - 0.5 = -0.2.
    EXPECT_NEAR(-0.2, CorrelationRule(0, 1, EREF_BELOW_EC, 0.3, 0.5, 0.0).U, 1e-12);
    // Switch on, U 0.2: E1 moves E2, E2 moves E1.
    const CorrelatedEnergies a = CorrelationRule(1, 1, EREF_ABOVE_EV, 0.4, 0.5, 0.2);
    // Level 1 was the one edited, so E2 = 0.4 + 0.2 = 0.6 replaces the 0.5 passed in and E1 comes
    // back as it was.
    EXPECT_NEAR(0.6, a.E2, 1e-12);
    EXPECT_DOUBLE_EQ(0.4, a.E1);
    const CorrelatedEnergies b = CorrelationRule(1, 2, EREF_ABOVE_EV, 0.4, 0.7, 0.2);
    // Level 2 was edited, so the rule runs backwards: E1 = 0.7 - 0.2 = 0.5.
    EXPECT_NEAR(0.5, b.E1, 1e-12);
    EXPECT_DOUBLE_EQ(0.7, b.E2);
    // With 0 as the edited level the rule goes from E1 to E2, as for level 1. Counting downwards
    // turns the sign: E2 = 0.4 - 0.2 = 0.2.
    EXPECT_NEAR(0.2, CorrelationRule(1, 0, EREF_BELOW_LOWEST_EC, 0.4, 0.0, 0.2).E2, 1e-12);
    // Downwards and from level 2: E1 = 0.4 + 0.2 = 0.6, the 0.0 passed for E1 being ignored.
    EXPECT_NEAR(0.6, CorrelationRule(1, 2, EREF_BELOW_EC, 0.0, 0.4, 0.2).E1, 1e-12);
}

// Holds a layer without defects and, apart from it, the levels of one gauss acceptor ready to be
// stored. A test calls the accept function with both and then looks at the layer and at the
// messages shown.
class DefectStoring : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure inside a called function only leaves that function, so the macro is
        // needed to stop this set-up as well.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        layer_ = std::make_unique<LayerParameters>();
        InitialiseLayerParameters(layer_.get(), 1, 0);
        LayerParameters1_to_2(layer_.get());
        layer_->name = "absorber";
        levels_ = std::make_unique<DefectLevels>();
        for (auto& l : *levels_) {
            // Defaults first, then their conversion to the editor's units. The densities below are
            // written after it, because a conversion coming later would rescale them.
            InitialiseBulkRecombinationParameters(&l, 1, 0);
            BulkRecombinationParameters1_to_2(&l);
            l.defecttype = DEFTYPE_ACCEPTOR;
            l.aard = DEFLEVTYPE_0_MIN;
            l.energydistribution.type = ENERGYDISTR_GAUSS;
            l.energydistribution.Ekar = 0.1;
            l.Nt.law = 0;
            l.Nt.dependence = DEPENDENCE_UNIFORM;
            // Only the pure-A and pure-B values are set; the left and right ends are left for the
            // accept to derive.
            l.Nt.pureA = l.Nt.pureB = 1e14;
        }
        // Messages from the set-up are dropped, so that the tests can count their own.
        ui::Headless()->clearTranscript();
    }
    std::unique_ptr<LayerParameters> layer_;
    std::unique_ptr<DefectLevels> levels_;
};

// The accept fills in what the levels lacked: the ratio 1/(sqrt(pi) x 0.1), about 5.64, and both
// ends of the uniform density. The slot equals the number of defects, here 0, which is what makes
// it an addition.
TEST_F(DefectStoring, ANewSlotAddsTheDefectWithItsRatioAndEnds) {
    ASSERT_EQ(0, layer_->srhteller);
    ASSERT_EQ(1, AcceptBulkDefect(*layer_, 0, *levels_));
    EXPECT_EQ(1, layer_->srhteller);
    for (const auto& l : layer_->srh[0]) {
        EXPECT_NEAR(1.0 / (std::sqrt(std::numbers::pi) * 0.1), l.energydistribution.peaktototal, 1e-9);
        EXPECT_DOUBLE_EQ(1e14, l.Nt.left);
        EXPECT_DOUBLE_EQ(1e14, l.Nt.right);
        EXPECT_EQ(1, l.layernumber);
        EXPECT_EQ(0, l.defectnumber);
    }
    // Storing over the defect keeps the count.
    ASSERT_EQ(1, AcceptBulkDefect(*layer_, 0, *levels_));
    EXPECT_EQ(1, layer_->srhteller);
    // A defect that is accepted gives no message.
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

TEST_F(DefectStoring, AZeroEkarOfADistributionIsRefusedAndNothingStored) {
    // For a gauss distribution the ratio divides by Ekar, so zero leaves no peak to compute and
    // the accept has to stop before it writes.
    for (auto& l : *levels_) l.energydistribution.Ekar = 0.0;
    // A full copy by value, so the layer can be compared with its former state after the refusal.
    const auto before = std::make_unique<LayerParameters>(*layer_);
    EXPECT_EQ(0, AcceptBulkDefect(*layer_, 0, *levels_));
    EXPECT_EQ(0, layer_->srhteller);
    EXPECT_EQ(before->srh[0][0].Nt.pureA, layer_->srh[0][0].Nt.pureA);
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find(EKAR_REFUSED_MESSAGE));
    // A slot beyond the next free one is refused too.
    for (auto& l : *levels_) l.energydistribution.Ekar = 0.1;
    // The levels are valid again, so only the slot can be the reason: with no defects stored, slot
    // 0 is the next free one and slot 2 would leave a gap.
    EXPECT_EQ(0, AcceptBulkDefect(*layer_, 2, *levels_));
    EXPECT_EQ(0, layer_->srhteller);
}

TEST_F(DefectStoring, InterfaceDefects) {
    auto iface = std::make_unique<InterfaceParameters>();
    InitialiseInterfaceParameters(iface.get(), 0);
    InterfaceParameters1_to_2(iface.get());
    InterfaceRecombinationParameters d = iface->IFdefect[0];
    d.energydistribution.type = ENERGYDISTR_UNIFORM;
    d.energydistribution.Ekar = 0.1;
    d.N = 1e12;
    // The total goes in together with its peak: 1e12 x 0.1 = 1e11, and the stored ratio must be
    // 1/0.1 = 10.
    d.Ntotal = TotalFromPeak(ENERGYDISTR_UNIFORM, 0.1, d.N);
    ASSERT_EQ(1, AcceptInterfaceDefect(*iface, 0, d));
    EXPECT_EQ(1, iface->numberofIFdefects);
    EXPECT_NEAR(1e11, iface->IFdefect[0].Ntotal, 1e-3);
    EXPECT_NEAR(10.0, iface->IFdefect[0].energydistribution.peaktototal, 1e-12);
    // Slot 1 is the next free one here, so the second refusal comes from the Ekar alone, and the
    // count stays at 1.
    d.energydistribution.Ekar = 0.0;
    EXPECT_EQ(0, AcceptInterfaceDefect(*iface, 1, d));
    EXPECT_EQ(1, iface->numberofIFdefects);
}

}  // namespace
