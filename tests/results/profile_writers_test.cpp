// The energy-band and small-signal profile files of hand-built states: layout of the text, the
// field, cumulative generation and recombination against their closed forms, the recording step
// and the script get.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ac/ac_state.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "results/profile_writers.h"
#include "script/script_state.h"
#include "tests/results/hand_state.h"
#include "tests/results/writer_fixture.h"

namespace {

using handstate::Build;
using handstate::HandState;
using handstate::kTq;
using handstate::q;
using writertest::DarkHeader;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::vector<double> Numbers(const std::string& line) {
    std::vector<double> values;
    for (const std::string& field : Split(line, '\t')) values.push_back(std::strtod(field.c_str(), nullptr));
    return values;
}

class ProfileWriterTest : public writertest::WriterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        SuppressDisplayUpdating = 1;
        ACSolveMade = 0;
    }
    void TearDown() override {
        currentCalcVars.calcParas = nullptr;
        currentCalcVars.gp = nullptr;
        currentCalcVars.mesh = MeshData{};
        SuppressDisplayUpdating = 0;
        ACSolveMade = 0;
        amplitude = 1.0;
        writertest::WriterTest::TearDown();
    }
    // The live state takes the mesh, calculation set and generation of `s` (the generation of a
    // written state is the live state's).
    static void MakeLive(HandState& s) {
        currentCalcVars.mesh = s.cv->mesh;
        currentCalcVars.calcParas = s.calc.get();
        currentCalcVars.gp = s.gp.get();
    }
    // A recording with one step and the given rows (property, layer field, defect).
    static RecordingResults Recording(const std::vector<std::array<int, 3>>& rows) {
        RecordingResults r;
        r.stepcount = 1;
        r.steps.resize(1);
        r.recorddef.rpteller = static_cast<int>(rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            r.recorddef.rp[k].property = rows[k][0];
            r.recorddef.rp[k].layer = rows[k][1];
            r.recorddef.rp[k].defect = rows[k][2];
        }
        return r;
    }
};

// Two layers of 1 um on a non-uniform mesh, a potential quadratic in x within each layer (other
// coefficients per layer), the densities of a forward bias of 0.5 V, uniform recombination per
// layer and interface recombination at the one interface.
struct TwoLayers {
    HandState s;
    std::array<std::array<double, 3>, 2> psi{{{0.0, 3.0, -2.0}, {1.5, -4.0, 6.0}}};  // a + b x + c x^2 (scaled x)
    std::array<double, 2> R{2e3, 5e2};                                               // scaled rates per layer
    TwoLayers() : s(Build({{1e-6, 4}, {1e-6, 5}})) {
        CalculationVariables& cv = *s.cv;
        MeshData& m = cv.mesh;
        // Non-uniform steps inside each layer, the layer edges kept.
        const std::array<double, 9> x_um{0.0, 0.2, 0.55, 1.0, 1.0, 1.1, 1.3, 1.6, 2.0};
        for (int i = 0; i < m.N; ++i) {
            m.x_um[i] = x_um[i];
            m.x_m[i] = 1e-6 * x_um[i];
            m.x[i] = m.x_m[i] / schaal.length;
            m.y[i] = 0.25 * i;
        }
        for (int i = 0; i + 1 < m.N; ++i) m.h[i] = m.x[i + 1] - m.x[i];
        for (int i = 0; i < m.N; ++i) {
            const int l = s.Layer(i);
            const double x = m.x[i];
            cv.psi[i] = psi[l][0] + psi[l][1] * x + psi[l][2] * x * x;
        }
        cv.Va = 0.5;
        for (int i = 0; i < m.N; ++i) {
            s.SetElectrons(i, 1e21);
            s.SetHoles(i, 1e21 * std::exp(0.5 / kTq) * 1e-12);
            cv.dc_total.rec[i] = R[s.Layer(i)];
            cv.dc_total.rho[i] = 0.01 * (i + 1);
            s.calc->Ndop_x[i] = s.Layer(i) == 0 ? -1.0 : 2.0;
        }
        s.calc->dopingTypeLeft[0] = 1;
        s.calc->dopingTypeRight[1] = -1;
        cv.dc_interface.Un_left_tunnel[0] = 3e-4;
        cv.dc_interface.Un_right_tunnel[0] = 1e-4;
        cv.dc_interface.Un_left[0] = 2e-4;
        cv.dc_interface.rho_if[0] = 1.602e-5;
        s.Finish();
    }
    // dpsi/dx of the quadratic at node i (scaled x).
    double Slope(int i) const {
        const int l = s.Layer(i);
        return psi[l][1] + 2.0 * psi[l][2] * s.cv->mesh.x[i];
    }
};

const char* const kBulkTitles =
    "   i\t       x(um)\t        y\t      Ec(eV)\t      Fn(eV)\t      Fp(eV)\t      Ev(eV)\t     n(/cm3)\t"
    "     p(/cm3)\trho(defect) (/cm3)\tnet doping (/cm3)\t   rho(/cm3)\t     E(V/cm)\t  jn(mA/cm2)\t"
    "  jp(mA/cm2)\t  jn_tunnel(mA/cm2)\t  jp_tunnel(mA/cm2)\tjtot(mA/cm2)\t generation(#/cm3.s)\t"
    "  recombination(#/cm3.s)\tcumulative generation (mA/cm2)\tcumulative recombination L to R (mA/cm2)\t"
    "cumulative recombination R to L (mA/cm2)";

TEST_F(ProfileWriterTest, EnergyBandFileOfTwoLayers) {
    TwoLayers t;
    MakeLive(t.s);
    AddRecord();
    actie[REQUEST_IV].enabled = 1;
    const std::string text = Written([&](int mode, int h) { return eb_naar_file(mode, h, t.s.cv.get(), nullptr); });
    const std::string header = DarkHeader("Simulation of energy band diagrammes");
    ASSERT_EQ(header, text.substr(0, header.size()));
    const std::vector<std::string> lines = Split(text.substr(header.size()), '\n');
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ("Band diagramme at actual bias voltage\t    0.5000\tVolt", lines[0]);
    EXPECT_EQ("", lines[1]);
    EXPECT_EQ("bulk", lines[2]);
    EXPECT_EQ("", lines[3]);
    EXPECT_EQ(kBulkTitles, lines[4]);
    EXPECT_EQ(406u, lines[4].size());
    EXPECT_EQ(23u, Split(lines[4], '\t').size());
    EXPECT_EQ("", lines[5]);
    const int N = t.s.cv->mesh.N;
    ASSERT_GE(lines.size(), static_cast<std::size_t>(6 + N + 9));
    const CalculationParameters& c = *t.s.calc;
    for (int i = 0; i < N; ++i) {
        const std::string& row = lines[6 + i];
        SCOPED_TRACE(row);
        EXPECT_EQ(' ', row[0]);
        const std::vector<double> v = Numbers(row);
        ASSERT_EQ(23u, v.size());
        EXPECT_EQ(i, v[0]);
        EXPECT_NEAR(t.s.cv->mesh.x_um[i], v[1], 1e-6);
        EXPECT_NEAR(0.25 * i, v[2], 1e-8);
        // EC from the work function, the affinity and the potential, referred to EC(0) = Phi - chi(0).
        const double EC = t.s.Phi - c.Chi_x[i] - kTq * t.s.cv->psi[i];
        EXPECT_NEAR(EC, v[3], 1e-8);
        EXPECT_NEAR(EC - c.Eg_x[i], v[6], 1e-8);
        EXPECT_NEAR(1e15, v[7], 1e15 * 1e-8);  // n = 1e21 m^-3
        const double Nk = schaal.density[t.s.Layer(i)];
        EXPECT_NEAR(1e-6 * Nk * 0.01 * (i + 1), v[9], std::fabs(v[9]) * 1e-8);
        // The field of the quadratic at the node, V/cm.
        const double E = -0.01 * kTq / schaal.length * t.Slope(i);
        EXPECT_NEAR(E, v[12], std::fabs(E) * 1e-8);
    }
    // The interface position in two rows, each with its own layer's field.
    const std::vector<double> last = Numbers(lines[6 + 3]), first = Numbers(lines[6 + 4]);
    EXPECT_EQ(last[1], first[1]);
    EXPECT_NE(last[12], first[12]);
    // Between the tables: two empty lines, an empty line and "interface", an empty line.
    std::size_t k = 6 + N;
    EXPECT_EQ("", lines[k]);
    EXPECT_EQ("", lines[k + 1]);
    EXPECT_EQ("", lines[k + 2]);
    EXPECT_EQ("interface", lines[k + 3]);
    EXPECT_EQ("", lines[k + 4]);
    EXPECT_EQ(
        "  IF\t       x(um)\t jn1(mA/cm2)\t jn2(mA/cm2)\t jp1(mA/cm2)\t jp2(mA/cm2)\t jn1[with tunnel](mA/cm2)\t"
        " jn2[with tunnel](mA/cm2)\t jp1[with tunnel](mA/cm2)\t jp2[with tunnel](mA/cm2)\t  js(mA/cm2)\t"
        "   pi(C/cm2)\t  pi/q(/cm2)",
        lines[k + 5]);
    EXPECT_EQ("", lines[k + 6]);
    const std::string& row = lines[k + 7];
    EXPECT_EQ("   0\t  ", row.substr(0, 7));
    const std::vector<double> v = Numbers(row);
    ASSERT_EQ(13u, v.size());
    EXPECT_NEAR(1.0, v[1], 1e-6);
    const double a = q * schaal.velocity * schaal.density[0], b = q * schaal.velocity * schaal.density[1];
    EXPECT_NEAR(0.1 * a * 2e-4, v[2], std::fabs(v[2]) * 1e-8);
    EXPECT_NEAR(0.1 * (a * 3e-4 + b * 1e-4), v[10], v[10] * 1e-8);
    EXPECT_NEAR(1.602e-9, v[11], 1e-17);
    EXPECT_NEAR(1e10, v[12], 1e10 * 1e-8);
    // The interface section ends the text.
    ASSERT_EQ(k + 9, lines.size());
    EXPECT_EQ("", lines[k + 8]);
}

TEST_F(ProfileWriterTest, OneLayerHasAnInterfaceSectionWithoutRows) {
    HandState s = Build({{1e-6, 5}});
    s.Finish();
    MakeLive(s);
    const std::string text = Written([&](int mode, int h) { return eb_naar_file(mode, h, s.cv.get(), nullptr); });
    // No request enabled: the header describes the working point.
    EXPECT_NE(std::string::npos, text.find("Workpoint calculation: "));
    const std::string tail = text.substr(text.find("\ninterface\n"));
    const std::vector<std::string> lines = Split(tail, '\n');
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("  IF", lines[3].substr(0, 4));
    EXPECT_EQ("", lines[4]);
}

TEST_F(ProfileWriterTest, NoStateIsReported) {
    const std::string text = Written([](int mode, int h) { return eb_naar_file(mode, h, nullptr, nullptr); });
    EXPECT_EQ("", text);
    ASSERT_FALSE(Popups().empty());
    EXPECT_NE(std::string::npos, Popups().back().find("No calculation is made yet: nothing to save or to show !"));
}

// A state whose iteration failed is no result: nothing is saved to a file, a dialog's file or a script
// vector, with the message; the text window still shows it. Converged again, it is saved as before.
TEST_F(ProfileWriterTest, FailedStateIsNotSaved) {
    TwoLayers t;
    MakeLive(t.s);
    const std::string converged = Written([&](int mode, int h) { return eb_naar_file(mode, h, t.s.cv.get(), nullptr); });
    ASSERT_FALSE(converged.empty());
    t.s.cv->iter_all = -1;
    EXPECT_EQ("", Written([&](int mode, int h) { return eb_naar_file(mode, h, t.s.cv.get(), nullptr); }));
    ASSERT_FALSE(Popups().empty());
    EXPECT_NE(std::string::npos, Popups().back().find("did not converge"));
    EXPECT_EQ(-1, eb_naar_file(WRITER_SAVE_DIALOG, -1, t.s.cv.get(), nullptr));
    EXPECT_EQ(-1, eb_naar_file(EB_SCRIPTGET_BASE + 10, -1, t.s.cv.get(), nullptr));
    t.s.cv->iter_all = 3;
    EXPECT_EQ(converged, Written([&](int mode, int h) { return eb_naar_file(mode, h, t.s.cv.get(), nullptr); }));
}

TEST_F(ProfileWriterTest, CancelledDialogWritesNothing) {
    TwoLayers t;
    MakeLive(t.s);
    AddRecord();
    ACSolveMade = 1;
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    EXPECT_EQ(0, eb_naar_file(WRITER_SAVE_DIALOG, -1, t.s.cv.get(), nullptr));
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    EXPECT_EQ(0, ac_naar_file(WRITER_SAVE_DIALOG, -1, t.s.cv.get(), nullptr));
    EXPECT_TRUE(Popups().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
    // A chosen file gets the same text as a file opened for the writer.
    const std::filesystem::path target = dir_ / "cell.eb";
    ui::Headless()->pushFile(ui::FILE_NEW, target.string());
    EXPECT_EQ(0, eb_naar_file(WRITER_SAVE_DIALOG, -1, t.s.cv.get(), nullptr));
    const std::string saved = Read(target);
    EXPECT_EQ(Written([&](int mode, int h) { return eb_naar_file(mode, h, t.s.cv.get(), nullptr); }), saved);
}

// The field of the quadratic is exact at every node, the layer ends included; a layer of two
// nodes takes the slope between them, one of one node 0.
TEST_F(ProfileWriterTest, FieldIsExactForAQuadraticPotential) {
    TwoLayers t;
    MakeLive(t.s);
    RecordingResults r = Recording({{19, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &r));
    const RecordData& E = r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(19))];
    ASSERT_EQ(t.s.cv->mesh.N, E.count);
    for (int i = 0; i < E.count; ++i) {
        const double expected = -0.01 * kTq / schaal.length * t.Slope(i);
        EXPECT_NEAR(expected, E.values[i], std::fabs(expected) * 1e-12) << i;
    }
}

TEST_F(ProfileWriterTest, FieldOfTwoNodeAndOneNodeLayers) {
    HandState s = Build({{1e-6, 2}, {1e-6, 4}});
    for (int i = 0; i < s.cv->mesh.N; ++i) s.cv->psi[i] = 10.0 * s.cv->mesh.x[i] * s.cv->mesh.x[i];
    s.Finish();
    MakeLive(s);
    RecordingResults r = Recording({{19, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, s.cv.get(), &r));
    const RecordData& E = r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(19))];
    const auto& x = s.cv->mesh.x;
    const double slope = -0.01 * kTq / schaal.length * 10.0 * (x[1] * x[1] - x[0] * x[0]) / (x[1] - x[0]);
    for (int i = 0; i < E.count; ++i) EXPECT_TRUE(std::isfinite(E.values[i])) << i;
    EXPECT_NEAR(slope, E.values[0], std::fabs(slope) * 1e-12);
    EXPECT_NEAR(slope, E.values[1], std::fabs(slope) * 1e-12);

    // A second layer of one node, at the interface.
    HandState one = Build({{1e-6, 4}, {1e-6, 2}});
    one.cv->mesh.N = 5;
    one.cv->mesh.pointsInLayer[1] = 1;
    one.cv->mesh.lastPoint[1] = 4;
    for (int i = 0; i < one.cv->mesh.N; ++i) one.cv->psi[i] = 3.0 * one.cv->mesh.x[i];
    one.Finish();
    MakeLive(one);
    RecordingResults r1 = Recording({{19, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, one.cv.get(), &r1));
    EXPECT_EQ(0.0, r1.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(19))].values[4]);
}

// Uniform generation of 1e20 cm^-3 s^-1 over 2 um: the cumulative generation grows from 0 at the
// lit contact to q G d = 3.204 mA/cm2 at the other.
TEST_F(ProfileWriterTest, CumulativeGenerationFromTheLitContact) {
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        HandState s = Build({{0.5e-6, 6}, {1.5e-6, 9}});
        s.Finish();
        for (int i = 0; i < s.cv->mesh.N; ++i)
            s.gp->G[i] = 1e26 * schaal.length * schaal.length / (schaal.density[s.Layer(i)] * schaal.diffusion);
        s.gp->side = side;
        MakeLive(s);
        RecordingResults r = Recording({{25, 0, 0}, {23, 0, 0}});
        ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, s.cv.get(), &r));
        const RecordData& Gc = r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(25))];
        const RecordData& G = r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(23))];
        const int N = s.cv->mesh.N;
        for (int i = 0; i < N; ++i) EXPECT_NEAR(1e20, G.values[i], 1e20 * 1e-12);
        const int lit = side == -1 ? 0 : N - 1;
        const int dark = side == -1 ? N - 1 : 0;
        EXPECT_EQ(0.0, Gc.values[lit]);
        EXPECT_NEAR(0.1 * 1.602e-19 * 1e26 * 2e-6, Gc.values[dark], 3.204 * 1e-12);
        // Linear in the distance from the lit contact.
        for (int i = 0; i < N; ++i)
            EXPECT_NEAR(3.204 * std::fabs(s.cv->mesh.x_um[i] - s.cv->mesh.x_um[lit]) / 2.0, Gc.values[i], 1e-12);
    }
}

// Both cumulative recombination currents end in the sum of the contact currents, the bulk
// recombination and the interface recombination.
TEST_F(ProfileWriterTest, CumulativeRecombinationBalances) {
    TwoLayers t;
    MakeLive(t.s);
    RecordingResults r = Recording({{26, 0, 0}, {28, 0, 0}, {20, 0, 0}, {21, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &r));
    const RecordedStep& step = r.steps[0];
    const int N = t.s.cv->mesh.N;
    const double JL =
        step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(20))].values[0];  // p-type left: electrons
    const double JR =
        step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(21))].values[N - 1];  // n-type right: holes
    // Uniform rates over layers of 1e-6 m each.
    double bulk = 0.0;
    for (int l = 0; l < 2; ++l)
        bulk += 0.1 * q * t.R[l] * schaal.density[l] * schaal.diffusion / (schaal.length * schaal.length) * 1e-6;
    const double js = 0.1 * q * schaal.velocity * (schaal.density[0] * 3e-4 + schaal.density[1] * 1e-4);
    const double total = JL + JR + bulk + js;
    const double LR = step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(26))].values[N - 1];
    const double RL = step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(28))].values[0];
    EXPECT_NEAR(total, LR, std::fabs(total) * 1e-12);
    EXPECT_NEAR(total, RL, std::fabs(total) * 1e-12);
}

// The current sign factor turns the file's current columns only; the recorder keeps the solver's
// sign.
TEST_F(ProfileWriterTest, CurrentSignFactorTurnsTheFileColumnsOnly) {
    TwoLayers t;
    MakeLive(t.s);
    AddRecord();
    actie[REQUEST_IV].enabled = 1;
    auto rowsOf = [&]() {
        const std::string text = Written([&](int mode, int h) { return eb_naar_file(mode, h, t.s.cv.get(), nullptr); });
        const std::vector<std::string> lines = Split(text, '\n');
        std::size_t k = 0;
        while (k < lines.size() && lines[k] != kBulkTitles) ++k;
        std::vector<std::vector<double>> rows;
        for (std::size_t i = k + 2; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(Numbers(lines[i]));
        return rows;
    };
    zonnecel.signJ = 1;
    const auto plus = rowsOf();
    zonnecel.signJ = -1;
    const auto minus = rowsOf();
    RecordingResults r = Recording({{20, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &r));
    ASSERT_EQ(plus.size(), minus.size());
    for (std::size_t i = 0; i < plus.size(); ++i) {
        for (std::size_t c = 0; c < 23; ++c) {
            if (c >= 13 && c <= 17)
                EXPECT_EQ(-plus[i][c], minus[i][c]) << i << " " << c;
            else
                EXPECT_EQ(plus[i][c], minus[i][c]) << i << " " << c;
        }
        EXPECT_NEAR(r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(20))].values[i], plus[i][13],
                    std::fabs(plus[i][13]) * 1e-8 + 1e-300);
    }
}

TEST_F(ProfileWriterTest, ScriptGetPutsPositionsAndQuantity) {
    TwoLayers t;
    MakeLive(t.s);
    const int N = t.s.cv->mesh.N;
    ASSERT_EQ(0, eb_naar_file(2412, -1, t.s.cv.get(), nullptr));
    ASSERT_EQ(N, theScript.dimension[1]);
    ASSERT_EQ(N, theScript.dimension[2]);
    EXPECT_EQ("position (\xB5m)", theScript.name[1]);
    EXPECT_EQ(std::string("position (") + '\xB5' + "m)", theScript.name[1]);
    EXPECT_EQ("G (#/cm3/s)", theScript.name[2]);
    for (int i = 0; i < N; ++i) EXPECT_EQ(t.s.cv->mesh.x_um[i], theScript.svector[1][i]);

    // Codes 26 and 27 give the same values and title.
    ASSERT_EQ(0, eb_naar_file(100 + 2600 + 3, -1, t.s.cv.get(), nullptr));
    ASSERT_EQ(0, eb_naar_file(100 + 2700 + 4, -1, t.s.cv.get(), nullptr));
    EXPECT_EQ(theScript.svector[3], theScript.svector[4]);
    EXPECT_EQ("Rcumul L to R (mA/cm2)", theScript.name[3]);
    EXPECT_EQ(theScript.name[3], theScript.name[4]);

    // The currents keep the solver's sign whatever the current sign factor.
    zonnecel.signJ = -1;
    RecordingResults r = Recording({{20, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &r));
    ASSERT_EQ(0, eb_naar_file(100 + 2000 + 1, -1, t.s.cv.get(), nullptr));
    EXPECT_EQ("Jn (mA/cm2)", theScript.name[1]);
    EXPECT_EQ(r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(20))].values, theScript.svector[1]);
    EXPECT_EQ(std::vector<double>(j_n.begin(), j_n.begin() + N), theScript.svector[1]);
    EXPECT_NE(0.0, theScript.svector[1][0]);  // a current to see the sign of

    // Quantity 29: the ordinate zero-filled without a title.
    theScript.name[5] = "old";
    ASSERT_EQ(0, eb_naar_file(100 + 2900 + 5, -1, t.s.cv.get(), nullptr));
    EXPECT_EQ(std::vector<double>(static_cast<std::size_t>(N), 0.0), theScript.svector[5]);
    EXPECT_EQ("", theScript.name[5]);
}

TEST_F(ProfileWriterTest, ScriptGetRefusesAVectorOutOfRange) {
    TwoLayers t;
    MakeLive(t.s);
    InitialiseScriptVariables(&theScript);
    const ScriptState before = theScript;
    ErrorMessageMode = 0;
    EXPECT_EQ(-1, eb_naar_file(100 + 2300 + 60 + 9, -1, t.s.cv.get(), nullptr));
    ASSERT_FALSE(Popups().empty());
    EXPECT_NE(std::string::npos, Popups().back().find("Script get command not carried out: scriptvector"));
    EXPECT_NE(std::string::npos, Popups().back().find("scriptvector 6 is asked as abscissa (should be in [0,5]"));
    EXPECT_EQ(std::string::npos, Popups().back().find("ordinate"));
    EXPECT_EQ(before.svector, theScript.svector);
    EXPECT_EQ(before.name, theScript.name);
    EXPECT_EQ(-1, eb_naar_file(100 + 2300 + 10 + 7, -1, t.s.cv.get(), nullptr));
    EXPECT_NE(std::string::npos, Popups().back().find("scriptvector 7 is asked as ordinate (should be in [0,5]"));
    EXPECT_EQ(before.svector, theScript.svector);
}

// Every band and interface code fills its place of the step; a second row of a code keeps the
// first values; the interface-defect occupations take the middle energy point.
TEST_F(ProfileWriterTest, RecordingFillsEveryCode) {
    TwoLayers t;
    MakeLive(t.s);
    t.s.cv->ifrdata[0][1].resize(4);
    t.s.cv->nIFenergies[0][1] = 4;
    for (int j = 0; j < 4; ++j) {
        t.s.cv->ifrdata[0][1][j].f_t = 0.1 * (j + 1);
        t.s.cv->ifrdata[0][1][j].een_min_f_t = 1.0 - 0.1 * (j + 1);
    }
    std::vector<std::array<int, 3>> rows;
    for (int code = 10; code <= 31; ++code) rows.push_back({code, 0, 0});
    for (int code = 110; code <= 121; ++code) rows.push_back({code, 0, 1});
    RecordingResults r = Recording(rows);
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &r));
    const RecordedStep& step = r.steps[0];
    const int N = t.s.cv->mesh.N;
    EXPECT_EQ(N, step.mesh.N);
    for (const RecordData& slot : step.bandprofile) {
        EXPECT_EQ(1, slot.assigned);
        EXPECT_EQ(N, slot.count);
    }
    const double a = q * schaal.velocity * schaal.density[0];
    EXPECT_DOUBLE_EQ(0.1 * a * 2e-4, step.ifvalue[0][0]);
    EXPECT_DOUBLE_EQ(0.1 * a * 3e-4, step.ifvalue[4][0]);
    EXPECT_DOUBLE_EQ(1.602e-9, step.ifvalue[9][0]);
    EXPECT_DOUBLE_EQ(std::sqrt(0.2 * 0.3), step.ifoccupation[0][0][1]);
    EXPECT_DOUBLE_EQ(std::sqrt(0.8 * 0.7), step.ifoccupation[1][0][1]);

    // A second step of the same codes after the state changed: the first row's values stay.
    RecordingResults twice = Recording({{11, 0, 0}, {11, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &twice));
    const std::vector<double> first = twice.steps[0].bandprofile[1].values;
    t.s.cv->psi[2] += 1.0;
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, t.s.cv.get(), &twice));
    EXPECT_EQ(first, twice.steps[0].bandprofile[1].values);
}

// The recorder's step after a sweep that refined the mesh: the generation of the live state is
// carried onto the written state's nodes.
TEST_F(ProfileWriterTest, RecordedGenerationFollowsTheWrittenMesh) {
    HandState live = Build({{1e-6, 5}, {1e-6, 5}});
    HandState written = Build({{1e-6, 9}, {1e-6, 3}});
    live.Finish();
    written.Finish();
    // A generation linear in x in the live state.
    for (int i = 0; i < live.cv->mesh.N; ++i)
        live.gp->G[i] = (1e25 + 4e31 * live.cv->mesh.x_m[i]) * schaal.length * schaal.length /
                        (schaal.density[live.Layer(i)] * schaal.diffusion);
    live.gp->side = -1;
    MakeLive(live);
    RecordingResults r = Recording({{23, 0, 0}});
    ASSERT_EQ(0, eb_naar_file(WRITER_RECORDER, -1, written.cv.get(), &r));
    const RecordData& G = r.steps[0].bandprofile[static_cast<std::size_t>(BandSlotOfCode(23))];
    ASSERT_EQ(written.cv->mesh.N, G.count);
    for (int i = 0; i < G.count; ++i) {
        const double expected = 1e-6 * (1e25 + 4e31 * written.cv->mesh.x_m[i]);
        EXPECT_NEAR(expected, G.values[i], expected * 1e-12) << i;
    }
}

// ---- the small-signal file ----

class ACWriterTest : public ProfileWriterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProfileWriterTest::SetUp());
        Zero();
    }
    void TearDown() override {
        Zero();
        ProfileWriterTest::TearDown();
    }
    static void Zero() {
        for (ACNodeArray* a :
             {&del_Psi_re, &del_Psi_im, &del_u_re, &del_u_im, &del_v_re, &del_v_im, &del_jn_re, &del_jn_im, &del_jp_re,
              &del_jp_im, &J_displ_re, &J_displ_im, &del_j_tot_re, &del_j_tot_im})
            a->fill(0.0);
        ACplots = ACPlots{};
    }
};

const char* const kACTitles =
    "i\tx (\xB5m)\tjn.re(mA/cm2)\tjn.im(mA/cm2)\tjp.re(mA/cm2)\tjp.im(mA/cm2)\tjdispl.re(mA/cm2)\t"
    "jdispl.im(mA/cm2)\tj.re (mA/cm2)\tj.im (mA/cm2)\tpsi.re(#kT/q)\t psi.im (#kT/q)\t Fn.re (#kT)\t"
    " Fn.im (#kT)\t Fp.re (#kT)\t Fp.im (#kT)\tn.re (1/cm3)\tn.im  (1/cm3)\tp,re (1/cm3)\tp.im (1/cm3)\t"
    "rho_defect.re (1/cm3)\trho_defect.im  (1/cm3)\trho_total,re (1/cm3)\trho_total.im (1/cm3)";

TEST_F(ACWriterTest, RefusedWithoutASmallSignalSolve) {
    HandState s = Build({{1e-6, 4}});
    s.Finish();
    AddRecord();
    const std::string text = Written([&](int mode, int h) { return ac_naar_file(mode, h, s.cv.get(), nullptr); });
    EXPECT_EQ("", text);
    ASSERT_FALSE(Popups().empty());
    EXPECT_NE(std::string::npos, Popups().back().find("No ac-calculation is made yet: nothing to save or to show !"));
    // The recorder's mode needs neither a record nor a solve.
    pointer_naar_eerste.reset();
    pointer_naar_huidige = nullptr;
    RecordingResults r = Recording({{84, 21, 0}});
    del_Psi_re[2] = 0.5;
    EXPECT_EQ(0, ac_naar_file(WRITER_RECORDER, -1, s.cv.get(), &r));
    EXPECT_EQ(0.5, r.steps[0].acprofile[2 * AC_RECORD_PSI].values[2]);
}

TEST_F(ACWriterTest, FileOfZeroResponsesAndDensityPhases) {
    HandState s = Build({{1e-6, 3}, {1e-6, 3}});
    s.Finish();
    AddRecord();
    ACSolveMade = 1;
    amplitude = 1.0;
    omega_us = 2.0 * M_PI * 1e5;
    // Node 1: a density of phase 0; node 4: one of phase 90 degrees.
    ACplots.n_amplitude[1] = 2.5e10;
    ACplots.n_phase[1] = 0.0;
    ACplots.rho_total_amplitude[4] = 4e9;
    ACplots.rho_total_phase[4] = 90.0;
    const std::string text = Written([&](int mode, int h) { return ac_naar_file(mode, h, s.cv.get(), nullptr); });
    const std::string header = DarkHeader("Simulation of ac-band diagrammes at the dc-working point");
    ASSERT_EQ(header, text.substr(0, header.size()));
    const std::vector<std::string> lines = Split(text.substr(header.size()), '\n');
    ASSERT_EQ(7u + 6u + 1u, lines.size());
    EXPECT_EQ("Calculation at actual bias voltage\t    0.0000\tVolt", lines[0]);
    EXPECT_EQ("Calculation at actual frequency\t  1.0000e+05\tHz", lines[1]);
    EXPECT_EQ("", lines[2]);
    EXPECT_EQ("bulk", lines[3]);
    EXPECT_EQ("", lines[4]);
    EXPECT_EQ(kACTitles, lines[5]);
    EXPECT_EQ(350u, lines[5].size());
    EXPECT_EQ("", lines[6]);
    for (int i = 0; i < 6; ++i) {
        const std::vector<double> v = Numbers(lines[7 + i]);
        ASSERT_EQ(24u, v.size());
        EXPECT_EQ(i, v[0]);
        for (std::size_t c = 2; c < 24; ++c) {
            double expected = c == 12 ? 1.0 : 0.0;  // Fn.re is the excitation
            if (i == 1 && c == 16) expected = 2.5e10;
            if (i == 4 && c == 23) expected = 4e9;
            // The 6 digits of the file, and the rounding of the phase factor at the node's amplitude.
            const double amplitudeAtNode = i == 1 ? 2.5e10 : i == 4 ? 4e9 : 0.0;
            EXPECT_NEAR(expected, v[c], std::fabs(expected) * 1e-6 + 1e-12 * amplitudeAtNode) << i << " " << c;
        }
    }
    EXPECT_EQ("", lines[13]);
    // The rebuilt parts themselves, through the recorder.
    RecordingResults r = Recording({{890, 21, 0}, {890, 22, 0}, {893, 21, 0}, {893, 22, 0}});
    ASSERT_EQ(0, ac_naar_file(WRITER_RECORDER, -1, s.cv.get(), &r));
    EXPECT_EQ(2.5e10, r.steps[0].acprofile[2 * AC_RECORD_N].values[1]);
    EXPECT_NEAR(0.0, r.steps[0].acprofile[2 * AC_RECORD_N + 1].values[1], 1e-12 * 2.5e10);
    EXPECT_NEAR(0.0, r.steps[0].acprofile[2 * AC_RECORD_RHO_TOTAL].values[4], 1e-12 * 4e9);
    EXPECT_NEAR(4e9, r.steps[0].acprofile[2 * AC_RECORD_RHO_TOTAL + 1].values[4], 1e-12 * 4e9);
}

TEST_F(ACWriterTest, DataLineOfOrdinaryValues) {
    HandState s = Build({{1e-6, 2}});
    s.Finish();
    AddRecord();
    ACSolveMade = 1;
    for (ACNodeArray* a :
         {&del_jn_re, &del_jn_im, &del_jp_re, &del_jp_im, &J_displ_re, &J_displ_im, &del_j_tot_re, &del_j_tot_im})
        a->fill(-12.5);
    for (ACNodeArray* a : {&del_Psi_re, &del_Psi_im, &del_u_re, &del_u_im, &del_v_re, &del_v_im}) a->fill(-0.25);
    for (NodeArray* a :
         {&ACplots.n_amplitude, &ACplots.p_amplitude, &ACplots.rho_defect_amplitude, &ACplots.rho_total_amplitude})
        a->fill(3e12);
    for (NodeArray* a : {&ACplots.n_phase, &ACplots.p_phase, &ACplots.rho_defect_phase, &ACplots.rho_total_phase})
        a->fill(-135.0);
    const std::string text = Written([&](int mode, int h) { return ac_naar_file(mode, h, s.cv.get(), nullptr); });
    const std::vector<std::string> lines = Split(text, '\n');
    std::size_t k = 0;
    while (k < lines.size() && lines[k] != kACTitles) ++k;
    ASSERT_LT(k + 2, lines.size());
    EXPECT_EQ(357u, lines[k + 2].size()) << lines[k + 2];
}

// AC rows of the recorder: every quantity and part 21/22 fills its slot with the file's units;
// "all" rows and part 23 are skipped; a second request keeps the first values.
TEST_F(ACWriterTest, RecordingTakesTheRequestedParts) {
    HandState s = Build({{1e-6, 3}});
    s.Finish();
    amplitude = 1.0;
    del_jn_re.fill(10.0);
    del_jn_im.fill(-20.0);
    del_u_re.fill(0.25);
    std::vector<std::array<int, 3>> rows;
    for (int code : {80, 81, 82, 83, 84, 85, 86, 890, 891, 892, 893})
        for (int part : {21, 22}) rows.push_back({code, part, 0});
    rows.push_back({87, 21, 0});
    rows.push_back({88, 21, 0});
    rows.push_back({80, 23, 0});
    RecordingResults r = Recording(rows);
    ASSERT_EQ(0, ac_naar_file(WRITER_RECORDER, -1, s.cv.get(), &r));
    for (const RecordData& slot : r.steps[0].acprofile) {
        EXPECT_EQ(1, slot.assigned);
        EXPECT_EQ(3, slot.count);
    }
    EXPECT_DOUBLE_EQ(1.0, r.steps[0].acprofile[2 * AC_RECORD_JN].values[0]);
    EXPECT_DOUBLE_EQ(-2.0, r.steps[0].acprofile[2 * AC_RECORD_JN + 1].values[0]);
    EXPECT_DOUBLE_EQ(1.25, r.steps[0].acprofile[2 * AC_RECORD_FN].values[0]);

    RecordingResults only = Recording({{87, 21, 0}, {88, 22, 0}, {80, 23, 0}});
    ASSERT_EQ(0, ac_naar_file(WRITER_RECORDER, -1, s.cv.get(), &only));
    for (const RecordData& slot : only.steps[0].acprofile) EXPECT_EQ(0, slot.assigned);

    RecordingResults twice = Recording({{80, 21, 0}});
    ASSERT_EQ(0, ac_naar_file(WRITER_RECORDER, -1, s.cv.get(), &twice));
    del_jn_re.fill(99.0);
    ASSERT_EQ(0, ac_naar_file(WRITER_RECORDER, -1, s.cv.get(), &twice));
    EXPECT_DOUBLE_EQ(1.0, twice.steps[0].acprofile[2 * AC_RECORD_JN].values[0]);
}

}  // namespace
