// Band diagram, densities and the generation profile of hand-built states against the formulas
// of the band picture and of the trapezoid rule.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/program_fixture.h"
#include "hand_state.h"
#include "model/defect.h"
#include "model/error_log.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "results/band_extraction.h"
#include "results/generation_extraction.h"

using handstate::Build;
using handstate::HandState;
using handstate::kTq;
using handstate::q;

namespace {

// Runs the extraction on hand-built states and compares the global EBplots with the band formulas.
// Display updating is suppressed by default, so the arrays are filled without drawing; the test
// that looks at curves switches it on itself.
class BandExtraction : public programtest::ProgramTest {
protected:
    void SetUp() override {
        programtest::ProgramTest::SetUp();
        SuppressDisplayUpdating = 1;
    }
    void TearDown() override {
        // The flag is global, so it is cleared here for whatever test runs next.
        SuppressDisplayUpdating = 0;
        programtest::ProgramTest::TearDown();
    }
};

// Two layers with different affinities and gaps, a potential that varies, and one bulk level.
HandState TwoLayers(int reference) {
    // Each layer gives thickness, node count, Nc and Nv in m^-3, affinity and gap in eV. With 21
    // and 31 nodes the mesh has 52, and nodes 20 and 21 are the two sides of the interface.
    HandState s = Build({{0.5e-6, 21, 2.8e25, 1.04e25, 4.0, 1.12}, {1e-6, 31, 2.2e24, 1.8e25, 4.4, 1.5}});
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        // Potentials are in units of kT/q. Node 0 is held at exactly zero, so the edges there are
        // simply Phi - 4.0 and Phi - 5.12.
        s.cv->psi[i] = i == 0 ? 0.0 : 5.0 * std::sin(3.0 * s.cv->mesh.x[i]);
        s.SetElectrons(i, 1e21 * (1.0 + s.cv->mesh.x[i]));
        s.SetHoles(i, 1e19);
    }
    s.Finish();
    s.calc->srhteller[0] = 1;
    BulkRecombinationParameters& level = s.calc->srh[0][0][0];
    level.defecttype = DEFTYPE_ACCEPTOR;
    level.aard = DEFLEVTYPE_0_MIN;
    level.numberoflevels = 1;
    level.energydistribution.reference = reference;
    // Zero places the level right on the intrinsic level; the other references put it 0.3 eV from
    // their band edge.
    level.energydistribution.Et = reference == EREF_ABOVE_EI ? 0.0 : 0.3;
    return s;
}

TEST_F(BandExtraction, BandEdgesFollowTheVacuumLevelWithStepsAtTheInterface) {
    HandState s = TwoLayers(EREF_ABOVE_EV);
    extraheer_bandenschema(s.cv.get());
    const double Phi = s.Phi;
    EXPECT_DOUBLE_EQ(Phi - 4.0, EBplots.EC[0]);
    EXPECT_DOUBLE_EQ(Phi - 4.0 - 1.12, EBplots.EV[0]);
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        const double chi = i <= 20 ? 4.0 : 4.4;
        const double Eg = i <= 20 ? 1.12 : 1.5;
        // A positive potential lowers both edges, and kTq turns it from units of kT/q into volts.
        const double EC = Phi - chi - kTq * s.cv->psi[i];
        EXPECT_NEAR(EC, EBplots.EC[i], 1e-14) << i;
        EXPECT_NEAR(EC - Eg, EBplots.EV[i], 1e-14) << i;
        EXPECT_NEAR(kTq * s.cv->EFn[i], EBplots.EFn[i], 1e-15) << i;
        EXPECT_EQ(s.cv->mesh.x_um[i], EBplots.x_um[i]);
    }
    // The interface pair lies at one position and carries both sides' edges.
    EXPECT_EQ(EBplots.x_um[20], EBplots.x_um[21]);
    // Both nodes lie at one position and so have the same potential, which leaves only the
    // material step: 4.4 - 4.0 = 0.4 eV for EC, and 0.4 - 1.12 + 1.5 = 0.78 eV for EV.
    EXPECT_NEAR(0.4, EBplots.EC[20] - EBplots.EC[21], 1e-12);
    EXPECT_NEAR(0.4 - 1.12 + 1.5, EBplots.EV[20] - EBplots.EV[21], 1e-12);
    // A level 0.3 eV above EV, along its layer, with its tables.
    for (int j = 0; j < 21; ++j) EXPECT_NEAR(EBplots.EV[j] + 0.3, EBplots.Et[j][0][0][0], 1e-14) << j;
    EXPECT_EQ(EBplots.x_um[20], EBplots.Et_x[20][0][0][0]);
    EXPECT_EQ(DEFLEVTYPE_0_MIN, EBplots.level_kind[0][0][0]);
    EXPECT_EQ(DEFTYPE_ACCEPTOR, EBplots.defect_type[0][0]);
    EXPECT_EQ(EREF_ABOVE_EV, EBplots.energy_reference[0][0]);
}

TEST_F(BandExtraction, LevelAboveTheIntrinsicLevel) {
    HandState s = TwoLayers(EREF_ABOVE_EI);
    extraheer_bandenschema(s.cv.get());
    // Nc 2.8e19, Nv 1.04e19 cm^-3, Eg 1.12 eV: Eg/2 + kT/2 ln(Nv/Nc) above EV.
    const double above = 0.56 + 0.5 * kTq * std::log(1.04 / 2.8);
    // Checks the hand formula, and kTq with it, against a fixed number. Nv is smaller than Nc, so
    // the logarithm is negative and the level lies about 0.013 eV below midgap.
    EXPECT_NEAR(0.547174, above, 5e-7);
    for (int j = 0; j < 21; ++j) EXPECT_NEAR(above, EBplots.Et[j][0][0][0] - EBplots.EV[j], 1e-12) << j;
}

TEST_F(BandExtraction, SuppressedDrawingFillsArraysAndLegendButKeepsHandles) {
    HandState s = TwoLayers(EREF_BELOW_EC);
    // Arbitrary marker values: a draw would replace them with real handles.
    EBplots.EC_plothandle = 123;
    EBplots.Et_plothandles[0][0][0] = 456;
    extraheer_bandenschema(s.cv.get());
    EXPECT_EQ(123, EBplots.EC_plothandle);
    EXPECT_EQ(456, EBplots.Et_plothandles[0][0][0]);
    EXPECT_TRUE(ui::GetGraphPlots(ebpanelhandle, 22).empty());
    EXPECT_NEAR(EBplots.EC[5] - 0.3, EBplots.Et[5][0][0][0], 1e-14);
    std::string first, second;
    ui::GetLabelFromIndex(ebpanelhandle, 30, 0, first);
    ui::GetLabelFromIndex(ebpanelhandle, 30, 1, second);
    // The legend is filled even though nothing is drawn. Here it names the defect type in blue,
    // and the second entry is empty because the state has one type only.
    EXPECT_EQ("\033fg0000FFacceptor", first);
    EXPECT_EQ("", second);
}

TEST_F(BandExtraction, DrawnBandDiagramAndLegendByLevelKindWithMetastableEntry) {
    // Undoes the fixture's setting and has to come before the extraction, which would otherwise
    // draw no curves.
    SuppressDisplayUpdating = 0;
    HandState s = TwoLayers(EREF_ABOVE_EV);
    auto meta = std::make_unique<MetaRecData>();
    meta->inuse = 1;
    // The state takes ownership of the entry, and meta is null afterwards.
    s.cv->mrdata[1][0] = std::move(meta);
    ui::SetCtrlVal(ebpanelhandle, 26, 1);
    extraheer_bandenschema(s.cv.get());
    // EC, EFn, EFp, EV, one level, one transition.
    EXPECT_EQ(6u, ui::GetGraphPlots(ebpanelhandle, 22).size());
    const ui::PlotInfo* level = ui::GetPlotInfo(ebpanelhandle, 22, EBplots.Et_plothandles[0][0][0]);
    ASSERT_NE(nullptr, level);
    // The level has a point for each of the 21 nodes of its own layer, not for all 52 of the mesh.
    EXPECT_EQ(21u, level->y.size());
    EXPECT_EQ(0x0000FF, level->color);
    std::string first;
    ui::GetLabelFromIndex(ebpanelhandle, 30, 0, first);
    // With control 26 at 1 the legend shows the charge transition 0/- instead of the defect type.
    // The metastable entry follows in the same label in green, after a separator set back to
    // black.
    EXPECT_EQ("\033fg0000FF0/-\033fg000000; \033fg008000metastable", first);
}

TEST_F(BandExtraction, DensitiesFromTheQuasiFermiLevels) {
    HandState s =
        Build({{1e-6, 11, 2.2e24, 1.8e25, 4.1, 1.2}, {1e-6, 11, 2.2e24, 1.8e25, 4.1, 1.2, 10.0, 0.01, 0.01, 1e22}});
    // EC - EFn = 0.2 eV at every node, EFp 0.3 eV above EV.
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        s.cv->psi[i] = 0.1 * i;
        const double EC = s.Phi - 4.1 - kTq * s.cv->psi[i];
        // The Fermi level is placed relative to the local EC, so the potential, which rises by 0.1
        // per node, drops out and the densities are the same at all nodes. u and v must be kept in
        // step as exp(EFn) and exp(-EFp).
        s.cv->EFn[i] = (EC - 0.2) / kTq;
        s.cv->u[i] = std::exp(s.cv->EFn[i]);
        s.cv->EFp[i] = (EC - 1.2 + 0.3) / kTq;
        s.cv->v[i] = std::exp(-s.cv->EFp[i]);
        // The doping is stored divided by the density scale of the node's own layer, which the
        // extraction has to multiply back.
        s.calc->Ndop_x[i] = 1e-3 * i / schaal.density[s.Layer(i)];
    }
    s.Finish();
    extraheer_concentraties(s.cv.get());
    const double n = 2.2e18 * std::exp(-0.2 / kTq);
    EXPECT_NEAR(9.7453e14, n, 1e10);
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        EXPECT_NEAR(n, EBplots.n[i], 1e-9 * n) << i;
        EXPECT_NEAR(1.8e19 * std::exp(-0.3 / kTq), EBplots.p[i], 1e-9 * EBplots.p[i]) << i;
    }
    // These are inner nodes of both layers. n is about 9.7e14 and p about 1.7e14, so the net
    // charge is negative and rho holds its magnitude, about 8.1e14.
    for (int i : {1, 5, 9, 12, 19})
        EXPECT_NEAR(1e-6 * std::fabs(1e6 * EBplots.p[i] - 1e6 * n + 1e-3 * i), EBplots.rho[i], 1e-9 * EBplots.rho[i])
            << i;
    // The end nodes of each layer take over the value of their inner neighbour, hence the exact
    // comparison.
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(EBplots.rho[s.cv->mesh.firstPoint[l] + 1], EBplots.rho[s.cv->mesh.firstPoint[l]]);
        EXPECT_EQ(EBplots.rho[s.cv->mesh.lastPoint[l] - 1], EBplots.rho[s.cv->mesh.lastPoint[l]]);
    }
}

// Generation: the trapezoid integral of G.
TEST(GenerationExtraction, UniformGenerationOverTwoMicrometres) {
    HandState s = Build({{0.5e-6, 11, 2.8e25, 1.04e25, 4.0, 1.12, 10.0, 0.01, 0.01, 1e21}, {1.5e-6, 31}});
    const double G = 1e27;
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        const int l = s.Layer(i);
        // G is stored scaled by length squared over density times diffusion. The density scale
        // belongs to the layer, so a wrong layer index would give a step in the result.
        s.gp->G[i] = G * schaal.length * schaal.length / (schaal.density[l] * schaal.diffusion);
    }
    // q * 1e27 * 2e-6 = 320.4 A/m^2, and the factor 0.1 turns it into 32.04 mA/cm^2.
    const double expected = 0.1 * q * G * 2e-6;
    ASSERT_NEAR(32.04, expected, 1e-12);
    // The factor scales only the returned profile; Jgen must come out the same for both values.
    for (double factor : {1.0, 1e-6}) {
        const std::vector<double> a = ExtractGeneration(s.cv.get(), s.gp.get(), factor);
        ASSERT_EQ(static_cast<std::size_t>(s.cv->mesh.N), a.size());
        for (double v : a) EXPECT_NEAR(G * factor, v, 1e-12 * G * factor);
        EXPECT_NEAR(expected, s.gp->Jgen, 1e-12 * expected) << factor;
    }
}

TEST(GenerationExtraction, ExponentialProfileGivesTheTrapezoidValue) {
    HandState s = Build({{2e-6, 101}});
    const double G0 = 1e28, lambda = 1e-6, h = 2e-8;
    for (int i = 0; i < 101; ++i)
        s.gp->G[i] = G0 * std::exp(-s.cv->mesh.x_m[i] / lambda) * schaal.length * schaal.length /
                     (schaal.density[0] * schaal.diffusion);
    ExtractGeneration(s.cv.get(), s.gp.get(), 1.0);
    // Trapezoid sum of a geometric series with ratio r = exp(-h/lambda).
    const double r = std::exp(-h / lambda);
    // The full series sums r^0 to r^100. Half of the first and last terms is taken off, because
    // the trapezoid rule counts end points at half weight.
    const double trapezoid = 0.1 * q * G0 * h * ((1.0 - std::pow(r, 101)) / (1.0 - r) - 0.5 * (1.0 + std::pow(r, 100)));
    const double exact = 0.1 * q * G0 * lambda * (1.0 - std::exp(-2.0));
    EXPECT_NEAR(138.5239, trapezoid, 1e-4);
    EXPECT_NEAR(138.5193, exact, 1e-4);
    EXPECT_NEAR(trapezoid, s.gp->Jgen, 1e-12 * trapezoid);
    // The rule overestimates a convex profile by about h^2 / (12 lambda^2), here 0.0004 / 12 =
    // 3.3e-5. This confirms that the excess over the exact integral is the step error and nothing
    // else.
    EXPECT_NEAR((h / lambda) * (h / lambda) / 12.0, trapezoid / exact - 1.0, 1e-7);
}

TEST(GenerationExtraction, InterfacePairAddsNothingAndZeroFactorIsRefused) {
    // Two layers with different generation: the integral is the sum over each layer on its own.
    HandState s = Build({{1e-6, 11}, {1e-6, 21, 2.8e25, 1.04e25, 4.0, 1.12, 10.0, 0.01, 0.01, 1e22}});
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        // Nodes 10 and 11 share one position, so the jump in G between them spans zero width and
        // adds nothing: 0.1 * q * 3.1e27 * 1e-6 = 49.66.
        const double G = i <= 10 ? 1e26 : 3e27;
        s.gp->G[i] = G * schaal.length * schaal.length / (schaal.density[s.Layer(i)] * schaal.diffusion);
    }
    ExtractGeneration(s.cv.get(), s.gp.get(), 1.0);
    const double expected = 0.1 * q * (1e26 + 3e27) * 1e-6;
    EXPECT_NEAR(expected, s.gp->Jgen, 1e-12 * expected);

    // These tests have no fixture to restore globals, so the message mode is saved here and put
    // back after the refused call.
    const int mode = ErrorMessageMode;
    ErrorMessageMode = 0;
    EXPECT_TRUE(ExtractGeneration(s.cv.get(), s.gp.get(), 0.0).empty());
    // Jgen held 49.66 from the call before, so a refused call must reset it and not leave the old
    // current standing.
    EXPECT_EQ(0.0, s.gp->Jgen);
    ErrorMessageMode = mode;
}

}  // namespace
