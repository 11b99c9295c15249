// The script's get command on the current solver state (the layer boundaries of the mesh, the cell
// length, the generation profile and the energy-band quantities) and on loaded measured curves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/measurement.h"
#include "model/simulation_record.h"
#include "script/get_command.h"
#include "script/script_state.h"
#include "solver/solver_state.h"
#include "tests/script/script_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"

namespace {

using namespace devicetest;

// Marks a scalar that no get has written. The vectors have their own mark, two nines and the name
// "old".
constexpr double UNTOUCHED = -7.5;

// Returns a copy, so a result stays comparable after later gets, whereas Name and Said refer to
// the live data.
std::vector<double> Slot(int s) { return theScript.svector[static_cast<std::size_t>(s)]; }
const std::string& Name(int s) { return theScript.name[static_cast<std::size_t>(s)]; }
const std::vector<std::string>& Said() { return ui::Headless()->transcript(); }

int get(const std::string& argument, const std::string& value = "xvalue") {
    return ProcessGetCommand(argument, value, &theScript);
}

// Brings the six vectors, their names and the scalars to a known state. The mesh profiles are
// longer than two points, so a stored result cannot be mistaken for the filling.
void FillSlots() {
    for (int s = 0; s < SCRIPT_SLOTS; ++s) {
        ResizeScriptVector(theScript, s, 2);
        theScript.svector[static_cast<std::size_t>(s)] = {9.0, 9.0};
        theScript.name[static_cast<std::size_t>(s)] = "old";
    }
    for (double& v : theScript.value) v = UNTOUCHED;
}

// Numbers read from a file, to the last digits of a double.
void ExpectClose(const std::vector<double>& expected, const std::vector<double>& actual) {
    // The lengths must agree before the loop, which indexes both vectors by the expected size.
    ASSERT_EQ(expected.size(), actual.size());
    // The tolerance is relative: 3e-11 for -30, and nothing at all for an expected 0, which has to
    // be read exactly.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-12 * std::fabs(expected[i])) << i;
}

// Covers vectors and names but not the scalars; tests that care about a scalar check it
// themselves.
void ExpectSlotsUntouched() {
    for (int s = 0; s < SCRIPT_SLOTS; ++s) {
        EXPECT_EQ((std::vector<double>{9.0, 9.0}), Slot(s)) << s;
        EXPECT_EQ("old", Name(s)) << s;
    }
}

// The radiative diode R1: p 1 um (NA 1e16 cm^-3) / n 1 um (ND 1e17 cm^-3) at equilibrium, made
// the current solver state, its cell the active cell, one simulation record in the list.
class ScriptGetState : public ::testing::Test {
protected:
    void SetUp() override {
        // The densities are per cubic metre: 1e22 is the 1e16 cm^-3 of acceptors on the p side and
        // 1e23 the 1e17 cm^-3 of donors on the n side. Both layers are 1e-6 m thick, which puts
        // the boundaries at 0, 1 and 2 um.
        dev_ = std::make_unique<Device>(FlatBandInput({Doped(1e-6, 0.0, 1e22, 1e-16), Doped(1e-6, 1e23, 0.0, 1e-16)},
                                                      300.0, ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0}));
        ASSERT_EQ(0, dev_->Build());
        equilibrium(*dev_->cv);
        // A negative iteration count is taken as a failed solution, on which the tests below could
        // not rest.
        ASSERT_GE(dev_->cv->iter_all, 0);
        // The state points to the generation data of dev_ and does not own it. It is attached
        // before the state is copied, and dev_ has to outlive its use through the copy.
        dev_->cv->gp = dev_->gen.get();
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        ErrorMessageMode = 0;
        // The cell and the mesh must describe the same device, because the cell length is found
        // with the layer count of the active cell and the boundaries of the mesh.
        zonnecel = dev_->input->cellParas;
        CopyCalculationVariables(&currentCalcVars, dev_->cv.get());
        ASSERT_EQ(2, currentCalcVars.mesh.numberOfLayers);
        // An empty record is enough: arguments starting with "eb" are refused while the list has
        // none, but their numbers come from the solver state.
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        InitialiseScriptVariables(&theScript);
        // Slots and transcript are reset at the end, so that nothing from the set-up steps counts
        // as a result.
        FillSlots();
        ui::Headless()->clearTranscript();
    }
    // The tests work on global state, so it is put back here. The solver state is initialised
    // while dev_ still exists, as the member is destroyed only after TearDown.
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        InitialiseCalculationVariables(&currentCalcVars);
        zonnecel = CellDefinition{};
        ui::ResetModel();
    }
    // Presets the scalar, so a get that returns 0 without storing gives -7.5 and not an older
    // result.
    double Scalar(const std::string& argument) {
        theScript.value[0] = UNTOUCHED;
        EXPECT_EQ(0, get(argument)) << argument;
        return theScript.value[0];
    }
    int N() const { return currentCalcVars.mesh.N; }
    // The abscissa of a profile: every node's position in um.
    void ExpectPositions(int slot, const char* name) {
        // The length is asserted first, since the loop below reads the slot at every node index.
        ASSERT_EQ(N(), theScript.dimension[static_cast<std::size_t>(slot)]);
        for (int i = 0; i < N(); ++i)
            EXPECT_EQ(currentCalcVars.mesh.x_um[static_cast<std::size_t>(i)], Slot(slot)[static_cast<std::size_t>(i)]);
        EXPECT_EQ(name, Name(slot));
    }

    std::unique_ptr<Device> dev_;
};

TEST_F(ScriptGetState, LayerBoundariesOfTheMesh) {
    EXPECT_EQ(2.0, Scalar("numberoflayers"));
    EXPECT_EQ(0.0, Scalar("layer1.leftx"));
    EXPECT_EQ(0.0, Scalar("layer1.leftindex"));
    // Compared with a tolerance because the boundary is a position on the computed mesh; the first
    // node is exactly 0.
    EXPECT_NEAR(1.0, Scalar("layer1.rightx"), 1e-9);
    EXPECT_NEAR(1.0, Scalar("layer2.leftx"), 1e-9);
    EXPECT_NEAR(2.0, Scalar("layer2.rightx"), 1e-9);
    // The last boundary is the last node, at index N - 1 for N nodes.
    EXPECT_EQ(N() - 1, Scalar("layer2.rightindex"));
    EXPECT_EQ(Scalar("layer2.rightx"), Scalar("celllength"));
    // Both spellings of the cell length are accepted and give the right edge of the last layer.
    EXPECT_EQ(Scalar("layer2.rightx"), Scalar("cellength"));
    // An unknown ending after "left" is accepted without a message. The result 0 equals the left
    // position and index of layer 1 as well.
    EXPECT_EQ(0.0, Scalar("layer1.leftfoo"));
    EXPECT_TRUE(Said().empty());
    // Layers run from 1 to 2 here. A layer word without a number is treated as layer 0, as the
    // third message shows.
    for (const char* argument : {"layer3.leftx", "layer0.leftx", "layer.rightx"}) {
        theScript.value[0] = UNTOUCHED;
        EXPECT_EQ(-1, get(argument)) << argument;
        EXPECT_EQ(UNTOUCHED, theScript.value[0]) << argument;
    }
    const std::vector<std::string> expected = {
        "Script command get characteristics: In this problem there are 2 layers; layer 3 is not defined",
        "Script command get characteristics: In this problem there are 2 layers; layer 0 is not defined",
        "Script command get characteristics: In this problem there are 2 layers; layer 0 is not defined"};
    EXPECT_EQ(expected, Said());
}

TEST_F(ScriptGetState, CellEditedAfterTheCalculationReadsOnlyTheMesh) {
    // The active cell now claims three layers while the mesh still has two, as after an edit
    // without a new calculation.
    zonnecel.numberoflayers = 3;
    zonnecel.layer[2] = zonnecel.layer[1];
    EXPECT_EQ(-1, get("layer3.rightx"));
    // The cell length asks for the right edge of the last layer of the edited cell, layer 3, which
    // the mesh does not have. It is refused instead of read past the boundaries.
    EXPECT_EQ(-1, get("celllength"));
    EXPECT_NEAR(2.0, Scalar("layer2.rightx"), 1e-9);
    // With no layers the last one would be layer 0, which is refused in the same way.
    zonnecel.numberoflayers = 0;
    theScript.value[0] = UNTOUCHED;
    EXPECT_EQ(-1, get("celllength"));
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
    const std::vector<std::string> expected = {
        "Script command get characteristics: In this problem there are 2 layers; layer 3 is not defined",
        "Script command get characteristics: In this problem there are 2 layers; layer 3 is not defined",
        "Script command get characteristics: In this problem there are 2 layers; layer 0 is not defined"};
    EXPECT_EQ(expected, Said());
}

TEST_F(ScriptGetState, UniformGenerationProfile) {
    // G = 1e26 m^-3 s^-1 on every node, in the layers' scaled units.
    const double G = 1e26;
    // The scaling uses the density of the layer, so a uniform rate need not be uniform in scaled
    // units and is filled in layer by layer.
    for (int l = 0; l < 2; ++l) {
        const LayerNodes nodes = NodesOfLayer(currentCalcVars.mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k)
            dev_->gen->G[static_cast<std::size_t>(k)] =
                G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[l]);
    }
    EXPECT_EQ(0, get("gx", "xy"));
    ExpectPositions(0, "distance(\xB5m)");
    ASSERT_EQ(N(), theScript.dimension[1]);
    // The command has to undo the scaling and go from m^-3 to cm^-3: 1e26 / 1e6 = 1e20. The
    // relative tolerance of 1e-12 allows for the rounding on the way.
    for (int i = 0; i < N(); ++i) EXPECT_NEAR(1e20, Slot(1)[static_cast<std::size_t>(i)], 1e20 * 1e-12) << i;
    EXPECT_EQ("Generation(#/cm\xB3.s)", Name(1));
    EXPECT_TRUE(Said().empty());
}

struct BandCase {
    const char* argument;
    const char* name;
};

TEST_F(ScriptGetState, BandQuantitiesAreNamedByTheirCode) {
    // Several codes begin alike and must still be told apart: Jntunnel and Jn, netdoping and n,
    // EFn and Efield. The first word may be eb or energybands.
    const BandCase cases[] = {
        {"eb.Efield", "Electric field (V/cm)"},
        {"eb.field", "Electric field (V/cm)"},
        {"eb.Ec", "EC (eV)"},
        {"eb.EV", "EV (eV)"},
        {"eb.EFn", "EFn (eV)"},
        {"eb.netdoping", "net doping ND-NA (1/cm3)"},
        {"eb.n", "n (1/cm3)"},
        {"eb.Jntunnel", "Jn tunnel (mA/cm2)"},
        {"eb.Jn", "Jn (mA/cm2)"},
        {"eb.Jtot", "Jtot (mA/cm2)"},
        {"energybands.rec", "R (#/cm3/s)"},
        {"eb.cumulativeRecombination_RL", "Rcumul R to L (mA/cm2)"},
        {"eb.cumulativeRecombinatioin", "Rcumul L to R (mA/cm2)"},
    };
    for (const BandCase& c : cases) {
        FillSlots();
        // The value "uw" sends the positions to slot 3 and the quantity to slot 5, passing over
        // slot 4.
        EXPECT_EQ(0, get(c.argument, "uw")) << c.argument;
        ExpectPositions(3, "position (\xB5m)");
        EXPECT_EQ(N(), theScript.dimension[5]) << c.argument;
        EXPECT_EQ(c.name, Name(5)) << c.argument;
    }
    EXPECT_TRUE(Said().empty());
    // The band gap of both layers lies between the band edges at every node.
    EXPECT_EQ(0, get("eb.EC", "xy"));
    // The valence band edge goes to z and not y, so that the conduction band edge from the
    // previous get survives for the difference below.
    EXPECT_EQ(0, get("eb.EV", "xz"));
    for (int i = 0; i < N(); ++i)
        EXPECT_NEAR(1.12, Slot(1)[static_cast<std::size_t>(i)] - Slot(2)[static_cast<std::size_t>(i)], 1e-9) << i;
    // The misspelt code is the left-to-right cumulative recombination.
    EXPECT_EQ(0, get("eb.cumulativeRecombinatioin", "xy"));
    // Stored in another pair of slots, so both spellings can be compared number by number and by
    // name.
    EXPECT_EQ(0, get("eb.cumulativeRecombination_LR", "uv"));
    EXPECT_EQ(Slot(1), Slot(4));
    EXPECT_EQ(Name(1), Name(4));
}

TEST_F(ScriptGetState, UnknownBandQuantityAndTheScalarCurrent) {
    // A cumulative recombination without a direction is refused, and so is a bare eb, for which
    // the message quotes an empty second part.
    EXPECT_EQ(-1, get("eb.cumulativeRecombination", "xy"));
    EXPECT_EQ(-1, get("eb", "xy"));
    ExpectSlotsUntouched();
    const std::vector<std::string> expected = {
        "Script get energybands command: Second part of argumnet not recognised: cumulativeRecombination",
        "Script get energybands command: Second part of argumnet not recognised: "};
    EXPECT_EQ(expected, Said());
    // Set by hand to a number of its own. The total current as a scalar goes to the x value and
    // leaves the six vectors as they were.
    currentCalcVars.J_median = -12.5;
    EXPECT_EQ(-12.5, Scalar("energybands.Jtotal_scalar"));
    for (int s = 0; s < SCRIPT_SLOTS; ++s) EXPECT_EQ((std::vector<double>{9.0, 9.0}), Slot(s));
}

TEST_F(ScriptGetState, BeforeAnyCalculation) {
    // Just the record list is emptied; the solver state from SetUp stays, which the energybands
    // request below relies on.
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
    EXPECT_EQ(-1, get("eb.EC", "xy"));
    ExpectSlotsUntouched();
    ASSERT_EQ(1u, Said().size());
    EXPECT_EQ("Script get command: No calculations are made yet\nasked information not defined; nothing returned",
              Said()[0]);
    // The start-up state is there: a first word naming the energy bands reads it.
    EXPECT_EQ(0, get("energybands.EC", "xy"));
    ExpectPositions(0, "position (\xB5m)");
    EXPECT_EQ("EC (eV)", Name(1));
    // A state of two nodes or fewer is no calculation.
    ui::Headless()->clearTranscript();
    FillSlots();
    // Two nodes is the largest count still refused as no calculation. The scalar current is
    // refused with the same message as the profiles.
    currentCalcVars.mesh.N = 2;
    EXPECT_EQ(-1, get("energybands.EC", "xy"));
    EXPECT_EQ(-1, get("energybands.Jtotal_scalar"));
    ExpectSlotsUntouched();
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
    ASSERT_EQ(2u, Said().size());
    EXPECT_EQ(
        "Script get energybands command: No calculation has been done so far: energy diagramme data not (yet) "
        "available",
        Said()[0]);
    EXPECT_EQ(Said()[0], Said()[1]);
}

// ---- measured curves -------------------------------------------------------------------------

class ScriptGetMeasured : public scripttest::ScriptTest {
protected:
    // The head of the list is a global object and not a pointer, so it cannot be deleted. The
    // following elements are released through next, then the contents part is overwritten with a
    // fresh one and the links are set back by hand.
    static void EmptyList() {
        eerstemeting.next.reset();
        static_cast<MeasurementContents&>(eerstemeting) = MeasurementContents{};
        eerstemeting.previous = nullptr;
        eerstemeting.listindex = -1;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        EmptyList();
        FillSlots();
    }
    void TearDown() override {
        // The list outlives the test; measurements left in it would be found by the next one.
        EmptyList();
        ScriptTest::TearDown();
    }
    // Writes a small measurement file in the scratch directory. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before its path is returned.
    std::string data(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

TEST_F(ScriptGetMeasured, NothingLoaded) {
    EXPECT_EQ(-1, get("meas.iv", "xy"));
    // The conductance curve belongs to a Cf measurement, hence a message that names Cf first and
    // gf second.
    EXPECT_EQ(-1, get("meas.gf", "xy"));
    ExpectSlotsUntouched();
    const std::vector<std::string> expected = {
        "Script get command: No IV measurement was selected\niv measurement not defined; nothing returned",
        "Script get command: No Cf measurement was selected\ngf measurement not defined; nothing returned"};
    EXPECT_EQ(expected, Said());
}

TEST_F(ScriptGetMeasured, FirstMeasurementOfItsKindInTheList) {
    const std::string a = data("a.iv", "lab\n0 -20\n0.5 1\n");
    const std::string b = data("b.iv", "lab\n0 -30\n0.25 -10\n0.6 2\n");
    const std::string qe = data("c.qe", "lab\n500 80\n600 85\n");
    // Three columns here: frequency, capacitance and conductance. meas.cf takes the second and
    // meas.gf the third, both over the same frequencies.
    const std::string cf = data("d.cf", "lab\n1000 10 1e-6\n10000 9 2e-6\n");
    // The second load enters the list first.
    EXPECT_EQ(0, run("load measurement.iv " + a + "\nload measurement.iv " + b + "\nload measurement.qe " + qe +
                     "\nload measurement.cf " + cf + "\nget meas.iv uv\n"));
    // These are the three points of b, not the two of a. The QE and Cf files were loaded later
    // still, so they are passed over because of their kind.
    ExpectClose({0, 0.25, 0.6}, Slot(3));
    ExpectClose({-30, -10, 2}, Slot(4));
    EXPECT_EQ("meas. V (V)", Name(3));
    EXPECT_EQ("meas. J (mA/cm\xB2)", Name(4));
    EXPECT_EQ(0, get("meas.qe", "xy"));
    EXPECT_EQ(0, get("measurement.qe", "zw"));
    ExpectClose({500, 600}, Slot(0));
    ExpectClose({80, 85}, Slot(1));
    // The full word measurement selects the same curve as meas, so x equals z and y equals w.
    EXPECT_EQ(Slot(0), Slot(2));
    EXPECT_EQ(Slot(1), Slot(5));
    EXPECT_EQ("meas. lambda (nm)", Name(2));
    EXPECT_EQ("meas. QE (%)", Name(5));
    EXPECT_EQ(0, get("meas.cf", "xy"));
    EXPECT_EQ(0, get("meas.gf", "zw"));
    ExpectClose({1000, 10000}, Slot(0));
    EXPECT_EQ(Slot(0), Slot(2));
    ExpectClose({10, 9}, Slot(1));
    ExpectClose({1e-6, 2e-6}, Slot(5));
    EXPECT_EQ("meas. C (nF/cm\xB2)", Name(1));
    EXPECT_EQ("meas. G (S/cm\xB2)", Name(5));
    EXPECT_TRUE(messages().empty()) << messages().front();
    // No C-V curve among them; a word that only contains "meas"; an unknown curve.
    FillSlots();
    // A known curve without data, an unknown first word and an unknown curve fail with three
    // different messages, and the slots stay as they were.
    EXPECT_EQ(-1, get("meas.cv", "xy"));
    EXPECT_EQ(-1, get("mymeas.qe", "xy"));
    EXPECT_EQ(-1, get("meas.other", "xy"));
    ExpectSlotsUntouched();
    const std::vector<std::string> expected = {
        "Script get command: No CV measurement was selected\ncv measurement not defined; nothing returned",
        "Script get command: Get-command: get mymeas.qe xy\nArgument not recognised",
        "Script get command: argument of get not recognised; nothing returned"};
    EXPECT_EQ(expected, messages());
}

}  // namespace
