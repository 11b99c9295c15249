// The script's get command on the settings: the working point and illumination of the action
// panel and of the second working point, the external resistances, the front reflection, the QE
// illumination, the argument words and the vector pair of the value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "script/get_command.h"
#include "tests/script/script_fixture.h"
#include "ui/ui.h"

namespace {

// A number that no control in the fixture is given. A scalar that still holds it after a get was
// not written, not even with 0.
constexpr double UNTOUCHED = -7.5;

// Gives the numeric settings known values that differ from one another within a panel, so a get
// that reads the wrong control of the right panel returns a wrong number.
class ScriptGetSettings : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        // The current pointer is cleared before its owner is reset, so it does not point to a
        // destroyed record in between. With no record in the list, the settings have to be
        // readable without a calculation.
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        const int a = actiepanelhandle;
        Set(a, ACTIEPANEL_TEMPERATURE, 300.0);
        Set(a, ACTIEPANEL_VOLTAGE, 0.3);
        Set(a, ACTIEPANEL_FREQUENCY, 1e5);
        Set(a, ACTIEPANEL_CUTOFF_SHORT, 400.0);
        Set(a, ACTIEPANEL_CUTOFF_LONG, 900.0);
        Set(a, ACTIEPANEL_ND, 0.5);
        Set(a, ACTIEPANEL_TRANSMISSION, 31.5);
        Set(a, ACTIEPANEL_ATTENUATION, 80.0);
        Set(a, ACTIEPANEL_P_SPECTRUM, 1000.0);
        Set(a, ACTIEPANEL_P_AFTERCUTOFF, 800.0);
        Set(a, ACTIEPANEL_P_INCIDENT, 253.0);
        Set(a, ACTIEPANEL_IDEAL_CURRENT, 40.0);
        Set(a, ACTIEPANEL_ATTENUATED_CURRENT, 32.0);
        Set(a, ACTIEPANEL_RS, 0.25);
        Set(a, ACTIEPANEL_RSH, 2000.0);
        Set(a, ACTIEPANEL_GSH, 5e-4);
        // Both resistances start switched off. The plain tests therefore expect 0 for ext.Rs and
        // 1e12 for ext.Rsh, although the controls hold 0.25 and 2000.
        ui::SetCtrlVal(a, ACTIEPANEL_RS_ON, 0);
        ui::SetCtrlVal(a, ACTIEPANEL_GSH_ON, 0);
        const int s = secondwppanelhandle;
        Set(s, SECONDWPPANEL_TEMPERATURE, 250.0);
        Set(s, SECONDWPPANEL_VOLTAGE, -0.2);
        Set(s, SECONDWPPANEL_CUTOFF_SHORT, 350.0);
        Set(s, SECONDWPPANEL_CUTOFF_LONG, 1000.0);
        Set(s, SECONDWPPANEL_ND, 1.0);
        Set(s, SECONDWPPANEL_TRANSMISSION, 10.0);
        Set(s, SECONDWPPANEL_ATTENUATION, 50.0);
        Set(cellpanelhandle, CELLPANEL_RFRONT, 0.125);
        Set(cellpanelhandle, CELLPANEL_TFRONT, 0.875);
        Set(numericalpanelhandle, NUMERICALPANEL_QE_PHOTONS, 2.5);
        Set(numericalpanelhandle, NUMERICALPANEL_QE_POWER, 0.75);
        // Done last, so that messages from loading and filling the panels do not count in the
        // tests that expect an exact number of them.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        ScriptTest::TearDown();
    }
    // Writes a control and reads it back, so a control that refuses or alters the number fails
    // here and not later as a wrong answer of the command. A failed assertion leaves this helper
    // but not SetUp, which goes on with the next control.
    void Set(int panel, int control, double v) {
        ASSERT_GE(ui::SetCtrlVal(panel, control, v), 0) << control;
        ASSERT_EQ(number(panel, control), v) << control;
    }
    int get(const std::string& argument, const std::string& value = "xvalue") {
        return ProcessGetCommand(argument, value, &theScript);
    }
    // The x scalar after a get into it.
    double Got(const std::string& argument) {
        // Without this reset a get that reports success but stores nothing would hand back the
        // number of the previous case.
        theScript.value[0] = UNTOUCHED;
        EXPECT_EQ(0, get(argument)) << argument;
        return theScript.value[0];
    }
};

struct SettingCase {
    const char* argument;
    double expected;
};

TEST_F(ScriptGetSettings, ShownSettingsGoToTheScalar) {
    // An unknown quantity after workingpoint, Pin, Jideal or initialwp succeeds and stores 0. The
    // same word "middle" that gives 0 through initialwp.spectrumcutoff is refused through
    // action.spectrumcutoff, as the refusal test shows.
    const SettingCase cases[] = {
        {"action.workingpoint.temperature", 300.0},
        {"action.workingpoint.T", 300.0},
        {"action.workingpoint.t", 0.0},  // the one-letter keyword is compared with case
        {"action.workingpoint.volt", 0.3},
        {"action.workingpoint.V", 0.3},
        {"action.workingpoint.v", 0.0},
        {"action.workingpoint.frequency", 1e5},
        {"action.workingpoint.f", 1e5},
        {"action.workingpoint.F", 0.0},
        {"action.workingpoint.other", 0.0},
        {"action.spectrumcutoff.shortlambda", 400.0},
        {"action.spectrumcutoff.lambda1", 400.0},
        {"action.spectrumcutoff.lambdas", 400.0},
        {"action.spectrumcutoff.long", 900.0},
        {"action.spectrumcutoff.lambda2", 900.0},
        {"action.spectrumcutoff.lambdal", 900.0},
        {"action.intensity.ND", 0.5},
        {"action.intensity.T", 31.5},
        {"action.intensity.transmission", 31.5},
        {"action.generation.attenuation", 80.0},
        {"action.Pin.from_lamp", 1000.0},
        {"action.Pin.after_cutoff", 800.0},
        {"action.Pin.after_cutoff_and_ND", 253.0},
        {"action.Pin.in_cell", 253.0},
        {"action.Pin.other", 0.0},
        {"action.Jideal.in_genfile", 40.0},
        {"action.Jideal.after_attenuation", 32.0},
        {"action.Jideal.in_cell", 32.0},
        {"action.Jideal.other", 0.0},
        {"action.initialwp.temperature", 250.0},
        {"action.initialwp.T", 250.0},
        {"action.initialwp.voltage", -0.2},
        {"action.initialwp.V", -0.2},
        {"action.initialwp.frequency", 0.0},  // the second working point has no frequency
        {"action.initialwp.spectrumcutoff.short", 350.0},
        {"action.initialwp.spectrumcutoff.long", 1000.0},
        {"action.initialwp.intensity.ND", 1.0},
        {"action.initialwp.intensity.T", 10.0},
        {"action.initialwp.intensity.trans", 10.0},
        {"action.initialwp.generation.attenuation", 50.0},
        {"action.initialwp.spectrumcutoff.middle", 0.0},
        {"ext.Rs", 0.0},  // switched off
        {"ext.rs", 0.0},
        {"ext.Rsh", 1e12},
        {"ext.Gsh", 0.0},
        {"int.reflection", 0.125},
        {"int.R", 0.125},
        {"int.transmission", 0.875},
        {"int.T", 0.875},
        {"numerical.qe.photonflux", 2.5},
        {"numerical.qe.photonpower", 0.75},
    };
    // Compared exactly: a setting has to reach the scalar without rounding.
    for (const SettingCase& c : cases) EXPECT_EQ(c.expected, Got(c.argument)) << c.argument;
    // The streamed front() is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(ScriptGetSettings, ThermalEnergyUsesTheScriptFactor) {
    // 0.0259 eV at 300 K: not Boltzmann's 8.617e-5 eV/K.
    EXPECT_DOUBLE_EQ(0.0259, Got("action.workingpoint.kT"));
    // The factor is 0.0259 / 300 = 8.6333e-5 eV/K, so 250 K gives about 0.021583 eV.
    EXPECT_DOUBLE_EQ(250.0 * 8.633333333333334e-05, Got("action.initialwp.kT"));
    // With 8.617e-5 the energy at 300 K would be 0.025851 eV, about 4.9e-5 below 0.0259. The limit
    // of 1e-5 is small enough to tell the two factors apart.
    EXPECT_GT(std::fabs(Got("action.workingpoint.kT") - 300.0 * 8.617e-05), 1e-5);
}

TEST_F(ScriptGetSettings, SwitchedOnResistancesAreShown) {
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_RS_ON, 1);
    // One switch governs both forms of the shunt. Rsh and Gsh have a control of their own, filled
    // here with inverse numbers: 1 / 2000 = 5e-4.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GSH_ON, 1);
    EXPECT_EQ(0.25, Got("ext.Rs"));
    EXPECT_EQ(0.25, Got("ext.RS"));
    EXPECT_EQ(2000.0, Got("ext.Rsh"));
    EXPECT_EQ(5e-4, Got("ext.Gsh"));
}

// The message holds just the heading that differs per command family; the test adds the quoted
// command and the closing sentence.
struct RefusalCase {
    const char* argument;
    const char* message;
};

TEST_F(ScriptGetSettings, UnrecognisedQuantitiesAreReportedAndStoreNothing) {
    const std::string rest = " xvalue\nThe rest of the argument was not recognised";
    // Near misses of known words are refused too: int.t where int.T is the transmission,
    // ext.Rseries where ext.Rs is the series resistance.
    const RefusalCase cases[] = {
        {"action.spectrumcutoff.middle", "Error in interpreting a script get action command"},
        {"action.intensity.other", "Error in interpreting a script get action command"},
        {"action.nothing", "Error in interpreting a script get action command"},
        {"ext.Rseries", "Error in interpreting a script get external command"},
        {"ext.R", "Error in interpreting a script get external command"},
        {"int.t", "Error in interpreting a script get internal command"},
        {"int.other", "Error in interpreting a script get internal command"},
        {"numerical.qe.other", "Error in interpreting a script get numerical command"},
    };
    for (const RefusalCase& c : cases) {
        // Cleared per case, so that the count of one and the text at index 0 belong to this
        // argument.
        ui::Headless()->clearTranscript();
        theScript.value[0] = UNTOUCHED;
        EXPECT_EQ(-1, get(c.argument)) << c.argument;
        EXPECT_EQ(UNTOUCHED, theScript.value[0]) << c.argument;
        ASSERT_EQ(1u, messages().size()) << c.argument;
        EXPECT_EQ(std::string(c.message) + ": Get-command: get " + c.argument + rest, messages()[0]);
    }
}

TEST_F(ScriptGetSettings, WordsBeyondSixtySevenCharactersAreRefused) {
    const std::string longest(67, 'a');
    theScript.value[0] = UNTOUCHED;
    // The word is 68 characters long, one more than fits. It is refused as a whole and quoted in
    // full, not cut to 67 and then looked up.
    EXPECT_EQ(-1, get("action.workingpoint." + longest + "b"));
    EXPECT_TRUE(said("Script get command: Get-command: get action.workingpoint." + longest +
                     "b xvalue\nArgument part too long"));
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
    // 67 characters still fit: an unknown quantity after "work" stores 0.
    EXPECT_EQ(0.0, Got("action.workingpoint." + longest));
}

TEST_F(ScriptGetSettings, NumericalWithoutQEGoesOnToTheResultFamilies) {
    theScript.value[0] = UNTOUCHED;
    // The first word alone does not claim the argument: without qe behind it the search goes on to
    // the calculated results. As SetUp leaves no record, the answer is the message about missing
    // calculations and not the error of the numerical family.
    EXPECT_EQ(-1, get("numerical.other"));
    EXPECT_TRUE(
        said("Script get command: No calculations are made yet\nasked information not defined; nothing "
             "returned"));
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
}

TEST_F(ScriptGetSettings, ScalarWithoutTargetIsReportedByTheStore) {
    // An empty value names no scalar to store in. The vector pair differs: there an empty value
    // falls back to the x and y slots.
    EXPECT_EQ(-1, get("action.workingpoint.temperature", ""));
    EXPECT_EQ(1u, messages().size());
}

TEST_F(ScriptGetSettings, NumberOfLayersOfTheActiveCell) {
    // The count comes from the active cell; no record is present in this test.
    zonnecel.numberoflayers = 3;
    EXPECT_EQ(3.0, Got("numberoflayers"));
    // Zeroed first, so that the 3 below cannot be a leftover. The value "yindex" sends the number
    // to the integer array instead of the scalars.
    theScript.index[1] = 0;
    EXPECT_EQ(0, get("numberoflayers", "yindex"));
    EXPECT_EQ(3, theScript.index[1]);
}

TEST_F(ScriptGetSettings, CellFieldsOfTheActiveCell) {
    zonnecel.numberoflayers = 2;
    // The script counts layers from 1 and the array from 0, so layer[1] is layer2.
    zonnecel.layer[1].material.d = 0.75;
    zonnecel.layer[1].name = "absorber";
    // A layer word whose second word names neither side is a field of the cell.
    EXPECT_EQ(0.75, Got("layer2.thickness"));
    // A text goes to the file name, whatever the value names.
    theScript.value[2] = UNTOUCHED;
    EXPECT_EQ(0, get("layer2.name", "zvalue"));
    EXPECT_EQ("absorber", ScriptFileName(theScript));
    // The value named the z scalar, yet a text result leaves it alone.
    EXPECT_EQ(UNTOUCHED, theScript.value[2]);
    EXPECT_TRUE(messages().empty());
}

// ---- the vector pair -------------------------------------------------------------------------

class ScriptGetVectorPair : public ScriptGetSettings {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptGetSettings::SetUp());
        // A record filled by hand with a finished IV curve of three points, so no solver has to
        // run. Requested and completed points are equal.
        auto r = std::make_unique<SimulationRecord>();
        r->requests[REQUEST_IV].enabled = 1;
        r->requests[REQUEST_IV].npoints = 3;
        r->requests[REQUEST_IV].ndone = 3;
        r->iv_as = {0.0, 0.1, 0.2};
        r->ivcurrent = {-30.0, -29.5, -28.0};
        // Ownership moves to the list head first; the raw current pointer is then taken from the
        // new owner, because r is empty after the move. The inherited TearDown releases both.
        pointer_naar_eerste = std::move(r);
        pointer_naar_huidige = pointer_naar_eerste.get();
        Fill();
    }
    // Every slot two nines long, named "old".
    void Fill() {
        for (int s = 0; s < SCRIPT_SLOTS; ++s) {
            // Two elements against the three of the curve: a get that copied the numbers without
            // changing the length would show. The pair assigned next has the same length that was
            // just asked for.
            ResizeScriptVector(theScript, s, 2);
            theScript.svector[static_cast<std::size_t>(s)] = {9.0, 9.0};
            theScript.name[static_cast<std::size_t>(s)] = "old";
        }
    }
    // The dimension is checked beside the vector because the script keeps it as a separate number,
    // which has to follow the new length.
    void ExpectAbscissa(int slot) {
        EXPECT_EQ((std::vector<double>{0.0, 0.1, 0.2}), theScript.svector[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(3, theScript.dimension[static_cast<std::size_t>(slot)]);
        EXPECT_EQ("V (V)", theScript.name[static_cast<std::size_t>(slot)]);
    }
    void ExpectOrdinate(int slot) {
        EXPECT_EQ((std::vector<double>{-30.0, -29.5, -28.0}), theScript.svector[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(3, theScript.dimension[static_cast<std::size_t>(slot)]);
        // The byte B2 is the superscript two in Latin-1, so the name is compared in that encoding
        // and not in UTF-8.
        EXPECT_EQ("J (mA/cm\xB2)", theScript.name[static_cast<std::size_t>(slot)]);
    }
    void ExpectUntouched(int slot) {
        EXPECT_EQ((std::vector<double>{9.0, 9.0}), theScript.svector[static_cast<std::size_t>(slot)]);
        EXPECT_EQ("old", theScript.name[static_cast<std::size_t>(slot)]);
    }
};

// Slots are numbered in the order x, y, z, u, v, w, from 0 to 5.
struct PairCase {
    const char* value;
    int abscissa;
    int ordinate;
};

TEST_F(ScriptGetVectorPair, FirstTwoLettersNameTheSlots) {
    // The value "wz" gives abscissa 5 and ordinate 2, so the order of the letters counts and not
    // that of the slots. "UVector" reads as u and v whatever the case. A lone x, the unknown ab,
    // the empty value and xq end at slots 0 and 1.
    const PairCase cases[] = {{"uv", 3, 4},      {"x", 0, 1},  {"ab", 0, 1}, {"", 0, 1},
                              {"UVector", 3, 4}, {"wz", 5, 2}, {"xq", 0, 1}};
    for (const PairCase& c : cases) {
        // Refilled per case; otherwise slots written by the previous pair would fail the untouched
        // check below.
        Fill();
        EXPECT_EQ(0, get("iv", c.value)) << c.value;
        ExpectAbscissa(c.abscissa);
        ExpectOrdinate(c.ordinate);
        for (int s = 0; s < SCRIPT_SLOTS; ++s)
            if (s != c.abscissa && s != c.ordinate) ExpectUntouched(s);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptGetVectorPair, OneSlotTwiceEndsWithTheOrdinate) {
    // Both letters name slot 0. The abscissa is overwritten by the ordinate, and the y slot is not
    // taken as a substitute.
    EXPECT_EQ(0, get("iv", "xx"));
    ExpectOrdinate(0);
    ExpectUntouched(1);
}

}  // namespace
