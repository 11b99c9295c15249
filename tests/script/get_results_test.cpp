// The script's get command on the results of the last calculation: the I-V parameters and curves
// of a sweep on the fake diode, curves of records cut short, the recombination currents and the
// curves a record lacks; then the recorded quantities of a recording.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/recording_files.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "script/get_command.h"
#include "script/script_state.h"
#include "tests/characteristics/iv_expect.h"
#include "tests/characteristics/sweep_fixture.h"

namespace {

// Marks a value that a command did not write. It differs from the 0 that is stored for a parameter
// that could not be determined, and it is exact in binary, so it can be compared with EXPECT_EQ.
constexpr double UNTOUCHED = -7.5;

std::vector<double> Slot(int s) { return theScript.svector[static_cast<std::size_t>(s)]; }
const std::string& Name(int s) { return theScript.name[static_cast<std::size_t>(s)]; }

// In the curve tests each letter of the second word picks one slot: x, y, z, u, v and w are slots
// 0 to 5. So "xy" fills 0 and 1, "uv" 3 and 4, and "zw" 2 and 5. The default word serves the
// single numbers, which arrive in value[0].
int get(const std::string& argument, const std::string& value = "xvalue") {
    return ProcessGetCommand(argument, value, &theScript);
}

// Every slot two nines long, named "old".
void FillSlots() {
    for (int s = 0; s < SCRIPT_SLOTS; ++s) {
        // A slot's length is also kept in dimension, which an assignment to svector does not
        // change, so the slot is resized before the nines go in.
        ResizeScriptVector(theScript, s, 2);
        theScript.svector[static_cast<std::size_t>(s)] = {9.0, 9.0};
        theScript.name[static_cast<std::size_t>(s)] = "old";
    }
    for (double& v : theScript.value) v = UNTOUCHED;
}

// Relies on FillSlots having run since the last successful get. Length, contents and name are all
// compared, so a command that fails halfway is noticed.
void ExpectSlotsUntouched() {
    for (int s = 0; s < SCRIPT_SLOTS; ++s) {
        EXPECT_EQ((std::vector<double>{9.0, 9.0}), Slot(s)) << s;
        EXPECT_EQ("old", Name(s)) << s;
    }
}

// Runs the get command against the global script state and the global list of records. A test
// either makes a real sweep on the fake diode with Sweep(), or builds a record by hand with
// HandRecord() to reach states that a sweep does not give.
class ScriptGetDiode : public sweeptest::SweepTest {
protected:
    void SetUp() override {
        // The base fixture comes first, and a fatal failure in it also ends this SetUp.
        ASSERT_NO_FATAL_FAILURE(SweepTest::SetUp());
        InitialiseScriptVariables(&theScript);
        FillSlots();
        // The two rates add up to 1.3e27, the sum from which the recombination current is checked
        // in the stopped sweep.
        fake.bulkRate[0] = 1e27;
        fake.bulkRate[1] = 3e26;
    }
    void TearDown() override {
        // The recording results are global and can hold a plain pointer to a record of the test,
        // so they are cleared before the base fixture cleans up.
        resultsofrecording = RecordingResults{};
        SweepTest::TearDown();
    }
    std::vector<std::string> Said() const { return Popups(); }
    // Resets the value before the call, so a command that reports success without storing anything
    // returns -7.5 and not the previous answer.
    double Scalar(const std::string& argument) {
        theScript.value[0] = UNTOUCHED;
        EXPECT_EQ(0, get(argument)) << argument;
        return theScript.value[0];
    }
    void Sweep(bool stopAfterVoc) {
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC, stopAfterVoc ? 1 : 0);
        // From -0.1 to 0.8 V in 37 points there are 36 steps of 0.9 / 36 = 0.025 V.
        Request(-0.1, 0.8, 37);
        // As a calculation does: the record keeps the requests and then the points done.
        pointer_naar_huidige->requests = actie;
        ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
        // The record got its copy of the requests before the sweep ran, so the number of points
        // done has to be copied afterwards. The get command takes the curve length from the
        // record.
        pointer_naar_huidige->requests[REQUEST_IV].ndone = actie[REQUEST_IV].ndone;
        // Drops the messages of the calculation, so that Said() afterwards holds only those of the
        // get commands.
        ui::Headless()->clearTranscript();
    }
    // The last record only, made by hand.
    SimulationRecord& HandRecord() {
        // Assigning a new head destroys the earlier list with all its records. The current pointer
        // does not own its record and must be moved at once, or it would point into the freed
        // list.
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        return *pointer_naar_eerste;
    }
};

TEST_F(ScriptGetDiode, BeforeAnyCalculationNothingIsStored) {
    // The current pointer is cleared before the list is freed, so it does not point at a destroyed
    // record in between.
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
    EXPECT_EQ(-1, get("characteristics.voc"));
    EXPECT_EQ(-1, get("iv", "xy"));
    EXPECT_EQ(-1, get("recorder", "xy"));
    ASSERT_EQ(3u, Said().size());
    EXPECT_EQ("Script command get characteristics: No IV-calculation is made yet\ncell characteristics not defined",
              Said()[0]);
    EXPECT_EQ("Script get command: No calculations are made yet\nasked information not defined; nothing returned",
              Said()[1]);
    // The iv and recorder commands stop at the same general check, so their messages are
    // identical.
    EXPECT_EQ(Said()[1], Said()[2]);
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
    ExpectSlotsUntouched();
}

TEST_F(ScriptGetDiode, ParametersAndCurveOfTheSweep) {
    ASSERT_NO_FATAL_FAILURE(Sweep(false));
    // The figures hang together: 0.6468 V times 28.30 mA/cm2 is 18.30 mW/cm2, and divided by
    // 0.7579 V times 30.00 mA/cm2 that is a fill factor of about 80.5 %.
    ivexpect::ExpectFourDigits(0.7579, Scalar("characteristics.voc"));
    ivexpect::ExpectFourDigits(30.00, Scalar("characteristics.jsc"));
    ivexpect::ExpectFourDigits(80.51, Scalar("characteristics.ff"));
    ivexpect::ExpectFourDigits(0.6468, Scalar("characteristics.Vmpp"));
    ivexpect::ExpectFourDigits(28.30, Scalar("characteristics.jmpp"));
    ivexpect::ExpectFourDigits(18.30, Scalar("characteristics.eta"));
    // Parameter names are accepted in upper and lower case.
    EXPECT_EQ(Scalar("characteristics.voc"), Scalar("characteristics.VOC"));
    EXPECT_TRUE(Said().empty());

    EXPECT_EQ(0, get("iv", "xy"));
    ASSERT_EQ(37, theScript.dimension[0]);
    ASSERT_EQ(37, theScript.dimension[1]);
    for (int i = 0; i < 37; ++i) {
        const double V = Slot(0)[static_cast<std::size_t>(i)];
        // The last point, i = 36, lies at -0.1 + 0.9 = 0.8 V, the end of the requested range.
        EXPECT_NEAR(-0.1 + 0.025 * i, V, 1e-12);
        // The diode of the fake solver: J0 (e^(V / n kT) - 1) - JL.
        EXPECT_NEAR(fake.J0 * (std::exp(V / (fake.n * 0.0259)) - 1.0) - fake.JL, Slot(1)[static_cast<std::size_t>(i)],
                    1e-9);
    }
    EXPECT_EQ("V (V)", Name(0));
    EXPECT_EQ("J (mA/cm\xB2)", Name(1));
    EXPECT_TRUE(Said().empty());
}

TEST_F(ScriptGetDiode, UnrecognisedWordsAfterACalculation) {
    ASSERT_NO_FATAL_FAILURE(Sweep(false));
    // Three different refusals: a known command with an unknown second part, an unknown command,
    // and a known curve that this calculation did not make.
    EXPECT_EQ(-1, get("characteristics.other"));
    EXPECT_EQ(-1, get("something", "xy"));
    EXPECT_EQ(-1, get("cv", "xy"));
    const std::vector<std::string> said = Said();
    ASSERT_EQ(3u, said.size());
    EXPECT_EQ(
        "Error in interpreting a script get characteristics command: Get-command: get characteristics.other "
        "xvalue\nThe second part of the argument was not recognised",
        said[0]);
    EXPECT_EQ("Script get command: Get-command: get something xy\nArgument not recognised", said[1]);
    EXPECT_EQ(
        "Script get command: The last calculation did not contain a CV-calculation\ncv vector not defined; "
        "nothing returned",
        said[2]);
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
}

TEST_F(ScriptGetDiode, SweepStoppedAfterVocGivesThePointsItMade) {
    ASSERT_NO_FATAL_FAILURE(Sweep(true));
    // The sweep ends at the first point beyond Voc = 0.7579 V. Point 34 lies at 0.75 V and point
    // 35 at 0.775 V, which makes 36 points instead of 37.
    ASSERT_EQ(36, Record().requests[REQUEST_IV].ndone);
    EXPECT_EQ(0, get("iv", "xy"));
    ASSERT_EQ(36, theScript.dimension[0]);
    ASSERT_EQ(36, theScript.dimension[1]);
    EXPECT_NEAR(0.775, Slot(0)[35], 1e-12);
    EXPECT_EQ(0, get("recombination.tot", "uv"));
    ASSERT_EQ(36, theScript.dimension[3]);
    ASSERT_EQ(36, theScript.dimension[4]);
    for (std::size_t i = 0; i < 36; ++i) {
        // The voltages are handed over unchanged; only the currents are converted.
        EXPECT_EQ(Record().rec_v_as[i], Slot(3)[i]);
        EXPECT_DOUBLE_EQ(Record().ivbulk[i] * 0.1, Slot(4)[i]);
    }
    // The bulk recombination of both uniform layers of 1 um: q (R1 + R2) d, from A/m2 to mA/cm2.
    EXPECT_NEAR(1.602e-19 * (1e27 + 3e26) * 1e-6 * 0.1, std::fabs(Slot(4)[0]), 1e-6 * 1.602e-19 * 1.3e27 * 1e-7);
    EXPECT_EQ("V (V)", Name(3));
    EXPECT_EQ("Rec total (mA/cm\xB2)", Name(4));
    ivexpect::ExpectFourDigits(0.7579, Scalar("characteristics.voc"));
    EXPECT_TRUE(Said().empty());
    // Without a second word: the recombination message, both vectors as they were.
    FillSlots();
    // Slots 0 and 1 are named here and 3 and 4 in the next call. The successful calls above wrote
    // to slots 3 and 4, which is why all slots were refilled first.
    EXPECT_EQ(-1, get("recombination", "xy"));
    EXPECT_EQ(-1, get("recombination.other", "uv"));
    ExpectSlotsUntouched();
    ASSERT_EQ(2u, Said().size());
    EXPECT_EQ(
        "Script get command: The second part of the argument of recv command not recognised\nrecv vector not "
        "defined; nothing returned",
        Said()[0]);
}

// A record of a sweep cut short: the request wanted more points than it made.
struct CutCase {
    // Ties a get argument to the request that must be enabled and the two arrays it reads. The
    // member pointers let one loop fill the right pair of arrays for each command.
    const char* argument;
    int request;
    std::vector<double> SimulationRecord::*x;
    std::vector<double> SimulationRecord::*y;
    // It is 0.1 for the recombination currents, which are converted from A/m2 to mA/cm2, and 1 for
    // the curves handed over as stored.
    double factor;  // of the ordinate
};

TEST_F(ScriptGetDiode, CurvesCutShortGiveOnlyThePointsHeld) {
    const CutCase cases[] = {
        {"iv", REQUEST_IV, &SimulationRecord::iv_as, &SimulationRecord::ivcurrent, 1.0},
        {"cv", REQUEST_CV, &SimulationRecord::cv_as, &SimulationRecord::cvcap, 1.0},
        {"gv", REQUEST_CV, &SimulationRecord::cv_as, &SimulationRecord::cvcon, 1.0},
        {"cf", REQUEST_CF, &SimulationRecord::cf_as, &SimulationRecord::cfcap, 1.0},
        {"gf", REQUEST_CF, &SimulationRecord::cf_as, &SimulationRecord::cfcon, 1.0},
        {"qe", REQUEST_QE, &SimulationRecord::qe_as, &SimulationRecord::qe, 1.0},
        {"recombination.SRH", REQUEST_IV, &SimulationRecord::rec_v_as, &SimulationRecord::recSRH, 0.1},
        {"recombination.rad", REQUEST_IV, &SimulationRecord::rec_v_as, &SimulationRecord::recRadiative, 0.1},
        {"recombination.Auger", REQUEST_IV, &SimulationRecord::rec_v_as, &SimulationRecord::recAuger, 0.1},
    };
    for (const CutCase& c : cases) {
        // Five points asked, three made: the rest was never written.
        SimulationRecord& r = HandRecord();
        // The record is new for each case, so the arrays filled for the previous command cannot
        // answer for this one.
        MeasurementRequest& q = r.requests[static_cast<std::size_t>(c.request)];
        q.enabled = 1;
        q.npoints = 5;
        q.ndone = 3;
        // The huge negative numbers stand for places that were never written. With ndone = 3, the
        // last two must not reach the slots.
        r.*(c.x) = {1, 2, 3, -1e300, -1e300};
        r.*(c.y) = {10, 20, 30, -1e300, -1e300};
        EXPECT_EQ(0, get(c.argument, "zw")) << c.argument;
        // The letters z and w are not neighbours, so this also shows that each letter chooses its
        // own slot.
        EXPECT_EQ((std::vector<double>{1, 2, 3}), Slot(2)) << c.argument;
        EXPECT_EQ((std::vector<double>{10 * c.factor, 20 * c.factor, 30 * c.factor}), Slot(5)) << c.argument;
        // Arrays shorter than the points done are not read past.
        r.*(c.x) = {1, 2};
        r.*(c.y) = {10, 20};
        EXPECT_EQ(0, get(c.argument, "zw")) << c.argument;
        // ndone is still 3 but the arrays hold 2 values, so the shorter length wins for both
        // slots.
        EXPECT_EQ(2, theScript.dimension[2]) << c.argument;
        EXPECT_EQ(2, theScript.dimension[5]) << c.argument;
    }
    EXPECT_TRUE(Said().empty());
}

TEST_F(ScriptGetDiode, RecordWithoutTheCurve) {
    // Only the QE request is enabled, so each of the five commands below must refuse, and none may
    // take its arrays from a calculation that was not made.
    SimulationRecord& r = HandRecord();
    r.requests[REQUEST_QE].enabled = 1;
    r.requests[REQUEST_QE].ndone = 2;
    r.qe_as = {400, 500};
    r.qe = {80, 90};
    EXPECT_EQ(-1, get("characteristics.voc"));
    EXPECT_EQ(-1, get("iv", "xy"));
    EXPECT_EQ(-1, get("recombination.tot", "xy"));
    EXPECT_EQ(-1, get("cf", "xy"));
    EXPECT_EQ(-1, get("gf", "xy"));
    ExpectSlotsUntouched();
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
    const std::vector<std::string> expected = {
        "Script command get characteristics: The last calculation was not an IV or CV-calculation\ncell "
        "characteristics not defined",
        "Script get command: The last calculation did not contain an IV or CV-calculation\niv vector not defined; "
        "nothing returned",
        "Script get command: The last calculation did not contain an IV or CV-calculation\nrecv vector not defined; "
        "nothing returned",
        "Script get command: The last calculation did not contain a CF-calculation\ncf vector not defined; nothing "
        "returned",
        "Script get command: The last calculation did not contain a CF-calculation\ngf vector not defined; nothing "
        "returned"};
    // Comparing the whole list fixes the order and the number of messages too, with one message
    // for each refused command.
    EXPECT_EQ(expected, Said());
    // The refusals do not spoil the record: the one curve that it does hold is still delivered.
    EXPECT_EQ(0, get("qe", "xy"));
    EXPECT_EQ((std::vector<double>{400, 500}), Slot(0));
    EXPECT_EQ("lambda (nm)", Name(0));
    EXPECT_EQ("IQE (%)", Name(1));
}

TEST_F(ScriptGetDiode, ParameterNotFoundStoresZeroWithItsMessage) {
    SimulationRecord& r = HandRecord();
    // A record with only a CV request also gives characteristics, so an IV request is not
    // required.
    r.requests[REQUEST_CV].enabled = 1;
    r.ivparameters.Voc = 0.6;
    r.ivparameters.Vocvalid = 1;
    r.ivparameters.eta = 12.0;
    r.ivparameters.V_MPP = 0.5;
    // The one flag covers the whole maximum power point. eta = 12.0 and V_MPP = 0.5 are both
    // present, yet both commands return 0 because etavalid is 0.
    r.ivparameters.etavalid = 0;
    EXPECT_EQ(0.6, Scalar("characteristics.voc"));
    theScript.value[0] = UNTOUCHED;
    EXPECT_EQ(-1, get("characteristics.eta"));
    EXPECT_EQ(0.0, theScript.value[0]);
    // The previous command left 0 here, so without the reset the next check would pass even if
    // nothing were stored.
    theScript.value[0] = UNTOUCHED;
    EXPECT_EQ(-1, get("characteristics.vmpp"));
    EXPECT_EQ(0.0, theScript.value[0]);
    const std::vector<std::string> expected = {
        "Script command get characteristics: eta could not be determined from the last IV calculation; eta = 0 "
        "returned",
        "Script command get characteristics: MPP could not be determined from the last IV calculation; Vmpp = 0 "
        "returned"};
    EXPECT_EQ(expected, Said());
}

TEST_F(ScriptGetDiode, CurrentRecordWithoutAListSaysNothing) {
    SimulationRecord outside;
    pointer_naar_eerste.reset();
    // The current record is set while the list is empty. Unlike the case where both are empty, the
    // commands return 0, but they store nothing and give no message.
    pointer_naar_huidige = &outside;
    EXPECT_EQ(0, get("iv", "xy"));
    EXPECT_EQ(0, get("characteristics.voc"));
    // The record is a local variable, so the global pointer is cleared before it goes out of
    // scope.
    pointer_naar_huidige = nullptr;
    ExpectSlotsUntouched();
    EXPECT_EQ(UNTOUCHED, theScript.value[0]);
    EXPECT_TRUE(Said().empty());
}

// ---- recordings ------------------------------------------------------------------------------

TEST_F(ScriptGetDiode, RecordedNumbersOneAStep) {
    SimulationRecord& first = HandRecord();
    first.recording = 1;
    SimulationRecord* r = &first;
    // Appends four records to the first, each owned by the one before it, so the list has one
    // record for each of the five steps.
    for (int i = 1; i < 5; ++i) {
        r->next = std::make_unique<SimulationRecord>();
        r = r->next.get();
        r->recording = 1;
    }
    pointer_naar_huidige = r;
    RecordingResults& rec = resultsofrecording;
    rec.recorddef.rpteller = 2;
    rec.recorddef.rp[0] = {0, 4, -1, -1, -1};  // the efficiency
    rec.recorddef.rp[1] = {1, 11, -1, -1, -1};
    rec.stepcount = 5;
    rec.steps.resize(5);
    // The quantity with code 4 is read from cellchar[3], one place lower, so the steps give 10,
    // 11, 12, 13 and 14.
    for (int i = 0; i < 5; ++i) rec.steps[static_cast<std::size_t>(i)].cellchar[3] = 10.0 + i;
    rec.firstrecord = &first;
    // The mode picks the row of the record definition: 0 selects rp[0], the efficiency, and not
    // the second quantity.
    theScript.mode = 0;
    EXPECT_EQ(0, get("recorder", "xy"));
    // For a quantity with one number a step, the abscissa is the step number counted from 0.
    EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 4}), Slot(0));
    EXPECT_EQ((std::vector<double>{10, 11, 12, 13, 14}), Slot(1));
    EXPECT_EQ("batch simulation no.", Name(0));
    std::string label;
    // The expected name comes from MakeRecordText, so the test follows the recorder's own wording
    // instead of repeating it.
    ASSERT_EQ(1, MakeRecordText(rec.recorddef, 0, &label));
    EXPECT_EQ(label, Name(1));
    // A record that is not part of the recording ends the steps.
    first.next->next->recording = 0;
    // The third of the five records no longer belongs to the recording, so only the first two
    // steps remain, although stepcount is still 5 and the later records keep their flag.
    EXPECT_EQ(0, get("recorder", "uv"));
    EXPECT_EQ((std::vector<double>{10, 11}), Slot(4));
    // A first record that the result list no longer holds gives empty vectors with their names.
    SimulationRecord gone;
    rec.firstrecord = &gone;
    // This record is in no list, so the command finds no steps. It still succeeds, and it renames
    // the slots while leaving them empty.
    EXPECT_EQ(0, get("recorder", "uv"));
    EXPECT_EQ(0, theScript.dimension[3]);
    EXPECT_EQ(0, theScript.dimension[4]);
    EXPECT_EQ("batch simulation no.", Name(3));
    // The pointer refers to a local record that is destroyed at the end of the test, before
    // TearDown clears the results.
    rec.firstrecord = nullptr;
    EXPECT_TRUE(Said().empty());
}

TEST_F(ScriptGetDiode, RecordedProfileOfTheFirstStep) {
    HandRecord();
    RecordingResults& rec = resultsofrecording;
    rec.recorddef.rpteller = 1;
    rec.recorddef.rp[0] = {1, 11, -1, -1, -1};  // the conduction band edge
    rec.stepcount = 2;
    rec.steps.resize(2);
    for (std::size_t s = 0; s < 2; ++s) {
        MeshData& m = rec.steps[s].mesh;
        m.N = 3;
        m.x_um[0] = 0.0;
        m.x_um[1] = 0.5;
        // The two steps differ in their last position (1.0 and 2.0) and their first energy (1.0
        // and 2.0), so the values checked below can only come from step 0.
        m.x_um[2] = 1.0 + static_cast<double>(s);
        const double ec[] = {1.0 + static_cast<double>(s), 0.5, 0.0};
        // The profile goes into the slot that belongs to code 11, the same code that rp[0] asks
        // for. The call returns the number of points stored, here 3.
        ASSERT_EQ(3,
                  assignRecordData(3, ec, 1.0, rec.steps[s].bandprofile[static_cast<std::size_t>(BandSlotOfCode(11))]));
    }
    theScript.mode = 0;
    EXPECT_EQ(0, get("recorder", "xy"));
    EXPECT_EQ((std::vector<double>{0.0, 0.5, 1.0}), Slot(0));
    EXPECT_EQ((std::vector<double>{1.0, 0.5, 0.0}), Slot(1));
    // The micro sign is the single byte B5. The m behind it is not a hexadecimal digit, so the
    // escape ends there.
    EXPECT_EQ("distance(\xB5m)", Name(0));
    // The mode names no row: a message with the mode and the number of rows.
    FillSlots();
    // With one row only mode 0 is valid, so these are the nearest values on either side: 1 is just
    // past the end and -1 just below the start.
    for (int mode : {1, -1}) {
        theScript.mode = mode;
        EXPECT_EQ(-1, get("recorder", "xy"));
    }
    ExpectSlotsUntouched();
    const std::vector<std::string> expected = {
        "Script get command: Invalid mode number: mode (1) should be positive and smaller than the number of records "
        "(1)",
        "Script get command: Invalid mode number: mode (-1) should be positive and smaller than the number of records "
        "(1)"};
    EXPECT_EQ(expected, Said());
}

}  // namespace
