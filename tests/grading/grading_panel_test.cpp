// The grading panel and the grading request of a law ring, driven as a user drives them (headless
// actions), checked against the closed forms of the laws.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grading/grading_controls_panel.h"
#include "grading/grading_file.h"
#include "grading/grading_panel.h"
#include "grading/grading_request.h"
#include "grading/laws.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_gradingpanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

class GradingPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
        dir_ = std::filesystem::temp_directory_path() /
               ("veldo_grading_panel_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "grading");
        SetVELDODirectories(dir_.string());
        InitialiseLayerParameters(&layer, 0, 0);
        layer.name = "absorber";
        layer.material.d = 1.0;
        layer.composition.left = 0.2;
        layer.composition.right = 0.8;
        layer.composition.law = LAW_LINEAR;
        CurrentEDistribution = EnergyDistribution{};
        gradingPanelHooks = GradingPanelHooks{};
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }
    int P() const { return gradingpanelhandle; }
    void Open(GradingRingState ring) {
        ring.layerName = layer.name;
        ring.thickness = layer.material.d;
        GradingPanelLook look;
        request = IdentifyGradedRequest(ring, layer, &look);
        PrepareGradingPanel(request, &layer, &look);
    }
    void Commit(int control, double value) {
        ui::SetCtrlVal(P(), control, value);
        ui::DispatchControlEvent(P(), control, ui::EVENT_COMMIT);
    }
    void Choose(int law) {
        ui::SetCtrlVal(P(), GRADINGPANEL_LAW, law);
        ui::DispatchControlEvent(P(), GRADINGPANEL_LAW, ui::EVENT_COMMIT);
    }
    // A scripted user action on the grading panel: set the control (when a value is given), commit.
    void Act(int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = P();
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    void Act(int control, const ui::Value& value) {
        ui::HeadlessBackend::UserAction a;
        a.panel = P();
        a.control = control;
        a.hasValue = true;
        a.value = value;
        ui::Headless()->pushUserAction(a);
    }
    double Get(int control) {
        double v = 0.0;
        ui::GetCtrlVal(P(), control, v);
        return v;
    }
    std::string LabelOf(int control) {
        std::string s;
        ui::GetCtrlAttributeString(P(), control, ui::ATTR_LABEL_TEXT, s);
        return s;
    }
    // The grading curves of the graph (the 501-point plots), in drawing order.
    std::vector<const ui::PlotInfo*> Curves() {
        std::vector<const ui::PlotInfo*> curves;
        for (int h : ui::GetGraphPlots(P(), GRADINGPANEL_GRAPH)) {
            const ui::PlotInfo* info = ui::GetPlotInfo(P(), GRADINGPANEL_GRAPH, h);
            if (info != nullptr && info->kind == ui::PlotInfo::Kind::XY && info->x.size() == 501u)
                curves.push_back(info);
        }
        return curves;
    }
    std::vector<const ui::PlotInfo*> Lines() {
        std::vector<const ui::PlotInfo*> lines;
        for (int h : ui::GetGraphPlots(P(), GRADINGPANEL_GRAPH)) {
            const ui::PlotInfo* info = ui::GetPlotInfo(P(), GRADINGPANEL_GRAPH, h);
            if (info != nullptr && info->kind == ui::PlotInfo::Kind::Line) lines.push_back(info);
        }
        return lines;
    }
    std::string WriteGrading(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "grading" / name) << text;
        return name;
    }
    GradingRingState BandGap(int law, double a, double b) {
        GradingRingState ring;
        ring.quantity = QUANTITY_EG;
        ring.law = law;
        ring.valueA = a;
        ring.valueB = b;
        return ring;
    }
    std::filesystem::path dir_;
    LayerParameters layer;
    GradingInfo request;
};

// Every law the panel offers draws exactly what the law computes at the same 501 abscissae.
TEST_F(GradingPanel, DrawnEqualsComputedForEveryOfferedLaw) {
    WriteGrading("eg.grd", "0\t1.0\n0.5\t1.3\n1\t1.6\n");
    struct Case {
        GradingRingState ring;
        const char* name;
    };
    GradingRingState nd;
    nd.quantity = QUANTITY_ND;
    nd.mode = DEPENDENCE_POSITION;
    nd.valueA = 1e16;
    nd.valueB = 1e17;
    for (const Case& c : {Case{BandGap(LAW_LINEAR, 1.0, 1.6), "band gap"}, Case{nd, "ND on x"}}) {
        Open(c.ring);
        const auto offered = OfferedGradingLaws(request);
        ASSERT_GE(offered.size(), 8u) << c.name;
        for (const auto& [text, law] : offered) {
            ASSERT_NO_FATAL_FAILURE(ClearAllGradingPlots(P(), GRADINGPANEL_CLEAR_ALL, ui::EVENT_COMMIT, &layer, 0, 0));
            if (law == LAW_FROM_FILE) ui::SetCtrlVal(P(), GRADINGPANEL_FILE, std::string("eg.grd"));
            Commit(GRADINGPANEL_PAR1, law == LAW_POWER ? 2.0 : law == LAW_BETA ? 2.0 : 0.1);
            Commit(GRADINGPANEL_PAR2, law == LAW_BETA ? 3.0 : 0.3);
            Choose(law);
            // The curve of the law just chosen is the last one drawn.
            const std::vector<const ui::PlotInfo*> curves = Curves();
            ASSERT_FALSE(curves.empty()) << c.name << ": " << text;
            const ui::PlotInfo& drawn = *curves.back();
            Profile p = gradingPanelRequest.profile;
            EXPECT_EQ(law, p.law) << c.name << ": " << text;
            std::vector<double> y(501);
            interpolation(p, drawn.x.data(), y.data(), 0, 501);
            if (law == LAW_FROM_FILE) Convert_m_To_cm_Units(p, y.data(), 501);
            for (std::size_t i = 0; i < 501; ++i)
                ASSERT_NEAR(y[i], drawn.y[i], 1e-12 * std::abs(y[i]) + 1e-300) << c.name << ": " << text << " " << i;
        }
        EXPECT_TRUE(ui::Headless()->transcript().empty()) << c.name;
    }
}

// Parabolic on position, linear on a composition running from 0.2 to 0.8: values, end values and
// the red and blue lines at the layer's ends.
TEST_F(GradingPanel, ClosedFormsAndTheMarksOfTheLayersEnds) {
    Open(BandGap(LAW_LINEAR, 1.0, 1.6));
    EXPECT_NEAR(1.12, Get(GRADINGPANEL_LEFT), 1e-12);
    EXPECT_NEAR(1.48, Get(GRADINGPANEL_RIGHT), 1e-12);
    const std::vector<const ui::PlotInfo*> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0xFF0000, lines[0]->color);
    EXPECT_DOUBLE_EQ(0.2, lines[0]->x[0]);
    EXPECT_EQ(0x0000FF, lines[1]->color);
    EXPECT_DOUBLE_EQ(0.8, lines[1]->x[0]);

    GradingRingState nd;
    nd.quantity = QUANTITY_ND;
    nd.mode = DEPENDENCE_POSITION;
    nd.law = LAW_PARABOLIC;
    nd.valueA = 1.0;
    nd.valueB = 1.6;
    layer.material.Nd.par3 = 0.2;
    layer.material.Nd.par4 = 0.0;  // no floor under the parabola
    Open(nd);
    const std::vector<const ui::PlotInfo*> curves = Curves();
    ASSERT_FALSE(curves.empty());
    EXPECT_NEAR(1.25, curves.back()->y[250], 1e-12);
    EXPECT_DOUBLE_EQ(0.5, curves.back()->x[250]);
}

// Colours: after a clear, six recalculations take kleur 1 to 6; the sixteenth wraps to 0.
TEST_F(GradingPanel, CurvesTakeTheColoursInTurn) {
    Open(BandGap(LAW_LINEAR, 1.0, 1.6));
    ClearAllGradingPlots(P(), GRADINGPANEL_CLEAR_ALL, ui::EVENT_COMMIT, &layer, 0, 0);
    for (int i = 1; i <= 16; ++i) Commit(GRADINGPANEL_A, 1.0 + 0.01 * i);
    const std::vector<const ui::PlotInfo*> curves = Curves();
    ASSERT_EQ(16u, curves.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kleur[static_cast<std::size_t>(i + 1)], curves[static_cast<std::size_t>(i)]->color);
    EXPECT_EQ(kleur[0], curves[15]->color);
    ClearPreviousGradingPlots(P(), GRADINGPANEL_CLEAR_PREVIOUS, ui::EVENT_COMMIT, &layer, 0, 0);
    ASSERT_EQ(1u, Curves().size());
    EXPECT_EQ(kleur[1], Curves()[0]->color);
}

// The law callbacks: uniform takes the mean; exponential labels; the symmetric switch.
TEST_F(GradingPanel, LawCallbacks) {
    Open(BandGap(LAW_LINEAR, 1.0, 3.0));
    ui::InsertListItem(P(), GRADINGPANEL_LAW, 0, "uniform", LAW_UNIFORM);  // as the value fields offer it
    Choose(LAW_UNIFORM);
    EXPECT_DOUBLE_EQ(2.0, Get(GRADINGPANEL_A));
    EXPECT_DOUBLE_EQ(2.0, Get(GRADINGPANEL_B));

    Open(BandGap(LAW_LINEAR, 1.0, 3.0));
    Choose(LAW_EXPONENTIAL);
    EXPECT_EQ("charact. decay compo. left (-)", LabelOf(GRADINGPANEL_PAR2));
    EXPECT_EQ("charact. decay compo. right (-)", LabelOf(GRADINGPANEL_PAR3));
    GradingRingState nd;
    nd.quantity = QUANTITY_ND;
    nd.mode = DEPENDENCE_POSITION;
    nd.valueA = 1e16;
    nd.valueB = 1e17;
    Open(nd);
    Choose(LAW_EXPONENTIAL);
    EXPECT_EQ("charact. length left (\xB5m)", LabelOf(GRADINGPANEL_PAR2));
    EXPECT_EQ("charact. length right (\xB5m)", LabelOf(GRADINGPANEL_PAR3));

    ui::SetCtrlVal(P(), GRADINGPANEL_SYMMETRIC, 1);
    Commit(GRADINGPANEL_PAR3, 0.1);
    Commit(GRADINGPANEL_PAR2, 0.25);
    EXPECT_DOUBLE_EQ(0.25, Get(GRADINGPANEL_PAR3));
    Choose(LAW_LINEAR);
    Commit(GRADINGPANEL_PAR3, 0.1);
    Commit(GRADINGPANEL_PAR2, 0.4);
    EXPECT_DOUBLE_EQ(0.1, Get(GRADINGPANEL_PAR3));
}

// A Gaussian level of width W has a peak-to-total ratio 1/(sqrt(pi) W): editing the left peak of
// a density graded on x sets the left total to peak / 5.641895835 for W = 0.1 eV.
TEST_F(GradingPanel, LeftPeakOfAGaussianLevelSetsTheTotal) {
    CurrentEDistribution.type = 2;
    CurrentEDistribution.Ekar = 0.1;
    DeterminePeakToTotal(&CurrentEDistribution);
    ASSERT_NEAR(1.0 / (std::sqrt(M_PI) * 0.1), CurrentEDistribution.peaktototal, 1e-9);
    GradingRingState nt;
    nt.quantity = QUANTITY_NT;
    nt.panel = GRADING_FROM_BULK_DEFECT;
    nt.defectNumber = 1;
    nt.mode = DEPENDENCE_POSITION;
    nt.law = LAW_LINEAR;
    nt.valueA = 1e14;
    nt.valueB = 1e15;
    layer.srhteller = 1;
    Open(nt);
    Commit(GRADINGPANEL_PEAK_LEFT, 1e16);
    EXPECT_NEAR(1e16 / 5.641895835, Get(GRADINGPANEL_A), 1e16 / 5.641895835 * 1e-9);
    EXPECT_NEAR(1e15 * 5.641895835, Get(GRADINGPANEL_PEAK_RIGHT), 1e15 * 5.641895835 * 1e-9);
}

// "from file" with an empty box offers the file selection at once; the chosen file is drawn.
TEST_F(GradingPanel, FromFileWithAnEmptyBoxOpensTheFileSelection) {
    const std::string name = WriteGrading("eg.grd", "0\t1.0\n1\t2.0\n");
    Open(BandGap(LAW_LINEAR, 1.0, 1.6));
    ui::SetCtrlVal(P(), GRADINGPANEL_FILE, std::string());
    ui::Headless()->pushFile(ui::FILE_EXISTING, (dir_ / "grading" / name).string());
    Choose(LAW_FROM_FILE);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    std::string file;
    ui::GetCtrlVal(P(), GRADINGPANEL_FILE, file);
    EXPECT_EQ((dir_ / "grading" / name).string(), file);
    ASSERT_FALSE(Curves().empty());
    EXPECT_NEAR(1.5, Curves().back()->y[250], 1e-12);
}

// A band gap graded from a missing file: nothing drawn, the layer keeps its end values after OK,
// one message besides the reader's own.
TEST_F(GradingPanel, AFailedEvaluationWritesBackTheProfileAsItWas) {
    layer.material.Eg.law = LAW_LINEAR;
    layer.material.Eg.pureA = 1.1;
    layer.material.Eg.pureB = 1.7;
    const Profile before = layer.material.Eg;
    GradingRingState ring = BandGap(LAW_LINEAR, 1.1, 1.7);
    ring.layerName = layer.name;
    ring.thickness = 1.0;
    // The user chooses "from file", names a missing file and presses OK.
    Act(GRADINGPANEL_FILE, std::string("missing.grd"));
    Act(GRADINGPANEL_LAW, LAW_FROM_FILE);
    Act(GRADINGPANEL_OK);
    ui::Headless()->clearTranscript();
    GradeLayerProperty(ring, layer);
    EXPECT_EQ(before.law, layer.material.Eg.law);
    EXPECT_EQ(1.1, layer.material.Eg.pureA);
    EXPECT_EQ(1.7, layer.material.Eg.pureB);
    int ours = 0;
    for (const std::string& m : ui::Headless()->transcript()) ours += m.rfind("Grading not changed", 0) == 0;
    EXPECT_EQ(1, ours);
    EXPECT_EQ(1.1, Get(GRADINGPANEL_A));
    // The only curve is the one drawn when the panel opened.
    EXPECT_EQ(1u, Curves().size());
}

// The absorber's band gap graded through the panel with scripted actions equals the same request
// made without any panel.
TEST_F(GradingPanel, PanelAndRequestFunctionsGiveTheSameProfile) {
    layer.material.Eg.law = LAW_LINEAR;
    layer.material.Eg.pureA = 1.0;
    layer.material.Eg.pureB = 1.6;
    GradingRingState ring = BandGap(LAW_LINEAR, 1.0, 1.6);
    ring.layerName = layer.name;
    ring.thickness = 1.0;
    Act(GRADINGPANEL_PAR1, 0.2);
    Act(GRADINGPANEL_LAW, LAW_PARABOLIC);
    Act(GRADINGPANEL_OK);
    LayerParameters viaPanel = layer;
    GradeLayerProperty(ring, viaPanel);

    LayerParameters direct = layer;
    ring.law = LAW_PARABOLIC;
    GradingInfo r = IdentifyGradedRequest(ring, direct, nullptr);
    r.profile.par3 = 0.2;
    const auto x = GradingAbscissae(0.0, 1.0);
    std::array<double, GRADING_CURVE_POINTS> y{};
    ASSERT_TRUE(EvaluateGradingStep(r.profile, x.data(), y.data(), GRADING_CURVE_POINTS, 1, {0.2, 0.8, 1.0}).ok);
    SetProfileScaleParameters(r.profile);
    WriteGradingInfoToMaterial(r, &direct);

    const Profile& a = viaPanel.material.Eg;
    const Profile& b = direct.material.Eg;
    EXPECT_EQ(LAW_PARABOLIC, a.law);
    EXPECT_EQ(b.law, a.law);
    EXPECT_EQ(b.dependence, a.dependence);
    EXPECT_DOUBLE_EQ(b.pureA, a.pureA);
    EXPECT_DOUBLE_EQ(b.pureB, a.pureB);
    EXPECT_DOUBLE_EQ(b.par3, a.par3);
    EXPECT_NEAR(b.left, a.left, 1e-12);
    EXPECT_NEAR(b.right, a.right, 1e-12);
    // y = 1.0 (1-y) + 1.6 y - 0.2 y (1-y) at the layer's compositions 0.2 and 0.8.
    EXPECT_NEAR(1.0 * 0.8 + 1.6 * 0.2 - 0.2 * 0.16, a.left, 1e-12);
    EXPECT_NEAR(1.0 * 0.2 + 1.6 * 0.8 - 0.2 * 0.16, a.right, 1e-12);
    // The band gap's cut-off wavelengths follow: 1239.977 / Eg.
    EXPECT_NEAR(1239.977 / 1.0, viaPanel.material.absorption.absorptiongrading.pureA, 1e-9);
}

TEST_F(GradingPanel, BandGapSetsTheCutOffWavelengths) {
    GradingInfo r;
    r.quantity = QUANTITY_EG;
    r.profile.pureA = 1.5;
    r.profile.pureB = 1.0;
    WriteGradingInfoToMaterial(r, &layer);
    EXPECT_NEAR(826.651, layer.material.absorption.absorptiongrading.pureA, 5e-4);
    EXPECT_NEAR(1239.977, layer.material.absorption.absorptiongrading.pureB, 1e-9);
    EXPECT_EQ(1.5, layer.material.Eg.pureA);
}

// The rings: the density modes by composition law, the diffusion laws by mode, "uniform" by
// equality of the end values, and the caution before a uniform composition.
TEST_F(GradingPanel, RingsFollowTheirRules) {
    ui::NewControl spec;
    spec.kind = ui::ControlKind::Ring;
    spec.dataType = ui::DataType::Int;
    const int mode = ui::NewCtrl(P(), spec);
    const int laws = ui::NewCtrl(P(), spec);
    auto values = [&](int ring) {
        int n = 0;
        ui::GetNumListItems(P(), ring, n);
        std::vector<int> v;
        for (int i = 0; i < n; ++i) {
            ui::Value value;
            ui::GetValueFromIndex(P(), ring, i, value);
            v.push_back(std::get<int>(value));
        }
        return v;
    };
    const struct {
        int compositionLaw;
        std::vector<int> modes;
    } cases[] = {
        {LAW_UNIFORM, {1, 2}}, {LAW_UNIFORM_PURE_B, {1, 2}}, {LAW_UNIFORM_Y, {0, 1, 2}}, {LAW_LINEAR, {0, 1, 2}}};
    for (const auto& c : cases) {
        FillDensityModeRing(P(), mode, "Nt", c.compositionLaw, DEPENDENCE_UNIFORM);
        EXPECT_EQ(c.modes, values(mode)) << c.compositionLaw;
    }
    std::string label;
    ui::GetLabelFromIndex(P(), mode, 0, label);
    EXPECT_EQ("Nt grading dependent: on composition y: Nt (y)", label);

    GradingInfo r;
    r.quantity = QUANTITY_NT;
    r.profile.dependence = DEPENDENCE_COMPOSITION;
    r.profile.pureB = 1.0;
    ui::ClearListCtrl(P(), laws);
    for (const auto& [text, law] : OfferedGradingLaws(r)) ui::InsertListItem(P(), laws, -1, text, law);
    const std::vector<int> onY = values(laws);
    SetDensityLawItems(P(), laws, DEPENDENCE_POSITION);
    std::vector<int> onX = values(laws);
    EXPECT_EQ(onX.end(), std::find(onX.begin(), onX.end(), LAW_EFFECTIVE_MEDIUM));
    EXPECT_EQ(LAW_DIFFUSION_GAUSS, onX[onX.size() - 2]);
    EXPECT_EQ(LAW_DIFFUSION_ERFC, onX.back());
    SetDensityLawItems(P(), laws, DEPENDENCE_COMPOSITION);
    EXPECT_EQ(onY, values(laws));

    Profile p;
    p.law = LAW_LINEAR;
    AllowUniformOnRing(P(), laws, p, 1.2, 1.2);
    EXPECT_EQ(LAW_UNIFORM, values(laws).front());
    AllowUniformOnRing(P(), laws, p, 1.2, 1.2);
    const std::vector<int> once = values(laws);
    EXPECT_EQ(1, std::count(once.begin(), once.end(), LAW_UNIFORM));
    p.law = LAW_UNIFORM;
    AllowUniformOnRing(P(), laws, p, 1.2, 1.4);
    EXPECT_NE(LAW_UNIFORM, values(laws).front());
    EXPECT_EQ(LAW_LINEAR, p.law);
    p.law = LAW_FROM_FILE;
    AllowUniformOnRing(P(), laws, p, 1.2, 1.2);
    EXPECT_NE(LAW_UNIFORM, values(laws).front());
}

// Choosing "uniform pure A(y=0)" opens no panel and asks "Caution!" while a density is graded on
// y: yes makes the densities uniform at pure A, no leaves everything as it was; law 11 never asks.
TEST_F(GradingPanel, UniformCompositionAsksAndRegrades) {
    layer.srhteller = 1;
    layer.material.Nd.dependence = DEPENDENCE_COMPOSITION;
    layer.material.Nd.law = LAW_LINEAR;
    layer.material.Nd.pureA = 1e16;
    layer.material.Nd.pureB = 1e17;
    GradingRingState ring;
    ring.quantity = QUANTITY_COMPOSITION;
    ring.law = LAW_UNIFORM;
    ring.layerName = layer.name;
    ring.thickness = 1.0;

    LayerParameters no = layer;
    ui::Headless()->pushConfirm(0);
    GradeLayerProperty(ring, no);
    EXPECT_EQ(LAW_LINEAR, no.composition.law);
    EXPECT_EQ(DEPENDENCE_COMPOSITION, no.material.Nd.dependence);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());  // the question was asked and answered

    LayerParameters yes = layer;
    ui::Headless()->clearTranscript();
    ui::Headless()->pushConfirm(1);
    GradeLayerProperty(ring, yes);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(LAW_UNIFORM, yes.composition.law);
    EXPECT_EQ(0, yes.compositionMode);
    EXPECT_EQ(0.0, yes.composition.left);
    EXPECT_EQ(0.0, yes.composition.right);
    EXPECT_EQ(DEPENDENCE_UNIFORM, yes.material.Nd.dependence);
    EXPECT_EQ(1e16, yes.material.Nd.pureB);

    LayerParameters eleven = layer;
    ui::Headless()->clearTranscript();
    ring.law = LAW_UNIFORM_Y;
    Act(GRADINGPANEL_OK);
    GradeLayerProperty(ring, eleven);
    EXPECT_TRUE(ui::Headless()->transcript().empty());
    EXPECT_EQ(DEPENDENCE_COMPOSITION, eleven.material.Nd.dependence);
}

}  // namespace
