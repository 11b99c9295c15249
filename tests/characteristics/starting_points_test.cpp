// Voltage lists reordered around a known voltage, and the return of the live state to a stored
// state with its material properties and generation laid out again on the restored mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/starting_points.h"
#include "grading/mesh_properties.h"
#include "model/generation_parameters.h"
#include "model/model_table.h"
#include "model/models.h"
#include "optics/absorption_models.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "solver/solver_state.h"
#include "sweep_fixture.h"
#include "tests/support/defect_fixture.h"

namespace {

struct ReorderCase {
    const char* name;
    std::vector<double> list;
    double start;
    std::vector<double> expected;
    int index;  // -1: not written
};

class Reorder : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(Reorder, PutsTheUpperPartFirstAndTheRestDownward) {
    const ReorderCase c = GetParam();
    std::vector<double> v = c.list;
    int index = -1;
    ReorderVoltagesAroundStartVoltage(v.data(), static_cast<int>(v.size()), c.start, index);
    EXPECT_EQ(c.expected, v);
    EXPECT_EQ(c.index, index);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reorder,
    ::testing::Values(
        ReorderCase{"AroundZeroOnTheList",
                    {-0.2, -0.1, 0.0, 0.1, 0.2, 0.3, 0.4},
                    0.0,
                    {0.1, 0.2, 0.3, 0.4, 0.0, -0.1, -0.2},
                    4},
        ReorderCase{"BetweenListVoltages", {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0.25, {0.3, 0.4, 0.5, 0.2, 0.1, 0.0}, 3},
        ReorderCase{"JustAboveTheFirst", {0.0, 0.1, 0.2, 0.3}, 0.01, {0.1, 0.2, 0.3, 0.0}, 3},
        ReorderCase{"TwoEntries", {-0.5, 0.5}, 0.0, {0.5, -0.5}, 1},
        ReorderCase{"AtTheFirst", {0.0, 0.1, 0.2}, 0.0, {0.0, 0.1, 0.2}, -1},
        ReorderCase{"AtTheLast", {0.0, 0.1, 0.2}, 0.2, {0.0, 0.1, 0.2}, -1},
        ReorderCase{"Outside", {0.0, 0.1, 0.2}, 0.7, {0.0, 0.1, 0.2}, -1},
        ReorderCase{"Descending", {0.2, 0.1, 0.0}, 0.1, {0.2, 0.1, 0.0}, -1},
        ReorderCase{"OneEntry", {0.3}, 0.3, {0.3}, -1}),
    [](const ::testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

// Keeps every other node of each layer (and its last), as a coarser mesh than the one the optics
// were last laid out on.
void ThinMesh(MeshData& m) {
    MeshData t = m;
    int next = 0;
    for (int l = 0; l < m.numberOfLayers; ++l) {
        t.firstPoint[l] = next;
        for (int k = m.firstPoint[l]; k <= m.lastPoint[l]; ++k) {
            if ((k - m.firstPoint[l]) % 2 != 0 && k != m.lastPoint[l]) continue;
            t.x[next] = m.x[k];
            t.x_m[next] = m.x_m[k];
            t.x_um[next] = m.x_um[k];
            t.y[next] = m.y[k];
            ++next;
        }
        t.lastPoint[l] = next - 1;
        t.pointsInLayer[l] = t.lastPoint[l] - t.firstPoint[l] + 1;
    }
    t.N = next;
    for (int k = 0; k + 1 < t.N; ++k) t.h[k] = t.x[k + 1] - t.x[k];
    m = t;
}

class ReturnToStoredState : public sweeptest::SweepTest {
protected:
    void SetUp() override {
        sweeptest::SweepTest::SetUp();
        InitialiseModelParameters();
        // The optics of the cell: the default absorption model at a gap of 1.12 eV in the first
        // layer and 1.6 eV in the second, so that each node's absorption depends on its layer.
        parameterset1.cellParas = device->input->cellParas;
        for (int l = 0; l < 2; ++l) {
            const double Eg = l == 0 ? 1.12 : 1.6;
            MaterialParameters& m = parameterset1.cellParas.layer[l].material;
            m.Eg.pureA = m.Eg.pureB = m.Eg.left = m.Eg.right = Eg;
            WriteEgInAbsorptionModel(&m.absorption.absorptionmodelA, Eg);
            WriteEgInAbsorptionModel(&m.absorption.absorptionmodelB, Eg);
        }
        GenerationParameters& gp = *device->gen;
        gp.nlambda = 3;
        gp.lambda = {500.0, 800.0, 1000.0};
        gp.watt_lambda = {100.0, 200.0, 300.0};
        gp.rightFilter.assign(3, 1.0);
        gp.leftFilter.assign(3, 1.0);
        wp.dark = 0;
        wp.illuminatedfrom = 1;
        zonnecel.numberoflayers = 2;
        zonnecel.layer[0].material.d = 1.0;
        zonnecel.layer[1].material.d = 1.0;
        wp.generationmodel = ActualModelParameters[ModelNumberToActualParametersIndex(21)];
        wp.generationmodel.values[0] = 1e17;
        wp.generationfromfile = 0;
        // The stored state: solved at 0.4 V on a coarser mesh than the live one.
        cv().Va = 0.4;
        cv().iter_all = 5;
        CopyCalculationVariables(&kortsluitcv, &cv());
        ThinMesh(kortsluitcv.mesh);
        cv().Va = 0.7;
        cv().iter_all = 2;
        Light(cv());
    }
    // The generation of a state computed afresh on its own mesh.
    void Light(CalculationVariables& state) {
        Full_x_Dependence(state);
        if (wp.generationspecified == 0) {
            ASSERT_EQ(1, bepaal_alfa(&state, state.gpBias));
            CalculateIncomingFluxes(&state, state.gpBias, PHOTON_CONVERSION, INCOMING_WORKING_POINT);
            CalculateFluxes(&state, state.gpBias, 0);
            CalculateGeneration(&state, state.gpBias);
        } else {
            ASSERT_EQ(1, CalculateGenerationFromFileOrFromModel(&state, state.gpBias));
        }
    }
    void ExpectGenerationOfAFreshComputation() {
        const int storedN = kortsluitcv.mesh.N;
        ASSERT_LT(storedN, device->cv->mesh.N);
        ReturnToAKnownStartingPoint(&cv(), &kortsluitcv, 1);
        EXPECT_EQ(0.4, cv().Va);
        EXPECT_EQ(5, cv().iter_all);
        ASSERT_EQ(storedN, cv().mesh.N);
        for (int k = 0; k < storedN; ++k) EXPECT_EQ(kortsluitcv.mesh.x[k], cv().mesh.x[k]);
        EXPECT_EQ(0.4, kortsluitcv.Va);
        EXPECT_EQ(storedN, kortsluitcv.mesh.N);
        const std::array<double, MAX_NUM_MESHPOINTS> G = device->gen->G;

        GenerationParameters fresh = *device->gen;
        CalculationVariables state;
        InitialiseCalculationVariables(&state);
        CopyCalculationVariables(&state, &kortsluitcv);
        state.gp = nullptr;
        state.gpBias = &fresh;
        Light(state);
        double largest = 0.0;
        for (int k = 0; k < storedN; ++k) largest = std::max(largest, fresh.G[k]);
        ASSERT_GT(largest, 0.0);
        for (int k = 0; k < storedN; ++k) EXPECT_NEAR(fresh.G[k], G[k], 1e-12 * largest) << k;
        InitialiseCalculationVariables(&state);
    }
};

TEST_F(ReturnToStoredState, LightsTheRestoredMeshFromTheLight) {
    wp.generationspecified = 0;
    Light(cv());
    ExpectGenerationOfAFreshComputation();
}

TEST_F(ReturnToStoredState, LightsTheRestoredMeshFromTheGenerationModel) {
    wp.generationspecified = 1;
    Light(cv());
    ExpectGenerationOfAFreshComputation();
}

// The recombination records of the restored state (capture and emission coefficients of a bulk
// defect, the terms of an interface defect) are those of the material at the nodes of the restored
// mesh, not of the finer mesh the material was last laid out on: two layers of different gaps and
// band densities, a defect in the second, one at the interface.
TEST(ReturnToStoredStateRecords, AreThoseOfTheRestoredMesh) {
    using namespace devicetest;
    LayerSpec p;
    p.Na = 1e22;
    LayerSpec n;
    n.Nd = 1e23;
    n.Eg = 1.6;
    n.chi = 3.9;
    n.Nc = 1e24;
    n.Nv = 3e24;
    n.vth_n = 2e5;
    n.vth_p = 3e5;
    auto input = MakeInput({p, n});
    AddDefect(*input, 1, DefectSpec{});
    AddInterfaceDefect(*input, 0, UnevenCaptureLevel(DEFTYPE_ACCEPTOR, 1e14, 0.2));
    Device dev(std::move(input));
    ASSERT_EQ(0, dev.Build());
    CalculationVariables& live = *dev.cv;

    // The stored state on a coarser mesh, and its records built on the material of that mesh.
    auto storedState = std::make_unique<CalculationVariables>();
    auto referenceState = std::make_unique<CalculationVariables>();
    CalculationVariables& stored = *storedState;
    CalculationVariables& reference = *referenceState;
    InitialiseCalculationVariables(&stored);
    InitialiseCalculationVariables(&reference);
    CopyCalculationVariables(&stored, &live);
    ThinMesh(stored.mesh);
    ASSERT_EQ(0, Full_x_Dependence(stored));
    CopyCalculationVariables(&reference, &stored);
    // The material laid out last on the finer mesh of the live state, as after a refinement.
    ASSERT_EQ(0, Full_x_Dependence(live));

    ReturnToAKnownStartingPoint(&live, &stored, 0);
    const int N = stored.mesh.N;
    ASSERT_EQ(N, live.mesh.N);
    const IFRecData& f = live.ifrdata[0][0][0];
    const IFRecData& g = reference.ifrdata[0][0][0];
    EXPECT_EQ(g.n1_left, f.n1_left);
    EXPECT_EQ(g.n1_right, f.n1_right);
    EXPECT_EQ(g.p1_left, f.p1_left);
    EXPECT_EQ(g.p1_right, f.p1_right);
    EXPECT_EQ(g.cn_right, f.cn_right);
    EXPECT_EQ(g.cp_right, f.cp_right);
    const RecData& r = live.rdata[1][0][0][0];
    const RecData& q = reference.rdata[1][0][0][0];
    const int first = stored.mesh.firstPoint[1];
    ASSERT_GT(N - first, 2);
    for (int k = first; k < N; ++k) {
        EXPECT_EQ(q.cn[k], r.cn[k]) << k;
        EXPECT_EQ(q.cp[k], r.cp[k]) << k;
        EXPECT_EQ(q.en[k], r.en[k]) << k;
        EXPECT_EQ(q.ep[k], r.ep[k]) << k;
        EXPECT_EQ(q.Ntx[k], r.Ntx[k]) << k;
    }
    InitialiseCalculationVariables(&stored);
    InitialiseCalculationVariables(&reference);
}

}  // namespace
