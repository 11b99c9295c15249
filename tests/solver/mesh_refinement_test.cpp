// Mesh refinement: the number of nodes an interval receives, removals, the node limit, the
// interpolation onto the new mesh and what is carried with it (carrier invariants, metastable
// fractions, tabulated defect densities, generation).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grading/mesh_properties.h"
#include "model/absorption_model.h"
#include "model/calculation_parameters.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/mesh.h"
#include "model/profile.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "physics/bernoulli.h"
#include "physics/recombination_data.h"
#include "physics/recombination_input.h"
#include "solver/mesh_refinement.h"
#include "tests/support/device_fixture.h"
#include "tests/support/psi_arrays.h"

using namespace devicetest;

namespace {

constexpr double A = 1.6;  // the default maximum ratio

LayerSpec Layer(double d, double Nd) {
    LayerSpec s;
    s.d = d;
    s.Nd = Nd;
    return s;
}

// A two-layer cell with a flat solution: no ratio reaches anything.
struct Refinement : public ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        CalculationVariables& cv = *dev.cv;
        ConvergenceParameters& s = cv.calcParas->convParas;
        s.max_ratio = A;
        s.min_ratio = 1.05;
        s.generation_limit = 1.0;
        s.recombination_limit = 0.001;
        cv.an = cv.ap = 1.0;
        Flat();
    }
    void Flat() {
        CalculationVariables& cv = *dev.cv;
        for (int k = 0; k < cv.mesh.N; ++k) {
            cv.psi[k] = 0.0;
            cv.u[k] = cv.v[k] = 0.0;
            cv.EFn[k] = cv.EFp[k] = 0.0;
        }
        update_psivar(cv);
    }
    // A step of the potential by ln(ratio) across the interval ending at node i.
    void PotentialStep(int i, double ratio) {
        CalculationVariables& cv = *dev.cv;
        for (int k = i; k < cv.mesh.N; ++k) cv.psi[k] = std::log(ratio);
        update_psivar(cv);
    }
    // A uniform single-layer mesh of n nodes that is also the initial mesh.
    void UniformMesh(int n) {
        CalculationVariables& cv = *dev.cv;
        MeshData& m = cv.mesh;
        ASSERT_EQ(m.numberOfLayers, 1);
        m.N = n;
        m.firstPoint[0] = 0;
        m.lastPoint[0] = n - 1;
        m.pointsInLayer[0] = n;
        for (int k = 0; k < n; ++k) {
            m.x[k] = static_cast<double>(k) / (n - 1);
            m.x_m[k] = m.x[k] * schaal.length;
            m.x_um[k] = m.x_m[k] * 1e6;
            if (k + 1 < n) m.h[k] = 1.0 / (n - 1);
        }
        cv.initialMesh = m;
        Full_x_Dependence(cv);
        CreateRecdataStructures(&cv, nullptr);
        CreateMetaRecDataStructure(&cv, nullptr);
        Flat();
    }
    // The input set takes the device's cell, each layer absorbing by the square-root law above its
    // gap (the absorption is taken from the input set), and the light settings are initialised.
    void SquareRootAbsorption() {
        parameterset1.cellParas = dev.input->cellParas;
        for (int l = 0; l < parameterset1.cellParas.numberoflayers; ++l) {
            MaterialParameters& material = parameterset1.cellParas.layer[l].material;
            SetDefaultAbsorptionModel(&material.absorption, l, 2, 63);
            WriteEgInAbsorptionModel(&material.absorption.absorptionmodelA, material.Eg.pureA);
            WriteEgInAbsorptionModel(&material.absorption.absorptionmodelB, material.Eg.pureA);
        }
        InitialiseLightSettings();
    }
    Device dev{{Layer(0.5e-6, 1e22), Layer(0.5e-6, 1e23)}};
};

TEST_F(Refinement, FlatSolutionChangesNothing) {
    const MeshData before = dev.cv->mesh;
    EXPECT_EQ(RecalculateIntervals(*dev.cv), 0);
    EXPECT_EQ(dev.cv->mesh.N, before.N);
    EXPECT_EQ(dev.cv->mesh.x, before.x);
}

struct SplitCase {
    const char* name;
    double ratio;
    int inserted;
};

class IntervalSplit : public Refinement, public ::testing::WithParamInterface<SplitCase> {};

// t = ln(r) / ln(A) - 0.5, at most 5, rounded: the interval is cut into t + 1 equal parts.
TEST_P(IntervalSplit, InsertsTheRoundedCount) {
    CalculationVariables& cv = *dev.cv;
    const MeshData old = cv.mesh;
    const int i = old.firstPoint[1] + 6;
    PotentialStep(i, GetParam().ratio);
    const int m = GetParam().inserted;
    ASSERT_EQ(RecalculateIntervals(cv), m > 0 ? 1 : 0);
    ASSERT_EQ(cv.mesh.N, old.N + m);
    for (int k = 0; k <= m; ++k)
        EXPECT_NEAR(cv.mesh.x[i + k], old.x[i - 1] + (k + 1) * (old.x[i] - old.x[i - 1]) / (m + 1), 1e-15);
    EXPECT_EQ(cv.mesh.firstPoint[1], old.firstPoint[1]);
    EXPECT_EQ(cv.mesh.lastPoint[1], old.lastPoint[1] + m);
    EXPECT_EQ(cv.mesh.pointsInLayer[1], cv.mesh.lastPoint[1] - cv.mesh.firstPoint[1] + 1);
    EXPECT_EQ(cv.mesh.x[cv.mesh.lastPoint[0]], cv.mesh.x[cv.mesh.firstPoint[1]]);
    for (int k = 0; k + 1 < cv.mesh.N; ++k) EXPECT_NEAR(cv.mesh.h[k], cv.mesh.x[k + 1] - cv.mesh.x[k], 1e-16);
    EXPECT_NEAR(cv.mesh.x_um[cv.mesh.N - 1], 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntervalSplit,
                         ::testing::Values(SplitCase{"TenthPowerOfTheMaximumIsCappedAtFive", std::pow(A, 10.0), 5},
                                           SplitCase{"PowerTwoPointTwoGivesTwo", std::pow(A, 2.2), 2},
                                           SplitCase{"RatioTwoGivesOne", 2.0, 1},
                                           SplitCase{"RatioFourGivesTwo", 4.0, 2},
                                           SplitCase{"BelowTheMaximumGivesNone", 1.55, 0}),
                         [](const ::testing::TestParamInfo<SplitCase>& c) { return std::string(c.param.name); });

TEST_F(Refinement, MidpointTakesTheMeanAndCarriersKeepTheirInvariant) {
    CalculationVariables& cv = *dev.cv;
    const MeshData old = cv.mesh;
    for (int k = 0; k < cv.mesh.N; ++k) {
        cv.u[k] = 0.01 * k / cv.mesh.N;  // ratios far below the limit
        cv.v[k] = 0.02 * k / cv.mesh.N;
    }
    const int i = 10;
    PotentialStep(i, 2.0);  // one new node at the middle of the interval
    const auto psi = cv.psi;
    const auto u = cv.u;
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    ASSERT_EQ(cv.mesh.N, old.N + 1);
    EXPECT_NEAR(cv.mesh.x[i], 0.5 * (old.x[i - 1] + old.x[i]), 1e-16);
    EXPECT_NEAR(cv.psi[i], 0.5 * (psi[i - 1] + psi[i]), 1e-15);
    EXPECT_NEAR(cv.u[i], 0.5 * (u[i - 1] + u[i]), 1e-15);
    EXPECT_EQ(cv.psi[i + 1], psi[i]);  // old nodes keep their values
    EXPECT_EQ(cv.u[cv.mesh.N - 1], u[old.N - 1]);
    EXPECT_NEAR(cv.exp_psi[i], std::exp(cv.psi[i]), 1e-15);
    for (int k = 0; k < cv.mesh.N; ++k) {
        EXPECT_NEAR(cv.u[k] + cv.an, std::exp(cv.EFn[k]), 1e-14) << k;
        EXPECT_NEAR(cv.v[k] + cv.ap, std::exp(-cv.EFp[k]), 1e-14) << k;
    }
}

// After every mesh change the node properties and the potential's arrays, which the change takes
// over from the old mesh where their inputs have the same bits, are those formed afresh on the new
// mesh: refined twice and given back.
TEST_F(Refinement, ArraysTakenOverFromTheOldMeshAreThoseFormedAfresh) {
    CalculationVariables& cv = *dev.cv;
    const MeshData start = cv.mesh;
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<CalculationVariables::PerNode> taken;
        for (const psitest::Array a : psitest::kPsiArrays) taken.push_back(cv.*a);
        const CalculationParameters calcTaken = *cv.calcParas;
        ASSERT_EQ(Full_x_Dependence(cv), 0);
        update_psivar(cv);
        const CalculationParameters& c = *cv.calcParas;
        for (int k = 0; k < cv.mesh.N; ++k) {
            for (std::size_t q = 0; q < psitest::kPsiArrays.size(); ++q)
                ASSERT_EQ(bits(taken[q][k]), bits((cv.*psitest::kPsiArrays[q])[k])) << "array " << q << ", node " << k;
            ASSERT_EQ(bits(calcTaken.n0_x[k]), bits(c.n0_x[k])) << k;
            ASSERT_EQ(bits(calcTaken.p0_x[k]), bits(c.p0_x[k])) << k;
            ASSERT_EQ(bits(calcTaken.Ecshift_x[k]), bits(c.Ecshift_x[k])) << k;
            ASSERT_EQ(bits(calcTaken.Evshift_x[k]), bits(c.Evshift_x[k])) << k;
            ASSERT_EQ(bits(calcTaken.Ndop_x[k]), bits(c.Ndop_x[k])) << k;
        }
    };
    PotentialStep(cv.mesh.firstPoint[0] + 9, std::pow(A, 10.0));
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    same("refined");
    const MeshData refined = cv.mesh;
    PotentialStep(cv.mesh.firstPoint[1] + 5, std::pow(A, 12.0));
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    same("refined again");
    ASSERT_EQ(ReturnToMesh(cv, refined), 1);
    same("the first refined mesh again");
    ASSERT_EQ(ReturnToMesh(cv, start), 1);
    same("the first mesh again");
}

// A refined mesh given back for the one before it: the earlier positions and the node parameters
// computed on them again, the potential carried at the nodes they share.
TEST_F(Refinement, ReturnToMeshPutsBackTheEarlierMesh) {
    CalculationVariables& cv = *dev.cv;
    const MeshData old = cv.mesh;
    const CalculationParameters calcBefore = *cv.calcParas;
    const int i = old.firstPoint[1] + 6;
    PotentialStep(i, std::pow(A, 3.0));
    const auto psi = cv.psi;
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    ASSERT_GT(cv.mesh.N, old.N);
    ASSERT_EQ(ReturnToMesh(cv, old), 1);
    const MeshData& m = cv.mesh;
    ASSERT_EQ(m.N, old.N);
    EXPECT_EQ(m.firstPoint, old.firstPoint);
    EXPECT_EQ(m.lastPoint, old.lastPoint);
    EXPECT_EQ(m.pointsInLayer[0], old.pointsInLayer[0]);
    EXPECT_EQ(m.pointsInLayer[1], old.pointsInLayer[1]);
    for (int k = 0; k < old.N; ++k) {
        EXPECT_EQ(m.x[k], old.x[k]) << k;
        EXPECT_DOUBLE_EQ(m.x_um[k], old.x_um[k]) << k;
        EXPECT_EQ(cv.calcParas->n0_x[k], calcBefore.n0_x[k]) << k;
        EXPECT_EQ(cv.calcParas->Eg_x[k], calcBefore.Eg_x[k]) << k;
        EXPECT_NEAR(cv.psi[k], psi[k], 1e-14 * (1.0 + std::fabs(psi[k]))) << k;
        EXPECT_NEAR(cv.exp_psi[k], std::exp(psi[k]), 1e-14 * std::exp(psi[k])) << k;
    }
    for (int k = 0; k + 1 < old.N; ++k) EXPECT_NEAR(m.h[k], old.h[k], 1e-16) << k;
}

// A mesh whose layers do not begin and end where the state's do is refused, the state untouched.
TEST_F(Refinement, ReturnToMeshRefusesAMeshOfOtherLayers) {
    CalculationVariables& cv = *dev.cv;
    const MeshData before = cv.mesh;
    struct Case {
        const char* name;
        void (*change)(MeshData&);
    } cases[] = {
        {"a layer ending elsewhere", [](MeshData& m) { m.x[m.lastPoint[0]] *= 0.999; }},
        {"an interval of no length", [](MeshData& m) { m.x[2] = m.x[1]; }},
        {"a node count beyond the last layer", [](MeshData& m) { ++m.N; }},
        {"a layer of one node", [](MeshData& m) { m.lastPoint[0] = m.firstPoint[0]; }},
    };
    for (const Case& c : cases) {
        MeshData other = before;
        c.change(other);
        EXPECT_EQ(ReturnToMesh(cv, other), -1) << c.name;
        EXPECT_EQ(cv.mesh.N, before.N) << c.name;
        EXPECT_EQ(cv.mesh.x, before.x) << c.name;
    }
}

TEST_F(Refinement, OppositeSignsNeverSubdivide) {
    CalculationVariables& cv = *dev.cv;
    cv.an = 0.0;
    const int i = 12;
    cv.u[i - 1] = -1.0;
    cv.u[i] = 1e6;
    EXPECT_EQ(RecalculateIntervals(cv), 0);
}

TEST_F(Refinement, LastIntervalOfALayerIsNeverSubdivided) {
    CalculationVariables& cv = *dev.cv;
    const int l = cv.mesh.lastPoint[0];
    cv.psi[l] = 20.0;
    update_psivar(cv);
    EXPECT_EQ(RecalculateIntervals(cv), 0);
}

TEST_F(Refinement, MaximumRatioOfOneSubdividesNothing) {
    CalculationVariables& cv = *dev.cv;
    cv.calcParas->convParas.max_ratio = 1.0;
    PotentialStep(8, 100.0);
    EXPECT_EQ(RecalculateIntervals(cv), 0);
}

TEST_F(Refinement, NodeLimitOfAThousand) {
    dev.input->cellParas.numberoflayers = 1;
    ASSERT_EQ(dev.Build(), 0);
    dev.cv->an = dev.cv->ap = 1.0;  // a new build holds no solution: the offsets as SetUp sets them
    UniformMesh(999);
    CalculationVariables& cv = *dev.cv;
    PotentialStep(500, 2.0);
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    EXPECT_EQ(cv.mesh.N, 1000);
    EXPECT_EQ(cv.mesh.lastPoint[0], 999);
    // A thousand nodes and one more needed: refused, nothing changes.
    cv.initialMesh = cv.mesh;
    Flat();
    PotentialStep(300, 2.0);
    const auto psi = cv.psi;
    const MeshData before = cv.mesh;
    EXPECT_EQ(RecalculateIntervals(cv), -1);
    EXPECT_EQ(cv.mesh.N, 1000);
    EXPECT_EQ(cv.mesh.x, before.x);
    EXPECT_EQ(cv.psi, psi);
}

TEST_F(Refinement, RemovesAtMostFourInARowAndKeepsInitialNodes) {
    dev.input->cellParas.numberoflayers = 1;
    ASSERT_EQ(dev.Build(), 0);
    dev.cv->an = dev.cv->ap = 1.0;  // a new build holds no solution: the offsets as SetUp sets them
    UniformMesh(21);
    CalculationVariables& cv = *dev.cv;
    // Only the ends and node 7 belong to the initial mesh.
    MeshData& init = cv.initialMesh;
    init.N = 3;
    init.lastPoint[0] = 2;
    init.x[1] = cv.mesh.x[7];
    init.x[2] = cv.mesh.x[20];
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    // Removed 1-4 (four in a row), 5 kept, 6 removed, 7 kept (initial), 8-11 removed, 12 kept,
    // 13-16 removed, 17 kept, 18-19 removed.
    const std::vector<int> kept = {0, 5, 7, 12, 17, 20};
    ASSERT_EQ(cv.mesh.N, static_cast<int>(kept.size()));
    for (std::size_t j = 0; j < kept.size(); ++j) EXPECT_NEAR(cv.mesh.x[j], kept[j] / 20.0, 1e-15) << j;
}

// A state that alternates between a ramp of the potential across one interval (a ratio of 2: one node
// at its middle) and a flat solution (the node goes again) puts the same node back over and over.
// Within a watch, the refinement that puts it back for the kChurnRefills-th time holds the watch's
// refinements to adding nodes: the node stays. Outside a watch, and once the watch has ended, the
// refinement removes it as always.
TEST_F(Refinement, ANodePutBackOverAndOverStaysWithinAChurnWatch) {
    CalculationVariables& cv = *dev.cv;
    const MeshData start = cv.mesh;
    const int i = start.firstPoint[1] + 6;
    const double x0 = start.x[i - 1], x1 = start.x[i];
    const double middle = 0.5 * (x0 + x1);
    auto ramp = [&] {
        for (int k = 0; k < cv.mesh.N; ++k) cv.psi[k] = std::log(2.0) * std::clamp((cv.mesh.x[k] - x0) / (x1 - x0), 0.0, 1.0);
        update_psivar(cv);
    };
    auto holdsMiddle = [&] { return PointExists(cv.mesh, 1, middle) == 1; };
    auto startMesh = [&] {
        return cv.mesh.N == start.N && std::equal(start.x.begin(), start.x.begin() + start.N, cv.mesh.x.begin());
    };
    // Rounds of ramp and flat; the rounds whose flat state took the node away.
    auto rounds = [&](int count) {
        int removals = 0;
        for (int r = 0; r < count; ++r) {
            ramp();
            EXPECT_GE(RecalculateIntervals(cv), 0);
            EXPECT_TRUE(holdsMiddle()) << r;
            EXPECT_EQ(cv.mesh.N, start.N + 1) << r;
            Flat();
            if (RecalculateIntervals(cv) == 1) ++removals;
            EXPECT_EQ(cv.mesh.N, holdsMiddle() ? start.N + 1 : start.N) << r;
        }
        return removals;
    };
    EXPECT_EQ(rounds(kChurnRefills + 4), kChurnRefills + 4);  // no watch: the node comes and goes every round
    EXPECT_TRUE(startMesh());
    {
        const RefinementChurnWatch watch;
        // The first round's node is new; each later one is put back, the kChurnRefills-th for good.
        EXPECT_EQ(rounds(kChurnRefills + 4), kChurnRefills);
        EXPECT_TRUE(RefinementCoarseningHeld());
        EXPECT_TRUE(holdsMiddle());
        {
            const RefinementChurnWatch inner;  // a watch of its own, which starts unheld
            EXPECT_FALSE(RefinementCoarseningHeld());
        }
        EXPECT_TRUE(RefinementCoarseningHeld());
        Flat();
        EXPECT_EQ(RecalculateIntervals(cv), 0);
        EXPECT_TRUE(holdsMiddle());
    }
    EXPECT_FALSE(RefinementCoarseningHeld());
    Flat();
    EXPECT_EQ(RecalculateIntervals(cv), 1);
    EXPECT_TRUE(startMesh());
}

// Where the solution is flat, nodes that are not nodes of the initial mesh go (at most four in a
// row) and every node of the initial mesh stays, in each layer: here the ends and every fifth node
// of the first layer, the ends and the third and seventh node of the second.
TEST_F(Refinement, EveryLayerKeepsTheNodesOfItsInitialMesh) {
    CalculationVariables& cv = *dev.cv;
    const MeshData old = cv.mesh;
    MeshData& init = cv.initialMesh;
    int n = 0;
    for (int l = 0; l < 2; ++l) {
        init.firstPoint[l] = n;
        for (int k = old.firstPoint[l]; k <= old.lastPoint[l]; ++k) {
            const int j = k - old.firstPoint[l];
            const bool keep = k == old.firstPoint[l] || k == old.lastPoint[l] || (l == 0 ? j % 5 == 0 : j == 3 || j == 7);
            if (keep) init.x[n++] = old.x[k];
        }
        init.lastPoint[l] = n - 1;
        init.pointsInLayer[l] = init.lastPoint[l] - init.firstPoint[l] + 1;
    }
    init.N = n;
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    const MeshData& m = cv.mesh;
    EXPECT_LT(m.N, old.N);
    for (int l = 0; l < 2; ++l) {
        for (int k = init.firstPoint[l]; k <= init.lastPoint[l]; ++k)
            EXPECT_EQ(PointExists(m, l, init.x[k]), 1) << "layer " << l << ", initial node " << k;
        // Between two kept nodes at most four old nodes are gone.
        int gone = 0;
        for (int k = old.firstPoint[l]; k <= old.lastPoint[l]; ++k) {
            gone = PointExists(m, l, old.x[k]) == 1 ? 0 : gone + 1;
            EXPECT_LE(gone, 4) << "layer " << l << ", old node " << k;
        }
    }
}

TEST_F(Refinement, MetastableFractionsAtTheirBoundsStayWithinTheClamps) {
    CalculationVariables& cv = *dev.cv;
    MetaRecData& M = *cv.mrdata[1][0];
    const int first = cv.mesh.firstPoint[1];
    const int i = first + 6;
    ASSERT_GE(M.acceptorFraction.size(), 7u);
    M.acceptorFraction[5] = 0.0;
    M.donorFraction[5] = 1.0;
    M.acceptorFraction[6] = 1.0;
    M.donorFraction[6] = 0.0;
    PotentialStep(i, std::pow(A, 3.0));  // t = 2.5: two or three new nodes
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    const MetaRecData& R = *cv.mrdata[1][0];
    ASSERT_EQ(static_cast<int>(R.acceptorFraction.size()), cv.mesh.pointsInLayer[1]);
    const int added = cv.mesh.N - dev.cv->initialMesh.N;
    for (int j = 5; j <= 6 + added; ++j) {
        for (double f : {R.acceptorFraction[j], R.donorFraction[j]}) {
            EXPECT_GE(f, 1e-100) << j;
            EXPECT_LE(f, 0.999999999999999) << j;
        }
        EXPECT_NEAR(R.acceptorFraction[j] + R.donorFraction[j], 1.0, 2e-15) << j;
    }
    // The new nodes lie between the two clamped ends.
    EXPECT_EQ(R.acceptorFraction[5], 1e-100);
    EXPECT_EQ(R.acceptorFraction[6 + added], 0.999999999999999);
    for (int j = 5; j < 6 + added; ++j) EXPECT_LE(R.acceptorFraction[j], R.acceptorFraction[j + 1]);
    EXPECT_GT(R.acceptorFraction[7], 1e-90);
    EXPECT_LT(R.acceptorFraction[7], 0.99);
}

// At every node of a new mesh the carried arrays are the linear interpolation in the old interval
// that holds the node (the metastable fractions through the logarithm of their ratio), the layer's
// last node a copy: with new nodes in consecutive old intervals of both layers, then with added
// nodes dropped again while others are added elsewhere.
TEST_F(Refinement, EachNewNodeTakesItsValuesFromTheOldIntervalHoldingIt) {
    CalculationVariables& cv = *dev.cv;
    int records = 0;
    for (int l = 0; l < 2; ++l) {
        MetaRecData* M = cv.mrdata[l][0].get();
        if (M == nullptr) continue;
        ++records;
        const auto n = M->acceptorFraction.size();
        for (std::size_t j = 0; j < n; ++j) {
            M->acceptorFraction[j] = 0.1 + 0.8 * static_cast<double>(j * j) / static_cast<double>(n * n) + 0.01 * l;
            M->donorFraction[j] = 1.0 - M->acceptorFraction[j];
        }
    }
    ASSERT_GT(records, 0);
    for (int k = 0; k < cv.mesh.N; ++k) {
        cv.u[k] = 0.01 * k / cv.mesh.N + 1e-3 * std::sin(k);
        cv.v[k] = 0.02 * std::cos(0.3 * k);
    }
    // The potential rises by A^3 across each interval ending at the given nodes.
    auto ramp = [&](const std::vector<int>& ends) {
        double psi = 0.0;
        for (int k = 0; k < cv.mesh.N; ++k) {
            for (int e : ends)
                if (e == k) psi += 3.0 * std::log(A);
            cv.psi[k] = psi;
        }
        update_psivar(cv);
    };
    auto change = [&](const char* step) {
        SCOPED_TRACE(step);
        const MeshData o = cv.mesh;
        const auto psi = cv.psi, u = cv.u, v = cv.v;
        std::vector<std::vector<double>> acceptor(2), donor(2);
        for (int l = 0; l < 2; ++l)
            if (cv.mrdata[l][0] != nullptr) {
                acceptor[l] = cv.mrdata[l][0]->acceptorFraction;
                donor[l] = cv.mrdata[l][0]->donorFraction;
            }
        ASSERT_EQ(RecalculateIntervals(cv), 1);
        const MeshData& nm = cv.mesh;
        for (const auto& [now, was] : {std::pair{&cv.psi, &psi}, std::pair{&cv.u, &u}, std::pair{&cv.v, &v}}) {
            CalculationVariables::PerNode expected{};
            InterpolateAndCopy(expected.data(), was->data(), nm, o, 2);
            for (int j = 0; j < nm.N; ++j) ASSERT_EQ(expected[j], (*now)[j]) << "node " << j;
        }
        for (int l = 0; l < 2; ++l) {
            const MetaRecData* M = cv.mrdata[l][0].get();
            if (M == nullptr) continue;
            const int of = o.firstPoint[l], ol = o.lastPoint[l], nf = nm.firstPoint[l], nl = nm.lastPoint[l];
            ASSERT_EQ(static_cast<int>(M->acceptorFraction.size()), nl - nf + 1);
            const auto F = [&](int k) { return std::log(donor[l][k - of] / acceptor[l][k - of]); };
            for (int j = nf; j < nl; ++j) {
                int k = of;
                while (k + 1 < ol && o.x[k + 1] <= nm.x[j]) ++k;
                const double f = ((nm.x[j] - o.x[k]) * F(k + 1) + (o.x[k + 1] - nm.x[j]) * F(k)) / o.h[k];
                const double a = 1.0 / (1.0 + std::exp(f));
                EXPECT_NEAR(a, M->acceptorFraction[j - nf], 1e-13 * a) << "layer " << l << ", node " << j;
                EXPECT_NEAR(1.0 - a, M->donorFraction[j - nf], 1e-13) << "layer " << l << ", node " << j;
            }
            EXPECT_EQ(acceptor[l].back(), M->acceptorFraction.back());
            EXPECT_EQ(donor[l].back(), M->donorFraction.back());
        }
    };
    const int f0 = cv.mesh.firstPoint[0], f1 = cv.mesh.firstPoint[1];
    ramp({f0 + 3, f0 + 4, f0 + 5, f0 + 6, f0 + 9, f1 + 2, f1 + 3, f1 + 4, f1 + 5});
    change("nodes added in consecutive intervals");
    const int n = cv.mesh.N;
    ramp({cv.mesh.firstPoint[1] + 12, cv.mesh.firstPoint[1] + 13});
    change("added nodes dropped, others added");
    EXPECT_LT(cv.mesh.N, n);
}

TEST_F(Refinement, TabulatedDefectDensityIsKeptAtTheOldNodes) {
    CalculationVariables& cv = *dev.cv;
    CalculationParameters& calc = *cv.calcParas;
    const int l = 1;
    const int first = cv.mesh.firstPoint[l];
    const int n = cv.mesh.pointsInLayer[l];
    // One single level with a density table on the node positions of the layer.
    BulkRecombinationParameters& level = calc.srh[l][0][0];
    level = BulkRecombinationParameters{};
    level.layernumber = l;
    level.numberoflevels = 1;
    level.sigma_n = level.sigma_p = 1e-3;
    level.Nt.law = LAW_TABLE;
    level.Nt.dependence = 1;
    level.Nt.nf = n;
    level.Nt.xlist.resize(n);
    level.Nt.ylist.resize(n);
    for (int k = 0; k < n; ++k) {
        level.Nt.xlist[k] = cv.mesh.x_um[first + k];
        level.Nt.ylist[k] = 1.0 + std::sin(10.0 * cv.mesh.x_um[first + k]);
    }
    calc.srhteller[l] = 1;
    cv.rdata[l][0][0].resize(1);
    r_input_energie(&cv, 0.0, &level, &cv.rdata[l][0][0][0]);
    const MeshData old = cv.mesh;
    const auto Nt = cv.rdata[l][0][0][0].Ntx;

    PotentialStep(first + 6, 4.0);
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    // A second step further on; the nodes of the first refinement stay (their ratios are 4^(1/3)).
    for (int k = first + 22; k < cv.mesh.N; ++k) cv.psi[k] += std::log(2.0);
    update_psivar(cv);
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    ASSERT_EQ(cv.mesh.N, old.N + 3);
    const RecData& R = cv.rdata[l][0][0][0];
    EXPECT_EQ(level.Nt.nf, cv.mesh.pointsInLayer[l]);
    // Every old node is still a node; its density is what it was.
    for (int k = old.firstPoint[l]; k <= old.lastPoint[l]; ++k) {
        int j = cv.mesh.firstPoint[l];
        while (j < cv.mesh.lastPoint[l] && cv.mesh.x[j] < old.x[k]) ++j;
        ASSERT_EQ(cv.mesh.x[j], old.x[k]);
        EXPECT_NEAR(R.Ntx[j], Nt[k], 1e-12 * Nt[k]) << k;
    }
    calc.srhteller[l] = 0;
    cv.rdata[l][0][0].clear();
}

// With G(x) from a file, the profile on the refined mesh is the file's profile at the new nodes.
TEST_F(Refinement, GenerationEqualsAFreshComputationOnTheNewMesh) {
    const std::string file = ::testing::TempDir() + "veldo_refinement_profile.gen";
    {
        std::ofstream out(file);
        out << "0 1e26\n0.4 3e26\n0.7 2e25\n1.0 5e26\n";
    }
    wp.dark = 0;
    wp.generationspecified = 1;
    wp.generationfromfile = 1;
    wp.attenuation = 100.0;
    wp.generationfile = file;
    CalculationVariables& cv = *dev.cv;
    if (cv.gp == nullptr) cv.gp = dev.gen.get();
    ASSERT_EQ(CalculateGenerationFromFileOrFromModel(&cv, cv.gp), 1);
    cv.calcParas->convParas.generation_limit = 1e30;  // the steps of G alone refine nothing
    const int i = cv.mesh.firstPoint[0] + 9;
    PotentialStep(i, std::pow(A, 10.0));
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    const auto G = cv.gp->G;
    ASSERT_EQ(CalculateGenerationFromFileOrFromModel(&cv, cv.gp), 1);
    for (int k = 0; k < cv.mesh.N; ++k) EXPECT_EQ(G[k], cv.gp->G[k]) << k;
    EXPECT_GT(G[i + 2], 0.0);
    wp.dark = 1;
    wp.generationspecified = 0;
    std::remove(file.c_str());
}

// A record summed from two others (the QE sweep's combined light): the refinement forms the state's
// other records on the new mesh first, then the sum once, on the new mesh; without the sum set it
// forms the record itself.
namespace summed {
int calls = 0;
int nodes = 0;
double biasG = -1.0;
const GenerationParameters* bias = nullptr;
void Form(CalculationVariables& cv, GenerationParameters& record) {
    ++calls;
    nodes = cv.mesh.N;
    biasG = bias->G[0];
    record.G.fill(5.0);
}
}  // namespace summed

TEST_F(Refinement, ASummedRecordIsFormedFromTheOthersOnTheNewMesh) {
    CalculationVariables& cv = *dev.cv;
    GenerationParameters bias, total;
    InitialiseGenerationParameters(&bias, nullptr);
    InitialiseGenerationParameters(&total, nullptr);
    bias.G.fill(7.0);  // no light: formed on the new mesh, its G is 0
    cv.gp = &total;
    cv.gpBias = &bias;
    summed::calls = 0;
    summed::bias = &bias;
    SetSummedGeneration(&total, summed::Form);
    const int before = cv.mesh.N;
    PotentialStep(cv.mesh.firstPoint[0] + 9, std::pow(A, 10.0));
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    EXPECT_EQ(1, summed::calls);
    EXPECT_GT(summed::nodes, before);
    EXPECT_EQ(cv.mesh.N, summed::nodes);
    EXPECT_EQ(0.0, summed::biasG);
    EXPECT_EQ(5.0, total.G[0]);
    SetSummedGeneration(nullptr, nullptr);
    total.G.fill(5.0);
    PotentialStep(cv.mesh.firstPoint[1] + 9, std::pow(A, 10.0));
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    EXPECT_EQ(1, summed::calls);
    EXPECT_EQ(0.0, total.G[0]);
    cv.gp = cv.gpBias = nullptr;
}

// The bulk level records of a layer: occupations and optical rates carried by position (a new
// midpoint takes the mean, old nodes and the layer's last node keep their values), the records
// refilled on the new mesh; a layer whose nodes did not change keeps its values.
TEST_F(Refinement, OccupationsAndRatesAreCarriedByPosition) {
    CalculationVariables& cv = *dev.cv;
    CalculationParameters& calc = *cv.calcParas;
    const MeshData old = cv.mesh;
    const int n0 = old.pointsInLayer[0];
    const int n1 = old.pointsInLayer[1];
    for (int l = 0; l < 2; ++l) {
        BulkRecombinationParameters& level = calc.srh[l][0][0];
        level = BulkRecombinationParameters{};
        level.layernumber = l;
        level.numberoflevels = 1;
        level.sigma_n = level.sigma_p = 1e-3;
        level.Nt.dependence = 2;
        level.Nt.pureA = 2.0;
        calc.srhteller[l] = 1;
        cv.rdata[l][0][0].resize(1);
        RecData& R = cv.rdata[l][0][0][0];
        r_input_energie(&cv, 0.0, &level, &R);
        const int n = old.pointsInLayer[l];
        for (int j = 0; j < n; ++j) {
            R.f_t[j] = 0.1 + 0.02 * j + 0.001 * j * j;
            R.een_min_f_t[j] = 1.0 - R.f_t[j];
            R.g_n_max[j] = 3.0 + j * j;
            R.g_p_max[j] = 5.0 * j;
        }
    }
    const RecData before0 = cv.rdata[0][0][0][0];
    const RecData before1 = cv.rdata[1][0][0][0];
    const int i = 6;  // layer-relative: one new node between old nodes 5 and 6 of layer 1
    PotentialStep(old.firstPoint[1] + i, 2.0);
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    ASSERT_EQ(cv.mesh.pointsInLayer[1], n1 + 1);
    ASSERT_EQ(cv.mesh.pointsInLayer[0], n0);

    const RecData& R0 = cv.rdata[0][0][0][0];
    ASSERT_EQ(static_cast<int>(R0.f_t.size()), n0);
    for (int j = 0; j < n0; ++j) {  // up to rounding
        EXPECT_NEAR(R0.f_t[j], before0.f_t[j], 1e-14 * before0.f_t[j]) << j;
        EXPECT_NEAR(R0.g_n_max[j], before0.g_n_max[j], 1e-14 * before0.g_n_max[j]) << j;
    }
    const RecData& R = cv.rdata[1][0][0][0];
    const std::pair<const std::vector<double>*, const std::vector<double>*> arrays[] = {
        {&R.f_t, &before1.f_t},
        {&R.een_min_f_t, &before1.een_min_f_t},
        {&R.g_n_max, &before1.g_n_max},
        {&R.g_p_max, &before1.g_p_max}};
    for (const auto& [now, was] : arrays) {
        ASSERT_EQ(static_cast<int>(now->size()), n1 + 1);
        for (int j = 0; j < i; ++j) EXPECT_NEAR((*now)[j], (*was)[j], 1e-14 * std::fabs((*was)[j])) << j;
        // The midpoint's weights carry the rounding of its position relative to the short interval.
        EXPECT_NEAR((*now)[i], 0.5 * ((*was)[i - 1] + (*was)[i]), 1e-10 * std::fabs((*was)[i])) << i;
        for (int j = i; j < n1 - 1; ++j) EXPECT_NEAR((*now)[j + 1], (*was)[j], 1e-14 * std::fabs((*was)[j])) << j;
        EXPECT_EQ((*now)[n1], (*was)[n1 - 1]);  // the layer's last node: copied
    }
    // The record was refilled on the new mesh: the density at every node of the layer, none beyond.
    const int first = cv.mesh.firstPoint[1];
    for (int k = first; k <= cv.mesh.lastPoint[1]; ++k)
        EXPECT_DOUBLE_EQ(R.Ntx[k], cv.rdata[1][0][0][0].Ntx[first]) << k;
    EXPECT_GT(R.Ntx[first], 0.0);
    for (int l = 0; l < 2; ++l) {
        calc.srhteller[l] = 0;
        cv.rdata[l][0][0].clear();
    }
}

struct LimitCase {
    const char* name;
    bool generation;  // else recombination
    double low;       // the rate left of the step, in units of the limit's rate
    double high;      // the rate right of the step
    int result;
};

class RateLimit : public Refinement, public ::testing::WithParamInterface<LimitCase> {};

// A rate enters the ratio of an interval only where it exceeds its limit on one side at least;
// generation counts by value (a fall to 0 gives the minimum ratio), recombination by magnitude.
TEST_P(RateLimit, RateCountsOnlyAboveItsLimit) {
    const LimitCase c = GetParam();
    CalculationVariables& cv = *dev.cv;
    if (cv.gp == nullptr) cv.gp = dev.gen.get();
    ConvergenceParameters& s = cv.calcParas->convParas;
    s.generation_limit = 1.0;  // uA/cm2
    s.recombination_limit = 1.0;
    cv.gp->G.fill(0.0);
    cv.dc_total.rec.fill(0.0);
    const MeshData& m = cv.mesh;
    const int step = m.firstPoint[0] + 8;
    // The rate whose current over the cell thickness equals the limit (1 uA/cm2 = 0.01 A/m2).
    const double unit = 0.01 / (1.602e-19 * schaal.diffusion * schaal.density[0] / schaal.length);
    for (int k = m.firstPoint[0]; k <= m.lastPoint[0]; ++k) {
        const double g = (k < step ? c.low : c.high) * unit;
        if (c.generation)
            cv.gp->G[k] = g;
        else
            cv.dc_total.rec[k] = -g;
    }
    EXPECT_EQ(RecalculateIntervals(cv), c.result);
    if (c.result == 1) {
        EXPECT_EQ(cv.mesh.N, dev.cv->initialMesh.N + 5);  // ratio 100: five new nodes
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RateLimit,
                         ::testing::Values(LimitCase{"GenerationBelowTheLimitOnBothSides", true, 0.0099, 0.99, 0},
                                           LimitCase{"GenerationAboveTheLimitOnOneSide", true, 0.02, 2.0, 1},
                                           LimitCase{"GenerationFallingToZero", true, 5.0, 0.0, 0},
                                           LimitCase{"RecombinationBelowTheLimitOnBothSides", false, 0.0099, 0.99, 0},
                                           LimitCase{"NegativeRecombinationAboveTheLimit", false, 0.02, 2.0, 1}),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

// The space charge at the edge of a depletion layer: the electrons fall from 0.75 to 0.5 of the
// donors across one interval, a ratio of 1.5 below the maximum, while the space charge doubles
// (0.25 to 0.5 of the doping): t = ln 2 / ln 1.6 - 0.5 rounds to one new node. Under a uniform
// generation well above its limit (its own ratio 1) the space charge counts as in the dark.
struct SpaceChargeCase {
    const char* name;
    double generation;  // in units of the rate whose current over the cell equals the limit
};

class SpaceChargeStep : public Refinement, public ::testing::WithParamInterface<SpaceChargeCase> {};

TEST_P(SpaceChargeStep, DoublingSpaceChargeAddsANode) {
    CalculationVariables& cv = *dev.cv;
    if (cv.gp == nullptr) cv.gp = dev.gen.get();
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const double unit = 0.01 / (1.602e-19 * schaal.diffusion * schaal.density[0] / schaal.length);
    cv.gp->G.fill(0.0);
    cv.dc_total.rec.fill(0.0);
    const int step = m.firstPoint[0] + 8;
    for (int l = 0; l < 2; ++l)
        for (int k = m.firstPoint[l]; k <= m.lastPoint[l]; ++k) {
            const double share = l == 1 ? 1.0 : k < step ? 0.75 : 0.5;
            cv.u[k] = share * c.ND_x[k] / c.n0_x[k] - cv.an;
            cv.gp->G[k] = GetParam().generation * unit;
        }
    const int before = m.N;
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    ASSERT_EQ(cv.mesh.N, before + 1);
    EXPECT_NEAR(cv.mesh.x[step], 0.5 * (cv.initialMesh.x[step - 1] + cv.initialMesh.x[step]), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceChargeStep,
                         ::testing::Values(SpaceChargeCase{"Dark", 0.0}, SpaceChargeCase{"UniformLight", 100.0}),
                         [](const ::testing::TestParamInfo<SpaceChargeCase>& i) { return std::string(i.param.name); });

// The space charge of each node enters the ratios of both intervals beside it, and a layer's first
// interval compares the layer's own first two nodes: a step there, at the start of the second
// layer, and one inside the first layer each add the node they add alone. The last node of the
// first layer holds the space charge (in its layer's unit) of the second layer's smooth part, so a
// ratio formed across the interface would add nothing there.
TEST_F(Refinement, SpaceChargeStepsInsideALayerAndAtItsStartEachAddANode) {
    CalculationVariables& cv = *dev.cv;
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int step = m.firstPoint[0] + 8;
    const int f1 = m.firstPoint[1];
    const int l0 = m.lastPoint[0];
    ASSERT_NEAR(c.ND_x[l0] / c.ND_x[f1 + 1], 1.0, 0.2);  // the same density in each layer's unit
    for (int l = 0; l < 2; ++l)
        for (int k = m.firstPoint[l]; k <= m.lastPoint[l]; ++k) {
            const double share = (l == 0 && k < step) || k == f1 ? 0.5 : 0.75;
            cv.u[k] = share * c.ND_x[k] / c.n0_x[k] - cv.an;
        }
    const MeshData before = m;
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    ASSERT_EQ(cv.mesh.N, before.N + 2);
    EXPECT_NEAR(cv.mesh.x[step], 0.5 * (before.x[step - 1] + before.x[step]), 1e-15);
    EXPECT_NEAR(cv.mesh.x[f1 + 2], 0.5 * (before.x[f1] + before.x[f1 + 1]), 1e-15);
}

// A layer of two nodes has no interior node: however steep the solution, nothing is added.
TEST_F(Refinement, LayerOfTwoNodesStaysAsItIs) {
    dev.input->cellParas.numberoflayers = 1;
    ASSERT_EQ(dev.Build(), 0);
    dev.cv->an = dev.cv->ap = 1.0;  // a new build holds no solution: the offsets as SetUp sets them
    UniformMesh(2);
    PotentialStep(1, 1e6);
    EXPECT_EQ(RecalculateIntervals(*dev.cv), 0);
    EXPECT_EQ(dev.cv->mesh.N, 2);
}

// With G(x) computed from the light, absorption, fluxes and generation of every generation record
// of the state (in use, bias light, probe light) are those of a fresh computation on the new mesh.
TEST_F(Refinement, LightGenerationOfEveryRecordIsRecomputedOnTheNewMesh) {
    const InputParameters saved = parameterset1;
    SquareRootAbsorption();
    wp.dark = 0;
    wp.generationspecified = 0;
    CalculationVariables& cv = *dev.cv;
    GenerationParameters bias, probe;
    GenerationParameters* records[] = {dev.gen.get(), &bias, &probe};
    const double lambdas[][2] = {{450.0, 800.0}, {500.0, 700.0}, {600.0, 1000.0}};
    for (int r = 0; r < 3; ++r) {
        GenerationParameters& g = *records[r];
        g.nlambda = 2;
        g.lambda = {lambdas[r][0], lambdas[r][1]};
        g.watt_lambda = {1.0, 1.0};
        g.incomingFlux_us = {1e21, 2e21};
        g.leftFilter.clear();
        g.rightFilter.clear();
        g.side = r == 1 ? 1 : -1;
    }
    cv.gp = records[0];
    cv.gpBias = records[1];
    cv.gpProbe = records[2];
    cv.calcParas->convParas.generation_limit = 1e30;  // the light alone refines nothing
    auto fresh = [&](GenerationParameters& g) {
        bepaal_alfa(&cv, &g);
        CalculateFluxes(&cv, &g, 0);
        CalculateGeneration(&cv, &g);
    };
    for (GenerationParameters* g : records) fresh(*g);
    const int i = cv.mesh.firstPoint[0] + 9;
    PotentialStep(i, std::pow(A, 10.0));
    ASSERT_EQ(RecalculateIntervals(cv), 1);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        GenerationParameters& g = *records[r];
        const auto G = g.G;
        const auto flux = g.flux;
        fresh(g);
        EXPECT_EQ(flux, g.flux);
        for (int k = 0; k < cv.mesh.N; ++k) EXPECT_EQ(G[k], g.G[k]) << k;
        EXPECT_GT(G[i + 2], 0.0);  // a new node, lit
    }
    cv.gp = cv.gpBias = dev.gen.get();
    cv.gpProbe = nullptr;
    wp.dark = 1;
    parameterset1 = saved;
}

// In a sweep the record of the light holds no flux block, and a new mesh takes what it can from the
// generation of the mesh before (the nodes next to the entry contact, fluxes at unchanged depths).
// After each change (a refinement, a second one elsewhere, the stored mesh again) with light from
// either side, G is the one a fresh record forms on the new mesh, to the bit.
TEST_F(Refinement, LightGenerationAfterEachMeshChangeIsThatOfAFreshRecord) {
    const InputParameters saved = parameterset1;
    SquareRootAbsorption();
    wp.dark = 0;
    wp.generationspecified = 0;
    CalculationVariables& cv = *dev.cv;
    GenerationParameters& g = *dev.gen;
    const int n = 60;
    g.nlambda = n;
    g.lambda.clear();
    for (int i = 0; i < n; ++i) g.lambda.push_back(400.0 + 10.0 * i);
    g.watt_lambda.assign(n, 1.0);
    g.incomingFlux_us.assign(n, 1e21);
    g.leftFilter.clear();
    g.rightFilter.clear();
    cv.gp = cv.gpBias = &g;
    cv.gpProbe = nullptr;
    cv.calcParas->convParas.generation_limit = 1e30;  // the light alone refines nothing
    const MeshData start = cv.mesh;
    long taken = 0;
    for (const int side : {-1, 1}) {
        SCOPED_TRACE(side);
        ASSERT_EQ(ReturnToMesh(cv, start), 1);
        Flat();
        g.side = side;
        g.flux.clear();
        g.generation.clear();
        bepaal_alfa(&cv, &g);
        CalculateGenerationOfLight(&cv, &g, 0);
        auto same = [&](const char* step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(g.flux.empty());
            auto fresh = std::make_unique<GenerationParameters>(g);
            bepaal_alfa(&cv, fresh.get());
            CalculateFluxes(&cv, fresh.get(), 0);
            CalculateGeneration(&cv, fresh.get());
            for (int k = 0; k < cv.mesh.N; ++k)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(g.G[k]), std::bit_cast<std::uint64_t>(fresh->G[k])) << k;
            EXPECT_GT(g.G[cv.mesh.N / 2], 0.0);
        };
        const int before = cv.mesh.N;
        PotentialStep(cv.mesh.firstPoint[0] + 9, std::pow(A, 10.0));
        ASSERT_EQ(RecalculateIntervals(cv), 1);
        ASSERT_GT(cv.mesh.N, before);
        same("refined");
        taken += GenerationFluxesTakenLastCall();
        const MeshData refined = cv.mesh;
        PotentialStep(cv.mesh.firstPoint[1] + 5, std::pow(A, 12.0));
        ASSERT_EQ(RecalculateIntervals(cv), 1);
        same("refined again");
        taken += GenerationFluxesTakenLastCall();
        ASSERT_EQ(ReturnToMesh(cv, refined), 1);
        same("the first refined mesh again");
        EXPECT_GT(GenerationNodesKeptLastCall(), 0);
        taken += GenerationFluxesTakenLastCall();
    }
    EXPECT_GT(taken, 0);
    cv.gp = cv.gpBias = dev.gen.get();
    wp.dark = 1;
    parameterset1 = saved;
}

TEST(PointExists, OnlyExactNodePositionsOfTheLayer) {
    MeshData m;
    m.numberOfLayers = 2;
    m.N = 6;
    m.firstPoint = {0, 3};
    m.lastPoint = {2, 5};
    const double x[] = {0.0, 0.2, 0.5, 0.5, 0.7, 1.0};
    std::copy(std::begin(x), std::end(x), m.x.begin());
    EXPECT_EQ(PointExists(m, 0, 0.0), 1);
    EXPECT_EQ(PointExists(m, 0, 0.5), 1);
    EXPECT_EQ(PointExists(m, 1, 0.5), 1);
    EXPECT_EQ(PointExists(m, 0, 0.3), 0);
    EXPECT_EQ(PointExists(m, 0, 0.7), 0);  // beyond the layer's last node
    EXPECT_EQ(PointExists(m, 1, 1.0), 1);
}

// On a long layer (the search halves it) every node is found, and no position between, before or
// after the layer's nodes, nor one that is not a number, is taken for one.
TEST(PointExists, EveryNodeOfALongLayerAndNothingBetween) {
    MeshData m;
    m.numberOfLayers = 3;
    m.N = 300;
    m.firstPoint = {0, 38, 201};
    m.lastPoint = {37, 200, 299};
    for (int k = 0; k < 300; ++k) m.x[k] = 0.001 * k + 1e-6 * k * k;
    for (int l = 0; l < 3; ++l)
        for (int k = m.firstPoint[l]; k <= m.lastPoint[l]; ++k) {
            EXPECT_EQ(PointExists(m, l, m.x[k]), 1) << l << " " << k;
            EXPECT_EQ(PointExists(m, l, std::nextafter(m.x[k], 1.0)), 0) << l << " " << k;
            EXPECT_EQ(PointExists(m, l, std::nextafter(m.x[k], -1.0)), 0) << l << " " << k;
        }
    EXPECT_EQ(PointExists(m, 1, m.x[37]), 0);   // a node of the layer before
    EXPECT_EQ(PointExists(m, 1, m.x[201]), 0);  // a node of the layer after
    EXPECT_EQ(PointExists(m, 2, std::nan("")), 0);
    EXPECT_EQ(PointExists(m, 7, m.x[0]), 0);
}

TEST(InterpolateAndCopy, IdenticalMeshGivesTheOldValues) {
    MeshData m;
    m.numberOfLayers = 2;
    m.N = 7;
    m.firstPoint = {0, 4};
    m.lastPoint = {3, 6};
    const double x[] = {0.0, 0.1, 0.3, 0.5, 0.5, 0.8, 1.0};
    std::copy(std::begin(x), std::end(x), m.x.begin());
    for (int k = 0; k + 1 < m.N; ++k) m.h[k] = m.x[k + 1] - m.x[k];
    const double src[] = {1.0, -2.0, 3.5, 4.0, 7.0, 8.0, -9.0};
    double dest[7] = {};
    InterpolateAndCopy(dest, src, m, m, 2);
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(dest[k], src[k], 1e-15) << k;
}

}  // namespace
