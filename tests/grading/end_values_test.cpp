// End values of the graded profiles of a layer, recomputed from their laws: values at the layer's
// edges and, for a profile graded on the composition, of the pure materials.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "datafiles/paths.h"
#include "grading/laws.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/layer.h"
#include "model/profile.h"
#include "tests/grading/grading_dir_fixture.h"
#include "ui/headless.h"

namespace {

class EndValues : public gradingtest::GradingDirTest {
protected:
    void SetUp() override {
        GradingDirTest::SetUp();
        current_cell.numberoflayers = 1;
        InitialiseLayerParameters(&layer_, 0, 0);
        layer_.material.d = 2.0;  // um, as on the editor side
        current_cell.layer[0].material.d = layer_.material.d;
        gradeComposition(0.2, 0.8);
    }

    // The layer's composition runs linearly from y = a at x = 0 to y = b at x = d.
    void gradeComposition(double a, double b) {
        Profile& g = layer_.composition;
        g.law = LAW_LINEAR;
        g.dependence = DEPENDENCE_POSITION;
        g.left = a;
        g.right = b;
    }
    static void set(Profile& p, int law, int dependence, double a, double b) {
        p.law = law;
        p.dependence = dependence;
        p.pureA = a;
        p.pureB = b;
    }

    LayerParameters layer_;
};

}  // namespace

// A property graded on the composition: its ends are its values at the composition of the
// layer's edges, its pure values those at y = 0 and y = 1, whichever way the composition runs.
TEST_F(EndValues, GradedOnTheCompositionFollowsTheLaw) {
    struct Case {
        const char* what;
        int law;
        double pureA, pureB, par3, par4;
        double y0, y1;  // composition at x = 0 and x = d
        double left, right;
        double atA, atB;  // values at y = 0 and y = 1
    };
    const double logAt02 = std::pow(1e18, 0.8) * std::pow(1e20, 0.2);
    const double logAt08 = std::pow(1e18, 0.2) * std::pow(1e20, 0.8);
    const Case cases[] = {
        {"linear", LAW_LINEAR, 1.0, 2.0, 0, 0, 0.2, 0.8, 1.2, 1.8, 1.0, 2.0},
        {"linear, composition falling", LAW_LINEAR, 1.0, 2.0, 0, 0, 0.8, 0.2, 1.8, 1.2, 1.0, 2.0},
        // 1.0*(1-y) + 2.0*y - 0.5*y*(1-y)
        {"parabolic", LAW_PARABOLIC, 1.0, 2.0, 0.5, 0.0, 0.2, 0.8, 1.12, 1.72, 1.0, 2.0},
        {"parabolic with floor", LAW_PARABOLIC, 1.0, 2.0, 0.5, 1.5, 0.2, 0.8, 1.5, 1.72, 1.5,
         2.0},  // the floor holds at y = 0 too
        {"logarithmic", LAW_LOGARITHMIC, 1e18, 1e20, 0, 0, 0.2, 0.8, logAt02, logAt08, 1e18, 1e20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gradeComposition(c.y0, c.y1);
        Profile& p = layer_.material.Nc;
        set(p, c.law, DEPENDENCE_COMPOSITION, c.pureA, c.pureB);
        p.par3 = c.par3;
        p.par4 = c.par4;
        p.thickness = 1.0;
        RecalculateLeftRightValues(layer_, QUANTITY_NC);
        EXPECT_NEAR(c.left, p.left, 1e-12 * std::fabs(c.left));
        EXPECT_NEAR(c.right, p.right, 1e-12 * std::fabs(c.right));
        EXPECT_NEAR(c.atA, p.pureA, 1e-12 * std::fabs(c.atA));
        EXPECT_NEAR(c.atB, p.pureB, 1e-12 * std::fabs(c.atB));
        EXPECT_DOUBLE_EQ(2.0, p.thickness);
    }
}

TEST_F(EndValues, TableOnTheComposition) {
    Profile& p = layer_.material.eps;
    set(p, LAW_TABLE, DEPENDENCE_COMPOSITION, 0, 0);
    p.xlist = {0.0, 0.5, 1.0};
    p.ylist = {10.0, 12.0, 20.0};
    p.nf = 3;
    RecalculateLeftRightValues(layer_, QUANTITY_EPS);
    EXPECT_DOUBLE_EQ(10.0, p.pureA);
    EXPECT_DOUBLE_EQ(10.0 + 0.2 / 0.5 * 2.0, p.left);   // y = 0.2
    EXPECT_DOUBLE_EQ(12.0 + 0.3 / 0.5 * 8.0, p.right);  // y = 0.8
    EXPECT_DOUBLE_EQ(20.0, p.pureB);
}

// Densities graded on x: laws that keep their ends keep them; the diffusion laws and the table
// give the values at x = 0 and x = d.
TEST_F(EndValues, GradedOnThePosition) {
    const double d = layer_.material.d;

    Profile& nd = layer_.material.Nd;
    set(nd, LAW_EXPONENTIAL, DEPENDENCE_POSITION, 0, 0);
    nd.left = 1e16;
    nd.right = 1e18;
    nd.par3 = 1e14;
    nd.par4 = nd.par5 = 0.1;
    RecalculateLeftRightValues(layer_, QUANTITY_ND);
    EXPECT_NEAR(1e16, nd.left, 1e4);
    EXPECT_NEAR(1e18, nd.right, 1e6);

    // Gaussian of dose 1e12 and width 0.5 from the left: N0 exp(-((x - o)/s)^2), N0 = Q/(s sqrt(pi)/2).
    Profile& na = layer_.material.Na;
    set(na, LAW_DIFFUSION_GAUSS, DEPENDENCE_POSITION, 0, 0);
    na.par3 = 1e12;
    na.par4 = -0.5;
    na.par5 = 0.25;
    RecalculateLeftRightValues(layer_, QUANTITY_NA);
    const double N0 = 1e12 / (0.5 * std::sqrt(std::numbers::pi) / 2.0);
    EXPECT_NEAR(N0 * std::exp(-0.25), na.left, 1e-9 * N0);
    EXPECT_NEAR(N0 * std::exp(-std::pow((d - 0.25) / 0.5, 2)), na.right, 1e-9 * N0);

    // Complementary error function of surface density 1e18 and length 0.4 from the right.
    set(na, LAW_DIFFUSION_ERFC, DEPENDENCE_POSITION, 0, 0);
    na.par3 = 1e18;
    na.par4 = 0.4;
    RecalculateLeftRightValues(layer_, QUANTITY_NA);
    EXPECT_NEAR(1e18 * std::erfc(d / 0.4), na.left, 1e-7 * 1e18 * std::erfc(d / 0.4));
    EXPECT_NEAR(1e18, na.right, 1e3);

    set(nd, LAW_TABLE, DEPENDENCE_POSITION, 0, 0);
    nd.xlist = {0.5, 1.0, 3.0};
    nd.ylist = {1e15, 2e15, 6e15};
    nd.nf = 3;
    RecalculateLeftRightValues(layer_, QUANTITY_ND);
    EXPECT_DOUBLE_EQ(1e15, nd.left);  // held before the first point
    EXPECT_DOUBLE_EQ(2e15 + (d - 1.0) / 2.0 * 4e15, nd.right);
}

// A uniform property takes pure A or pure B from the composition's uniform law; a graded
// composition leaves its ends.
TEST_F(EndValues, UniformPropertyByTheCompositionLaw) {
    struct Case {
        int compositionLaw;
        double expected;
    };
    const Case cases[] = {{LAW_UNIFORM, 3.0}, {LAW_UNIFORM_PURE_B, 5.0}, {LAW_UNIFORM_Y, 3.0}, {LAW_LINEAR, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compositionLaw);
        layer_.composition.law = c.compositionLaw;
        Profile& p = layer_.material.mu_n;
        set(p, LAW_UNIFORM, DEPENDENCE_UNIFORM, 3.0, 5.0);
        p.left = p.right = -1.0;
        RecalculateLeftRightValues(layer_, QUANTITY_MU_N);
        EXPECT_DOUBLE_EQ(c.expected, p.left);
        EXPECT_DOUBLE_EQ(c.expected, p.right);
    }
}

TEST_F(EndValues, QuantitySelectsTheProfiles) {
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        Profile& p = *MaterialProfile(layer_.material, i);
        set(p, LAW_LINEAR, DEPENDENCE_COMPOSITION, 1.0, 2.0);
        p.left = p.right = -1.0;
    }
    for (int q : {int{QUANTITY_COMPOSITION}, int{QUANTITY_NT}, int{QUANTITY_ALPHA}, 99})
        RecalculateLeftRightValues(layer_, q);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i)
        EXPECT_DOUBLE_EQ(-1.0, MaterialProfile(layer_.material, i)->left);

    RecalculateLeftRightValues(layer_, QUANTITY_NA);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const Profile& p = *MaterialProfile(layer_.material, i);
        EXPECT_DOUBLE_EQ(&p == &layer_.material.Na ? 1.2 : -1.0, p.left) << i;
    }

    RecalculateLeftRightValues(layer_, -1);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const Profile& p = *MaterialProfile(layer_.material, i);
        EXPECT_DOUBLE_EQ(1.2, p.left) << i;
        EXPECT_DOUBLE_EQ(1.8, p.right) << i;
        EXPECT_DOUBLE_EQ(2.0, p.thickness) << i;
    }
}

// Grading files hold SI values; the end values are in display units.
TEST_F(EndValues, FileLawValuesInDisplayUnits) {
    Profile& nd = layer_.material.Nd;
    set(nd, LAW_FROM_FILE, DEPENDENCE_POSITION, 0, 0);
    nd.gradingfile = write("nd.grd", "interpolation: lin\n0 1e22\n2 3e22\n");
    RecalculateLeftRightValues(layer_, QUANTITY_ND);
    EXPECT_EQ(full("nd.grd"), nd.gradingfile);
    EXPECT_NEAR(1e16, nd.left, 1e4);  // 1e22 /m3 = 1e16 /cm3
    EXPECT_NEAR(3e16, nd.right, 1e4);
    EXPECT_DOUBLE_EQ(0.0, nd.pureA);  // only Nt profiles take their pure values from a file on x

    Profile& mu = layer_.material.mu_n;
    set(mu, LAW_FROM_FILE, DEPENDENCE_COMPOSITION, 0, 0);
    mu.gradingfile = write("mu.grd", "0 0.01\n1 0.03\n");
    RecalculateLeftRightValues(layer_, QUANTITY_MU_N);
    EXPECT_NEAR(100.0, mu.pureA, 1e-9);  // m2/Vs to cm2/Vs
    EXPECT_NEAR((0.01 + 0.2 * 0.02) * 1e4, mu.left, 1e-9);
    EXPECT_NEAR((0.01 + 0.8 * 0.02) * 1e4, mu.right, 1e-9);
    EXPECT_NEAR(300.0, mu.pureB, 1e-9);
    EXPECT_TRUE(messages().empty());
}

// The composition's own grading file gives its end values once; later recomputations use them
// even when the file has changed, until its state is reset.
TEST_F(EndValues, CompositionFileReadOnce) {
    Profile& g = layer_.composition;
    g.law = LAW_FROM_FILE;
    g.dependence = DEPENDENCE_POSITION;
    g.left = g.right = -1.0;
    g.gradingfile = write("y.grd", "0 0.1\n1 0.3\n2 0.9\n");
    Profile& eg = layer_.material.Eg;
    set(eg, LAW_LINEAR, DEPENDENCE_COMPOSITION, 1.0, 2.0);

    RecalculateLeftRightValues(layer_, QUANTITY_EG);
    EXPECT_EQ(full("y.grd"), g.gradingfile);
    EXPECT_DOUBLE_EQ(0.1, g.left);
    EXPECT_DOUBLE_EQ(0.9, g.right);
    EXPECT_DOUBLE_EQ(0.0, g.pureA);
    EXPECT_DOUBLE_EQ(1.0, g.pureB);
    EXPECT_EQ(1, g.filestate & 1);
    EXPECT_DOUBLE_EQ(1.1, eg.left);
    EXPECT_DOUBLE_EQ(1.9, eg.right);

    write("y.grd", "0 0.5\n2 0.5\n");
    RecalculateLeftRightValues(layer_, QUANTITY_EG);
    EXPECT_DOUBLE_EQ(0.1, g.left);
    EXPECT_DOUBLE_EQ(1.1, eg.left);

    g.filestate = 0;
    RecalculateLeftRightValues(layer_, QUANTITY_EG);
    EXPECT_DOUBLE_EQ(0.5, g.left);
    EXPECT_DOUBLE_EQ(1.5, eg.left);
    EXPECT_DOUBLE_EQ(1.5, eg.right);
}

TEST_F(EndValues, MissingFileGivesZeroWithAMessage) {
    Profile& nd = layer_.material.Nd;
    set(nd, LAW_FROM_FILE, DEPENDENCE_POSITION, 0, 0);
    nd.left = nd.right = 7.0;
    nd.gradingfile = "absent.grd";
    RecalculateLeftRightValues(layer_, QUANTITY_ND);
    EXPECT_DOUBLE_EQ(0.0, nd.left);
    EXPECT_DOUBLE_EQ(0.0, nd.right);
    EXPECT_FALSE(messages().empty());
}

TEST_F(EndValues, NtProfile) {
    Profile& nt = layer_.srh[0][0].Nt;
    set(nt, LAW_LINEAR, DEPENDENCE_COMPOSITION, 1e14, 1e16);
    RecalculateLeftRightNtValue(nt, layer_);
    EXPECT_DOUBLE_EQ(0.8e14 + 0.2e16, nt.left);
    EXPECT_DOUBLE_EQ(0.2e14 + 0.8e16, nt.right);
    EXPECT_DOUBLE_EQ(2.0, nt.thickness);

    // On x from a file: SI densities turned into 1/cm3, and the pure values follow the ends.
    set(nt, LAW_FROM_FILE, DEPENDENCE_POSITION, 0, 0);
    nt.gradingfile = write("nt.grd", "0 1e20\n2 1e22\n");
    RecalculateLeftRightNtValue(nt, layer_);
    EXPECT_NEAR(1e14, nt.left, 1e2);
    EXPECT_NEAR(1e16, nt.right, 1e4);
    EXPECT_DOUBLE_EQ(nt.left, nt.pureA);
    EXPECT_DOUBLE_EQ(nt.right, nt.pureB);

    // Uniform in a pure-B layer.
    layer_.composition.law = LAW_UNIFORM_PURE_B;
    set(nt, LAW_UNIFORM, DEPENDENCE_UNIFORM, 1e14, 3e14);
    RecalculateLeftRightNtValue(nt, layer_);
    EXPECT_DOUBLE_EQ(3e14, nt.left);
    EXPECT_DOUBLE_EQ(3e14, nt.right);
}
