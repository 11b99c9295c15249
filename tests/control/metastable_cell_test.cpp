// The metastable pass with the real solver on a small cell: one p layer (1 um, NA 1e17 cm^-3, Eg
// 1.2 eV, NC = NV = 1e19 cm^-3) between flat-band contacts at 300 K, an acceptor "0/-" at EV +
// 0.15 eV and a donor "+/0" at EV + 0.25 eV (degeneracy 1, all cross sections 1e-15 cm^2) linked by
// the transition -/+ of total density 1e12 cm^-3, too little to move the bands. In the dark at 0 V
// the share in the acceptor configuration is that of detailed balance,
//   A / (1 - A) = [(1 - f_D) / f_A] exp(2 (EF - T) / kT),  EF - EV = kT ln(NV / NA),
// with the Fermi-Dirac occupations f of the two levels at EF.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control/calculate.h"
#include "control/metastable_pass.h"
#include "control/metastable_update.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/meta_mode.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

namespace {

constexpr double kT = 0.0259;
constexpr double EA = 0.15;  // acceptor level above EV, eV
constexpr double ED = 0.25;  // donor level above EV, eV

double BalanceShare(double NA_cm3, double T) {
    const double EF = kT * std::log(1e19 / NA_cm3);
    const double fA = 1.0 / (1.0 + std::exp((EA - EF) / kT));
    const double oneMinusFD = 1.0 - 1.0 / (1.0 + std::exp((ED - EF) / kT));
    const double r = oneMinusFD / fA * std::exp(2.0 * (EF - T) / kT);
    return r / (1.0 + r);
}

class MetastableCellM : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        ErrorMessageMode = 0;
        SuppressDisplayUpdating = 0;
        workpointFromPreviousBatch = 0;
        SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
        SetI(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
        SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 0);
        for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
            SetI(actiepanelhandle, c, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
        SetI(secondwppanelhandle, SECONDWPPANEL_DARK, 1);
        Set(secondwppanelhandle, SECONDWPPANEL_VOLTAGE, 0.0);
        Set(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, 300.0);
        SetI(secondwppanelhandle, SECONDWPPANEL_NUMBER_OF_POINTS, 1);
        // The pass's routines, counted, the fractions of the last iteration kept.
        counting.switchDefectsToMetaDependence = kMetastableUpdateRoutines.switchDefectsToMetaDependence;
        counting.getOldLevelOccupations = kMetastableUpdateRoutines.getOldLevelOccupations;
        counting.updateMetaRatios = [this](CalculationVariables& cv, MetastableWork& w, int damped) {
            ++iterations;
            kMetastableUpdateRoutines.updateMetaRatios(cv, w, damped);
        };
        counting.deviation = [this](CalculationVariables& cv, const MeshData& before, const MetastableWork& w) {
            const MetaRecData& r = *cv.mrdata[0][0];
            acceptor = r.acceptorFraction;
            donor = r.donorFraction;
            return kMetastableUpdateRoutines.deviation(cv, before, w);
        };
        metastableRoutines = &counting;
    }
    void TearDown() override {
        metastableRoutines = nullptr;
        controltest::ResetSolverStates();
        ControlTest::TearDown();
    }

    // Cell M with doping NA (cm^-3) and transition level T above EV (eV), into the active cell.
    void Cell(double NA_cm3, double T) {
        devicetest::LayerSpec s;
        s.d = 1e-6;
        s.Eg = 1.2;
        s.Nc = 1e25;
        s.Nv = 1e25;
        s.Na = NA_cm3 * 1e6;
        s.vth_n = 1e5;
        s.vth_p = 1e5;
        auto input = devicetest::FlatBandInput({s}, 300.0);
        devicetest::AddDefect(*input, 0, {DEFTYPE_ACCEPTOR, {{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, EA}}, 5e17, 1});
        devicetest::AddDefect(*input, 0, {DEFTYPE_DONOR, {{DEFLEVTYPE_PLUS_0, 1e-19, 1e-19, ED}}, 5e17, 1});
        LayerParameters& layer = input->cellParas.layer[0];
        MetaStableDefectParameters& m = layer.metadefect[0];
        InitialiseMetaStableDefectParameters(&m, 0);
        m.transitionnumber = 0;
        m.allowmeta = 1;
        m.donorchargestate = 4;
        m.DonorDefect = 1;
        m.AcceptorDefect = 0;
        calcset_test::Uniform(m.NtProfile, 1e18);
        m.NtProfile.thickness = s.d;
        m.referencelevel = 0;
        m.Eact_TR = T;
        m.Eact_EC = 0.2;
        m.Eact_HC = 0.3;
        layer.srh[1][0].metaTransition = 0;
        layer.srh[1][0].metaRole = 0;
        layer.srh[0][0].metaTransition = 0;
        layer.srh[0][0].metaRole = 1;
        parameterset1_to_2(&zonnecel, input.get());
        parameterset1.convParas = input->convParas;
        parameterset1.convParas.termination_Meta_full = 1e-3;
        parameterset1.convParas.maxmetaiter_full = 250;
        parameterset1.convParas.usemetaclamping = 0;
        parameterset1.convParas.clamp_meta = 0.01;
        ASSERT_EQ(1, CheckMETAMode(&zonnecel));
    }

    // The density (cm^-3) of level k of defect d at node i of the calculation proper.
    static double Density(int d, int k, int i) {
        return currentCalcVars.rdata[0][d][k][0].Ntx[i] * schaal.density[0] / 1e6;
    }

    void ExpectShare(double A) {
        ASSERT_GE(acceptor.size(), 3u);
        for (std::size_t i = 1; i + 1 < acceptor.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(A, acceptor[i], 1e-4);
            EXPECT_NEAR(1.0, acceptor[i] + donor[i], 1e-12);
        }
    }

    std::vector<std::string> Warnings() const {
        std::vector<std::string> w;
        for (const std::string& line : ui::Headless()->transcript())
            if (line.rfind("Warning", 0) == 0) w.push_back(line);
        return w;
    }

    MetastableRoutines counting;
    int iterations = 0;
    std::vector<double> acceptor, donor;
};

TEST_F(MetastableCellM, DirectPassFindsDetailedBalance) {
    ASSERT_NO_FATAL_FAILURE(Cell(1e17, 0.12));
    const double A = BalanceShare(1e17, 0.12);
    ASSERT_NEAR(0.800644, A, 1e-6);  // the closed form as worked out by hand
    const auto kept = std::make_unique<CellDefinition>(zonnecel);
    ASSERT_EQ(0, calculate_withMeta(nullptr, nullptr)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_EQ(2, iterations);
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
    ExpectShare(A);
    // The calculation proper holds the share in every level of both defects at every node.
    const LayerNodes nodes = NodesOfLayer(currentCalcVars.mesh, 0);
    ASSERT_GT(nodes.count, 2);
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(A * 1e12, Density(0, 0, i), 1e-4 * 1e12);
        EXPECT_NEAR((1.0 - A) * 1e12, Density(1, 0, i), 1e-4 * 1e12);
    }
    // The active cell is as it was.
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
            const Profile& now = zonnecel.layer[0].srh[d][k].Nt;
            const Profile& before = kept->layer[0].srh[d][k].Nt;
            EXPECT_EQ(before.law, now.law);
            EXPECT_EQ(before.pureA, now.pureA);
            EXPECT_EQ(before.nf, now.nf);
            EXPECT_EQ(before.ylist, now.ylist);
        }
    EXPECT_EQ(kept->layer[0].metadefect[0].Eact_TR, zonnecel.layer[0].metadefect[0].Eact_TR);
    EXPECT_EQ(kept->layer[0].metadefect[0].NtProfile.pureA, zonnecel.layer[0].metadefect[0].NtProfile.pureA);
}

TEST_F(MetastableCellM, DampedPassEndsOnTheSameShare) {
    ASSERT_NO_FATAL_FAILURE(Cell(1e17, 0.12));
    parameterset1.convParas.usemetaclamping = 1;
    ASSERT_EQ(0, calculate_withMeta(nullptr, nullptr)) << ::testing::PrintToString(ui::Headless()->transcript());
    // log D moves 1 % of its distance to the target per step: ln(ln(D0/D*)/0.1)/0.01 steps until a
    // step changes less than 1e-3, then one direct step and one that confirms it.
    const double A = BalanceShare(1e17, 0.12);
    const double distance = std::log(0.5 / (1.0 - A));
    const double damped = std::ceil(std::log(distance / 0.1) / -std::log(0.99));
    EXPECT_NEAR(damped + 2.0, iterations, 2.0);
    EXPECT_NEAR(224, iterations, 2);
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
    ExpectShare(A);
}

struct ShareCase {
    const char* name;
    double NA, T;
};

class CellMShare : public MetastableCellM, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(CellMShare, FollowsDopingAndTransitionLevel) {
    const ShareCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Cell(c.NA, c.T));
    ASSERT_EQ(0, calculate_withMeta(nullptr, nullptr)) << ::testing::PrintToString(ui::Headless()->transcript());
    ExpectShare(BalanceShare(c.NA, c.T));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellMShare,
                         ::testing::Values(ShareCase{"HigherLevel", 1e17, 0.15}, ShareCase{"LowerDoping", 1e16, 0.15},
                                           ShareCase{"LowerLevel", 1e17, 0.10}),
                         [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST_F(MetastableCellM, NoIterationLeavesHalfTheTotalAndWarns) {
    ASSERT_NO_FATAL_FAILURE(Cell(1e17, 0.12));
    parameterset1.convParas.maxmetaiter_full = 0;
    ASSERT_EQ(0, calculate_withMeta(nullptr, nullptr));
    EXPECT_EQ(0, iterations);
    EXPECT_EQ((std::vector<std::string>{"Warning: No convergence in update metastable defects\nRemaining error:    "
                                        "1.1000e-03"}),
              Warnings());
    const LayerNodes nodes = NodesOfLayer(currentCalcVars.mesh, 0);
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        EXPECT_NEAR(0.5e12, Density(0, 0, i), 1e-6 * 1e12) << i;
        EXPECT_NEAR(0.5e12, Density(1, 0, i), 1e-6 * 1e12) << i;
    }
}

}  // namespace
