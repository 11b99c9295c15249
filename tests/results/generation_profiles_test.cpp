// The generation-recombination profiles of a state: the rates of a defect level against the
// balance of a trap (detailed balance in the dark, steady state under light), the generation
// current against the generation profile, the table and the plain G(x) text, and what the recorder
// stores per level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/generation_parameters.h"
#include "model/light_settings.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "results/generation_profiles.h"
#include "solver/current_extraction.h"
#include "tests/results/hand_state.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

using devicetest::Device;

constexpr double q = 1.602176634e-19;

// Arguments are in SI units: thickness in m and doping in m^-3, so 1e22 means 1e16 cm^-3. Fields
// not set here keep the defaults of LayerSpec.
devicetest::LayerSpec Silicon(double d, double Nd, double Na) {
    devicetest::LayerSpec s;
    s.d = d;
    s.Nd = Nd;
    s.Na = Na;
    s.K = 1e-16;
    return s;
}

// A p-n junction (p 1 um Na 1e16 cm^-3, n 1 um Nd 1e17 cm^-3) with a neutral midgap level of
// 1e14 cm^-3 in the p layer, solved in equilibrium.
struct TrapCell {
    // Failures end up in `built`, because GoogleTest's ASSERT macros cannot be used in a
    // constructor. A test has to check it before using the state.
    TrapCell() {
        auto input = devicetest::FlatBandInput({Silicon(1e-6, 0.0, 1e22), Silicon(1e-6, 1e23, 0.0)}, 300.0);
        devicetest::DefectSpec defect;
        defect.type = DEFTYPE_NEUTRAL;
        defect.levels = {devicetest::LevelSpec{DEFLEVTYPE_NEUTRAL, 1e-19, 3e-19, 0.5, EREF_ABOVE_EV}};
        defect.Nt = 1e20;
        devicetest::AddDefect(*input, 0, defect);
        // The mesh stays as built, and the terminations are tightened to 1e-10 so that the tests
        // can compare rates to one part in a million.
        input->convParas.recalculate_mesh = 0;
        input->convParas.termination_psi = input->convParas.termination_Fn = input->convParas.termination_Fp = 1e-10;
        dev = std::make_unique<Device>(std::move(input));
        built = dev->Build() == 0;
        if (!built) return;
        equilibrium(*dev->cv);
        // A negative iteration count means that equilibrium was not reached.
        built = dev->cv->iter_all >= 0;
        // Points the solver at the device's own generation object, the one that Light fills in.
        // `dev` owns both, so the pointer lives as long as the state.
        dev->cv->gp = dev->gen.get();
    }
    // Uniform generation G (m^-3 s^-1) and the state solved at 0.2 V, in steps of 0.01 V.
    bool Light(double G) {
        CalculationVariables& cv = *dev->cv;
        for (int k = 0; k < cv.mesh.N; ++k) {
            int L = 0;
            while (L < cv.mesh.numberOfLayers - 1 && k > cv.mesh.lastPoint[L]) ++L;
            // Turns G into the solver's units, G L^2 / (D N). The density scale differs per layer,
            // hence the search above for the first layer whose last point is not before k.
            dev->gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[L]);
        }
        volgende_iv_punt(&cv, cv.Va, 0.2, 21);
        // Convergence is reported through this global, so it must be read right after the solve.
        return CONVERGENTIEFALING == 0;
    }
    std::unique_ptr<Device> dev;
    bool built = false;
};

TEST(GenerationProfiles, InTheDarkEveryLevelIsInDetailedBalance) {
    TrapCell cell;
    ASSERT_TRUE(cell.built);
    const CalculationVariables& cv = *cell.dev->cv;
    // The zeros select the first level of the first defect in the first layer. The result is the
    // number of nodes filled in the global levelRates, where k counts from the start of that
    // layer.
    const int n = ComputeLevelRates(cv, 0, 0, 0);
    ASSERT_GT(n, 2);
    for (int k = 0; k < n; ++k) {
        const double Gnth = levelRates[LEVEL_GNTH][0][k], Gpth = levelRates[LEVEL_GPTH][0][k];
        ASSERT_GT(Gnth, 0.0);
        // The net rate is a difference of two nearly equal numbers, so its error is measured
        // against the thermal rate and not against zero.
        EXPECT_LE(std::fabs(levelRates[LEVEL_NET_GN][0][k]), 1e-6 * Gnth) << k;
        EXPECT_LE(std::fabs(levelRates[LEVEL_NET_GP][0][k]), 1e-6 * Gpth) << k;
        EXPECT_EQ(0.0, levelRates[LEVEL_IPV_GN][0][k]);
        // The tables that curve identification reads hold the same values.
        EXPECT_EQ(levelRates[LEVEL_RNTH][0][k], Genplots.Rnth[k][0][0][0]);
    }
}

TEST(GenerationProfiles, UnderLightTheTrapCapturesAsManyElectronsAsHolesAtTheSRHRate) {
    TrapCell cell;
    ASSERT_TRUE(cell.built);
    ASSERT_TRUE(cell.Light(1e27));
    const CalculationVariables& cv = *cell.dev->cv;
    const int n = ComputeLevelRates(cv, 0, 0, 0);
    // Fills Genplots.U_SRH. ComputeLevelRates fills the rates of one level; this call supplies the
    // total that they are compared with.
    ComputeRecombinationProfiles(cv);
    ASSERT_GT(n, 2);
    for (int k = 0; k < n; ++k) {
        const double electrons = levelRates[LEVEL_RNTH][0][k] - levelRates[LEVEL_GNTH][0][k];
        const double holes = levelRates[LEVEL_RPTH][0][k] - levelRates[LEVEL_GPTH][0][k];
        // U_SRH is indexed by device node, the level rates by node within the layer. The layer has
        // a single level, so its net capture is the whole SRH rate.
        const double srh = Genplots.U_SRH[cv.mesh.firstPoint[0] + k];
        ASSERT_GT(electrons, 0.0) << k;
        EXPECT_NEAR(electrons, holes, 1e-6 * electrons) << k;
        EXPECT_NEAR(electrons, srh, 1e-6 * electrons) << k;
    }
}

TEST(GenerationProfiles, TheGenerationCurrentIsTheChargeOfTheProfile) {
    TrapCell cell;
    ASSERT_TRUE(cell.built);
    ASSERT_TRUE(cell.Light(1e27));
    CalculationVariables& cv = *cell.dev->cv;
    const std::vector<double> G = FlooredGeneration(cv);
    ASSERT_EQ(static_cast<std::size_t>(cv.mesh.N), G.size());
    double integral = 0.0;  // cm^-2 s^-1
    for (int i = 0; i + 1 < cv.mesh.N; ++i)
        integral += 0.5 * (G[i] + G[i + 1]) * 1e-4 * (cv.mesh.x_um[i + 1] - cv.mesh.x_um[i]);
    const double jgen = 1e3 * q * integral;  // mA/cm2
    // The solver's own figure gets a tolerance of 0.5 %; the profile itself is held to 1e-6 of the
    // exact value below.
    EXPECT_NEAR(cv.gp->Jgen, jgen, 5e-3 * jgen);
    // 1e27 m^-3 s^-1 over 2 um: q x 2e21 m^-2 s^-1.
    EXPECT_NEAR(0.1 * q * 2e21, jgen, 1e-6 * jgen);
}

// A hand-built state of two layers; a defect of `levels` levels with `points` energy points each in
// layer 0 whose records hold f_t on node k of `f(e, k)`.
class HandProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The model and the plot tables are global, so each state starts from a reset. Tests that
        // loop over cases call SetUp again for a fresh state.
        ui::ResetModel();
        s = handstate::Build({{1e-6, 4}, {1e-6, 3}});
        s.Finish();
        for (int i = 0; i < s.cv->mesh.N; ++i) s.gp->G[i] = 0.0;
    }
    void TearDown() override { ui::ResetModel(); }
    void AddDefect(int L, int levels, int points) {
        // Appends a defect to the layer. The number of levels is stored in its first entry, while
        // the distribution type is set for each level.
        const int D = s.calc->srhteller[L]++;
        BulkRecombinationParameters& first = s.calc->srh[L][D][0];
        first.numberoflevels = levels;
        first.energydistribution.type = points == 1 ? ENERGYDISTR_SINGLE : ENERGYDISTR_GAUSS;
        s.calc->defectdiscretisations = points;
        const LayerNodes nodes = NodesOfLayer(s.cv->mesh, L);
        for (int V = 0; V < levels; ++V) {
            s.calc->srh[L][D][V].energydistribution.type = first.energydistribution.type;
            std::vector<RecData>& recs = s.cv->rdata[L][D][V];
            recs.resize(static_cast<std::size_t>(points));
            for (int e = 0; e < points; ++e) {
                RecData& r = recs[e];
                r.f_t.resize(static_cast<std::size_t>(nodes.count));
                r.een_min_f_t.resize(static_cast<std::size_t>(nodes.count));
                for (int k = 0; k < nodes.count; ++k) {
                    // Different for each sub-level and node, so that a mixed-up index shows: e =
                    // 2, k = 1 gives 0.31.
                    r.f_t[k] = 0.1 * (e + 1) + 0.01 * k;
                    r.een_min_f_t[k] = 1.0 - r.f_t[k];
                    // f_t is indexed by node within the layer; Ntx, en and ep by node of the
                    // device.
                    const int i = nodes.first + k;
                    r.Ntx[i] = 1.0;
                    r.en[i] = 2.0;
                    r.ep[i] = 3.0;
                }
            }
        }
    }
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // Drops a carriage return, so the comparisons do not depend on the line ending.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> Fields(const std::string& line) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
        return fields;
    }
    std::string Table(int kind) {
        std::string text;
        // The first callback receives a line without its end, the second receives raw text. Both
        // go into one string in the order of the calls. Kind 15 gives the full table and kind 4
        // the plain G(x) profile.
        GenerationText(
            *s.cv, kind, [&](const std::string& l) { text += l + "\n"; }, [&](const std::string& t) { text += t; });
        return text;
    }
    handstate::HandState s;
};

TEST_F(HandProfiles, TheTableHasEightColumnsPerLevelZeroOutsideTheLevelsLayer) {
    struct Case {
        int levels;
        std::size_t columns;
    };
    // Six fixed columns plus eight per level: 6, 14 and 22.
    for (const Case c : {Case{0, 6u}, Case{1, 14u}, Case{2, 22u}}) {
        SCOPED_TRACE(c.levels);
        SetUp();
        if (c.levels > 0) AddDefect(0, c.levels, 1);
        const std::vector<std::string> lines = Lines(Table(15));
        ASSERT_EQ(1u + s.cv->mesh.N, lines.size());
        std::vector<std::string> titles = Fields(lines[0]);
        ASSERT_EQ(c.columns, titles.size());
        EXPECT_EQ("x (\xB5m)", titles[0]);
        EXPECT_EQ("Auger recombination (#/cm3.s)", titles[5]);
        if (c.levels == 0) continue;
        // The indices in the titles count from 1. The title is padded with blanks to 65
        // characters: 21 of text and 44 blanks.
        EXPECT_EQ("net Gn1,1,1 (#/cm3.s)" + std::string(44, ' '), titles[6]);
        EXPECT_EQ(65u, titles[13].size());
        EXPECT_EQ("Rpth1,1,1 (#/cm3.s)", titles[13].substr(0, 19));
        for (int i = 1; i <= s.cv->mesh.N; ++i) {
            const std::vector<std::string> row = Fields(lines[i]);
            ASSERT_EQ(c.columns, row.size());
            EXPECT_EQ(16u, row[6].size());
            const bool inLayer = i - 1 <= s.cv->mesh.lastPoint[0];
            for (std::size_t col = 6; col < c.columns; ++col) {
                if (!inLayer) {
                    EXPECT_EQ(0.0, std::stod(row[col])) << i << " " << col;
                }
            }
            // Gnth = en Nt f in the rate unit: nonzero in the layer.
            if (inLayer) {
                EXPECT_GT(std::stod(row[8]), 0.0);
            }
        }
    }
}

TEST_F(HandProfiles, RowsUseTheWideScientificFormat) {
    AddDefect(0, 1, 1);
    const std::vector<std::string> row = Fields(Lines(Table(15))[1]);
    for (const std::string& f : row) EXPECT_EQ(16u, f.size()) << f;
    EXPECT_EQ("  1.23450000e+21", ui::Format("%f[w16p8e2]", 1.2345e21));
}

TEST_F(HandProfiles, PlainProfileIsGInPerCubicMetreAMillionTimesTheTable) {
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        int L = i <= s.cv->mesh.lastPoint[0] ? 0 : 1;
        // 1e21 cm^-3 s^-1 everywhere, in the layer's units.
        s.gp->G[i] = 1e27 * schaal.length * schaal.length / (schaal.diffusion * schaal.density[L]);
    }
    const std::vector<std::string> plain = Lines(Table(4));
    // An empty line and a title line come before the nodes, where the table has just the title
    // line.
    ASSERT_EQ(2u + s.cv->mesh.N, plain.size());
    EXPECT_EQ("", plain[0]);
    EXPECT_EQ("x (\xB5m)\tGeh (#/m3.s)", plain[1]);
    const std::vector<std::string> table = Lines(Table(15));
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        const std::vector<std::string> p = Fields(plain[2 + i]);
        ASSERT_EQ(2u, p.size());
        EXPECT_EQ(14u, p[0].size());
        EXPECT_EQ(13u, p[1].size());
        // The table is in cm^-3 and this text in m^-3, hence the factor 1e6: 1e21 becomes 1e27.
        EXPECT_NEAR(1e6 * std::stod(Fields(table[1 + i])[1]), std::stod(p[1]), 1e-6 * std::stod(p[1]));
    }
    EXPECT_EQ("      0.500000\t 1.000000e+27", ui::Format("%f[w14p6]\t%f[w13p6e2]", 0.5, 1e27));
}

TEST_F(HandProfiles, DarkGenerationIsNotFlooredLightGenerationIs) {
    // Without light at any node, zero stays zero. One lit node is enough to raise the dark ones to
    // the floor of 1e-20.
    EXPECT_EQ(0.0, FlooredGeneration(*s.cv)[0]);
    s.gp->G[0] = 1.0;  // some light at the first node only
    const std::vector<double> G = FlooredGeneration(*s.cv);
    EXPECT_GT(G[0], 1e-20);
    EXPECT_EQ(1e-20, G[2]);
}

TEST_F(HandProfiles, TheRecorderStoresTheMiddleOccupationOnce) {
    struct Case {
        int points;
        double expected;  // at node 0: f of the sub-levels is 0.1 (e + 1)
    };
    // With 4 points the two middle sub-levels hold 0.2 and 0.3 and the result is their geometric
    // mean, about 0.245. With 5 points it is the third, 0.3; with 1 point the level itself.
    for (const Case c : {Case{4, std::sqrt(0.2 * 0.3)}, Case{5, 0.3}, Case{1, 0.1}}) {
        SCOPED_TRACE(c.points);
        SetUp();
        AddDefect(0, 1, c.points);
        RecordingResults rec;
        rec.recorddef.rpteller = 4;
        rec.recorddef.rp[0] = RecorderParameter{3, 50, 0, 0, 0};
        // The same request as the one before it: asking twice must still give one stored profile.
        rec.recorddef.rp[1] = RecorderParameter{3, 50, 0, 0, 0};
        rec.recorddef.rp[2] = RecorderParameter{2, 63, 0, 0, 0};
        rec.recorddef.rp[3] = RecorderParameter{2, 69, -1, -1, -1};
        rec.stepcount = 1;
        rec.steps.resize(1);
        EXPECT_EQ(0, RecordGenerationProfiles(s.cv.get(), &rec));
        const RecordedStep& step = rec.steps[0];
        const RecordData& f = step.occupation[0][0][0][0];
        ASSERT_EQ(1, f.assigned);
        // Profiles span the whole device, with zeros outside the defect's layer.
        ASSERT_EQ(s.cv->mesh.N, f.count);
        EXPECT_NEAR(c.expected, f.values[0], 1e-12);
        EXPECT_EQ(0.0, f.values[s.cv->mesh.N - 1]);  // outside the layer
        // Gnth (code 63) in its rate slot, equal to the panel's table.
        const RecordData& gnth = step.levelrate[2][0][0][0];
        ASSERT_EQ(1, gnth.assigned);
        // Genplots puts the node index first; the recorded rate is stored per level and then by
        // node.
        EXPECT_EQ(Genplots.Gnth[1][0][0][0], gnth.values[1]);
        EXPECT_EQ(1, step.bandprofile[BandSlotOfCode(69)].assigned);
        EXPECT_EQ(s.cv->mesh.N, step.mesh.N);
        // A second store into the same step keeps the first values.
        s.cv->rdata[0][0][0][0].f_t[0] = 0.9;
        // The f_t changed above is that of sub-level 0, which is the recorded one when there is a
        // single point. Storing again would then show 0.9 instead of 0.1.
        RecordGenerationProfiles(s.cv.get(), &rec);
        EXPECT_NEAR(c.expected, step.occupation[0][0][0][0].values[0], 1e-12);
    }
}

}  // namespace
