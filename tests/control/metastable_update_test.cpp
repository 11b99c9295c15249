// The steps of the metastable pass on a hand-made solver state: two layers (5 and 2 nodes), each
// with two single-level defects linked by a transition, carrier densities and occupations set
// directly. The update is checked against detailed balance: with carrier densities of one Fermi
// level EF and activation energies tied by the derivation, the balance share obeys
//   A / (1 - A) = [(1 - f_D) / f_A] exp(2 (EF - T) / kT)
// whatever the electron and hole capture coefficients (each the same in both configurations), the
// activation energies themselves and the capture processes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/metastable_pass.h"
#include "control/metastable_update.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/metastable.h"
#include "model/recombination_data.h"

namespace {

constexpr double kT = 0.0259;
constexpr double Eg = 1.2;

class MetaStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiseCalculationVariables(cv.get());
        cv->calcParas = calc.get();
        calc->kT = kT;
        calc->kTq = kT;
        calc->numberoflayers = 2;
        calc->convParas.termination_Meta_full = 1e-3;
        calc->convParas.clamp_meta = 0.01;
        Mesh({5, 2});
        for (int l = 0; l < 2; ++l) Layer(l);
    }

    // Layers of the given node counts laid one after the other, 0.1 um apart.
    void Mesh(const std::vector<int>& counts) {
        MeshData& m = cv->mesh;
        int first = 0;
        for (std::size_t l = 0; l < counts.size(); ++l) {
            m.firstPoint[l] = first;
            m.lastPoint[l] = first + counts[l] - 1;
            m.pointsInLayer[l] = counts[l];
            first += counts[l];
        }
        m.N = first;
        m.numberOfLayers = static_cast<int>(counts.size());
        for (int i = 0; i < m.N; ++i) {
            m.x_um[i] = 0.1 * i;
            m.x[i] = 0.1 * i;
            m.x_m[i] = 1e-7 * i;
        }
    }

    // Layer l: acceptor defect 0 (level "0/-") and donor defect 1 (level "+/0") linked by transition
    // 0 with donor charge state "+", total density 2 at every node, carriers of a Fermi level EF.
    void Layer(int l) {
        calc->srhteller[l] = 2;
        for (int d = 0; d < 2; ++d) {
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                BulkRecombinationParameters& level = calc->srh[l][d][k];
                level.numberoflevels = 1;
                level.aard = d == 0 ? DEFLEVTYPE_0_MIN : DEFLEVTYPE_PLUS_0;
            }
        }
        MetaStableDefectParameters& m = calc->metadefect[l][0];
        m.allowmeta = 1;
        m.AcceptorDefect = 0;
        m.DonorDefect = 1;
        m.donorchargestate = 4;
        auto rec = std::make_unique<MetaRecData>();
        rec->layernumber = l;
        rec->inuse = 1;
        rec->AcceptorDefect = 0;
        rec->DonorDefect = 1;
        rec->chargetype = 4;
        const LayerNodes nodes = NodesOfLayer(cv->mesh, l);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) rec->NtTotal[i] = 2.0;
        rec->acceptorFraction.assign(nodes.count, 0.5);
        rec->donorFraction.assign(nodes.count, 0.5);
        cv->mrdata[l][0] = std::move(rec);
        Records(l);
        Balance(l, 0.3, 0.4, 0, 0, 0.25, 0.9);
    }

    // Level records of both defects of layer l on the current mesh, occupations 0.5.
    void Records(int l) {
        const LayerNodes nodes = NodesOfLayer(cv->mesh, l);
        for (int d = 0; d < 2; ++d)
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                auto& recs = cv->rdata[l][d][k];
                recs.resize(1);
                recs[0].f_t.assign(nodes.count, 0.5);
                recs[0].een_min_f_t.assign(nodes.count, 0.5);
            }
    }

    // Carriers of the Fermi level EF above EV at the nodes of layer l (NC = NV = 1, psi 0), a
    // transition level T above EV with the derived activation energies of the two processes, the
    // occupation f_A of the acceptor level and 1 - f_D of the donor level.
    void Balance(int l, double EF, double T, int electronProcess, int holeProcess, double fA, double oneMinusFD) {
        MetaRecData& r = *cv->mrdata[l][0];
        r.eactmode = {electronProcess, holeProcess};
        const double EC = 0.7, HC = 0.2;
        const double EE = electronProcess == 0 ? EC - 2.0 * (T - Eg) : EC + Eg - 2.0 * T;
        const double HE = holeProcess == 0 ? HC + 2.0 * T : HC - Eg + 2.0 * T;
        const LayerNodes nodes = NodesOfLayer(cv->mesh, l);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            calc->NC_x[i] = 1.0;
            calc->NV_x[i] = 1.0;
            calc->n0_x[i] = std::exp(-(Eg - EF) / kT);
            calc->p0_x[i] = std::exp(-EF / kT);
            cv->psi[i] = 0.0;
            cv->exp_psi[i] = 1.0;
            cv->exp_min_psi[i] = 1.0;
            cv->u[i] = 1.0;
            cv->v[i] = 1.0;
            // Unequal coefficients of electrons and holes: they must drop out of the balance. Each
            // carrier's coefficient is the same in both configurations, as detailed balance of a
            // capture and its reverse emission requires.
            r.capture[0][i] = 3.0;
            r.capture[1][i] = 0.5;
            r.capture[2][i] = 3.0;
            r.capture[3][i] = 0.5;
            r.Eact_x[0][i] = EE;
            r.Eact_x[1][i] = HC;
            r.Eact_x[2][i] = EC;
            r.Eact_x[3][i] = HE;
            r.Eact_x[4][i] = T;
        }
        cv->an = 0.0;
        cv->ap = 0.0;
        for (int k = 0; k < nodes.count; ++k) {
            cv->rdata[l][0][0][0].f_t[k] = fA;
            cv->rdata[l][0][0][0].een_min_f_t[k] = 1.0 - fA;
            cv->rdata[l][1][0][0].f_t[k] = 1.0 - oneMinusFD;
            cv->rdata[l][1][0][0].een_min_f_t[k] = oneMinusFD;
        }
    }

    static double DetailedBalance(double EF, double T, double fA, double oneMinusFD) {
        const double r = oneMinusFD / fA * std::exp(2.0 * (EF - T) / kT);
        return r / (1.0 + r);
    }

    MetaRecData& Rec(int l) { return *cv->mrdata[l][0]; }
    Profile& Table(int l, int d, int k) { return calc->srh[l][d][k].Nt; }

    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    MetastableWork work;
};

struct BalanceCase {
    const char* name;
    double EF, T;
    int electronProcess, holeProcess;
    double fA, oneMinusFD;
};

class DirectUpdate : public MetaStateTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(DirectUpdate, ReachesDetailedBalance) {
    const BalanceCase c = GetParam();
    Balance(0, c.EF, c.T, c.electronProcess, c.holeProcess, c.fA, c.oneMinusFD);
    SwitchDefectsToMetaDependence(*cv);
    Update_Meta_Ratios(*cv, work, 0);
    const double A = DetailedBalance(c.EF, c.T, c.fA, c.oneMinusFD);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(A, Rec(0).acceptorFraction[i], 1e-9 * std::max(A, 1e-3));
        EXPECT_NEAR(1.0, Rec(0).acceptorFraction[i] + Rec(0).donorFraction[i], 1e-12);
        EXPECT_NEAR(2.0 * Rec(0).acceptorFraction[i], Table(0, 0, 0).ylist[i], 1e-12);
        EXPECT_NEAR(2.0 * Rec(0).donorFraction[i], cv->rdata[0][1][0][0].Ntx[i], 1e-12);
        EXPECT_EQ(0.5, work.previousFractions[0][0][i]);  // the fractions before the update
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectUpdate,
                         ::testing::Values(BalanceCase{"LikeCarriers", 0.3, 0.4, 0, 0, 0.25, 0.9},
                                           BalanceCase{"ElectronHolePairs", 0.3, 0.4, 1, 1, 0.25, 0.9},
                                           BalanceCase{"MixedElectronPair", 0.6, 0.55, 1, 0, 0.7, 0.3},
                                           BalanceCase{"MixedHolePair", 0.9, 1.0, 0, 1, 0.95, 0.05},
                                           BalanceCase{"FermiLevelLow", 0.119274, 0.12, 0, 0, 0.233915, 0.993615}),
                         [](const ::testing::TestParamInfo<BalanceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MetaStateTest, EdgeNodesKeepFractionsAndTakeTheNeighboursDensity) {
    Balance(0, 0.3, 0.4, 0, 0, 0.25, 0.9);
    SwitchDefectsToMetaDependence(*cv);
    Update_Meta_Ratios(*cv, work, 0);
    EXPECT_EQ(0.5, Rec(0).acceptorFraction[0]);
    EXPECT_EQ(0.5, Rec(0).acceptorFraction[4]);
    EXPECT_EQ(Table(0, 0, 0).ylist[1], Table(0, 0, 0).ylist[0]);
    EXPECT_EQ(Table(0, 0, 0).ylist[3], Table(0, 0, 0).ylist[4]);
    EXPECT_EQ(cv->rdata[0][1][0][0].Ntx[1], cv->rdata[0][1][0][0].Ntx[0]);
    EXPECT_EQ(cv->rdata[0][1][0][0].Ntx[3], cv->rdata[0][1][0][0].Ntx[4]);
    EXPECT_EQ(0.0, work.previousFractions[0][0][0]);
    EXPECT_EQ(0.0, work.previousFractions[0][0][4]);
}

TEST_F(MetaStateTest, SwitchingMakesHalfDensityTablesOnTheNodes) {
    SwitchDefectsToMetaDependence(*cv);
    for (int l = 0; l < 2; ++l)
        for (int d = 0; d < 2; ++d)
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                const Profile& p = Table(l, d, k);
                const LayerNodes nodes = NodesOfLayer(cv->mesh, l);
                ASSERT_EQ(LAW_TABLE, p.law);
                ASSERT_EQ(DEPENDENCE_POSITION, p.dependence);
                ASSERT_EQ(nodes.count, p.nf);
                ASSERT_EQ(static_cast<std::size_t>(nodes.count), p.ylist.size());
                for (int i = 0; i < nodes.count; ++i) {
                    EXPECT_EQ(1.0, p.ylist[i]);
                    EXPECT_EQ(cv->mesh.x_um[nodes.first + i], p.xlist[i]);
                }
            }
}

// Layer 1 has two nodes: two-entry tables, no interior node, nothing in the lists or the deviation.
TEST_F(MetaStateTest, TwoNodeLayerHasTablesButNoDeviation) {
    SwitchDefectsToMetaDependence(*cv);
    EXPECT_EQ(2u, Table(1, 1, 0).ylist.size());
    Balance(0, 0.3, 0.4, 0, 0, 0.25, 0.9);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);  // the balance again: no change in layer 0
    const MeshData before = cv->mesh;
    Rec(1).acceptorFraction = {0.9, 0.1};  // edges of layer 1: not compared
    EXPECT_EQ(0.0, Bereken_MetaUpdate_afwijking(*cv, before, work));
    for (int i = 5; i < 7; ++i) {
        EXPECT_EQ(0.0, work.previousFractions[0][0][i]);
        EXPECT_EQ(0.0, work.oldOccupations[0][2][i]);
    }
    EXPECT_EQ(1.0, Table(1, 1, 0).ylist[0]);
}

TEST_F(MetaStateTest, TwoLayersShareTheSlotLists) {
    Mesh({4, 4});
    for (int l = 0; l < 2; ++l) Layer(l);
    Balance(1, 0.6, 0.55, 1, 0, 0.7, 0.3);
    SwitchDefectsToMetaDependence(*cv);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    ASSERT_EQ(8u, work.oldOccupations[0][0].size());
    ASSERT_EQ(8u, work.oldOccupations[1][0].size());
    const std::vector<double> acceptorOccupation{0, 0.25, 0.25, 0, 0, 0.7, 0.7, 0};
    EXPECT_EQ(acceptorOccupation, work.oldOccupations[0][2]);
    EXPECT_EQ((std::vector<double>{0, 0.5, 0.5, 0, 0, 0.5, 0.5, 0}), work.previousFractions[0][0]);
    EXPECT_EQ(std::vector<double>(8, 0.0), work.oldOccupations[1][2]);  // slot 1 is in use nowhere
    EXPECT_NEAR(DetailedBalance(0.3, 0.4, 0.25, 0.9), Rec(0).acceptorFraction[1], 1e-9);
    EXPECT_NEAR(DetailedBalance(0.6, 0.55, 0.7, 0.3), Rec(1).acceptorFraction[2], 1e-9);
}

struct DampedCase {
    const char* name;
    double acceptor;  // starting acceptor fraction
    double clamp;     // clamp_meta
    int useclamping;  // the switch
    bool donorSteps;  // the donor fraction takes the step (else the acceptor fraction)
};

class DampedUpdate : public MetaStateTest, public ::testing::WithParamInterface<DampedCase> {};

TEST_P(DampedUpdate, StepsTheSmallerFractionInTheLogarithm) {
    const DampedCase c = GetParam();
    calc->convParas.clamp_meta = c.clamp;
    Rec(0).acceptorFraction.assign(5, c.acceptor);
    Rec(0).donorFraction.assign(5, 1.0 - c.acceptor);
    SwitchDefectsToMetaDependence(*cv);
    Update_Meta_Ratios(*cv, work, c.useclamping);
    const double A = DetailedBalance(0.3, 0.4, 0.25, 0.9);
    const double s = c.useclamping == 1 ? c.clamp : 1.0;
    const double expectedA = c.donorSteps ? 1.0 - std::pow(1.0 - c.acceptor, 1.0 - s) * std::pow(1.0 - A, s)
                                          : (c.acceptor == 0.0 ? A : std::pow(c.acceptor, 1.0 - s) * std::pow(A, s));
    EXPECT_NEAR(expectedA, Rec(0).acceptorFraction[2], 1e-12);
    if (c.useclamping == 1)  // one fraction is 1 minus the other
        EXPECT_EQ(1.0, Rec(0).acceptorFraction[2] + Rec(0).donorFraction[2]);
    else
        EXPECT_NEAR(1.0, Rec(0).acceptorFraction[2] + Rec(0).donorFraction[2], 1e-15);
    EXPECT_NEAR(2.0 * Rec(0).acceptorFraction[2], Table(0, 0, 0).ylist[2], 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, DampedUpdate,
                         ::testing::Values(DampedCase{"EqualFractionsStepTheDonor", 0.5, 0.01, 1, true},
                                           DampedCase{"SmallerAcceptorSteps", 0.1, 0.2, 1, false},
                                           DampedCase{"SmallerDonorSteps", 0.95, 0.2, 1, true},
                                           DampedCase{"ExponentOneIsTheDirectUpdate", 0.5, 1.0, 1, true},
                                           DampedCase{"ExponentZeroKeepsTheFractions", 0.3, 0.0, 1, false},
                                           DampedCase{"SwitchTwoIsTheDirectUpdate", 0.5, 0.01, 2, true},
                                           DampedCase{"FromZeroTakesTheTarget", 0.0, 0.01, 1, false}),
                         [](const ::testing::TestParamInfo<DampedCase>& info) { return std::string(info.param.name); });

struct ExtremeCase {
    const char* name;
    double fA, oneMinusFD;
    double acceptor;  // expected acceptor fraction
};

class ExtremeOccupations : public MetaStateTest, public ::testing::WithParamInterface<ExtremeCase> {};

TEST_P(ExtremeOccupations, DecideTheConfiguration) {
    const ExtremeCase c = GetParam();
    Balance(0, 0.3, 0.4, 0, 0, c.fA, c.oneMinusFD);
    SwitchDefectsToMetaDependence(*cv);
    Update_Meta_Ratios(*cv, work, 0);
    EXPECT_EQ(c.acceptor, Rec(0).acceptorFraction[2]);
    EXPECT_EQ(1.0 - c.acceptor, Rec(0).donorFraction[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeOccupations,
                         ::testing::Values(ExtremeCase{"NoDonorInItsUpperState", 0.3, 0.0, 0.0},
                                           ExtremeCase{"NoAcceptorHoldingItsElectron", 0.0, 0.4, 1.0},
                                           ExtremeCase{"BothWeightsZeroKeepTheFractions", 0.0, 0.0, 0.5}),
                         [](const ::testing::TestParamInfo<ExtremeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MetaStateTest, EqualProcessesAndHalfOccupationsGiveHalfAndHalf) {
    MetaRecData& r = Rec(0);
    Balance(0, 0.3, 0.4, 0, 0, 0.5, 0.5);
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 4; ++k) r.Eact_x[k][i] = 0.4;
        for (int k = 0; k < 4; ++k) r.capture[k][i] = 1.0;
        calc->n0_x[i] = calc->p0_x[i] = 1.0;  // a = b = c = d
    }
    Rec(0).acceptorFraction.assign(5, 0.9);
    Rec(0).donorFraction.assign(5, 0.1);
    SwitchDefectsToMetaDependence(*cv);
    Update_Meta_Ratios(*cv, work, 0);
    EXPECT_EQ(0.5, Rec(0).acceptorFraction[2]);
    EXPECT_EQ(0.5, Rec(0).donorFraction[2]);
}

TEST_F(MetaStateTest, EveryLevelOfAMultiLevelDefectGetsTheDensity) {
    // The donor defect becomes a double donor: levels "2+/+" and "+/0"; the linked one is the second.
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) calc->srh[0][1][k].numberoflevels = 2;
    calc->srh[0][1][0].aard = DEFLEVTYPE_2PLUS_PLUS;
    calc->srh[0][1][1].aard = DEFLEVTYPE_PLUS_0;
    Balance(0, 0.3, 0.4, 0, 0, 0.25, 0.9);
    cv->rdata[0][1][1][0].een_min_f_t.assign(5, 0.9);   // the linked level's occupation
    cv->rdata[0][1][0][0].een_min_f_t.assign(5, 0.01);  // the other level: must not be used
    SwitchDefectsToMetaDependence(*cv);
    Update_Meta_Ratios(*cv, work, 0);
    const double A = DetailedBalance(0.3, 0.4, 0.25, 0.9);
    EXPECT_NEAR(A, Rec(0).acceptorFraction[2], 1e-9);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(2.0 * (1.0 - A), Table(0, 1, k).ylist[2], 1e-9) << k;
        EXPECT_NEAR(2.0 * (1.0 - A), cv->rdata[0][1][k][0].Ntx[2], 1e-9) << k;
    }
}

TEST_F(MetaStateTest, NoTransitionInUseGivesZeroListsAndNoChange) {
    calc->metadefect[0][0].allowmeta = 0;
    calc->metadefect[1][0].allowmeta = 0;
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    EXPECT_EQ(std::vector<double>(7, 0.0), work.previousFractions[0][0]);
    EXPECT_EQ(std::vector<double>(7, 0.0), work.oldOccupations[1][3]);
    EXPECT_EQ(0.5, Rec(0).acceptorFraction[2]);
    EXPECT_EQ(0.0, Bereken_MetaUpdate_afwijking(*cv, cv->mesh, work));
}

TEST_F(MetaStateTest, DeviationIsTheLargestRelativeChange) {
    SwitchDefectsToMetaDependence(*cv);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    const MeshData before = cv->mesh;
    const double A = Rec(0).acceptorFraction[2];
    // The occupation of the donor level changes by 30 % at one node: larger than the fractions' change.
    cv->rdata[0][1][0][0].f_t[3] = 0.1 * 1.3;
    const double fractions = std::max(std::fabs(A - 0.5) / 0.5, std::fabs((1.0 - A) - 0.5) / 0.5);
    EXPECT_NEAR(std::max(0.3, fractions), Bereken_MetaUpdate_afwijking(*cv, before, work), 1e-12);
    // An occupation that rises from 0 cannot have converged.
    work.oldOccupations[0][0][2] = 0.0;
    EXPECT_EQ(std::numeric_limits<double>::infinity(), Bereken_MetaUpdate_afwijking(*cv, before, work));
}

TEST_F(MetaStateTest, ZeroStaysZeroWithoutDeviation) {
    Balance(0, 0.3, 0.4, 0, 0, 0.0, 0.9);  // the acceptor level holds no electron
    SwitchDefectsToMetaDependence(*cv);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    EXPECT_EQ(0.0, Bereken_MetaUpdate_afwijking(*cv, cv->mesh, work));
}

// A refinement inside an iteration: the deviation says the mesh changed, the next update lays the
// tables on the new nodes before writing, and the pass then converges there.
TEST_F(MetaStateTest, RefinedMeshGivesTheChangedValueThenConvergesWithRebuiltTables) {
    Balance(0, 0.3, 0.4, 0, 0, 0.25, 0.9);
    SwitchDefectsToMetaDependence(*cv);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    const MeshData before = cv->mesh;
    const double A = Rec(0).acceptorFraction[2];
    // Layer 0 refined from 5 to 9 nodes, layer 1 moved along.
    Mesh({9, 2});
    for (int l = 0; l < 2; ++l) {
        Records(l);
        const int count = NodesOfLayer(cv->mesh, l).count;
        Rec(l).acceptorFraction.assign(count, l == 0 ? A : 0.5);
        Rec(l).donorFraction.assign(count, l == 0 ? 1.0 - A : 0.5);
        for (int i = 0; i < count; ++i) Rec(l).NtTotal[NodesOfLayer(cv->mesh, l).first + i] = 2.0;
        Balance(l, 0.3, 0.4, 0, 0, 0.25, 0.9);
    }
    EXPECT_EQ(1000.0, Bereken_MetaUpdate_afwijking(*cv, before, work));
    calc->convParas.termination_Meta_full = 2000.0;
    EXPECT_EQ(2200.0, Bereken_MetaUpdate_afwijking(*cv, before, work));
    calc->convParas.termination_Meta_full = 1e-3;

    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    ASSERT_EQ(11u, work.previousFractions[0][0].size());
    for (int d = 0; d < 2; ++d) {
        const Profile& p = Table(0, d, 0);
        ASSERT_EQ(9, p.nf);
        ASSERT_EQ(9u, p.ylist.size());
        for (int i = 0; i < 9; ++i) EXPECT_EQ(cv->mesh.x_um[i], p.xlist[i]);
    }
    EXPECT_NEAR(2.0 * A, Table(0, 0, 0).ylist[7], 1e-9);
    EXPECT_LT(Bereken_MetaUpdate_afwijking(*cv, cv->mesh, work), 1e-3);
}

TEST_F(MetaStateTest, MovedNodeCountsAsAChangedMesh) {
    SwitchDefectsToMetaDependence(*cv);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    Get_Old_leveloccupations(*cv, work);
    Update_Meta_Ratios(*cv, work, 0);
    const MeshData before = cv->mesh;
    cv->mesh.x[2] += 1e-9;
    EXPECT_EQ(1000.0, Bereken_MetaUpdate_afwijking(*cv, before, work));
    cv->mesh = before;
    cv->mesh.x[4] += 1e-9;  // the last node of a layer is not compared
    EXPECT_EQ(0.0, Bereken_MetaUpdate_afwijking(*cv, before, work));
}

}  // namespace
