// Solver states: creation for a calculation set, the defect recombination records, copies that
// are independent where they must be and shared where they must be, and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_grid.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "physics/recombination_input.h"
#include "solver/solver_state.h"
#include "tests/model/calcset_fixture.h"
#include "ui/ui.h"

using namespace calcset_test;

namespace {

// The two-layer cell with, in the base, a single-level defect, a defect whose first level is a
// Gaussian band and whose second is a single level, a metastable transition linking the two, and a
// Gaussian interface defect.
std::unique_ptr<InputParameters> StateInput() {
    // Arrays of defects are indexed as srh[defect][level], so srh[1][0] and srh[1][1] are two
    // levels of one defect.
    auto input = TwoLayerInputWithTwoBaseDefects();
    CellDefinition& cell = input->cellParas;
    LayerParameters& base = cell.layer[1];
    base.srh[0][0].numberoflevels = 1;
    base.srh[0][0].sigma_n = 1e-19;
    // The graded density gives the two ends of the base different values, which lets a later test
    // tell a correct profile from a constant or a reversed one.
    Graded(base.srh[0][0].Nt, 1e20, 3e20);
    base.srh[1][0].numberoflevels = 2;
    // Both level records carry the defect's number of levels, and levelnumber counts from zero.
    base.srh[1][1].numberoflevels = 2;
    base.srh[1][1].levelnumber = 1;
    base.srh[1][0].energydistribution.type = ENERGYDISTR_GAUSS;
    base.srh[1][0].energydistribution.Ekar = 0.1;
    // This energy is read back from the energy axis in a later test, where the single level has to
    // repeat it at each energy point.
    base.srh[1][1].energydistribution.Et = 0.8;
    Uniform(base.srh[1][0].Nt, 2e20);
    Uniform(base.srh[1][1].Nt, 2e20);

    MetaStableDefectParameters& meta = base.metadefect[0];
    // These are indices into the layer's defects: the single-level defect is the acceptor state
    // and the two-level one the donor state.
    meta.AcceptorDefect = 0;
    meta.DonorDefect = 1;
    Uniform(meta.NtProfile, 5e20);

    // One Gaussian defect makes the interface records span several energy points, like the band in
    // the base.
    cell.interface[0].numberofIFdefects = 1;
    InterfaceRecombinationParameters& d = cell.interface[0].IFdefect[0];
    d.N = 1e16;
    d.energydistribution.type = ENERGYDISTR_GAUSS;
    d.energydistribution.Ekar = 0.05;
    return input;
}

// Prepares an initialised but not yet created state. The order matters: the input is scaled first,
// because creation works from the calculation set and its units. Tests call Create themselves so
// that they can first alter the set or the state.
class State : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;
        input = StateInput();
        calc = std::make_unique<CalculationParameters>();
        gen = std::make_unique<GenerationParameters>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // calculation set that was refused.
        ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0), 0);
        cv = std::make_unique<CalculationVariables>();
        // Brings the state to its empty form before anything is created in it. The same call later
        // releases what a state holds.
        InitialiseCalculationVariables(cv.get());
    }
    // By default a new mesh is built and the metastable pass is on. Create(0) keeps the present
    // mesh, and a second argument of 0 derives the metastable fractions from the defect densities.
    void Create(int buildMesh = 1, int metaPass = 1) {
        CreateCalculationVariables(cv.get(), gen.get(), calc.get(), buildMesh, metaPass);
    }
    // Members are destroyed in reverse order, so cv goes first. It holds pointers to gen and calc,
    // and its records point into calc, so keep it declared after them.
    std::unique_ptr<InputParameters> input;
    std::unique_ptr<CalculationParameters> calc;
    std::unique_ptr<GenerationParameters> gen;
    std::unique_ptr<CalculationVariables> cv;
};

TEST_F(State, CreationBindsTheStateAndResetsItsCounters) {
    cv->iter_all = 9;
    cv->iter_Ft = 3;
    cv->tunneling_active = 1;
    // A deliberately unrelated object: creation must drop these old links and bind only the
    // generation set passed to it, as gpBias.
    GenerationParameters other;
    cv->gp = &other;
    cv->gpProbe = &other;
    Create();
    EXPECT_EQ(cv->iter_all, 0);
    EXPECT_EQ(cv->iter_Ft, 0);
    EXPECT_EQ(cv->gp, nullptr);
    EXPECT_EQ(cv->gpProbe, nullptr);
    EXPECT_EQ(cv->gpBias, gen.get());
    EXPECT_EQ(cv->calcParas, calc.get());
    EXPECT_EQ(cv->tunneling_active, 0);
    EXPECT_EQ(cv->mesh.numberOfLayers, 2);
    ASSERT_GT(cv->mesh.N, 0);
    // Each interface is two nodes at one position.
    EXPECT_EQ(cv->mesh.firstPoint[1], cv->mesh.lastPoint[0] + 1);
    // The two nodes must coincide exactly, not just closely, since the interface has no thickness.
    EXPECT_EQ(cv->mesh.x[cv->mesh.lastPoint[0]], cv->mesh.x[cv->mesh.firstPoint[1]]);
    // Positions are divided by the device length, so the last node lies at 1.
    EXPECT_NEAR(cv->mesh.x[cv->mesh.N - 1], 1.0, 1e-12);
}

// A state built on a new mesh holds nothing of an earlier solution: it is the state a new session
// builds, so a calculation does not depend on what was calculated before it. Built again on its
// own mesh (the light's switch-on does), the state keeps its solution.
TEST_F(State, ANewMeshStartsFromNoEarlierSolution) {
    Create();
    // The reference is a second state, created once from the same inputs and never used, so the
    // test needs no knowledge of what the starting values are.
    const auto made = std::make_unique<CalculationVariables>();
    CalculationVariables& fresh = *made;
    InitialiseCalculationVariables(&fresh);
    CreateCalculationVariables(&fresh, gen.get(), calc.get(), 1, 1);
    const int N = cv->mesh.N;
    // Equal node counts are needed first, because the comparisons below run over the same N
    // entries of both states.
    ASSERT_EQ(N, fresh.mesh.N);
    for (int i = 0; i < N; ++i) {
        // The values written here only have to differ from a starting state. They touch
        // potentials, coefficients, charge, tunnelling results and scalars, so that a group missed
        // by the reset shows up.
        cv->psi[i] = 0.3;
        cv->EFn[i] = cv->EFp[i] = -0.2;
        cv->u[i] = cv->v[i] = 5.0;
        cv->Bern_n_plus[i] = 0.7;
        cv->dc_total.rho[i] = 1e3;
        cv->Jn_tunnel_end[i] = 2.0;
    }
    cv->an = cv->ap = 0.5;
    cv->Va = 0.6;
    cv->J_converged = 1;
    // The rebuild without a new mesh comes first, while the planted solution is still there to be
    // kept.
    Create(0);
    EXPECT_EQ(cv->psi[N / 2], 0.3);
    EXPECT_EQ(cv->Va, 0.6);
    Create(1);
    // Compares only the N nodes in use; the arrays have room for more, and what lies behind the
    // mesh is left out.
    const auto same = [N](const auto& a, const auto& b) { return std::equal(a.begin(), a.begin() + N, b.begin()); };
    EXPECT_TRUE(same(cv->psi, fresh.psi));
    EXPECT_TRUE(same(cv->EFn, fresh.EFn));
    EXPECT_TRUE(same(cv->EFp, fresh.EFp));
    EXPECT_TRUE(same(cv->u, fresh.u));
    EXPECT_TRUE(same(cv->v, fresh.v));
    EXPECT_TRUE(same(cv->Bern_n_plus, fresh.Bern_n_plus));
    EXPECT_TRUE(same(cv->dc_total.rho, fresh.dc_total.rho));
    EXPECT_TRUE(same(cv->Jn_tunnel_end, fresh.Jn_tunnel_end));
    EXPECT_EQ(cv->an, fresh.an);
    EXPECT_EQ(cv->ap, fresh.ap);
    EXPECT_EQ(cv->Va, fresh.Va);
    EXPECT_EQ(cv->J_converged, fresh.J_converged);
    FreeRecdataStructures(&fresh);
    FreeIFRecdataStructures(&fresh);
}

// The first level decides for the whole defect, so that its levels can share one loop over the
// energies. Here m is 7: the lone level gets 1 point, while both levels of the mixed defect get 7.
TEST_F(State, EveryLevelOfADefectHasItsFirstLevelsNumberOfEnergyPoints) {
    Create();
    const int m = calc->defectdiscretisations;
    ASSERT_EQ(m, 7);
    EXPECT_EQ(cv->nenergies[1][0][0], 1);
    EXPECT_EQ(cv->nenergies[1][1][0], m);  // Gaussian first level of a mixed defect
    EXPECT_EQ(cv->nenergies[1][1][1], m);  // single second level of the same defect
    EXPECT_EQ(cv->rdata[1][1][0].size(), static_cast<std::size_t>(m));
    EXPECT_EQ(cv->rdata[1][1][1].size(), static_cast<std::size_t>(m));
    // A slot without a level stays empty instead of holding a zeroed record, so loops over the
    // records must follow the counts.
    EXPECT_TRUE(cv->rdata[1][0][1].empty());  // beyond the defect's one level
    EXPECT_TRUE(cv->rdata[0][0][0].empty());  // the window has no defects

    // The grid of the band is in the calculation set; the single level repeats its energy.
    const EnergyAxis expected =
        bereken_energie_as(calc->srh[1][1][0].energydistribution, m, calc->widthtail, calc->widthgauss);
    // The expected axis is calculated again from the same distribution and widths, so the test
    // fixes the agreement between the two and not the grid itself.
    EXPECT_EQ(calc->energyaxis[1][1][0].E, expected.E);
    EXPECT_EQ(calc->energyaxis[1][1][0].dE, expected.dE);
    for (int e = 0; e < m; ++e) {
        EXPECT_EQ(calc->energyaxis[1][1][1].E[e], 0.8);
        // The repeated points have no width, since a single level does not spread over energy.
        EXPECT_EQ(calc->energyaxis[1][1][1].dE[e], 0.0);
    }

    // A single first level makes the whole defect single, whatever its later levels are.
    calc->srh[1][1][0].energydistribution.type = ENERGYDISTR_SINGLE;
    // The second level now asks for a band of its own, yet it must end up with one point, at its
    // energy of 0.8, because the first level is single.
    calc->srh[1][1][1].energydistribution.type = ENERGYDISTR_UNIFORM;
    calc->srh[1][1][1].energydistribution.Ekar = 0.2;
    Create();
    EXPECT_EQ(cv->nenergies[1][1][1], 1);
    EXPECT_EQ(cv->rdata[1][1][1].size(), 1u);
    EXPECT_EQ(calc->energyaxis[1][1][1].E[0], 0.8);

    // After release nothing is left, whatever the levels' counts were.
    FreeRecdataStructures(cv.get());
    for (const auto& layer : cv->rdata)
        for (const auto& defect : layer)
            for (const auto& level : defect) EXPECT_TRUE(level.empty());
    // The counts must return to zero along with the records. A count left behind would send a
    // later loop into vectors that are already empty.
    for (const auto& layer : cv->nenergies)
        for (const auto& defect : layer)
            for (int n : defect) EXPECT_EQ(n, 0);
}

TEST_F(State, RecordsStartHalfOccupiedWithoutOpticalEmission) {
    Create();
    const LayerNodes base = NodesOfLayer(cv->mesh, 1);
    // Without nodes the loops below would pass without checking anything.
    ASSERT_GT(base.count, 0);
    for (const RecData& r : cv->rdata[1][1][1]) {
        // The occupation arrays cover only the nodes of their own layer and are indexed from its
        // first node. This differs from Ntx and cn, which use node numbers of the whole mesh.
        ASSERT_EQ(r.f_t.size(), static_cast<std::size_t>(base.count));
        for (std::size_t k = 0; k < r.f_t.size(); ++k) {
            EXPECT_EQ(r.f_t[k], 0.5);
            // Stored separately as 1 - f_t, so code that changes one has to keep the other in
            // step.
            EXPECT_EQ(r.een_min_f_t[k], 0.5);
            EXPECT_EQ(r.g_n_max[k], 0.0);
            EXPECT_EQ(r.g_p_max[k], 0.0);
        }
        // Creation leaves the previous occupation without storage.
        EXPECT_TRUE(r.f_tOld.empty());
    }
    // An interface defect sits at one position, so each energy point has a single occupation and
    // no array over nodes.
    for (const IFRecData& r : cv->ifrdata[0][0]) {
        EXPECT_EQ(r.f_t, 0.5);
        EXPECT_EQ(r.een_min_f_t, 0.5);
    }
    EXPECT_EQ(cv->nIFenergies[0][0], calc->defectdiscretisations);
}

TEST_F(State, ASingleLevelCarriesItsWholeDensityOnItsOwnLayerOnly) {
    Create();
    const RecData& r = cv->rdata[1][0][0][0];
    const LayerNodes window = NodesOfLayer(cv->mesh, 0);
    const LayerNodes base = NodesOfLayer(cv->mesh, 1);
    const double N = schaal.density[1];
    // Ntx and cn span the whole mesh, so the entries on the window's nodes exist and have to be
    // zero for a defect of the base.
    for (int k = window.first; k < window.first + window.count; ++k) {
        EXPECT_EQ(r.Ntx[k], 0.0);
        EXPECT_EQ(r.cn[k], 0.0);
    }
    // Densities are stored in the layer's own unit. With a unit of 1e21, for example, the ends
    // would hold 0.1 and 0.3. A single level has one energy point, so nothing is divided over a
    // band.
    EXPECT_DOUBLE_EQ(r.Ntx[base.first], 1e20 / N);
    EXPECT_DOUBLE_EQ(r.Ntx[base.first + base.count - 1], 3e20 / N);
    // The record points into the calculation set instead of copying, so that set must outlive the
    // state.
    EXPECT_EQ(r.optCaptHoles, &calc->srh[1][0][0].optCaptHoles);
    EXPECT_EQ(r.layernumber, 1);
}

TEST_F(State, MetastableRecordsExistForEveryTransitionOfEveryLayer) {
    Create();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) {
            // Records are made for transitions that are not in use as well. The pointer is checked
            // with ASSERT because the next lines dereference it.
            ASSERT_NE(cv->mrdata[i][j], nullptr) << i << " " << j;
            const LayerNodes nodes = NodesOfLayer(cv->mesh, i);
            ASSERT_EQ(cv->mrdata[i][j]->acceptorFraction.size(), static_cast<std::size_t>(nodes.count));
            for (std::size_t k = 0; k < cv->mrdata[i][j]->acceptorFraction.size(); ++k) {
                EXPECT_EQ(cv->mrdata[i][j]->acceptorFraction[k], 0.5);
                EXPECT_EQ(cv->mrdata[i][j]->donorFraction[k], 0.5);
            }
            EXPECT_EQ(cv->mrdata[i][j]->layernumber, i);
        }
    // Layer index 2 lies beyond this two-layer cell, so its slot stays null.
    EXPECT_EQ(cv->mrdata[2][0], nullptr);
}

// A metastable record the state builds anew (its arrays not cleared first) holds on every node of
// the mesh what a record made by value and filled the same way holds: the layer's values on its
// nodes, zeros on the others.
TEST_F(State, AMetastableRecordBuiltAnewHoldsZerosOnTheNodesOutsideItsLayer) {
    Create();
    const int N = cv->mesh.N;
    ASSERT_GT(N, 2);
    // Counts the nodes where a layer's own capture value is not zero. Without it, two records full
    // of zeros would compare equal and the test would prove nothing.
    int inside = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) {
            const MetaRecData& built = *cv->mrdata[i][j];
            auto byValue = std::make_unique<MetaRecData>();
            // Fills the reference through the same routine for the same layer. make_unique zeroed
            // the record beforehand, so a difference points to nodes that creation left unset.
            mr_input_energie(cv.get(), &calc->metadefect[i][j], byValue.get(), i);
            const LayerNodes nodes = NodesOfLayer(cv->mesh, i);
            for (int k = 0; k < N; ++k) {
                // The checks sit in three nested loops, so a failure would otherwise not tell
                // which layer, transition or node it concerns.
                SCOPED_TRACE(::testing::Message() << "layer " << i << ", transition " << j << ", node " << k);
                for (int q = 0; q < 4; ++q) ASSERT_EQ(built.capture[q][k], byValue->capture[q][k]);
                for (int q = 0; q < 5; ++q) ASSERT_EQ(built.Eact_x[q][k], byValue->Eact_x[q][k]);
                ASSERT_EQ(built.NtTotal[k], byValue->NtTotal[k]);
                const bool own = k >= nodes.first && k < nodes.first + nodes.count;
                if (!own) {
                    ASSERT_EQ(built.capture[0][k], 0.0);
                }
                inside += own && built.capture[0][k] != 0.0 ? 1 : 0;
            }
        }
    EXPECT_GT(inside, 0);
}

TEST_F(State, FractionsFollowTheDensitiesOnlyOutsideTheMetastablePass) {
    // Puts only the first transition of the base in use, so that the other one can show what
    // happens when there is nothing to derive.
    calc->metadefect[1][0].allowmeta = 1;
    Create(1, 1);
    EXPECT_EQ(cv->mrdata[1][0]->acceptorFraction[0], 0.5);  // metastable pass: the starting fraction

    // The second argument switches the metastable pass off. The fractions are then taken from the
    // two defects' densities, replacing the starting 0.5.
    Create(1, 0);
    const MetaRecData& m = *cv->mrdata[1][0];
    const LayerNodes base = NodesOfLayer(cv->mesh, 1);
    for (int k = base.first; k < base.first + base.count; ++k) {
        const double total = m.NtTotal[k];
        // The total is the divisor of both fractions, so it has to be above zero on each node of
        // the layer.
        ASSERT_GT(total, 0.0);
        const double a = cv->rdata[1][0][0][0].Ntx[k];
        const double d = cv->rdata[1][1][0][0].Ntx[k];
        // The densities are read by mesh node and the fractions by node within the layer, hence
        // the subtraction of base.first.
        EXPECT_DOUBLE_EQ(m.acceptorFraction[k - base.first], a / total);
        EXPECT_DOUBLE_EQ(m.donorFraction[k - base.first], d / total);
    }
    // The transition that is not in use keeps its starting fractions.
    EXPECT_EQ(cv->mrdata[1][1]->acceptorFraction[0], 0.5);
}

TEST_F(State, WithoutANewMeshTheMeshStaysAndTheRecordsFollowTheCalculationSet) {
    Create(1);
    const int N = cv->mesh.N;
    const double x5 = cv->mesh.x[5];
    // A position of -1 cannot come from a mesh, so finding it again afterwards shows that the
    // initial mesh was not written.
    cv->initialMesh.x[5] = -1.0;  // a refined mesh would differ from the first one
    // Changing the number of energy points from 7 to 11 separates the two effects of Create(0):
    // the mesh must stay while the records are rebuilt at the new size.
    calc->defectdiscretisations = 11;
    Create(0);
    EXPECT_EQ(cv->mesh.N, N);
    EXPECT_EQ(cv->mesh.x[5], x5);
    EXPECT_EQ(cv->initialMesh.x[5], -1.0);
    EXPECT_EQ(cv->nenergies[1][1][1], 11);
    EXPECT_EQ(cv->rdata[1][1][1].size(), 11u);
}

TEST_F(State, OneLayerHasNoInterfaceRecords) {
    // The input still describes a defect for interface 0, so the absence of interface records has
    // to follow from the number of layers.
    input->cellParas.numberoflayers = 1;
    SetMaterial(input->cellParas.layer[0], ABSORBER);
    // The calculation set is filled again before creation, because the state reads the layer count
    // from there and not from the input.
    ASSERT_EQ(parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0), 0);
    Create();
    for (const auto& iface : cv->nIFenergies)
        for (int n : iface) EXPECT_EQ(n, 0);
    for (const auto& iface : cv->ifrdata)
        for (const auto& d : iface) EXPECT_TRUE(d.empty());
}

// ---------------------------------------------------------------------------------------------
// Copies.

class Copy : public State {
protected:
    void SetUp() override {
        // The base version has to run first, since it makes the calculation set and the source
        // state that Create works on.
        State::SetUp();
        Create();
        dst = std::make_unique<CalculationVariables>();
        // The destination must be in its initialised form before the first copy, because copying
        // replaces the records it already holds.
        InitialiseCalculationVariables(dst.get());
    }
    std::unique_ptr<CalculationVariables> dst;
};

TEST_F(Copy, TakesOverTheStateAndSharesTheCalculationSetAndGeneration) {
    // A second generation object lets the test tell the three pointers apart. With a single
    // object, a mix-up between gp and gpProbe would go unnoticed.
    GenerationParameters probe;
    cv->gp = gen.get();
    cv->gpProbe = &probe;
    cv->iter_all = 17;
    cv->psi[3] = 1.25;
    cv->Va = 0.4;
    cv->J_converged = 1;
    cv->dc_total.rec[2] = 7.0;
    cv->dc_interface.rho_if[0] = 3.0;
    // The indices are layer, defect, level and energy point. The planted values sit away from
    // index 0, so a copy that takes only first elements would be caught.
    cv->rdata[1][1][1][2].f_t[4] = 0.9;
    cv->rdata[1][1][1][2].g_n_max[4] = 2.0;
    cv->ifrdata[0][0][1].f_t = 0.2;
    cv->mrdata[1][0]->acceptorFraction[6] = 0.8;

    CopyCalculationVariables(dst.get(), cv.get());
    // These four are compared as addresses: the copy refers to the same sets, and neither state
    // may be treated as their sole owner.
    EXPECT_EQ(dst->calcParas, calc.get());
    EXPECT_EQ(dst->gpBias, gen.get());
    EXPECT_EQ(dst->gp, gen.get());
    EXPECT_EQ(dst->gpProbe, &probe);
    EXPECT_EQ(dst->iter_all, 17);
    EXPECT_EQ(dst->psi[3], 1.25);
    EXPECT_EQ(dst->Va, 0.4);
    EXPECT_EQ(dst->J_converged, 1);
    EXPECT_EQ(dst->dc_total.rec[2], 7.0);
    EXPECT_EQ(dst->dc_interface.rho_if[0], 3.0);
    EXPECT_EQ(dst->mesh.N, cv->mesh.N);
    EXPECT_EQ(dst->nenergies, cv->nenergies);
    EXPECT_EQ(dst->nIFenergies, cv->nIFenergies);
    EXPECT_EQ(dst->rdata[1][1][1][2].f_t[4], 0.9);
    EXPECT_EQ(dst->rdata[1][1][1][2].g_n_max[4], 2.0);
    EXPECT_EQ(dst->ifrdata[0][0][1].f_t, 0.2);
    EXPECT_EQ(dst->mrdata[1][0]->acceptorFraction[6], 0.8);
    // The records are rebuilt from the shared calculation set.
    EXPECT_EQ(dst->rdata[1][0][0][0].Ntx, cv->rdata[1][0][0][0].Ntx);
    // The rebuilt record points into the shared set, not into the source state's records, so it
    // stays valid when the source is released.
    EXPECT_EQ(dst->rdata[1][0][0][0].optCaptHoles, &calc->srh[1][0][0].optCaptHoles);
}

TEST_F(Copy, IsIndependentOfItsSource) {
    CopyCalculationVariables(dst.get(), cv.get());
    // The source is changed after the copy. Had the two shared any of these arrays, the new values
    // would appear in the destination, which must still hold 0.5 and 0.
    cv->rdata[1][1][1][0].f_t[0] = 0.1;
    cv->rdata[1][0][0][0].een_min_f_t[1] = 0.3;
    cv->ifrdata[0][0][0].f_t = 0.7;
    cv->mrdata[1][0]->donorFraction[0] = 0.05;
    cv->psi[0] = 9.0;
    EXPECT_EQ(dst->rdata[1][1][1][0].f_t[0], 0.5);
    EXPECT_EQ(dst->rdata[1][0][0][0].een_min_f_t[1], 0.5);
    EXPECT_EQ(dst->ifrdata[0][0][0].f_t, 0.5);
    EXPECT_EQ(dst->mrdata[1][0]->donorFraction[0], 0.5);
    EXPECT_EQ(dst->psi[0], 0.0);
    // Equal contents could still share storage, so the addresses are compared as well.
    EXPECT_NE(dst->rdata[1][1][1][0].f_t.data(), cv->rdata[1][1][1][0].f_t.data());

    // Releasing the source leaves the copy whole.
    FreeRecdataStructures(cv.get());
    FreeIFRecdataStructures(cv.get());
    FreeMetaRecDataStructure(cv.get());
    // Seven energy points must remain in the copy after the source has released its own. The size
    // is asserted because the next line reads index 6.
    ASSERT_EQ(dst->rdata[1][1][1].size(), 7u);
    EXPECT_EQ(dst->rdata[1][1][1][6].f_t.back(), 0.5);
    EXPECT_NE(dst->mrdata[1][0], nullptr);
}

TEST_F(Copy, KeepsTheDestinationsOwnTunnellingBookkeeping) {
    dst->sparse_n.row = 4;
    dst->sparse_n.column = 5;
    dst->sparse_n.value = 1.5;
    // The element links back to the list head in its second field and holds row 6, column 7 and
    // value 2.5. It comes from new because emptying the list later releases it.
    auto* element = new SparseElement{nullptr, &dst->sparse_n, 6, 7, 2.5};
    dst->sparse_n.next = element;
    cv->sparse_p.row = 1;
    // The source has an entry of its own, which must not appear in the destination. Copying the
    // next pointer would leave two lists owning one element.
    cv->sparse_p.next = new SparseElement{nullptr, &cv->sparse_p, 2, 2, 1.0};
    dst->initialMesh.N = 77;
    dst->tunneling_active = 1;
    dst->Jn_tunnel_left[1] = 4.0;
    dst->Jp_tunnel_contact[1] = 5.0;
    // The opposite sign in the source makes an overwritten value easy to recognise.
    cv->Jn_tunnel_left[1] = -4.0;
    cv->tunneling_active = 0;

    CopyCalculationVariables(dst.get(), cv.get());
    EXPECT_EQ(dst->sparse_n.row, 4);
    EXPECT_EQ(dst->sparse_n.next, element);
    EXPECT_EQ(element->value, 2.5);
    // A row of -1 marks an empty list. The destination's own list was empty, so it stays that way
    // although the source had row 1.
    EXPECT_EQ(dst->sparse_p.row, -1);
    EXPECT_EQ(dst->sparse_p.next, nullptr);
    EXPECT_EQ(dst->initialMesh.N, 77);
    EXPECT_EQ(dst->tunneling_active, 1);
    EXPECT_EQ(dst->Jn_tunnel_left[1], 4.0);
    EXPECT_EQ(dst->Jp_tunnel_contact[1], 5.0);

    // Emptying a list releases its elements; the head stays.
    InitialiseCalculationVariables(dst.get());
    // Initialising an already used state is therefore also how it is emptied, and the defect
    // records go with the lists.
    EXPECT_EQ(dst->sparse_n.row, -1);
    EXPECT_EQ(dst->sparse_n.next, nullptr);
    EXPECT_TRUE(dst->rdata[1][1][1].empty());
}

// A copy first replaces the destination's records. When both are the same object, that would
// destroy the occupations before they could be read, so the value changed here must survive.
TEST_F(Copy, OntoItselfChangesNothing) {
    cv->rdata[1][1][1][3].f_t[2] = 0.75;
    CopyCalculationVariables(cv.get(), cv.get());
    EXPECT_EQ(cv->rdata[1][1][1][3].f_t[2], 0.75);
    EXPECT_EQ(cv->rdata[1][1][1].size(), 7u);
}

TEST_F(Copy, OfAStateNeverCreatedHoldsNoRecords) {
    // Fills the destination first, so the second copy has records to remove and cannot pass merely
    // because nothing was there.
    CopyCalculationVariables(dst.get(), cv.get());
    auto empty = std::make_unique<CalculationVariables>();
    InitialiseCalculationVariables(empty.get());
    CopyCalculationVariables(dst.get(), empty.get());
    // An uncreated source has no calculation set to rebuild records from, so the null pointer is
    // taken over and the old records and counts go.
    EXPECT_EQ(dst->calcParas, nullptr);
    EXPECT_TRUE(dst->rdata[1][1][1].empty());
    EXPECT_EQ(dst->nenergies[1][1][1], 0);
}

// A full mesh of 1000 nodes, two layers of 500: every per-node entry, including the last node's,
// is carried over, and every per-interval entry.
TEST_F(Copy, FullMeshCarriesEveryNodeAndInterval) {
    MeshData& mesh = cv->mesh;
    // The mesh is written by hand to reach the full capacity, where a loop that stops one short or
    // runs one over would show.
    mesh.N = MAX_NUM_MESHPOINTS;
    const int half = MAX_NUM_MESHPOINTS / 2;
    const double d0 = calc->d_scaled[0];
    for (int l = 0; l < 2; ++l) {
        // The layers take nodes 0 to 499 and 500 to 999.
        mesh.firstPoint[l] = l * half;
        mesh.lastPoint[l] = l * half + half - 1;
        mesh.pointsInLayer[l] = half;
    }
    for (int j = 0; j < half; ++j) {
        // The spacing divides by 499, so the last node of the first layer and the first node of
        // the second both land on d0, as an interface requires.
        mesh.x[j] = d0 * j / (half - 1);
        mesh.x[half + j] = d0 + (1.0 - d0) * j / (half - 1);
    }
    for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) {
        mesh.x_um[k] = 1e6 * schaal.length * mesh.x[k];
        // h[k - 1] is the interval that ends at node k, which gives 999 intervals for 1000 nodes.
        // The one between nodes 499 and 500 has practically no length.
        if (k > 0) mesh.h[k - 1] = mesh.x[k] - mesh.x[k - 1];
    }
    // The mesh argument must be 0 here; otherwise the handmade mesh would be replaced.
    Create(0);
    ASSERT_EQ(cv->rdata[1][1][1][0].f_t.size(), static_cast<std::size_t>(half));
    for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) {
        // Quarters and halves are exact in binary, so these arrays can be compared without a
        // tolerance. Each array has its own offset or sign, which exposes a swap between two of
        // them.
        cv->b2b_n_electrons[k] = k + 0.25;
        cv->b2b_n_holes[k] = k + 0.5;
        cv->b2b_p_electrons[k] = -k - 0.25;
        cv->b2b_p_holes[k] = -k - 0.5;
        cv->psi[k] = 0.001 * k;
    }
    // Currents belong to the intervals between nodes, so this loop ends one entry earlier than the
    // one above.
    for (int k = 0; k < MAX_NUM_MESHPOINTS - 1; ++k) {
        cv->Jn_tunnel[k] = k;
        cv->Jp_tunnel[k] = -k;
        cv->J_b2b_n[k] = 2.0 * k;
        cv->J_b2b_p[k] = -2.0 * k;
    }
    cv->tunnelZeroEntries = 0;  // results written as the tunnelling terms write them
    cv->rdata[1][1][1][6].f_t[half - 1] = 0.125;  // the last node of the mesh

    CopyCalculationVariables(dst.get(), cv.get());
    EXPECT_EQ(dst->b2b_n_electrons, cv->b2b_n_electrons);
    EXPECT_EQ(dst->b2b_n_holes, cv->b2b_n_holes);
    EXPECT_EQ(dst->b2b_p_electrons, cv->b2b_p_electrons);
    EXPECT_EQ(dst->b2b_p_holes, cv->b2b_p_holes);
    // The last node is checked against a number as well: -999 - 0.5 = -999.5. Comparing the arrays
    // alone would also pass if both had lost the entry.
    EXPECT_EQ(dst->b2b_p_holes[MAX_NUM_MESHPOINTS - 1], -999.5);
    EXPECT_EQ(dst->Jn_tunnel, cv->Jn_tunnel);
    EXPECT_EQ(dst->Jp_tunnel, cv->Jp_tunnel);
    EXPECT_EQ(dst->J_b2b_n, cv->J_b2b_n);
    EXPECT_EQ(dst->J_b2b_p, cv->J_b2b_p);
    EXPECT_EQ(dst->psi, cv->psi);
    EXPECT_EQ(dst->rdata[1][1][1][6].f_t[half - 1], 0.125);

    // Copy back and forth, then release everything.
    CopyCalculationVariables(cv.get(), dst.get());
    // The destination now already holds full-sized records, so this copy has to replace them
    // instead of filling an empty state.
    CopyCalculationVariables(dst.get(), cv.get());
    InitialiseCalculationVariables(cv.get());
    InitialiseCalculationVariables(dst.get());
    EXPECT_TRUE(dst->ifrdata[0][0].empty());
}

// The pointers must be null after the release and not merely freed, so that later code can tell
// that a layer has no record.
TEST_F(State, MetastableRecordsOfLayersInUseAreReleased) {
    Create();
    FreeMetaRecDataStructure(cv.get());
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) EXPECT_EQ(cv->mrdata[i][j], nullptr);
}

}  // namespace
