// Generation given as a profile G(x) from a generation file or a G(x) model, mapped onto a
// hand-made mesh; files that cannot be used; the probe light of the QE sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/capacities.h"
#include "model/cell.h"
#include "model/model_table.h"
#include "model/workpoint.h"
#include "optics/generation.h"
#include "optics_fixture.h"

namespace {

using opticstest::At;

class GenerationProfile : public opticstest::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        savedWp = wp;
        savedZonnecel = zonnecel;
        dir = opticstest::ScratchDirectory("veldo_generation_profile");
        std::filesystem::create_directories(dir);
        // A 2 um cell: layer 1 with nodes every 0.125 um, layer 2 every 0.25 um.
        BuildMesh({1e-6, 1e-6}, {9, 5});
        wp.dark = 0;
        wp.generationfromfile = 1;
        wp.attenuation = 100.0;
    }
    void TearDown() override {
        wp = savedWp;
        zonnecel = savedZonnecel;
        std::filesystem::remove_all(dir);
        MeshTest::TearDown();
    }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    void UseFile(const std::string& text) { wp.generationfile = WriteFile("profile.gen", text); }
    int Run() { return CalculateGenerationFromFileOrFromModel(cv.get(), gp.get()); }
    // Expected values (1/(m3 s)) at the 14 nodes of the file profile of the tests: each node holds
    // the mean of the profile over its box (the half intervals next to it within its layer). The
    // profile falls linearly by 2e27 per um to 0.25 um and by 1.2e27 per um to 0.5 um, where it
    // steps to 0: node 0 holds its value at 1/16 um, node 2 the mean of its values at 7/32 and
    // 9/32 um, node 4 half its value at 15/32 um.
    static std::vector<double> FileProfile(double factor) {
        std::vector<double> g(14, 0.0);
        g[0] = 9.375e26;
        g[1] = 7.5e26;
        g[2] = 0.5 * (5.625e26 + 4.625e26);
        g[3] = 3.5e26;
        g[4] = 0.5 * 2.375e26;
        for (double& v : g) v *= factor;
        return g;
    }
    void ExpectProfile(const std::vector<double>& expected) const {
        for (int k = 0; k < cv->mesh.N; ++k)
            EXPECT_NEAR(GSI(k), expected[At(k)], 1e-12 * expected[0]) << "node " << k << " at " << cv->mesh.x_m[At(k)];
    }

    WorkPoint savedWp;
    CellDefinition savedZonnecel;
    std::filesystem::path dir;
};

constexpr const char* PROFILE = "position (um)\tG (1/m3/s)\n0 1e27\n0.25 5e26\n0.5 2e26\n";

TEST_F(GenerationProfile, FileIsInterpolatedOnTheMeshAndZeroBeyondIt) {
    UseFile(PROFILE);
    for (int side : {+1, -1}) {
        gp->side = side;
        ASSERT_EQ(Run(), 1);
        ExpectProfile(FileProfile(1.0));
    }
}

TEST_F(GenerationProfile, AttenuationScalesFileAndModelAlike) {
    UseFile(PROFILE);
    wp.attenuation = 50.0;
    ASSERT_EQ(Run(), 1);
    ExpectProfile(FileProfile(0.5));

    // Constant model: 1e17 photons/cm2/s over the 2 um of the active cell, 5e26 /m3/s.
    zonnecel.numberoflayers = 1;
    zonnecel.layer[0].material.d = 2.0;
    wp.generationfromfile = 0;
    wp.generationmodel = ActualModelParameters[ModelNumberToActualParametersIndex(21)];
    wp.generationmodel.values[0] = 1e17;
    for (double attenuation : {100.0, 50.0}) {
        wp.attenuation = attenuation;
        ASSERT_EQ(Run(), 1);
        for (int k = 1; k < cv->mesh.N - 1; ++k) EXPECT_NEAR(GSI(k), 5e26 * attenuation / 100, 1e14) << k;
    }
}

// A convex profile of 900 unevenly spaced positions on a mesh of two layers: every node takes the
// mean over its box of the profile's chords (a chord of any other interval misses a convex curve),
// here summed over 4000 equal parts of each box.
TEST_F(GenerationProfile, EveryNodeTakesTheMeanOfTheChordsOverItsBox) {
    BuildMesh({1e-6, 1e-6}, {40, 31});
    std::vector<double> X, G;
    std::ostringstream text;
    for (int j = 0; j < 900; ++j) {
        const double u = j / 899.0;
        X.push_back(2.0 * u * u);  // um, denser at the left contact
        G.push_back(1e27 * std::exp(-X.back() / 0.3));
        text << X.back() << ' ' << G.back() << '\n';
    }
    // The positions as the file gives them back (six digits).
    std::istringstream back(text.str());
    for (int j = 0; j < 900; ++j) back >> X[At(j)] >> G[At(j)];
    UseFile(text.str());
    ASSERT_EQ(Run(), 1);
    const auto chord = [&](double x) {
        const auto above = std::upper_bound(X.begin(), X.end(), x);
        if (above == X.end() || above == X.begin()) return above == X.begin() ? G.front() : G.back();
        const std::size_t j = static_cast<std::size_t>(above - X.begin());
        return G[j - 1] + (x - X[j - 1]) / (X[j] - X[j - 1]) * (G[j] - G[j - 1]);
    };
    const int first = cv->mesh.firstPoint[1];
    for (int k = 0; k < cv->mesh.N; ++k) {
        const double x = cv->mesh.x_um[At(k)];
        const bool starts = k == 0 || k == first, ends = k == first - 1 || k == cv->mesh.N - 1;
        const double a = starts ? x : 0.5 * (cv->mesh.x_um[At(k - 1)] + x);
        const double b = ends ? x : 0.5 * (x + cv->mesh.x_um[At(k + 1)]);
        constexpr int parts = 4000;
        double mean = 0.0;
        for (int i = 0; i < parts; ++i) mean += chord(a + (i + 0.5) * (b - a) / parts) / parts;
        EXPECT_NEAR(GSI(k) / mean, 1.0, 1e-7) << "node " << k << " at " << x << " um";
    }
}

// Within a calculation a new mesh (a refinement, a stored state's mesh) lays the profile read for
// the calculation on it again: to the bit what reading the file on that mesh gives, even when the
// file has changed since. A new reading (a new calculation), another file or another attenuation
// take the file as it is then; a model is never kept.
TEST_F(GenerationProfile, ANewMeshOfTheCalculationTakesTheProfileItRead) {
    UseFile(PROFILE);
    const std::string first = wp.generationfile;
    BuildMesh({1e-6, 1e-6}, {17, 7});
    ASSERT_EQ(Run(), 1);
    const auto freshOnRefined = gp->G;
    const int refinedN = cv->mesh.N;
    BuildMesh({1e-6, 1e-6}, {9, 5});
    ASSERT_EQ(Run(), 1);  // the calculation reads its file

    WriteFile("profile.gen", "0 4e26\n2 4e26\n");  // changed during the calculation
    BuildMesh({1e-6, 1e-6}, {17, 7});
    gp->G.fill(-1.0);
    ASSERT_EQ(GivenGenerationOnNewMesh(cv.get(), gp.get()), 1);
    for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k)
        ASSERT_EQ(gp->G[At(k)], k < refinedN ? freshOnRefined[At(k)] : 0.0) << "node " << k;

    // A new reading sees the file as it is now, and a new mesh keeps that.
    ASSERT_EQ(Run(), 1);
    ExpectProfile(std::vector<double>(At(refinedN), 4e26));
    BuildMesh({1e-6, 1e-6}, {9, 5});
    WriteFile("profile.gen", PROFILE);
    ASSERT_EQ(GivenGenerationOnNewMesh(cv.get(), gp.get()), 1);
    ExpectProfile(std::vector<double>(14, 4e26));

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"another attenuation", [] { wp.attenuation = 50.0; }},
        {"another file", [&] { wp.generationfile = WriteFile("other.gen", PROFILE); }},
        {"forgotten", [&] { ForgetGenerationProfile(gp.get()); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        wp.generationfile = first;
        wp.attenuation = 100.0;
        WriteFile("profile.gen", "0 4e26\n2 4e26\n");
        ASSERT_EQ(Run(), 1);
        WriteFile("profile.gen", PROFILE);
        c.make();
        ASSERT_EQ(GivenGenerationOnNewMesh(cv.get(), gp.get()), 1);
        ExpectProfile(FileProfile(wp.attenuation / 100.0));
    }

    // A model is computed again; a kept file profile is let go by it.
    zonnecel.numberoflayers = 1;
    zonnecel.layer[0].material.d = 2.0;
    wp.generationfromfile = 0;
    wp.generationmodel = ActualModelParameters[ModelNumberToActualParametersIndex(21)];
    wp.generationmodel.values[0] = 1e17;
    ASSERT_EQ(Run(), 1);
    EXPECT_TRUE(gp->fileProfileX.empty());
    wp.generationmodel.values[0] = 2e17;
    ASSERT_EQ(GivenGenerationOnNewMesh(cv.get(), gp.get()), 1);
    for (int k = 1; k < cv->mesh.N - 1; ++k) EXPECT_NEAR(GSI(k), 1e27, 1e15) << k;
}

// A step at a repeated position: the node on it receives the line below the step over the left
// half of its box (its mean there, at 15/32 um, 1.1875e26) and the level above it over the right.
TEST_F(GenerationProfile, EqualPositionsStepWithinTheBoxOfTheNodeOnThem) {
    UseFile("0 4e26\n0.5 1e26\n0.5 3e26\n1 3e26\n");
    ASSERT_EQ(Run(), 1);
    EXPECT_NEAR(GSI(4), 0.5 * (1.1875e26 + 3e26), 1e12);
    EXPECT_NEAR(GSI(6), 3e26, 1e12);
}

TEST_F(GenerationProfile, DarkPointGivesZeroWithoutReadingTheFile) {
    wp.dark = 1;
    wp.generationfile = (dir / "does not exist.gen").string();
    gp->G.fill(3.0);
    ui::Headless()->clearTranscript();
    ASSERT_EQ(Run(), 1);
    for (int k = 0; k < cv->mesh.N; ++k) EXPECT_EQ(gp->G[At(k)], 0.0);
    EXPECT_TRUE(popups().empty()) << ::testing::PrintToString(popups());
}

std::string Lines(int n) {
    std::ostringstream s;
    for (int i = 0; i < n; ++i) s << 0.002 * i << " 1e26\n";
    return s.str();
}

TEST_F(GenerationProfile, AThousandPointsAreUsedAndOneMoreIsRefused) {
    UseFile(Lines(1000));
    ui::Headless()->clearTranscript();
    ASSERT_EQ(Run(), 1);
    EXPECT_NEAR(GSI(8), 1e26, 1e12);  // 1 um: within the profile's 1.998 um
    UseFile(Lines(1001));
    gp->G.fill(0.0);
    ASSERT_EQ(Run(), 0);
    const std::string expected = "Error trying to read the generation file G(x): The generation file '" +
                                 wp.generationfile + "' contains too many 1001(>1000) points.";
    ASSERT_FALSE(popups().empty());
    EXPECT_EQ(popups().back(), expected);
}

struct UnusableProfile {
    const char* name;
    const char* text;  // nullptr: no such file
    const char* says;  // part of the message
};

class UnusableGenerationFile : public GenerationProfile, public ::testing::WithParamInterface<UnusableProfile> {};

TEST_P(UnusableGenerationFile, EndsTheCalculationWithAMessage) {
    const UnusableProfile c = GetParam();
    if (c.text == nullptr)
        wp.generationfile = (dir / "missing.gen").string();
    else
        UseFile(c.text);
    ui::Headless()->clearTranscript();
    EXPECT_EQ(Run(), 0);
    bool said = false;
    for (const std::string& p : popups())
        if (p.find(c.says) != std::string::npos && p.find(wp.generationfile) != std::string::npos) said = true;
    EXPECT_TRUE(said) << ::testing::PrintToString(popups());
    std::vector<double> x, G;
    int n = -5;
    EXPECT_EQ(GetGenerationFromFile(wp, x, G, n), -1);
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(G.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableGenerationFile,
    ::testing::Values(UnusableProfile{"Missing", nullptr, "File not found or directory in path not found"},
                      UnusableProfile{"NoDataLine", "position G\n\n", "contains no points"},
                      UnusableProfile{"FallingPositions", "0 1e27\n0.5 5e26\n0.25 2e26\n", "data line 3"}),
    [](const ::testing::TestParamInfo<UnusableProfile>& info) { return std::string(info.param.name); });

TEST_F(GenerationProfile, ModelWithoutPointsGivesNoProfile) {
    wp.generationfromfile = 0;
    wp.generationmodel = ActualModelParameters[ModelNumberToActualParametersIndex(21)];
    wp.generationmodel.npoints = 1;  // too few for the model
    std::vector<double> x, G;
    int n = 0;
    EXPECT_EQ(GetGenerationFromModel(wp, x, G, n), -1);
    EXPECT_TRUE(x.empty());
    EXPECT_EQ(Run(), 0);
}

TEST_F(GenerationProfile, ProbeGenerationIsAddedAndRemoved) {
    currentCalcVars.mesh = cv->mesh;
    GenerationParameters bias, probe, total;
    for (int k = 0; k < cv->mesh.N; ++k) {
        bias.G[At(k)] = 1.0 + 0.37 * k;
        probe.G[At(k)] = 1e-3 * (k + 1) / 3.0;
    }
    total.G = bias.G;
    AddQEGeneration(&bias, &probe, &total);
    for (int k = 0; k < cv->mesh.N; ++k) EXPECT_DOUBLE_EQ(total.G[At(k)], bias.G[At(k)] + probe.G[At(k)]);
    RemoveQEGeneration(&bias, &probe, &total);
    for (int k = 0; k < cv->mesh.N; ++k)
        EXPECT_NEAR(total.G[At(k)], bias.G[At(k)], 2 * 2.2e-16 * (bias.G[At(k)] + probe.G[At(k)]));
    EXPECT_EQ(total.G[At(cv->mesh.N)], 0.0);  // beyond the nodes of the running state
}

}  // namespace
