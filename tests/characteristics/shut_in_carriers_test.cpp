// A middle layer without recombination between two layers whose band edges lie below (holes) or
// above (electrons) its own: the light's carriers of that kind leave only by emission over the two
// steps, at most v_th Nv exp(-dE/kT) per step at the effective density of states. Checked against
// that closed form on both sides of the bound, and against the exits that make a region open:
// recombination in it, a level at its interface, a contact.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/shut_in_carriers.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/generation_parameters.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

constexpr double kT300 = 0.0259;    // eV, the thermal energy at 300 K
constexpr double kG = 1e27;         // generation in the middle layer, 1/(m3 s)
constexpr double kD = 0.5e-6;       // its thickness, m
constexpr double kVN = 1e5 * 1e25;  // v_th Nv = v_th Nc of every layer, 1/(m2 s)

enum class Exit { None, Recombination, InterfaceLevel, Contact };

struct Case {
    const char* name;
    bool holes;    // which band steps
    double ratio;  // emission at most over both steps / generation
    Exit exit;
    bool shutIn;  // expected
};

// The step (eV) on either side for which both steps together emit `ratio` times the generation.
double StepFor(double ratio) { return kT300 * std::log(2.0 * kVN / (ratio * kG * kD)); }

std::unique_ptr<Device> Cell(const Case& c, double step) {
    // Middle layer: chi 4.0, Eg 1.0. Holes shut in: the sides' valence bands lie `step` lower, their
    // conduction bands 0.2 eV lower (no step against electrons); electrons: the mirror image.
    const LayerSpec side = c.holes ? Banded(0.2e-6, 0.8 + step, 4.2) : Banded(0.2e-6, 1.2 + step, 4.0 - step);
    std::vector<LayerSpec> layers = {side, Banded(kD, 1.0, 4.0), side};
    if (c.exit == Exit::Contact) layers.pop_back();
    if (c.exit == Exit::Recombination) layers[1].K = 1e-17;
    auto dev = std::make_unique<Device>(FlatBandInput(layers, 300.0));
    if (c.exit == Exit::InterfaceLevel)
        AddInterfaceDefect(*dev->input, 0, UnevenCaptureLevel(DEFTYPE_NEUTRAL, 1e12, 0.0));
    if (dev->Build(300.0) != 0) return nullptr;
    CalculationVariables& cv = *dev->cv;
    cv.gp = dev->gen.get();
    const MeshData& m = cv.mesh;
    const double unit = schaal.length * schaal.length / (schaal.density[1] * schaal.diffusion);
    for (int k = m.firstPoint[1]; k <= m.lastPoint[1]; ++k) dev->gen->G[k] = kG * unit;
    return dev;
}

TEST(ShutInCarriers, FoundWhereEmissionOverTheStepsCannotCarryTheGeneration) {
    const Case cases[] = {
        {"holes, half the generation", true, 0.5, Exit::None, true},
        {"holes, twice the generation", true, 2.0, Exit::None, false},
        {"electrons, half the generation", false, 0.5, Exit::None, true},
        {"electrons, twice the generation", false, 2.0, Exit::None, false},
        {"holes far below, radiative recombination", true, 1e-20, Exit::Recombination, false},
        {"holes far below, an interface level", true, 1e-20, Exit::InterfaceLevel, false},
        {"holes far below, next to a contact", true, 1e-20, Exit::Contact, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double step = StepFor(c.ratio);
        auto dev = Cell(c, step);
        ASSERT_NE(dev, nullptr);
        const ShutInCarriers s = FindShutInCarriers(*dev->cv);
        ASSERT_EQ(s.found, c.shutIn);
        if (!s.found) continue;
        EXPECT_EQ(s.holes, c.holes);
        EXPECT_EQ(s.firstLayer, 1);
        EXPECT_EQ(s.lastLayer, 1);
        EXPECT_NEAR(s.leftStep, step, 1e-9);
        EXPECT_NEAR(s.rightStep, step, 1e-9);
        // The generation is G d; the emission the closed form at the temperature's own kT.
        EXPECT_NEAR(s.generated, kG * kD, 1e-9 * kG * kD);
        EXPECT_NEAR(s.emittedAtMost, c.ratio * kG * kD, 1e-6 * kG * kD);
        // The message names the layer, the carrier, both steps and both currents.
        const std::string text = ShutInCarriersMessage(s, dev->input->cellParas);
        EXPECT_NE(text.find(c.holes ? "holes" : "electrons"), std::string::npos) << text;
        EXPECT_NE(text.find("'" + dev->input->cellParas.layer[1].name + "'"), std::string::npos) << text;
        EXPECT_NE(text.find("no steady state"), std::string::npos) << text;
    }
}

// Electrons in a well whose edges the dark state already fills beyond the effective density of states
// (as next to a degenerate neighbour) leave by a small excess over that density: where the dark
// density at both edges emits twice the generation over the steps the region is not shut in, though
// at the effective density of states the steps would carry only half of it.
TEST(ShutInCarriers, EdgesFilledInTheDarkBeyondTheDensityOfStatesAreAnExit) {
    const Case c{"electrons, half the generation", false, 0.5, Exit::None, true};
    const double step = StepFor(c.ratio);
    auto dev = Cell(c, step);
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(FindShutInCarriers(*dev->cv).found);
    CalculationVariables& cv = *dev->cv;
    const CalculationParameters& calc = *cv.calcParas;
    cv.an = 0.0;
    for (const int k : {cv.mesh.firstPoint[1], cv.mesh.lastPoint[1]}) {
        cv.exp_psi[k] = 1.0;
        cv.u[k] = 4.0 * calc.NC_x[k] / calc.n0_x[k];  // four times the effective density of states
    }
    const ShutInCarriers s = FindShutInCarriers(cv);
    EXPECT_FALSE(s.found) << s.emittedAtMost / (kG * kD);
    // A dark edge density below the effective density of states changes nothing.
    for (const int k : {cv.mesh.firstPoint[1], cv.mesh.lastPoint[1]}) cv.u[k] = 0.25 * calc.NC_x[k] / calc.n0_x[k];
    const ShutInCarriers below = FindShutInCarriers(cv);
    ASSERT_TRUE(below.found);
    EXPECT_NEAR(below.emittedAtMost, c.ratio * kG * kD, 1e-6 * kG * kD);
}

// Without a generation record (a dark calculation) nothing is shut in.
TEST(ShutInCarriers, NothingWithoutLight) {
    const Case c{"dark", true, 1e-20, Exit::None, false};
    auto dev = Cell(c, StepFor(c.ratio));
    ASSERT_NE(dev, nullptr);
    dev->cv->gp = nullptr;
    EXPECT_FALSE(FindShutInCarriers(*dev->cv).found);
}

}  // namespace
