// The grading request without any panel: the decision table of the graded quantities, the laws a
// ring offers, the evaluation step of a recalculation and the densities a uniform composition
// regrades.
#include "grading/grading_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "grading/grading_file.h"
#include "grading/laws.h"
#include "model/layer.h"
#include "tests/grading/grading_dir_fixture.h"

namespace {

bool Offers(const GradingInfo& r, int law) {
    for (const auto& item : OfferedGradingLaws(r))
        if (item.second == law) return true;
    return false;
}

LayerParameters Layer(double d = 1.0) {
    LayerParameters layer;
    InitialiseLayerParameters(&layer, 0, 0);
    layer.name = "absorber";
    layer.material.d = d;
    return layer;
}

}  // namespace

// A linear band gap between pure A 1.0 eV and pure B 1.6 eV on a layer whose composition runs from
// 0.2 to 0.8: the end values are those of the law at y = 0.2 and 0.8, and the marks stand there.
TEST(GradingEvaluation, LinearBandGapOnCompositionTakesItsEndsAtTheLayersCompositions) {
    Profile p;
    p.law = LAW_LINEAR;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.quantity = QUANTITY_EG;
    p.pureA = 1.0;
    p.pureB = 1.6;
    const auto x = GradingAbscissae(0.0, 1.0);
    std::array<double, GRADING_CURVE_POINTS> y{};
    const GradingEvaluation e = EvaluateGradingStep(p, x.data(), y.data(), GRADING_CURVE_POINTS, 1, {0.2, 0.8, 1.0});
    ASSERT_TRUE(e.ok);
    EXPECT_NEAR(1.12, p.left, 1e-12);
    EXPECT_NEAR(1.48, p.right, 1e-12);
    EXPECT_DOUBLE_EQ(1.0, p.pureA);
    EXPECT_DOUBLE_EQ(1.6, p.pureB);
    EXPECT_DOUBLE_EQ(0.2, e.markLeft);
    EXPECT_DOUBLE_EQ(0.8, e.markRight);
    for (std::size_t i = 0; i < x.size(); i += 50) EXPECT_NEAR(1.0 + 0.6 * x[i], y[i], 1e-12);
}

// Parabolic on position: y = yL fA + yR fB - b fA fB, so 1.0, 1.6 and b 0.2 give 1.25 in the middle
// of a 1 um layer; the ends come from the law at 0 and d.
TEST(GradingEvaluation, ParabolicBandGapOnPositionFollowsItsClosedForm) {
    Profile p;
    p.law = LAW_PARABOLIC;
    p.dependence = DEPENDENCE_POSITION;
    p.quantity = QUANTITY_EG;
    p.left = 1.0;
    p.right = 1.6;
    p.par3 = 0.2;
    const auto x = GradingAbscissae(0.0, 1.0);
    std::array<double, GRADING_CURVE_POINTS> y{};
    const GradingEvaluation e = EvaluateGradingStep(p, x.data(), y.data(), GRADING_CURVE_POINTS, 1, {0.0, 0.0, 1.0});
    ASSERT_TRUE(e.ok);
    EXPECT_NEAR(1.25, y[250], 1e-12);
    for (std::size_t i = 0; i < x.size(); i += 25) {
        const double fB = x[i], fA = 1.0 - fB;
        EXPECT_NEAR(1.0 * fA + 1.6 * fB - 0.2 * fA * fB, y[i], 1e-12);
    }
    EXPECT_NEAR(1.0, p.left, 1e-12);
    EXPECT_NEAR(1.6, p.right, 1e-12);
    EXPECT_DOUBLE_EQ(0.0, e.markLeft);
    EXPECT_DOUBLE_EQ(1.0, e.markRight);
}

TEST(GradingEvaluation, AbscissaeSpanTheAxisIn500Steps) {
    const auto x = GradingAbscissae(150.0, 900.0);
    EXPECT_EQ(501u, x.size());
    EXPECT_DOUBLE_EQ(150.0, x.front());
    EXPECT_DOUBLE_EQ(900.0, x.back());
    EXPECT_DOUBLE_EQ(150.0 + 100 * 1.5, x[100]);
}

// The factors that turn a value from a grading file (SI) into the panel's units.
TEST(GradingUnits, FileValuesAreShownInPanelUnits) {
    const struct {
        int quantity;
        double factor;
    } cases[] = {{QUANTITY_NC, 1e-6},    {QUANTITY_NV, 1e-6},  {QUANTITY_VTH_N, 100.0},     {QUANTITY_VTH_P, 100.0},
                 {QUANTITY_MU_N, 1e4},   {QUANTITY_MU_P, 1e4}, {QUANTITY_ND, 1e-6},         {QUANTITY_NA, 1e-6},
                 {QUANTITY_NT, 1e-6},    {QUANTITY_KRAD, 1e6}, {QUANTITY_CN_AUGER, 1e12},   {QUANTITY_CP_AUGER, 1e12},
                 {QUANTITY_ALPHA, 0.01}, {QUANTITY_EG, 1.0},   {QUANTITY_COMPOSITION, 1.0}, {QUANTITY_MASSN, 1.0},
                 {QUANTITY_NONE, 1.0}};
    for (const auto& c : cases) {
        Profile p;
        p.quantity = c.quantity;
        double v[2] = {2.0, -3.0};
        Convert_m_To_cm_Units(p, v, 2);
        EXPECT_DOUBLE_EQ(2.0 * c.factor, v[0]) << c.quantity;
        EXPECT_DOUBLE_EQ(-3.0 * c.factor, v[1]) << c.quantity;
    }
}

class GradingFileEvaluation : public gradingtest::GradingDirTest {};

// A file-graded ND in 1/m3 is plotted in 1/cm3 and a file-graded mobility in m2/Vs in cm2/Vs; both
// end values come from the file and pureA, pureB follow left and right on position.
TEST_F(GradingFileEvaluation, FileValuesArePlottedInPanelUnits) {
    const struct {
        int quantity;
        double si;
        double shown;
    } cases[] = {{QUANTITY_ND, 1e22, 1e16}, {QUANTITY_MU_N, 8e-3, 80.0}};
    for (const auto& c : cases) {
        const std::string name = write("flat" + std::to_string(c.quantity) + ".grd",
                                       "0\t" + std::to_string(c.si) + "\n1\t" + std::to_string(c.si) + "\n");
        Profile p;
        p.law = LAW_FROM_FILE;
        p.dependence = DEPENDENCE_POSITION;
        p.quantity = c.quantity;
        p.gradingfile = name;
        const auto x = GradingAbscissae(0.0, 1.0);
        std::array<double, GRADING_CURVE_POINTS> y{};
        ASSERT_TRUE(EvaluateGradingStep(p, x.data(), y.data(), GRADING_CURVE_POINTS, 1, {0.0, 0.0, 1.0}).ok);
        for (double v : {y.front(), y[250], y.back(), p.left, p.right, p.pureA, p.pureB})
            EXPECT_NEAR(c.shown, v, 1e-9 * c.shown) << c.quantity;
    }
    EXPECT_TRUE(messages().empty());
}

// A missing grading file: no curve, the end values stay, the reader's message is the only one.
TEST_F(GradingFileEvaluation, MissingFileLeavesCurveAndEndValuesUntouched) {
    Profile p;
    p.law = LAW_FROM_FILE;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.quantity = QUANTITY_EG;
    p.gradingfile = "absent.grd";
    p.pureA = 1.1;
    p.pureB = 1.7;
    p.left = 1.2;
    p.right = 1.3;
    const auto x = GradingAbscissae(0.0, 1.0);
    std::array<double, GRADING_CURVE_POINTS> y;
    y.fill(-7.0);
    EXPECT_FALSE(EvaluateGradingStep(p, x.data(), y.data(), GRADING_CURVE_POINTS, 1, {0.2, 0.8, 1.0}).ok);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v == -7.0; }));
    EXPECT_EQ(1.1, p.pureA);
    EXPECT_EQ(1.7, p.pureB);
    EXPECT_EQ(1.2, p.left);
    EXPECT_EQ(1.3, p.right);
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(std::string::npos, messages().back().find("absent.grd"));
}

// While a request is open the file is read once: removing it after the first evaluation does not
// change the next ones; after the request the file is read again.
TEST_F(GradingFileEvaluation, OneRequestReadsItsFileOnce) {
    const std::string name = write("once.grd", "0\t1.0\n1\t2.0\n");
    Profile p;
    p.law = LAW_FROM_FILE;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.quantity = QUANTITY_EG;
    p.gradingfile = name;
    const double x[3] = {0.0, 0.5, 1.0};
    double y[3] = {};
    {
        GradingFileRequestScope request;
        interpolation(p, x, y, 0, 3);
        std::filesystem::remove(full(name));
        y[1] = 0.0;
        interpolation(p, x, y, 0, 3);
        EXPECT_DOUBLE_EQ(1.5, y[1]);
        EXPECT_TRUE(messages().empty());
    }
    Profile q = p;
    EXPECT_FALSE(GradingFileUsable(q));
}

// The decision table: which quantity a ring grades, on what, with which laws and labels.
TEST(GradingRequest, RingsMakeTheirRequests) {
    LayerParameters layer = Layer();
    layer.material.Eg.pureA = 1.5;
    layer.material.Eg.pureB = 1.0;
    layer.material.absorption.absorptiongrading.par3 = 320.0;
    layer.material.absorption.absorptiongrading.par4 = 260.0;
    layer.material.absorption.absorptiongrading.law = LAW_ALPHA_INTERPOLATION;

    GradingRingState ring;
    ring.layerName = "absorber";
    ring.thickness = 2.0;

    // A band gap: graded on y, read-only ends, uniform offered only for equal values.
    ring.quantity = QUANTITY_EG;
    ring.law = LAW_LINEAR;
    ring.valueA = 1.0;
    ring.valueB = 1.6;
    GradingPanelLook look;
    GradingInfo r = IdentifyGradedRequest(ring, layer, &look);
    EXPECT_EQ(QUANTITY_EG, r.quantity);
    EXPECT_EQ(DEPENDENCE_COMPOSITION, r.profile.dependence);
    EXPECT_EQ(1, layer.gradingOfProperty);
    EXPECT_EQ("composition y", r.xName);
    EXPECT_DOUBLE_EQ(1.0, r.xMax);
    EXPECT_FALSE(look.editable);
    EXPECT_EQ("Change in Cell Panel !", look.hint);
    EXPECT_EQ("Eg of pure A material: Eg(y=0), [eV]", look.labelA);
    EXPECT_EQ("Eg right: Eg(x=d), [eV]", look.labelRight);
    EXPECT_EQ("Layer \"absorber\" : setting the property band gap Eg(y) as a function of composition y", look.title);
    EXPECT_FALSE(Offers(r, LAW_UNIFORM));
    EXPECT_TRUE(Offers(r, LAW_EFFECTIVE_MEDIUM));
    EXPECT_FALSE(Offers(r, LAW_DIFFUSION_GAUSS));
    EXPECT_FALSE(Offers(r, LAW_TABLE));
    ring.valueB = 1.0;
    r = IdentifyGradedRequest(ring, layer, nullptr);
    EXPECT_EQ(LAW_UNIFORM, OfferedGradingLaws(r).front().second);

    // ND on position: editable ends over the layer thickness, diffusion laws, no effective medium.
    ring.quantity = QUANTITY_ND;
    ring.mode = DEPENDENCE_POSITION;
    ring.valueA = 1e16;
    ring.valueB = 1e17;
    r = IdentifyGradedRequest(ring, layer, &look);
    EXPECT_EQ(1, layer.gradingOverPosition);
    EXPECT_TRUE(look.editable);
    EXPECT_EQ(1e16, r.profile.left);
    EXPECT_EQ(1e17, r.profile.right);
    EXPECT_DOUBLE_EQ(2.0, r.xMax);
    EXPECT_EQ("ND at left  side of layer: ND(x=0), [1/cm3]", look.labelA);
    EXPECT_TRUE(Offers(r, LAW_DIFFUSION_GAUSS));
    EXPECT_TRUE(Offers(r, LAW_DIFFUSION_ERFC));
    EXPECT_FALSE(Offers(r, LAW_EFFECTIVE_MEDIUM));
    // ... and back on composition: the reverse.
    ring.mode = DEPENDENCE_COMPOSITION;
    r = IdentifyGradedRequest(ring, layer, &look);
    EXPECT_FALSE(Offers(r, LAW_DIFFUSION_GAUSS));
    EXPECT_TRUE(Offers(r, LAW_EFFECTIVE_MEDIUM));
    EXPECT_EQ("ND of pure A material: ND(y=0), [1/cm3]", look.labelA);

    // Nt of the metastable defect 2 and of bulk defect 3.
    ring.quantity = QUANTITY_NT;
    ring.panel = GRADING_FROM_METASTABLE_DEFECT;
    ring.defectNumber = 2;
    r = IdentifyGradedRequest(ring, layer, nullptr);
    EXPECT_EQ(1, r.metastableIndex);
    EXPECT_EQ(101, r.defectIndex);
    ring.panel = GRADING_FROM_BULK_DEFECT;
    ring.defectNumber = 3;
    r = IdentifyGradedRequest(ring, layer, nullptr);
    EXPECT_EQ(-1, r.metastableIndex);
    EXPECT_EQ(2, r.defectIndex);

    // The composition: on position, laws 0, 10 and 11 first; law 11 averages the two ends.
    ring.panel = GRADING_FROM_LAYER;
    ring.quantity = QUANTITY_COMPOSITION;
    ring.law = LAW_UNIFORM_Y;
    layer.composition.left = 0.2;
    layer.composition.right = 0.6;
    r = IdentifyGradedRequest(ring, layer, &look);
    EXPECT_EQ(0, layer.gradingOfProperty);
    EXPECT_DOUBLE_EQ(0.4, r.profile.left);
    EXPECT_DOUBLE_EQ(0.4, r.profile.right);
    EXPECT_TRUE(look.editable);
    EXPECT_EQ(0, look.format);
    EXPECT_EQ(4, look.precision);
    const auto items = OfferedGradingLaws(r);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(LAW_UNIFORM, items[0].second);
    EXPECT_EQ(LAW_UNIFORM_PURE_B, items[1].second);
    EXPECT_EQ(LAW_UNIFORM_Y, items[2].second);
    EXPECT_FALSE(Offers(r, LAW_EFFECTIVE_MEDIUM));

    // The absorption: only alpha interpolation, cut-offs 1239.977/Eg and the wavelength range.
    ring.quantity = QUANTITY_ALPHA;
    ring.law = LAW_ALPHA_INTERPOLATION;
    r = IdentifyGradedRequest(ring, layer, &look);
    const auto alpha = OfferedGradingLaws(r);
    ASSERT_EQ(1u, alpha.size());
    EXPECT_EQ("alpha interpolation", alpha[0].first);
    EXPECT_NEAR(1239.977 / 1.5, r.profile.pureA, 1e-9);
    EXPECT_NEAR(1239.977, r.profile.pureB, 1e-9);
    EXPECT_DOUBLE_EQ(250.0, r.xMin);   // 50 trunc(260/50)
    EXPECT_DOUBLE_EQ(1250.0, r.xMax);  // 50 trunc(1239.977/50) + 50
    EXPECT_EQ("Change in Cell Panel (band gaps)!", look.hint);
}

TEST(GradingRequest, StoredProfilesOfTheLayer) {
    LayerParameters layer = Layer();
    layer.srhteller = 2;
    layer.composition.par3 = 1.0;
    layer.material.mu_p.par3 = 2.0;
    layer.srh[1][0].Nt.par3 = 3.0;
    layer.metadefect[1].NtProfile.par3 = 4.0;
    layer.material.absorption.absorptiongrading.par3 = 5.0;
    const struct {
        int quantity, defect, metastable;
        double par3;
    } cases[] = {{QUANTITY_COMPOSITION, -1, -1, 1.0}, {QUANTITY_MU_P, -1, -1, 2.0},
                 {QUANTITY_NT, 1, -1, 3.0},           {QUANTITY_NT, 101, 1, 4.0},
                 {QUANTITY_ALPHA, -1, -1, 5.0},       {QUANTITY_NT, 101, -1, -9.0},
                 {QUANTITY_NT, -1, -1, -9.0},         {27, -1, -1, -9.0}};
    for (const auto& c : cases) {
        Profile p;
        p.par3 = -9.0;
        GetProfileFromLayer(&p, &layer, c.quantity, c.defect, c.metastable);
        EXPECT_EQ(c.par3, p.par3) << c.quantity << " " << c.defect << " " << c.metastable;
    }
    Profile p;
    GetProfileFromLayer(&p, nullptr, QUANTITY_EG, -1, -1);
    layer.gradingOfProperty = 1;
    EXPECT_EQ(1, GetGradingType(&layer));
}

// A uniform composition regrades the densities graded on y (and only asks when one is).
TEST(CompositionChange, UniformCompositionRegradesDensities) {
    for (int law : {LAW_UNIFORM, LAW_UNIFORM_PURE_B}) {
        LayerParameters layer = Layer();
        layer.srhteller = 2;
        auto set = [](Profile& p, int dependence, double a, double b) {
            p.dependence = dependence;
            p.law = LAW_LINEAR;
            p.pureA = a;
            p.pureB = b;
            p.left = a;
            p.right = b;
        };
        for (auto& level : layer.srh[0]) set(level.Nt, DEPENDENCE_COMPOSITION, 1e14, 1e15);
        for (auto& level : layer.srh[1]) set(level.Nt, DEPENDENCE_POSITION, 2e14, 2e15);
        set(layer.material.Nd, DEPENDENCE_COMPOSITION, 1e16, 1e17);
        set(layer.material.Na, DEPENDENCE_POSITION, 3e16, 3e17);
        set(layer.metadefect[0].NtProfile, DEPENDENCE_COMPOSITION, 5e13, 5e14);
        set(layer.metadefect[1].NtProfile, DEPENDENCE_POSITION, 6e13, 6e14);
        EXPECT_EQ(1, CompositionChangeRegradesDensities(law, layer));
        EXPECT_EQ(0, CompositionChangeRegradesDensities(LAW_UNIFORM_Y, layer));
        EXPECT_EQ(0, CompositionChangeRegradesDensities(LAW_LINEAR, layer));

        const bool A = law == LAW_UNIFORM;
        ApplyCompositionChangeToDensities(layer, law);
        const Profile& nt0 = layer.srh[0][0].Nt;
        EXPECT_EQ(DEPENDENCE_UNIFORM, nt0.dependence);
        EXPECT_EQ(LAW_UNIFORM, nt0.law);
        for (double v : {nt0.pureA, nt0.pureB, nt0.left, nt0.right}) EXPECT_EQ(A ? 1e14 : 1e15, v);
        const Profile& nt1 = layer.srh[1][0].Nt;
        EXPECT_EQ(DEPENDENCE_POSITION, nt1.dependence);
        EXPECT_EQ(LAW_LINEAR, nt1.law);
        EXPECT_EQ(A ? 2e14 : 2e15, nt1.pureA);
        EXPECT_EQ(A ? 2e14 : 2e15, nt1.pureB);
        EXPECT_EQ(DEPENDENCE_UNIFORM, layer.material.Nd.dependence);
        EXPECT_EQ(A ? 1e16 : 1e17, layer.material.Nd.left);
        EXPECT_EQ(A ? 1e16 : 1e17, layer.material.Nd.right);
        EXPECT_EQ(DEPENDENCE_POSITION, layer.material.Na.dependence);
        EXPECT_EQ(3e16, layer.material.Na.left);
        EXPECT_EQ(3e17, layer.material.Na.right);
        EXPECT_EQ(A ? 3e16 : 3e17, layer.material.Na.pureB);
        EXPECT_EQ(DEPENDENCE_UNIFORM, layer.metadefect[0].NtProfile.dependence);
        EXPECT_EQ(A ? 5e13 : 5e14, layer.metadefect[0].NtProfile.pureB);
        EXPECT_EQ(DEPENDENCE_POSITION, layer.metadefect[1].NtProfile.dependence);
        EXPECT_EQ(6e14, layer.metadefect[1].NtProfile.pureB);
    }
}

TEST(CompositionChange, NothingOnYMeansNoQuestion) {
    LayerParameters layer = Layer();
    layer.material.Nd.dependence = DEPENDENCE_UNIFORM;
    layer.material.Na.dependence = DEPENDENCE_POSITION;
    for (auto& m : layer.metadefect) m.NtProfile.dependence = DEPENDENCE_UNIFORM;
    layer.srhteller = 1;
    layer.srh[0][0].Nt.dependence = DEPENDENCE_UNIFORM;
    layer.srh[1][0].Nt.dependence = DEPENDENCE_COMPOSITION;  // not one of the layer's defects
    EXPECT_EQ(0, CompositionChangeRegradesDensities(LAW_UNIFORM, layer));
    layer.srhteller = 2;
    EXPECT_EQ(1, CompositionChangeRegradesDensities(LAW_UNIFORM_PURE_B, layer));
}
