// Photon fluxes and generation on a hand-made mesh against the analytic absorption of a slab with
// reflecting contacts (incoherent light), the defect absorption that attenuates without
// generating, and the incident flux of the shipped spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/input_set.h"
#include "model/workpoint.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "optics/spectrum.h"
#include "optics_fixture.h"

namespace {

using opticstest::At;

constexpr double PHI0 = 1e21;  // photons / (m2 s)
// Ideal current of one photon per m2 and s, mA/cm2.
constexpr double MA_PER_PHOTON = 1.602e-20;

class Fluxes : public opticstest::MeshTest {
protected:
    // One layer of 1 um with N nodes, alpha 1e6 /m at one wavelength, flux PHI0 entering.
    void Slab(int N, double alpha, int side) {
        BuildMesh({1e-6}, {N});
        SetGrid({500.0}, {1.0});
        SetAlfa({alpha});
        gp->side = side;
        gp->incomingFlux_us = {PHI0};
        gp->leftFilter.clear();
        gp->rightFilter.clear();
    }
    // Far-contact reflection R at the one wavelength.
    void FarReflection(double R) {
        if (gp->side == -1)
            gp->rightFilter = {R};
        else
            gp->leftFilter = {R};
    }
    void Run() {
        ASSERT_EQ(CalculateFluxes(cv.get(), gp.get(), 0), gp->nlambda);
        CalculateGeneration(cv.get(), gp.get());
    }
};

// (alpha h / 2) coth(alpha h / 2): the trapezoid sum of an exponential over steps h.
double CothFactor(double alpha, double h) {
    const double x = 0.5 * alpha * h;
    return x / std::tanh(x);
}

struct Reflections {
    double R;
    double Rf;
    double A;  // absorbed fraction of the slab with tau = 1
};

class SlabAbsorption : public Fluxes, public ::testing::WithParamInterface<Reflections> {};

TEST_P(SlabAbsorption, TrapezoidSumOfGenerationIsTheAbsorbedFlux) {
    const Reflections r = GetParam();
    const double tau = 1.0;
    const double A = (1 - std::exp(-tau)) * (1 + r.R * std::exp(-tau)) / (1 - r.Rf * r.R * std::exp(-2 * tau));
    EXPECT_NEAR(A, r.A, 1e-7);
    for (int side : {+1, -1})
        for (int N : {11, 1000}) {
            Slab(N, 1e6, side);
            FarReflection(r.R);
            Rfront = r.Rf;
            Run();
            // Each node's box receives the light absorbed in it: exact for one pass; the light and
            // its reflection together are taken as one exponential between two nodes, within the
            // trapezoid sum's own error (alpha h)^2 / 12 of the nodes' rates.
            const double h = 1e-6 / (N - 1);
            const double bound = r.R == 0.0 ? 1e-12 : CothFactor(1e6, h) - 1.0;
            EXPECT_NEAR(GenerationSum() / (PHI0 * A), 1.0, bound) << "N " << N << " side " << side;
            if (N == 1000) {
                EXPECT_NEAR(GenerationSum() / (PHI0 * A), 1.0, 1e-7);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(FarAndFrontReflection, SlabAbsorption,
                         ::testing::Values(Reflections{0, 0, 0.6321206}, Reflections{1, 0, 0.8646647},
                                           Reflections{0.5, 0, 0.7483926}, Reflections{1, 0.5, 0.9274211},
                                           Reflections{0.5, 0.5, 0.7746003}),
                         [](const ::testing::TestParamInfo<Reflections>& info) {
                             std::string name = "R";
                             name += std::to_string(static_cast<int>(info.param.R * 10));
                             name += "_Rf";
                             name += std::to_string(static_cast<int>(info.param.Rf * 10));
                             return name;
                         });

TEST_F(Fluxes, LightFromTheLeftGivesTheMirroredProfile) {
    const int N = 101;
    Slab(N, 1e6, +1);
    FarReflection(0.5);
    Rfront = 0.3;
    Run();
    std::vector<double> right(At(N));
    for (int k = 0; k < N; ++k) right[At(k)] = GSI(k);
    EXPECT_GT(right[At(N - 1)], 1.5 * right[0]);  // decays away from the right contact
    Slab(N, 1e6, -1);
    FarReflection(0.5);
    Run();
    for (int k = 0; k < N; ++k) EXPECT_NEAR(GSI(k) / right[At(N - 1 - k)], 1.0, 1e-12) << k;
}

TEST_F(Fluxes, WithoutAbsorptionEveryNodeCarriesTheReflectedSeries) {
    Slab(21, 0.0, +1);
    FarReflection(0.5);
    Rfront = 0.5;
    Run();
    for (int k = 0; k < 21; ++k) EXPECT_NEAR(FluxSI(0, k), 2 * PHI0, 1e-9 * PHI0) << k;
    FarReflection(0.0);
    Run();
    for (int k = 0; k < 21; ++k) EXPECT_DOUBLE_EQ(FluxSI(0, k), PHI0) << k;
}

TEST_F(Fluxes, FullyReflectingContactsWithoutAbsorptionGiveNoGenerationAndNoNaN) {
    Slab(21, 0.0, -1);
    FarReflection(1.0);
    Rfront = 1.0;
    Run();
    for (int k = 0; k < 21; ++k) {
        EXPECT_TRUE(std::isfinite(FluxSI(0, k))) << k;
        EXPECT_EQ(gp->G[At(k)], 0.0) << k;
    }
    // A front reflection beyond 1 is taken as 1.
    Rfront = 1.5;
    Slab(21, 1e6, -1);
    FarReflection(1.0);
    Run();
    const double A = (1 - std::exp(-1.0)) * (1 + std::exp(-1.0)) / (1 - std::exp(-2.0));
    EXPECT_NEAR(GenerationSum() / (PHI0 * A), 1.0, CothFactor(1e6, 1e-6 / 20) - 1.0);
}

TEST_F(Fluxes, GenerationModeOneAndAZeroIncidentFluxGiveNoFlux) {
    Slab(11, 1e6, +1);
    ASSERT_EQ(CalculateFluxes(cv.get(), gp.get(), 1), 1);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(gp->flux[At(k)], 0.0);
    gp->incomingFlux_us = {0.0};
    Run();
    for (int k = 0; k < 11; ++k) EXPECT_EQ(gp->G[At(k)], 0.0);
}

TEST_F(Fluxes, DefectLevelsAttenuateButDoNotGenerate) {
    const int N = 1000;
    Slab(N, 1e6, -1);
    IPV_Mode = 1;
    // One level over the whole grid: sigma_n 1e-19 m2, Nt 1e24 m^-3, all levels filled (f_t = 1).
    OpticalCaptureProperties electrons;
    electrons.sigmas = {1e-19 / schaal.sigma[0]};
    electrons.wavelengths = {500.0};
    electrons.npoints = 1;
    electrons.firstIndex = 0;
    calc->srhteller[0] = 1;
    calc->srh[0][0][0].numberoflevels = 1;
    RecData rec;
    for (int k = 0; k < N; ++k) rec.Ntx[At(k)] = 1e24 / schaal.density[0];
    rec.f_t.assign(At(N), 1.0);
    rec.een_min_f_t.assign(At(N), 0.0);
    rec.optCaptElectrons = &electrons;
    cv->rdata[0][0][0].push_back(rec);
    Run();
    EXPECT_NEAR(FluxSI(0, N - 1) / PHI0, std::exp(-1.1), 1e-12);
    EXPECT_NEAR(std::exp(-1.1), 0.3328711, 1e-7);
    const double expected = PHI0 * (1e6 / 1.1e6) * (1 - std::exp(-1.1));
    EXPECT_NEAR(GenerationSum() / expected, 1.0, 1e-9);
    EXPECT_NEAR((1e6 / 1.1e6) * (1 - std::exp(-1.1)), 0.6064808, 1e-7);
    // A table that does not reach the wavelength adds nothing.
    electrons.firstIndex = 1;
    Run();
    EXPECT_NEAR(FluxSI(0, N - 1) / PHI0, std::exp(-1.0), 1e-12);
    cv->rdata[0][0][0].clear();
}

TEST_F(Fluxes, TwoLayersKeepTheFluxContinuousAcrossTheInterface) {
    BuildMesh({0.4e-6, 0.6e-6}, {40, 60});
    SetGrid({500.0}, {1.0});
    for (int k = 0; k < cv->mesh.N; ++k) {
        const double a = k < 40 ? 2e6 : 5e5;
        gp->alfa_us[At(k)] = {a};
        gp->alfa[At(k)] = {a * schaal.length};
    }
    gp->side = -1;
    gp->incomingFlux_us = {PHI0};
    Run();
    EXPECT_NEAR(FluxSI(0, 39) / FluxSI(0, 40), 1.0, 1e-12);  // the double node at the interface
    EXPECT_NEAR(FluxSI(0, 99) / PHI0, std::exp(-(2e6 * 0.4e-6 + 5e5 * 0.6e-6)), 1e-12);
}

// A sweep refines the mesh and recomputes the optics on it: the blocks stay where they are, and
// what an earlier, smaller mesh left in them never shows through.
TEST_F(Fluxes, ARefinedMeshKeepsTheBlocksAndGivesTheFluxesOfAFreshRecord) {
    BuildMesh({0.4e-6, 0.6e-6}, {5, 7});
    SetGrid({400, 500, 600}, {1, 1, 1});
    SetAlfa({1e6, 2e6, 3e6});
    gp->side = -1;
    gp->incomingFlux_us = {PHI0, PHI0, PHI0};
    Run();
    const double* flux = gp->flux.data();
    const double* generation = gp->generation.data();
    std::fill(gp->flux.begin(), gp->flux.end(), std::nan(""));
    std::fill(gp->generation.begin(), gp->generation.end(), std::nan(""));

    // The refined mesh: more nodes, and the last node of the second layer without an absorption row.
    BuildMesh({0.4e-6, 0.6e-6}, {9, 13});
    SetAlfa({1e6, 2e6, 3e6});
    gp->alfa_us[21].clear();
    gp->alfa[21].clear();
    Run();
    EXPECT_EQ(gp->flux.data(), flux);
    EXPECT_EQ(gp->generation.data(), generation);

    auto record = std::make_unique<GenerationParameters>();
    GenerationParameters& fresh = *record;
    InitialiseGenerationParameters(&fresh, gp.get());
    fresh.nlambda = gp->nlambda;
    fresh.lambda = gp->lambda;
    fresh.watt_lambda = gp->watt_lambda;
    fresh.incomingFlux_us = gp->incomingFlux_us;
    for (int k = 0; k < cv->mesh.N; ++k) {
        fresh.alfa_us[At(k)] = gp->alfa_us[At(k)];
        fresh.alfa[At(k)] = gp->alfa[At(k)];
    }
    ASSERT_EQ(CalculateFluxes(cv.get(), &fresh, 0), 3);
    CalculateGeneration(cv.get(), &fresh);
    ASSERT_EQ(gp->flux.size(), fresh.flux.size());
    ASSERT_EQ(gp->generation.size(), fresh.generation.size());
    for (std::size_t i = 0; i < fresh.flux.size(); ++i) {
        EXPECT_EQ(gp->flux[i], fresh.flux[i]) << i;
        EXPECT_EQ(gp->generation[i], fresh.generation[i]) << i;
    }
    for (int a = 0; a < 3; ++a) EXPECT_EQ(gp->generation[At(a) * 22 + 21], 0.0);
}

// The bits of a double: equal values of equal sign, and NaN equal only to the same NaN.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A record with the grid, incident light, filters and absorption rows of `from`, and no blocks.
std::unique_ptr<GenerationParameters> SameLight(const GenerationParameters& from, int N) {
    auto record = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(record.get(), &from);
    record->nlambda = from.nlambda;
    record->lambda = from.lambda;
    record->watt_lambda = from.watt_lambda;
    record->incomingFlux_us = from.incomingFlux_us;
    record->leftFilter = from.leftFilter;
    record->rightFilter = from.rightFilter;
    for (int k = 0; k < N; ++k) {
        record->alfa_us[At(k)] = from.alfa_us[At(k)];
        record->alfa[At(k)] = from.alfa[At(k)];
    }
    return record;
}

// Without light (every wavelength dark, or the mode that takes none) and with finite absorptions
// the generation is zero everywhere, that of the blocks to the bit; an absorption that is not a
// number is not passed over as darkness.
TEST_F(Fluxes, NoLightGivesTheGenerationOfTheBlocks) {
    struct Dark {
        const char* name;
        int mode;
        bool light, notANumber;
    };
    const double nan = std::nan("");
    for (const Dark d : {Dark{"dark", 0, false, false}, Dark{"mode one", 1, true, false},
                         Dark{"dark, an absorption not a number", 0, false, true}}) {
        SCOPED_TRACE(d.name);
        BuildMesh({0.4e-6, 0.6e-6}, {5, 7});
        SetGrid({400, 500, 600}, {1, 1, 1});
        SetAlfa({3e6, 1e6, 2e5});
        gp->side = 1;
        gp->incomingFlux_us = d.light ? std::vector<double>{PHI0, 2 * PHI0, 0.5 * PHI0} : std::vector<double>(3, 0.0);
        gp->leftFilter.clear();
        gp->rightFilter.clear();
        if (d.notANumber) gp->alfa[At(8)] = {3e6 * schaal.length, nan, 2e5 * schaal.length};
        const int N = cv->mesh.N;
        gp->G.fill(nan);
        CalculateGenerationOfLight(cv.get(), gp.get(), d.mode);
        if (d.notANumber) {
            EXPECT_TRUE(std::isnan(gp->G[At(8)]));
            continue;
        }
        auto eager = SameLight(*gp, N);
        CalculateFluxes(cv.get(), eager.get(), d.mode);
        CalculateGeneration(cv.get(), eager.get());
        for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) ASSERT_EQ(Bits(gp->G[At(k)]), Bits(eager->G[At(k)])) << k;
        for (int k = 0; k < N; ++k) EXPECT_EQ(gp->G[At(k)], 0.0) << k;
    }
}

struct LightCase {
    const char* name;
    int side;
    double R;      // far-contact reflection
    double Rf;     // front reflection
    int mode;      // generation mode
    bool noRow;    // the last node of the second layer without an absorption row
};

class LightAlone : public Fluxes, public ::testing::WithParamInterface<LightCase> {
protected:
    // Two layers (0.4 and 0.6 um) of `nodes` nodes, three wavelengths of different absorption.
    void Lay(const LightCase& c, std::vector<int> nodes) {
        BuildMesh({0.4e-6, 0.6e-6}, nodes);
        SetGrid({400, 500, 600}, {1, 1, 1});
        SetAlfa({3e6, 1e6, 2e5});
        for (int k = nodes[0]; k < cv->mesh.N; ++k) {  // the second layer absorbs less
            gp->alfa_us[At(k)] = {1.5e6, 5e5, 1e5};
            gp->alfa[At(k)] = {1.5e6 * schaal.length, 5e5 * schaal.length, 1e5 * schaal.length};
        }
        if (c.noRow) {
            gp->alfa_us[At(cv->mesh.N - 1)].clear();
            gp->alfa[At(cv->mesh.N - 1)].clear();
        }
        gp->side = c.side;
        gp->incomingFlux_us = {PHI0, 2 * PHI0, 0.5 * PHI0};
        (c.side == -1 ? gp->rightFilter : gp->leftFilter) = {c.R, c.R, c.R};
        Rfront = c.Rf;
    }
    // G of the light alone on gp against the blocks of a record of the same light, to the bit; the
    // blocks of gp stay empty.
    void ExpectTheGenerationOfTheBlocks(const LightCase& c) {
        const int N = cv->mesh.N;
        auto eager = SameLight(*gp, N);
        ASSERT_EQ(CalculateFluxes(cv.get(), eager.get(), c.mode), 3);
        CalculateGeneration(cv.get(), eager.get());
        gp->G.fill(std::nan(""));
        CalculateGenerationOfLight(cv.get(), gp.get(), c.mode);
        EXPECT_TRUE(gp->flux.empty());
        EXPECT_TRUE(gp->generation.empty());
        for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) {
            ASSERT_EQ(Bits(gp->G[At(k)]), Bits(eager->G[At(k)])) << "node " << k;
        }
        if (c.noRow) {
            // The node generates nothing itself: its half box receives the rate falling linearly
            // from its neighbour's to 0, a quarter of the neighbour's rate.
            double inner = 0.0;
            for (int i = 0; i < 3; ++i) inner += eager->generation[At(i) * At(N) + At(N - 2)];
            EXPECT_NEAR(gp->G[At(N - 1)], 0.25 * inner, 1e-12 * inner);
        }

        // A step that asks for the fluxes later gets those of the record that filled them at once,
        // and from then on the record keeps them up to date.
        ASSERT_EQ(CalculateFluxes(cv.get(), gp.get(), c.mode), 3);
        ASSERT_EQ(gp->flux.size(), eager->flux.size());
        for (std::size_t i = 0; i < gp->flux.size(); ++i) ASSERT_EQ(Bits(gp->flux[i]), Bits(eager->flux[i])) << i;
        std::fill(gp->flux.begin(), gp->flux.end(), std::nan(""));
        CalculateGenerationOfLight(cv.get(), gp.get(), c.mode);
        ASSERT_EQ(gp->generation.size(), eager->generation.size());
        for (std::size_t i = 0; i < gp->flux.size(); ++i) {
            ASSERT_EQ(Bits(gp->flux[i]), Bits(eager->flux[i])) << i;
            ASSERT_EQ(Bits(gp->generation[i]), Bits(eager->generation[i])) << i;
        }
        gp->flux.clear();
        gp->generation.clear();
    }
};

TEST_P(LightAlone, GivesTheGenerationOfTheBlocksToTheBitWithoutFillingThem) {
    const LightCase c = GetParam();
    Lay(c, {5, 7});
    ASSERT_NO_FATAL_FAILURE(ExpectTheGenerationOfTheBlocks(c));
    // A refined mesh, on the same record.
    Lay(c, {9, 13});
    ASSERT_NO_FATAL_FAILURE(ExpectTheGenerationOfTheBlocks(c));
    if (c.mode == 1 || c.R != 0.0 || c.Rf != 0.0 || c.side != -1) return;
    // One pass from the left into the first layer: the rate at a node is the sum over the
    // wavelengths of alpha phi exp(-alpha x), and a node's box [a, b] receives the photons absorbed
    // in it, sum of phi (exp(-alpha a) - exp(-alpha b)). The three wavelengths together are taken as
    // one exponential between two nodes: the logarithm of their sum bends with the variance of the
    // absorptions, at most (3e6 - 2e5)^2 / 4, which puts its chord above it by at most
    // (3e6 - 2e5)^2 h^2 / 32 (6.1e-4 at h = 0.05 um).
    const double alpha[] = {3e6, 1e6, 2e5};
    const double phi[] = {PHI0, 2 * PHI0, 0.5 * PHI0};
    auto eager = SameLight(*gp, cv->mesh.N);
    ASSERT_EQ(CalculateFluxes(cv.get(), eager.get(), c.mode), 3);
    CalculateGeneration(cv.get(), eager.get());
    for (int k = 0; k < 9; ++k) {
        const double x = cv->mesh.x_m[At(k)];
        const double a = k > 0 ? 0.5 * (cv->mesh.x_m[At(k - 1)] + x) : x;
        const double b = k < 8 ? 0.5 * (x + cv->mesh.x_m[At(k + 1)]) : x;  // the layer ends at node 8
        double rate = 0.0, absorbed = 0.0;
        for (int i = 0; i < 3; ++i) {
            rate += alpha[i] * phi[i] * std::exp(-alpha[i] * x);
            absorbed += phi[i] * (std::exp(-alpha[i] * a) - std::exp(-alpha[i] * b));
        }
        double atNode = 0.0;
        for (int i = 0; i < 3; ++i) atNode += eager->generation[At(i) * At(cv->mesh.N) + At(k)];
        EXPECT_NEAR(atNode * schaal.diffusion * schaal.density[0] / (schaal.length * schaal.length) / rate, 1.0,
                    1e-12)
            << "node " << k;
        const double h = 0.05e-6, spread = (3e6 - 2e5) * h;
        EXPECT_NEAR(GSI(k) * (b - a) / absorbed, 1.0, spread * spread / 32) << "node " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightAlone,
    ::testing::Values(LightCase{"FromTheLeft", -1, 0.0, 0.0, 0, false},
                      LightCase{"FromTheRightWithReflections", 1, 0.6, 0.3, 0, false},
                      LightCase{"NodeWithoutARow", -1, 0.5, 0.0, 0, true},
                      LightCase{"NodeWithoutARowNoReflection", 1, 0.0, 0.4, 0, true},
                      LightCase{"GenerationModeOne", 1, 0.0, 0.0, 1, false}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// What changes between two generations of the light alone on one record.
enum class Change { RefinedFarFromEntry, RefinedAtEntry, StoredMeshAgain, RowWrittenInPlace, IncidentFlux, LayerUnit };

struct KeptCase {
    const char* name;
    int side;
    double R;      // far-contact reflection
    Change change;
    bool keeps;    // nodes are taken again from the first call
};

class KeptNodes : public Fluxes, public ::testing::WithParamInterface<KeptCase> {
protected:
    // Two layers (0.4 and 0.6 um), the nodes of a layer sharing one row, three wavelengths.
    void Lay(const KeptCase& c, std::vector<int> nodes) {
        BuildMesh({0.4e-6, 0.6e-6}, nodes);
        SetGrid({400, 500, 600}, {1, 1, 1});
        const double L = schaal.length;
        for (int k = 0; k < cv->mesh.N; ++k) {
            const bool first = k < nodes[0];
            const int owner = first ? 0 : nodes[0];
            if (k == owner) {
                gp->alfa_us[At(k)] = first ? std::vector<double>{3e6, 1e6, 2e5} : std::vector<double>{1.5e6, 5e5, 1e5};
                gp->alfa[At(k)] = first ? std::vector<double>{3e6 * L, 1e6 * L, 2e5 * L}
                                        : std::vector<double>{1.5e6 * L, 5e5 * L, 1e5 * L};
            } else {
                gp->alfa_us[At(k)] = gp->alfa_us[At(owner)];
                gp->alfa[At(k)] = gp->alfa[At(owner)];
            }
        }
        gp->side = c.side;
        gp->incomingFlux_us = {PHI0, 2 * PHI0, 0.5 * PHI0};
        (c.side == -1 ? gp->rightFilter : gp->leftFilter) = {c.R, c.R, c.R};
        Rfront = 0.3;
    }
    // Nodes inserted in the middle of intervals [first, last) of the mesh; steps follow.
    void Insert(int first, int last) {
        MeshData& m = cv->mesh;
        std::vector<double> x(m.x.begin(), m.x.begin() + m.N);
        std::vector<double> out;
        const MeshData old = m;
        for (int k = 0; k < old.N; ++k) {
            out.push_back(x[At(k)]);
            for (int l = 0; l < old.numberOfLayers; ++l) {
                if (k == old.firstPoint[At(l)]) m.firstPoint[At(l)] = static_cast<int>(out.size()) - 1;
                if (k == old.lastPoint[At(l)]) m.lastPoint[At(l)] = static_cast<int>(out.size()) - 1;
            }
            if (k >= first && k < last && k + 1 < old.N) out.push_back(0.5 * (x[At(k)] + x[At(k + 1)]));
        }
        front = gp->alfa[0];
        back = gp->alfa[At(m.N - 1)];
        m.N = static_cast<int>(out.size());
        for (int l = 0; l < m.numberOfLayers; ++l)
            m.pointsInLayer[At(l)] = m.lastPoint[At(l)] - m.firstPoint[At(l)] + 1;
        for (int k = 0; k < m.N; ++k) {
            m.x[At(k)] = out[At(k)];
            m.x_m[At(k)] = out[At(k)] * schaal.length;
            m.x_um[At(k)] = 1e6 * m.x_m[At(k)];
        }
        for (int k = 0; k + 1 < m.N; ++k) m.h[At(k)] = m.x[At(k + 1)] - m.x[At(k)];
        RowsOfTheLayers();
    }
    // Each node the shared row of its layer.
    void RowsOfTheLayers() {
        for (int k = 0; k < cv->mesh.N; ++k) gp->alfa[At(k)] = LayerOf(k) == 0 ? front : back;
    }
    AbsorptionRow front, back;
};

// A sweep's refinements and stored states call for the generation on meshes that keep most nodes:
// the nodes taken again from the call before have the G a fresh record forms, to the bit, and
// whatever the light depends on that changed in between leaves nothing to take.
TEST_P(KeptNodes, HaveTheGenerationOfAFreshRecordToTheBit) {
    const KeptCase c = GetParam();
    Lay(c, {9, 13});
    CalculateGenerationOfLight(cv.get(), gp.get(), 0);
    const MeshData first = cv->mesh;
    const bool entryLeft = c.side == -1;
    switch (c.change) {
        case Change::RefinedFarFromEntry:
            entryLeft ? Insert(14, 19) : Insert(2, 6);
            break;
        case Change::RefinedAtEntry:
            entryLeft ? Insert(1, 3) : Insert(18, 20);
            break;
        case Change::StoredMeshAgain:
            entryLeft ? Insert(10, 16) : Insert(3, 8);
            CalculateGenerationOfLight(cv.get(), gp.get(), 0);
            cv->mesh = first;
            RowsOfTheLayers();
            break;
        case Change::RowWrittenInPlace:
            ASSERT_FALSE(gp->alfa[At(cv->mesh.N - 1)].sole());
            gp->alfa[At(cv->mesh.N - 1)].storage()[1] *= 1.5;
            break;
        case Change::IncidentFlux:
            gp->incomingFlux_us[2] *= 0.5;
            break;
        case Change::LayerUnit:
            schaal.density[entryLeft ? 0 : 1] *= 2.0;
            break;
    }
    gp->G.fill(std::nan(""));
    CalculateGenerationOfLight(cv.get(), gp.get(), 0);
    const int kept = GenerationNodesKeptLastCall();
    if (c.keeps) {
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, c.change == Change::StoredMeshAgain ? cv->mesh.N + 1 : cv->mesh.N);
    } else {
        EXPECT_EQ(kept, 0);
    }

    auto eager = SameLight(*gp, cv->mesh.N);
    ASSERT_EQ(CalculateFluxes(cv.get(), eager.get(), 0), 3);
    CalculateGeneration(cv.get(), eager.get());
    for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k) ASSERT_EQ(Bits(gp->G[At(k)]), Bits(eager->G[At(k)])) << "node " << k;
    EXPECT_GT(gp->G[0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptNodes,
    ::testing::Values(KeptCase{"RightRefinedFarFromEntry", 1, 0.0, Change::RefinedFarFromEntry, true},
                      KeptCase{"LeftRefinedFarFromEntry", -1, 0.0, Change::RefinedFarFromEntry, true},
                      KeptCase{"RightRefinedAtEntry", 1, 0.0, Change::RefinedAtEntry, true},
                      KeptCase{"LeftStoredMeshAgain", -1, 0.0, Change::StoredMeshAgain, true},
                      KeptCase{"RightStoredMeshAgain", 1, 0.0, Change::StoredMeshAgain, true},
                      KeptCase{"FarReflection", 1, 0.4, Change::RefinedFarFromEntry, false},
                      KeptCase{"RowWrittenInPlace", 1, 0.0, Change::RowWrittenInPlace, false},
                      KeptCase{"IncidentFlux", -1, 0.0, Change::IncidentFlux, false},
                      KeptCase{"LayerUnit", 1, 0.0, Change::LayerUnit, false}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A sweep refines its mesh again and again and goes back to stored meshes. Beyond the kept nodes a
// node where a node of the last mesh lay takes that node's flux of each wavelength whose optical
// depth came out with the same bits. Through a chain of meshes (nodes added far from the entry,
// next to it, taken away again) every G is the one a fresh record forms, to the bit, and fluxes
// are taken. Nodes added inside a layer of one row leave the depths of the others as they were:
// only the added nodes' fluxes are formed, and none where nodes are taken away.
TEST_F(KeptNodes, AChainOfMeshesLendsFluxesAndGivesTheGenerationOfAFreshRecord) {
    for (const int side : {-1, 1}) {
        SCOPED_TRACE(side);
        Lay(KeptCase{"", side, 0.0, Change::RefinedFarFromEntry, true}, {9, 13});
        // 40 wavelengths, absorptions from 1e4 to 1e7 /m, some light without absorption.
        const int n = 40;
        std::vector<double> lambda, watt, rowA, rowB;
        for (int i = 0; i < n; ++i) {
            lambda.push_back(300.0 + 20.0 * i);
            watt.push_back(1.0);
            rowA.push_back(i % 7 == 6 ? 0.0 : 1e7 * std::pow(0.85, i) * schaal.length);
            rowB.push_back(2e6 * std::pow(0.8, i) * schaal.length);
        }
        SetGrid(lambda, watt);
        gp->incomingFlux_us.assign(At(n), PHI0);
        gp->incomingFlux_us[3] = 0.0;  // a wavelength that does not reach the cell
        gp->leftFilter.clear();
        gp->rightFilter.clear();
        const int split = cv->mesh.firstPoint[1];
        const AbsorptionRow a(rowA), b(rowB);
        for (int k = 0; k < cv->mesh.N; ++k) gp->alfa[At(k)] = k < split ? a : b;
        auto fresh = [&](const char* step) {
            SCOPED_TRACE(step);
            gp->G.fill(std::nan(""));
            CalculateGenerationOfLight(cv.get(), gp.get(), 0);
            auto eager = SameLight(*gp, cv->mesh.N);
            ASSERT_EQ(CalculateFluxes(cv.get(), eager.get(), 0), n);
            CalculateGeneration(cv.get(), eager.get());
            for (int k = 0; k < MAX_NUM_MESHPOINTS; ++k)
                ASSERT_EQ(Bits(gp->G[At(k)]), Bits(eager->G[At(k)])) << "node " << k;
        };
        fresh("first mesh");
        const MeshData first = cv->mesh;
        long taken = 0;
        const bool left = side == -1;
        const long lit = n - 1;  // every wavelength but the one that does not reach the cell
        int before = cv->mesh.N;
        left ? Insert(14, 19) : Insert(2, 6);
        fresh("added far from the entry");
        EXPECT_GT(GenerationNodesKeptLastCall(), 0);
        EXPECT_EQ(GenerationFluxesFormedLastCall(), lit * (cv->mesh.N - before));
        before = cv->mesh.N;
        left ? Insert(1, 3) : Insert(cv->mesh.N - 4, cv->mesh.N - 2);
        fresh("added next to the entry");
        EXPECT_EQ(GenerationFluxesFormedLastCall(), lit * (cv->mesh.N - before));
        taken += GenerationFluxesTakenLastCall();
        cv->mesh = first;
        RowsOfTheLayers();
        fresh("the first mesh again");
        EXPECT_EQ(GenerationFluxesFormedLastCall(), 0);
        taken += GenerationFluxesTakenLastCall();
        Insert(8, 12);
        fresh("added across the layers' boundary");
        taken += GenerationFluxesTakenLastCall();
        EXPECT_GT(taken, 0);
    }
}

TEST_F(Fluxes, OneWavelengthIsRecomputedAlone) {
    BuildMesh({1e-6}, {11});
    SetGrid({400, 500, 600}, {1, 1, 1});
    SetAlfa({1e6, 2e6, 3e6});
    gp->incomingFlux_us = {PHI0, PHI0, PHI0};
    Run();
    const std::vector<double> before = gp->flux;
    gp->incomingFlux_us = {2 * PHI0, 3 * PHI0, 4 * PHI0};
    CalculateFluxesEverywhere(cv.get(), gp.get(), 1, 0);
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 11; ++k) {
            const std::size_t i = At(a) * 11 + At(k);
            EXPECT_DOUBLE_EQ(gp->flux[i], a == 1 ? 3 * before[i] : before[i]) << a << " " << k;
        }
    CalculateFluxesEverywhere(cv.get(), gp.get(), 3, 0);  // no such wavelength: nothing happens
}

// ---------------------------------------------------------------------------------------------
// Incident flux
// ---------------------------------------------------------------------------------------------

class IncidentFlux : public opticstest::MeshTest {
protected:
    void LoadShippedSpectrum() {
        std::vector<double> l, p;
        const std::string file = std::string(VELDO_SOURCE_DIR) + "/data/spectrum/AM1_5G 1 sun.spe";
        ASSERT_EQ(ReadVELDOFile(file, l, p, FILEKIND_SPECTRUM), 2002);
        SetGrid(l, p);
    }
    // Ideal current (mA/cm2) of the incident flux up to `upTo` nm.
    double Current(double upTo = 1e30) const {
        double sum = 0.0;
        for (int i = 0; i < gp->nlambda; ++i)
            if (gp->lambda[At(i)] <= upTo) sum += gp->incomingFlux_us[At(i)];
        return MA_PER_PHOTON * sum;
    }
};

constexpr double GAP_WAVELENGTH = 1239.977 / 1.12;

TEST_F(IncidentFlux, ShippedSpectrumWithoutFilterGivesTheIdealCurrents) {
    ASSERT_NO_FATAL_FAILURE(LoadShippedSpectrum());
    CalculateIncomingFluxes(cv.get(), gp.get(), PHOTON_CONVERSION, INCOMING_WORKING_POINT);
    EXPECT_NEAR(Current(GAP_WAVELENGTH), 43.8352, 1e-4);
    EXPECT_NEAR(Current(), 68.9874, 1e-4);
}

struct EntryCase {
    const char* name;
    int side;
    double transmission;
    double neutralDensity;
    int mode;
    double current;
};

class EntryFilter : public IncidentFlux, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryFilter, ScalesTheIncidentFlux) {
    const EntryCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadShippedSpectrum());
    const std::vector<double> entry(At(gp->nlambda), c.transmission);
    const std::vector<double> far(At(gp->nlambda), 0.9);  // the far reflection plays no part
    gp->side = c.side;
    gp->rightFilter = c.side == -1 ? far : entry;
    gp->leftFilter = c.side == -1 ? entry : far;
    gp->transmissionND = std::pow(10.0, -c.neutralDensity);
    // The window of the working point keeps only [200, 1000] nm; the probe light ignores it.
    gp->spectrumcutoff = c.mode == INCOMING_QE_PROBE ? 1 : 0;
    gp->shortlambda = 200.0;
    gp->longlambda = 1000.0;
    CalculateIncomingFluxes(cv.get(), gp.get(), PHOTON_CONVERSION, c.mode);
    EXPECT_NEAR(Current(GAP_WAVELENGTH), c.current, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryFilter,
                         ::testing::Values(EntryCase{"NoFilterFromTheRight", +1, 1.0, 0.0, 0, 43.8352},
                                           EntryCase{"NoFilterFromTheLeft", -1, 1.0, 0.0, 0, 43.8352},
                                           EntryCase{"Transmission80", +1, 0.8, 0.0, 0, 35.0681},
                                           EntryCase{"Reflection30AsEntry", +1, 0.7, 0.0, 0, 30.6846},
                                           EntryCase{"NeutralDensity1", +1, 1.0, 1.0, 0, 4.38352},
                                           EntryCase{"ProbeIgnoresDensityAndWindow", +1, 1.0, 1.0, 1, 43.8352},
                                           EntryCase{"ProbeKeepsTheEntryFilter", -1, 0.8, 2.0, 1, 35.0681},
                                           EntryCase{"OtherModeGivesNoLight", +1, 1.0, 0.0, 2, 0.0}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(IncidentFlux, WindowWeightsOnASmallGrid) {
    // Bands: 100 [100, 150], 200 [150, 250], 300 [250, 350], 400 [350, 400].
    SetGrid({100, 200, 300, 400}, {1, 1, 1, 1});
    gp->spectrumcutoff = 1;
    const double c = 1.0;
    struct Window {
        double ls, ll;
        std::vector<double> weights;
    };
    const std::vector<Window> windows = {
        {50, 450, {1, 1, 1, 1}},        // the whole grid inside
        {400, 500, {0, 0, 0, 0}},       // the grid below the window
        {10, 100, {0, 0, 0, 0}},        // the grid above the window
        {200, 300, {0, 0.5, 0.5, 0}},   // cut-offs on grid points keep half their bands
        {175, 375, {0, 0.75, 1, 0.5}},  // cut-offs inside bands
        {100, 400, {1, 1, 1, 1}},       // cut-offs on the end points
    };
    for (const Window& w : windows) {
        gp->shortlambda = w.ls;
        gp->longlambda = w.ll;
        CalculateIncomingFluxes(cv.get(), gp.get(), c, INCOMING_WORKING_POINT);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(gp->incomingFlux_us[At(i)], gp->lambda[At(i)] * w.weights[At(i)], 1e-12)
                << w.ls << " " << w.ll << " point " << i;
    }
}

// The grid of a working point with the shipped spectrum, and its contact filters.
class WorkingPointLight : public IncidentFlux {
protected:
    void SetUp() override {
        IncidentFlux::SetUp();
        point.dark = 0;
        point.spectrumfromfile = 1;
        point.spectrumfile = std::string(VELDO_SOURCE_DIR) + "/data/spectrum/AM1_5G 1 sun.spe";
        input = std::make_unique<InputParameters>();
    }
    void Build(int side) {
        gp->nlambda = bepaal_spectrum(&point, gp->lambda, gp->watt_lambda);
        ASSERT_GT(gp->nlambda, 2000);
        gp->side = side;
        gp->spectrumcutoff = point.spectrumcutoff;
        gp->shortlambda = point.shortlambda;
        gp->longlambda = point.longlambda;
        gp->transmissionND = std::pow(10.0, -point.ND);
        ASSERT_EQ(BerekenFilterSpectra(gp.get(), input.get()), 1);
        CalculateIncomingFluxes(cv.get(), gp.get(), PHOTON_CONVERSION, INCOMING_WORKING_POINT);
    }
    WorkPoint point;
    std::unique_ptr<InputParameters> input;
};

TEST_F(WorkingPointLight, WindowKeepsTheShareOfTheSplitBandAndAgreesWithTheWindowPower) {
    point.spectrumcutoff = 1;
    point.shortlambda = 200.0;
    point.longlambda = GAP_WAVELENGTH;
    ASSERT_NO_FATAL_FAILURE(Build(+1));
    EXPECT_NEAR(Current(), 43.8188, 1e-4);
    // The weights of the incident flux let through the window power of the spectrum.
    double weighted = 0.0;
    for (int i = 0; i < gp->nlambda; ++i)
        weighted += gp->incomingFlux_us[At(i)] / (PHOTON_CONVERSION * gp->lambda[At(i)]);
    EXPECT_NEAR(weighted / point.P_aftercutoff, 1.0, 1e-12);
}

TEST_F(WorkingPointLight, ContactFiltersInTheirRoles) {
    ContactParameters& right = input->cellParas.rightContact;
    right.opticalFilter = 1;
    right.wavelengthIndependent = 1;
    right.transmission = 0;
    right.filterValue = 0.3;
    ASSERT_NO_FATAL_FAILURE(Build(+1));  // entry: transmission 1 - 0.3
    EXPECT_NEAR(Current(GAP_WAVELENGTH), 30.6846, 1e-4);
    ASSERT_NO_FATAL_FAILURE(Build(-1));  // far: the right contact only reflects
    EXPECT_NEAR(Current(GAP_WAVELENGTH), 43.8352, 1e-4);
    point.ND = 1.0;
    ASSERT_NO_FATAL_FAILURE(Build(-1));
    EXPECT_NEAR(Current(GAP_WAVELENGTH), 4.38352, 1e-5);
}

}  // namespace
