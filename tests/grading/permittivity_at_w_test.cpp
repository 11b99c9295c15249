// Permittivity look-ups of the N(W) analysis: the table rule and the edge of the space-charge
// layer on a mesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "grading/permittivity_at_w.h"
#include "model/defaults.h"
#include "model/mesh.h"

namespace {

TEST(EpsilonTable, LooksUpLinearlyWithinAndHoldsTheEnds) {
    const double d[] = {0.0, 1.0, 1.0, 3.0};
    const double v[] = {2.0, 4.0, 8.0, 16.0};
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {-0.5, 2.0},                           // before the table: the first value
        {0.0, 2.0},  {0.5, 3.0},  {1.0, 8.0},  // the highest entry at or below x is the second of the pair
        {2.0, 12.0}, {3.0, 16.0}, {7.0, 16.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.expected, WhichEpsilonEffectiveAtCalculatedW(c.x, 4, d, v)) << c.x;
    // Before a first abscissa that repeats, the entry after the repeat is the upper node.
    const double d2[] = {1.0, 1.0, 3.0};
    const double v2[] = {1.0, 5.0, 9.0};
    EXPECT_DOUBLE_EQ((1.0 * 2.5 + 9.0 * -0.5) / 2.0, WhichEpsilonEffectiveAtCalculatedW(0.5, 3, d2, v2));
    // Two entries of one abscissa with nothing after them give the value of the entry at or below
    // x (a permittivity of 0 would give a width of 0 and an infinite doping); one entry gives its
    // value.
    const double d3[] = {1.0, 1.0, 1.0};
    EXPECT_EQ(1.0, WhichEpsilonEffectiveAtCalculatedW(0.5, 2, d3 + 1, v2));
    EXPECT_EQ(1.0, WhichEpsilonEffectiveAtCalculatedW(0.5, 1, d3, v2));
}

class EpsilonAtW : public ::testing::Test {
protected:
    void SetUp() override {
        mesh = std::make_unique<MeshData>();
        // Two layers of 1 um, 11 nodes each, permittivity equal to 10 + position.
        mesh->numberOfLayers = 2;
        for (int l = 0; l < 2; ++l) {
            mesh->firstPoint[static_cast<std::size_t>(l)] = 11 * l;
            mesh->lastPoint[static_cast<std::size_t>(l)] = 11 * l + 10;
            for (int k = 0; k < 11; ++k) {
                const auto s = static_cast<std::size_t>(11 * l + k);
                mesh->x_um[s] = l + 0.1 * k;
                eps[s] = 10.0 + mesh->x_um[s];
            }
        }
        mesh->N = 22;
        nw.epsilonMode = 1;
        nw.constant_epsilon = 3.0;
    }
    std::unique_ptr<MeshData> mesh;
    std::array<double, MAX_NUM_MESHPOINTS> eps{};
    NWAnalysisSettings nw{};
};

TEST_F(EpsilonAtW, EdgeOfTheSpaceChargeLayerBySide) {
    nw.side = -1;
    nw.layer = 1;
    EXPECT_NEAR(11.25, WhichEpsilonAtCalculatedW(nw, *mesh, 0.25, eps.data(), 0), 1e-12);
    EXPECT_EQ(12.0, WhichEpsilonAtCalculatedW(nw, *mesh, 5.0, eps.data(), 0)) << "beyond the right contact";
    nw.side = 1;
    nw.layer = 0;
    EXPECT_NEAR(10.75, WhichEpsilonAtCalculatedW(nw, *mesh, 0.25, eps.data(), 0), 1e-12);
    EXPECT_EQ(10.0, WhichEpsilonAtCalculatedW(nw, *mesh, 3.0, eps.data(), 0)) << "beyond the left contact";
    // Logarithmic between positive values.
    EXPECT_NEAR(std::sqrt(10.7 * 10.8), WhichEpsilonAtCalculatedW(nw, *mesh, 0.25, eps.data(), 1), 1e-12);
}

TEST_F(EpsilonAtW, ConstantModeAndUnknownLayerGiveTheConstant) {
    nw.epsilonMode = 0;
    EXPECT_EQ(3.0, WhichEpsilonAtCalculatedW(nw, *mesh, 0.25, eps.data(), 0));
    nw.epsilonMode = 1;
    for (int layer : {-1, 2, 7}) {
        nw.layer = layer;
        EXPECT_EQ(3.0, WhichEpsilonAtCalculatedW(nw, *mesh, 0.25, eps.data(), 0)) << layer;
    }
}

}  // namespace
