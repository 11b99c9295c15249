// The activation energies of a metastable transition: the two balance relations, one per carrier
// pair, tie the transition level T to the energies of the two processes of that pair. With two like
// carriers the electron pair differs by twice the level's distance from EC and the hole pair by twice
// its distance from EV; with one electron and one hole either pair differs by Eg - 2T.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/mesh.h"
#include "model/metastable.h"
#include "model/recombination_data.h"
#include "physics/recombination_input.h"
#include "tests/support/device_fixture.h"

namespace {

constexpr double Eg = 1.2;

MetaStableDefectParameters Record(int code, int reference, double TR, double EC, double EE, double HC, double HE,
                                  int electronProcess = 0, int holeProcess = 0) {
    MetaStableDefectParameters m;
    InitialiseMetaStableDefectParameters(&m, 0);
    interpretEactgiven(&code, m.Eactderived, 1);
    m.referencelevel = reference;
    m.Eact_TR = TR;
    m.Eact_EC = EC;
    m.Eact_EE = EE;
    m.Eact_HC = HC;
    m.Eact_HE = HE;
    m.electronprocess = electronProcess;
    m.holeprocess = holeProcess;
    return m;
}

TEST(ActivationEnergies, TransitionLevelFromItsReference) {
    MetaStableDefectParameters m = Record(0, 2, 0.3, 0.5, 0, 0.4, 0);
    EXPECT_NEAR(0.9, TransitionLevelAboveEV(m, Eg), 1e-12);
    m.referencelevel = 0;
    EXPECT_NEAR(0.3, TransitionLevelAboveEV(m, Eg), 1e-12);
    m.referencelevel = 1;
    EXPECT_NEAR(0.9, TransitionLevelAboveEV(m, Eg), 1e-12);
    m.referencelevel = 3;  // counts as above mid-gap
    EXPECT_NEAR(0.9, TransitionLevelAboveEV(m, Eg), 1e-12);
}

struct DerivationCase {
    const char* name;
    MetaStableDefectParameters in;
    double TR, EC, EE, HC, HE;  // expected after the derivation
};

class Derivation : public ::testing::TestWithParam<DerivationCase> {};

TEST_P(Derivation, OfAWholeRecord) {
    const DerivationCase& c = GetParam();
    MetaStableDefectParameters m = c.in;
    DeriveActivationEnergies(&m, Eg);
    EXPECT_NEAR(c.TR, m.Eact_TR, 1e-12);
    EXPECT_NEAR(c.EC, m.Eact_EC, 1e-12);
    EXPECT_NEAR(c.EE, m.Eact_EE, 1e-12);
    EXPECT_NEAR(c.HC, m.Eact_HC, 1e-12);
    EXPECT_NEAR(c.HE, m.Eact_HE, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Derivation,
    ::testing::Values(
        // T = 0.9 eV below EC 0.3: EE = EC + 2 (Eg - T), HE = HC + 2 T.
        DerivationCase{"LikeCarriers", Record(0, 2, 0.3, 0.5, 0, 0.4, 0), 0.3, 0.5, 1.1, 0.4, 2.2},
        DerivationCase{"ElectronHolePair", Record(0, 2, 0.3, 0.8, 0, 0.4, 0, 1, 0), 0.3, 0.8, 0.2, 0.4, 2.2},
        DerivationCase{"HoleElectronPair", Record(0, 2, 0.3, 0.5, 0, 0.4, 0, 0, 1), 0.3, 0.5, 1.1, 0.4, 1.0},
        // The level from the electron pair (0.9 eV above EV), then HE with the new level.
        DerivationCase{"LevelAboveEV", Record(4, 0, 0, 0.5, 1.1, 0.4, 0), 0.9, 0.5, 1.1, 0.4, 2.2},
        DerivationCase{"LevelAboveMidGap", Record(4, 1, 0, 0.5, 1.1, 0.4, 0), 0.3, 0.5, 1.1, 0.4, 2.2},
        DerivationCase{"LevelBelowEC", Record(4, 2, 0, 0.5, 1.1, 0.4, 0), 0.3, 0.5, 1.1, 0.4, 2.2},
        // Code 6 derives the level from the hole pair (HE - HC = 2 T), then EE with it.
        DerivationCase{"LevelFromTheHolePair", Record(6, 0, 0, 0.5, 0, 0.4, 2.2), 0.9, 0.5, 1.1, 0.4, 2.2},
        DerivationCase{"CaptureFromEmission", Record(7, 0, 0, 0, 1.1, 0.4, 2.2), 0.9, 0.5, 1.1, 0.4, 2.2},
        // The cell of the pass's check: T 0.12 above EV, EC 0.2 and HC 0.3 given.
        DerivationCase{"CellOfThePass", Record(0, 0, 0.12, 0.2, 0, 0.3, 0), 0.12, 0.2, 2.36, 0.3, 0.54}),
    [](const ::testing::TestParamInfo<DerivationCase>& info) { return std::string(info.param.name); });

// Each formula is undone by its partner: derive, then derive a given energy back from the derived.
TEST(ActivationEnergies, FormulasOfAPairAreInverse) {
    for (int process = 0; process < 2; ++process)
        for (int reference = 0; reference < 3; ++reference) {
            SCOPED_TRACE(::testing::Message() << "process " << process << ", reference " << reference);
            MetaStableDefectParameters m = Record(0, reference, 0.17, 0.45, 0.0, 0.33, 0.0, process, process);
            RecalculateActivationEnergy(&m, process, 2, 1, Eg);
            RecalculateActivationEnergy(&m, process, 4, 0, Eg);
            MetaStableDefectParameters back = m;
            back.Eact_EC = back.Eact_HC = -9.0;
            RecalculateActivationEnergy(&back, process, 1, 1, Eg);
            RecalculateActivationEnergy(&back, process, 3, 0, Eg);
            EXPECT_NEAR(0.45, back.Eact_EC, 1e-12);
            EXPECT_NEAR(0.33, back.Eact_HC, 1e-12);
            for (int fromElectrons = 0; fromElectrons < 2; ++fromElectrons) {
                MetaStableDefectParameters level = m;
                level.Eact_TR = 5.0;
                RecalculateActivationEnergy(&level, process, 0, fromElectrons, Eg);
                EXPECT_NEAR(0.17, level.Eact_TR, 1e-12);
            }
            MetaStableDefectParameters none = m;
            RecalculateActivationEnergy(&none, process, 5, 1, Eg);
            RecalculateActivationEnergy(&none, process, -1, 1, Eg);
            EXPECT_EQ(m.Eact_EE, none.Eact_EE);
            EXPECT_EQ(m.Eact_TR, none.Eact_TR);
        }
}

TEST(ActivationEnergies, SelectorCodesRoundTrip) {
    const int derived[8][2] = {{EACT_FLAG_EE, EACT_FLAG_HE}, {EACT_FLAG_EE, EACT_FLAG_HC}, {EACT_FLAG_EC, EACT_FLAG_HE},
                               {EACT_FLAG_EC, EACT_FLAG_HC}, {EACT_FLAG_TR, EACT_FLAG_HE}, {EACT_FLAG_TR, EACT_FLAG_HC},
                               {EACT_FLAG_TR, EACT_FLAG_EE}, {EACT_FLAG_TR, EACT_FLAG_EC}};
    for (int code = 0; code < 8; ++code) {
        std::array<std::int8_t, 5> flags{1, 1, 1, 1, 1};
        int c = code;
        interpretEactgiven(&c, flags, 1);
        std::array<std::int8_t, 5> expected{};
        expected[static_cast<std::size_t>(derived[code][0])] = 1;
        expected[static_cast<std::size_t>(derived[code][1])] = 1;
        EXPECT_EQ(expected, flags) << code;
        int back = -1;
        interpretEactgiven(&back, flags, 0);
        EXPECT_EQ(code, back);
    }
    std::array<std::int8_t, 5> flags{};
    int c = 12;  // outside 0 to 7: code 0
    interpretEactgiven(&c, flags, 1);
    EXPECT_EQ((std::array<std::int8_t, 5>{0, 0, 1, 0, 1}), flags);
    flags = {0, 0, 0, 0, 0};  // no flag set
    interpretEactgiven(&c, flags, 2);
    EXPECT_EQ(0, c);
    MetaStableDefectParameters fresh;
    InitialiseMetaStableDefectParameters(&fresh, 0);
    interpretEactgiven(&c, fresh.Eactderived, 0);
    EXPECT_EQ(0, c);
}

// A transition's record on a layer whose gap changes from node to node (runs of equal gaps, steps
// up and down, back to an earlier gap): at every node the level lies where the electron pair's
// balance puts it for that node's gap, T = Eg + (EC - EE) / 2 above EV with two like carriers; the
// given energies stay as given, and the hole energy derived from T is that node's. Each capture
// coefficient is its cross section times the node's thermal velocity.
TEST(ActivationEnergies, ARecordFollowsTheBandGapNodeByNode) {
    devicetest::LayerSpec p;
    p.d = 1e-6;
    p.Na = 1e22;
    devicetest::Device dev(devicetest::MakeInput({p}));
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    ASSERT_GT(nodes.count, 8);
    constexpr std::array<double, 8> gaps = {1.1, 1.1, 1.25, 1.25, 1.25, 1.1, 1.4, 1.05};
    const auto gapOf = [&](int m) { return gaps[static_cast<std::size_t>(m) % gaps.size()]; };
    for (int m = 0; m < nodes.count; ++m) dev.calc->Eg_x[static_cast<std::size_t>(nodes.first + m)] = gapOf(m);
    // Code 4: the level and the hole emission energy derived, the other three given.
    MetaStableDefectParameters t = Record(4, 0, 0.0, 0.5, 0.7, 0.4, 0.0);
    // Thermal velocities that differ from node to node: each capture coefficient is its cross
    // section times its carrier's velocity at that node.
    for (int m = 0; m < nodes.count; ++m) {
        const auto k = static_cast<std::size_t>(nodes.first + m);
        dev.calc->vthn_x[k] = 1e5 * (1.0 + 0.01 * m);
        dev.calc->vthp_x[k] = 7e4 * (1.0 + 0.03 * (m % 5));
    }
    t.sigma_acc_n = 1e-19;
    t.sigma_acc_p = 2e-20;
    t.sigma_don_n = 3e-18;
    t.sigma_don_p = 5e-21;
    const auto rec = std::make_unique<MetaRecData>();
    mr_input_energie(&cv, &t, rec.get(), 0);
    for (int m = 0; m < nodes.count; ++m) {
        const auto k = static_cast<std::size_t>(nodes.first + m);
        const double gap = gapOf(m);
        EXPECT_NEAR(gap + (0.5 - 0.7) / 2.0, rec->Eact_x[4][k], 1e-12) << m;
        EXPECT_EQ(0.7, rec->Eact_x[0][k]) << m;
        EXPECT_EQ(0.4, rec->Eact_x[1][k]) << m;
        EXPECT_EQ(0.5, rec->Eact_x[2][k]) << m;
        MetaStableDefectParameters own = t;
        DeriveActivationEnergies(&own, gap);
        EXPECT_EQ(own.Eact_HE, rec->Eact_x[3][k]) << m;
        EXPECT_EQ(1e-19 * dev.calc->vthn_x[k], rec->capture[0][k]) << m;
        EXPECT_EQ(2e-20 * dev.calc->vthp_x[k], rec->capture[1][k]) << m;
        EXPECT_EQ(3e-18 * dev.calc->vthn_x[k], rec->capture[2][k]) << m;
        EXPECT_EQ(5e-21 * dev.calc->vthp_x[k], rec->capture[3][k]) << m;
    }
    EXPECT_NE(rec->Eact_x[3][static_cast<std::size_t>(nodes.first)],
              rec->Eact_x[3][static_cast<std::size_t>(nodes.first + 2)]);
}

}  // namespace
