/*
 * Runs batches and recordings from start to end with a fake solver and headless panels, and checks
 * step values, step counts, progress texts, stored records and error messages. A test fills
 * theBatch or theRecorder, clicks a button on the action panel through Simulate, and then reads
 * the outcome from globals such as lastSimulateResult, theBatch.stepnumber and resultsofrecording.
 * The fake solver's onSolve callback is the view into a running batch: it notes the text of the
 * current step or acts as the user in the middle of it. Because the state is global, the fixtures
 * set it up before each test and reset it afterwards. A few tests call the step value, step count
 * and sweep selection functions directly, without a run.
 */
#include "control/batch_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/action_panel.h"
#include "batch/labels.h"
#include "batch/recording_store.h"
#include "characteristics/curve_names.h"
#include "control/calculate.h"
#include "control/requests.h"
#include "control/simulate.h"
#include "control/workpoint_panel.h"
#include "model/batch_setup.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "problemfiles/definition_file.h"
#include "tests/control/calculation_fixture.h"
#include "ui/headless.h"

namespace {

// The row starts from InitialiseBatchParameters, so every field not assigned here keeps its
// initial value. Tests that need a value list or a simultaneous row change the returned copy.
BatchParameter Range(int bp1, int bp2, double start, double stop, int steps, int logarithmic = 0) {
    BatchParameter row;
    InitialiseBatchParameters(&row);
    row.BP1 = bp1;
    row.BP2 = bp2;
    row.startvalue = start;
    row.stopvalue = stop;
    row.numberofsteps = steps;
    row.logarithmic = logarithmic;
    return row;
}

// Checks GetParaValue from a table. A linear row of n steps gives start + k (stop - start) / (n -
// 1), so 0 to 1 in 5 steps has 0.25 between values. A logarithmic row multiplies by a constant
// factor, here 10 for 1e-3 to 1e1 in 5 steps.
TEST(GetParaValue, RangesListsAndIndicesOutside) {
    struct Case {
        const char* what;
        BatchParameter row;
        std::vector<int> indices;
        std::vector<double> expected;
    };
    // The limits 7.0 and 8.0 appear in none of the expected values, so a list row that wrongly
    // used its range would be noticed.
    BatchParameter list = Range(10, 0, 7.0, 8.0, 3);
    list.fromlist = 1;
    list.valuelist = {3.5, -1.0, 2e7};
    // For file names the value is the index itself, 0, 1, 2. The row is also marked logarithmic,
    // which shows that the file name case goes before the logarithmic formula.
    BatchParameter names = Range(0, 13, 7.0, 8.0, 3, 1);
    names.fromlist = 1;
    names.filenamevalues = 1;
    names.valuelistChartype = {"a.grd", "b.grd", "c.grd"};
    // Where no range can be formed the start value comes back: a logarithmic row with a zero start
    // or a negative stop, a row of one step, where n - 1 would be a zero divisor, and an index
    // below 0 or past the last step.
    const std::vector<Case> cases{
        {"linear", Range(10, 0, 0.0, 1.0, 5), {0, 1, 2, 3, 4}, {0.0, 0.25, 0.5, 0.75, 1.0}},
        {"logarithmic", Range(10, 0, 1e-3, 1e1, 5, 1), {0, 1, 2, 3, 4}, {1e-3, 1e-2, 1e-1, 1.0, 10.0}},
        {"log from 0", Range(10, 0, 0.0, 1e1, 3, 1), {0, 1, 2}, {0.0, 0.0, 0.0}},
        {"log to a negative stop", Range(10, 0, 2.0, -1.0, 3, 1), {0, 1, 2}, {2.0, 2.0, 2.0}},
        {"one step", Range(10, 0, 4.0, 9.0, 1), {0, 1}, {4.0, 4.0}},
        {"index outside", Range(10, 0, 4.0, 9.0, 3), {-1, 3, 100}, {4.0, 4.0, 4.0}},
        {"list", list, {0, 1, 2}, {3.5, -1.0, 2e7}},
        {"file names", names, {0, 1, 2}, {0.0, 1.0, 2.0}},
    };
    for (const Case& c : cases)
        for (std::size_t k = 0; k < c.indices.size(); ++k) {
            const double v = GetParaValue(c.row, c.indices[k]);
            // Logarithmic values carry rounding, so they get a relative tolerance. An expected 0
            // would make that tolerance zero, so it goes to the exact comparison with the linear
            // and list values.
            if (c.row.logarithmic == 1 && c.expected[k] > 0.0)
                EXPECT_NEAR(v, c.expected[k], 1e-12 * c.expected[k]) << c.what << " " << k;
            else
                EXPECT_EQ(v, c.expected[k]) << c.what << " " << k;
        }
}

TEST(TotalBatchSteps, SimultaneousRowsAddNoFactor) {
    BatchSetup batch;
    // A batch without rows still counts as one step, the neutral factor of the product.
    EXPECT_EQ(1, TotalBatchSteps(batch, false, 0));
    batch.nbp = 3;
    batch.bp[0] = Range(10, 0, 0, 1, 3);
    batch.bp[1] = Range(17, 0, 0, 1, 4);
    batch.bp[2] = Range(18, 0, 0, 1, 4);
    // The third row moves along with the second, so the total is 3 x 4 = 12 and not 3 x 4 x 4 =
    // 48.
    batch.bp[2].simultaneous = 1;
    EXPECT_EQ(12, TotalBatchSteps(batch, false, 0));
    // With definition files varied, their number is one more factor: 2 x 12 = 24.
    EXPECT_EQ(24, TotalBatchSteps(batch, true, 2));
}

// Fixture for complete batch runs. It connects the loop's hooks to the real label, recording and
// record functions, while the calculations go to the fake solver of the base class.
class BatchRunTest : public controltest::CalculationTest {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE leaves this function when the base set-up failed, so nothing
        // below works on half-built panels.
        ASSERT_NO_FATAL_FAILURE(CalculationTest::SetUp());
        // A recording keeps the action panel's state in a file of the program directory; the tests
        // run in parallel processes, so each keeps it in a directory of its own.
        savedDirectory_ = VELDO_DIRECTORY;
        // The process id makes the name differ between processes that run at the same time.
        stateDirectory_ = std::filesystem::temp_directory_path() / ("veldo_batch_run_" + std::to_string(::getpid()));
        std::filesystem::create_directories(stateDirectory_);
        VELDO_DIRECTORY = stateDirectory_.string();
        RegisterRunCallbacks();
        batchLoopHooks.readDefinition = [](const std::string& path, InputParameters* input) {
            return lees_structuurfile(path, input, true);
        };
        batchLoopHooks.makeLabel = MakeBatchParasString;
        batchLoopHooks.initialiseRecording = InitialiseRecordResults;
        batchLoopHooks.saveRecord = saveCalculationRecord;
        batchLoopHooks.updateNumberOfPoints = UpdateNumberOfPoints;
        SetI(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 0);
        // Batches are numbered from this counter, so the first one a test starts is batch 1, as
        // the expected curve names assume.
        BatchSimulationNumber = 0;
        InitialiseBatch(&theBatch);
        // Several solves in one step overwrite the same entry, so the size of texts is the number
        // of steps that reached the solver. Step number 0 means no batch step is under way, and
        // such a solve is skipped. Tests that assign their own onSolve replace this one, and texts
        // then stays empty.
        fake.onSolve = [this] {
            if (theBatch.stepnumber > 0) texts[theBatch.stepnumber] = theBatch.steptext;
        };
    }
    // Puts the globals back for a following test in the same process. The program directory is
    // restored before the temporary one is deleted, and the error_code overload keeps a failed
    // deletion from throwing.
    void TearDown() override {
        VELDO_DIRECTORY = savedDirectory_;
        std::error_code ignored;
        std::filesystem::remove_all(stateDirectory_, ignored);
        batchLoopHooks = BatchLoopHooks{};
        ui::Headless()->setShiftDown(false);
        theRecorder = Recorder{};
        resultsofrecording = RecordingResults{};
        CalculationTest::TearDown();
    }
    // The run is over when this returns, so tests can look at its results at once. They take the
    // outcome from lastSimulateResult: 0 for a completed run, -1 for one that was refused or ended
    // early.
    static int Click(int control, int eventData2 = -1) {
        return Simulate(actiepanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, eventData2);
    }
    // Overwrites the rows from index 0 and sets nbp to match. Rows past nbp keep their old
    // contents, so nbp alone decides which ones count.
    void Rows(const std::vector<BatchParameter>& rows) {
        theBatch.nbp = static_cast<int>(rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k) theBatch.bp[k] = rows[k];
    }
    // Walks the linked list from its first record. The raw pointers only look: each record stays
    // owned by the link before it.
    static std::vector<std::string> RecordNames() {
        std::vector<std::string> names;
        for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
            names.push_back(MakeShortcurvename(*r));
        return names;
    }
    std::map<int, std::string> texts;  // step number: its progress text at its calculation
    std::string savedDirectory_;
    std::filesystem::path stateDirectory_;
};

// The first row is the outer loop and the last row varies fastest. With 3 x 2 steps, step 4 has
// outer index 3 / 2 = 1 and inner index 3 % 2 = 1, which gives 2.00 and 320.
TEST_F(BatchRunTest, StepsRunInRowOrderAndAreNamedAndTheStateIsPutBack) {
    RequestIV(0.0, 0.8, 0.1);
    Rows({Range(0, 53, 1.5, 2.5, 3), Range(10, 0, 300.0, 320.0, 2)});
    const CellDefinition before = zonnecel;
    const double T = Dbl(actiepanelhandle, ACTIEPANEL_TEMPERATURE);
    // 250 lies outside the 300 to 320 of the batch, so a step value left behind on the second
    // panel cannot pass for the original.
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, 250.0);
    const WorkPoint first = ReadWorkPoint(actiepanelhandle), second = ReadWorkPoint(secondwppanelhandle);
    const std::vector<double> sweep{Dbl(actiepanelhandle, ACTIEPANEL_IV_START), Dbl(actiepanelhandle, ACTIEPANEL_IV_STOP),
                                    Dbl(actiepanelhandle, ACTIEPANEL_IV_INCREMENT)};
    Click(ACTIEPANEL_CALCULATE_BATCH);
    EXPECT_EQ(0, lastSimulateResult);
    EXPECT_EQ(1, Calculationmode);
    EXPECT_EQ(6, theBatch.totalsteps);
    EXPECT_EQ(6, theBatch.stepnumber);
    // An assertion, not an expectation, because the loop below looks up each step by number and
    // operator[] would add an empty text for a missing one.
    ASSERT_EQ(6u, texts.size());
    const char* values[] = {" 1.50e+00;  3.00e+02; ", " 1.50e+00;  3.20e+02; ", " 2.00e+00;  3.00e+02; ",
                            " 2.00e+00;  3.20e+02; ", " 2.50e+00;  3.00e+02; ", " 2.50e+00;  3.20e+02; "};
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(texts[s], "Batch calculation step # " + std::to_string(s) +
                                " of 6 total steps\nbatch parameter value(s):" + values[s - 1]);
    const std::vector<std::string> names = RecordNames();
    ASSERT_EQ(6u, names.size());
    for (int s = 1; s <= 6; ++s) EXPECT_EQ("Batch 1: step " + std::to_string(s) + "/6", names[s - 1]);
    EXPECT_EQ(T, Dbl(actiepanelhandle, ACTIEPANEL_TEMPERATURE));
    EXPECT_EQ(before.layer[0].material.d, zonnecel.layer[0].material.d);
    // Both working points and the sweep on the action panel are as they were.
    for (const auto& [was, panel] : {std::pair{&first, actiepanelhandle}, std::pair{&second, secondwppanelhandle}}) {
        const WorkPoint now = ReadWorkPoint(panel);
        EXPECT_EQ(was->T, now.T) << panel;
        EXPECT_EQ(was->V, now.V) << panel;
        EXPECT_EQ(was->dark, now.dark) << panel;
        EXPECT_EQ(was->f, now.f) << panel;
    }
    EXPECT_EQ(250.0, ReadWorkPoint(secondwppanelhandle).T);
    EXPECT_EQ(sweep, (std::vector<double>{Dbl(actiepanelhandle, ACTIEPANEL_IV_START),
                                          Dbl(actiepanelhandle, ACTIEPANEL_IV_STOP),
                                          Dbl(actiepanelhandle, ACTIEPANEL_IV_INCREMENT)}));
}

// Rows that move together need equal step counts. With 5 against 6 the run is refused before the
// first solve, and the controls involved are coloured on the batch panel.
TEST_F(BatchRunTest, UnequalSimultaneousStepsAreRefusedAndTheRecordingKept) {
    Rows({Range(10, 0, 300.0, 320.0, 5), Range(17, 0, 0.0, 0.5, 6)});
    theBatch.bp[1].simultaneous = 1;
    SetI(batchpanelhandle, 24, 5);
    SetI(batchpanelhandle, 27, 6);
    // Stands for an earlier recording of 3 steps. It must survive, so the check on the step counts
    // has to come before the recording results are initialised.
    resultsofrecording.stepcount = 3;
    resultsofrecording.steps.resize(3);
    Click(ACTIEPANEL_CALCULATE_RECORDING);
    EXPECT_EQ(-1, lastSimulateResult);
    EXPECT_TRUE(fake.log.empty());
    EXPECT_EQ(3, resultsofrecording.stepcount);
    // The batch number is already raised when the check refuses the run.
    EXPECT_EQ(1, BatchSimulationNumber);
    ASSERT_EQ(1u, Popups().size());
    EXPECT_NE(Popups()[0].find("Error in the number of steps of simultaneous batch parameters: "), std::string::npos);
    EXPECT_NE(Popups()[0].find("Batchparameter 1 is varied in 5 steps, but batchparameter 2 is varied in 6 steps"),
              std::string::npos);
    // -1 is none of the expected colours, so an attribute that was not filled in fails the
    // comparison.
    const auto colour = [](int control, int attribute) {
        int c = -1;
        ui::GetCtrlAttributeInt(batchpanelhandle, control, attribute, c);
        return c;
    };
    // Conflicting controls become red on cyan. Control 15 below is checked for its red text only,
    // and control 3 must remain black.
    for (int control : {24, 27, 81, 80}) {
        EXPECT_EQ(0xFF0000, colour(control, ui::ATTR_TEXT_COLOR)) << control;
        EXPECT_EQ(0x00FFFF, colour(control, ui::ATTR_TEXT_BGCOLOR)) << control;
    }
    EXPECT_EQ(0xFF0000, colour(15, ui::ATTR_TEXT_COLOR));
    EXPECT_EQ(0x000000, colour(3, ui::ATTR_TEXT_COLOR));
}

TEST_F(BatchRunTest, ShiftStopsAfterTheStepWhenConfirmed) {
    // The same batch of 3 x 2 steps runs twice. Answer 1 confirms the stop and it ends after step
    // 4; answer 0 declines and all 6 steps are made.
    for (int answer : {1, 0}) {
        Rows({Range(10, 0, 300.0, 320.0, 3), Range(17, 0, 0.0, 0.1, 2)});
        int held = 0;
        // Shift is down only during the solves of step 4 and is released by the next step's first
        // solve. A step solves more than once, so held limits the queued answer to one; a second
        // would be left over for a later question.
        fake.onSolve = [&] {
            ui::Headless()->setShiftDown(theBatch.stepnumber == 4);
            if (theBatch.stepnumber == 4 && held++ == 0) ui::Headless()->pushConfirm(answer);
        };
        // Popups are read from the transcript, so the stop message of the first round must not be
        // seen in the second.
        ui::Headless()->clearTranscript();
        Click(ACTIEPANEL_CALCULATE_BATCH);
        EXPECT_EQ(answer == 1 ? 4 : 6, theBatch.stepnumber) << answer;
        // A batch the user stopped did not run to its end: it fails, and says where it stopped.
        EXPECT_EQ(answer == 1 ? -1 : 0, lastSimulateResult) << answer;
        bool said = false;
        for (const std::string& p : Popups())
            said = said || p == "Batch stopped:: The batch was stopped by the user after step # 4 of 6; the steps "
                                "after it are not calculated.";
        EXPECT_EQ(answer == 1, said) << answer;
    }
}

TEST_F(BatchRunTest, ARefusedStepValueEndsTheBatchNamingTheStep) {
    // A value list holding a value the setter refuses: a voltage that is not a number, a neutral
    // density without a finite transmission. The steps before it are made; the refused step is not
    // calculated, the message names it, and the batch fails.
    struct Case {
        int bp1, bp2;
        std::vector<double> values;
        int refusedStep;
    };
    // The NaN is the third of four values, so steps 1 and 2 are made and step 3 is refused. The
    // -400 is the second of two, so only step 1 is made.
    for (const Case& c : {Case{17, 0, {0.0, 0.1, std::nan(""), 0.2}, 3}, Case{20, 302, {0.3, -400.0}, 2}}) {
        BatchParameter row = Range(c.bp1, c.bp2, 0.0, 0.0, static_cast<int>(c.values.size()));
        // The step count has to equal the length of the list. The zero limits play no part once
        // fromlist is set.
        row.fromlist = 1;
        row.valuelist = c.values;
        row.nparameters = static_cast<int>(c.values.size());
        Rows({row});
        texts.clear();
        ui::Headless()->clearTranscript();
        Click(ACTIEPANEL_CALCULATE_BATCH);
        EXPECT_EQ(-1, lastSimulateResult) << c.bp1;
        // stepnumber stays at the last step that was calculated; the refused step does not raise
        // it.
        EXPECT_EQ(c.refusedStep - 1, theBatch.stepnumber) << c.bp1;
        EXPECT_EQ(static_cast<std::size_t>(c.refusedStep - 1), texts.size()) << c.bp1;
        for (const auto& [step, text] : texts) EXPECT_EQ(std::string::npos, text.find("nan")) << text;
        const std::string named = "Step # " + std::to_string(c.refusedStep) + " of " +
                                  std::to_string(c.values.size()) + ": the value ";
        bool reported = false;
        for (const std::string& p : Popups()) reported = reported || p.find(named) != std::string::npos;
        EXPECT_TRUE(reported) << (Popups().empty() ? "" : Popups().back());
    }
}

TEST_F(BatchRunTest, StopAtAPauseEndsOnlyThatStep) {
    // Short-circuit current and open-circuit voltage recorded under light, the pause switch on:
    // every pause is answered "continue" but one of step 3, a few points into its I-V sweep, which
    // is answered "stop".
    theRecorder.rpteller = 2;
    // A property p of type 0 is read back below from cellchar[p - 1]: property 2 is the
    // short-circuit current in cellchar[1], property 3 the open-circuit voltage in cellchar[2].
    theRecorder.rp[0].type = 0;
    theRecorder.rp[0].property = 2;
    theRecorder.rp[1].type = 0;
    theRecorder.rp[1].property = 3;
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 0);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    ui::Headless()->setDefaultWait(ebpanelhandle, EBPANEL_CONTINUE);
    bool stopped = false;
    std::map<int, int> solves;  // step number: full solves made in it
    // Replaces the fixture's callback and counts solves for each step. At the fifth solve of step
    // 3 it queues the stop answer, which goes before the default "continue" at the next pause.
    fake.onSolve = [&] {
        ++solves[theBatch.stepnumber];
        if (theBatch.stepnumber == 3 && solves[3] == 5 && !stopped) {
            stopped = true;
            Answer(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM);  // the pause's stop button
        }
    };
    Rows({Range(0, 53, 1.5, 2.5, 3), Range(10, 0, 300.0, 320.0, 2)});
    Click(ACTIEPANEL_CALCULATE_RECORDING);
    EXPECT_EQ(0, lastSimulateResult);
    EXPECT_EQ(6, theBatch.stepnumber);
    // The stopped step still takes its place among the 6, so step s is always found at index s -
    // 1.
    ASSERT_EQ(6, resultsofrecording.stepcount);
    ASSERT_EQ(6u, resultsofrecording.steps.size());
    std::map<int, const SimulationRecord*> records;  // step number: the record it made
    for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
        records[r->batchstepnumber] = r;
    // Records are keyed by their step number, so two records with the same number would make the
    // map smaller than 6.
    ASSERT_EQ(6u, records.size());
    for (int s = 1; s <= 6; ++s) {
        const SimulationRecord& r = *records[s];
        const RecordedStep& step = resultsofrecording.steps[static_cast<std::size_t>(s - 1)];
        const double recorded = step.cellchar[2];
        if (s == 3) {
            // Stopped inside its sweep, past the point at 0 V: nothing of it is recorded.
            EXPECT_TRUE(std::isnan(recorded)) << "step 3 is marked not stored, not " << recorded;
            EXPECT_TRUE(std::isnan(step.cellchar[1])) << "step 3 is marked not stored, not " << step.cellchar[1];
            // Step 2 ran its whole sweep, so a smaller count of finished points shows that step 3
            // was cut short.
            EXPECT_LT(r.requests[REQUEST_IV].ndone, records[2]->requests[REQUEST_IV].ndone);
            continue;
        }
        ASSERT_NE(0, r.ivparameters.Vocvalid) << "step " << s;
        EXPECT_EQ(r.ivparameters.Voc, recorded) << "step " << s;
        EXPECT_EQ(r.ivparameters.Jsc, step.cellchar[1]) << "step " << s;
        // The fake diode's open circuit, n kT/q ln(g JL/J0 + 1), within the sweep's 0.02 V grid.
        EXPECT_GT(recorded, 0.6) << "step " << s;
    }
    // Steps after the stopped one are calculated in full.
    for (int s : {4, 5, 6}) EXPECT_GT(solves[s], 1) << s;
    // Answering "stop" ends the step but leaves the pause switch on.
    EXPECT_EQ(1, Int(actiepanelhandle, ACTIEPANEL_PAUSE));
}

TEST_F(BatchRunTest, WorkingPointIsReusedOnlyForVoltageSteps) {
    // Reuse of the previous working point is tried with the mesh kept as it is, the setting in
    // which a voltage step can build on the solution before it.
    SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 1);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
    Rows({Range(17, 0, 0.0, 0.2, 3)});
    Click(ACTIEPANEL_CALCULATE_BATCH);
    EXPECT_EQ(3, theBatch.stepnumber);
    const int voltageOnly = PotentialSolves();
    fake.log.clear();
    // A voltage row inside another row: steps 1 and 4 take a new value of the outer row and need a
    // fresh potential solve, while the voltage steps after them reuse it. That makes 2 solves for
    // 6 steps, against 1 for the 3 voltage steps above. The log is emptied first so the two runs
    // are counted apart.
    Rows({Range(0, 53, 1.0, 1.2, 2), Range(17, 0, 0.0, 0.2, 3)});
    Click(ACTIEPANEL_CALCULATE_BATCH);
    EXPECT_EQ(6, theBatch.stepnumber);
    EXPECT_EQ(1, voltageOnly);
    EXPECT_EQ(2, PotentialSolves());
}

TEST_F(BatchRunTest, RecordingStoresEveryStepAndPutsTheActionPanelBack) {
    theRecorder.rpteller = 1;
    theRecorder.rp[0].type = 0;
    theRecorder.rp[0].property = 3;
    // Cell characteristics are asked for in the dark, which must bring up the warning but not stop
    // the recording.
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
    Rows({Range(10, 0, 300.0, 320.0, 2)});
    Click(ACTIEPANEL_CALCULATE_RECORDING);
    EXPECT_EQ(2, resultsofrecording.stepcount);
    EXPECT_EQ(2, theBatch.stepnumber);
    EXPECT_NE(nullptr, resultsofrecording.firstrecord);
    EXPECT_EQ(1, Int(actiepanelhandle, ACTIEPANEL_DARK));
    // The recording switches on the I-V sweep for its own use, and the switch must be off again
    // afterwards.
    EXPECT_EQ(0, Int(actiepanelhandle, ACTIEPANEL_IV_ON));
    bool warned = false;
    for (const std::string& p : Popups())
        warned = warned || p.find("cell characteristics are asked, whilst illumination is off") != std::string::npos;
    EXPECT_TRUE(warned);
}

// Calls SetRecordingSweeps without a run. Cell characteristics need a sweep from 0 to the
// recording's maximum voltage, 1.2; other types are taken at the working point, so their sweep
// starts and stops at 0.3. Rows that need ac results also switch on C-f, at the single frequency
// 1e5.
TEST_F(BatchRunTest, RecorderRowsChooseTheSweeps) {
    struct Case {
        const char* what;
        std::vector<RecorderParameter> rows;
        int iv, cf;
        double ivStart, ivStop;
    };
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.3);
    Set(actiepanelhandle, ACTIEPANEL_FREQUENCY, 1e5);
    Set(numericalpanelhandle, NUMERICALPANEL_RECORD_VMAX, 1.2);
    Set(numericalpanelhandle, NUMERICALPANEL_RECORD_DV_MIN, 0.01);
    const std::vector<Case> cases{
        {"characteristics and ac", {{0, 3, -1, -1, -1}, {4, 1, 0, -1, -1}}, 1, 1, 0.0, 1.2},
        {"general capacitance", {{5, 91, -1, -1, -1}}, 1, 1, 0.3, 0.3},
        {"energy bands", {{1, 1, 0, -1, -1}}, 1, 0, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        recorder.rpteller = static_cast<int>(c.rows.size());
        for (std::size_t k = 0; k < c.rows.size(); ++k) recorder.rp[k] = c.rows[k];
        // These sweeps are switched on beforehand, so the zeros expected later prove that they are
        // switched off and were not merely off already.
        for (int control : {ACTIEPANEL_CV_ON, ACTIEPANEL_QE_ON, ACTIEPANEL_MIS_CV_ON})
            SetI(actiepanelhandle, control, 1);
        SetI(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC, 0);
        SetI(actiepanelhandle, ACTIEPANEL_DARK, 0);
        SetRecordingSweeps(recorder);
        EXPECT_EQ(c.iv, Int(actiepanelhandle, ACTIEPANEL_IV_ON)) << c.what;
        EXPECT_EQ(c.cf, Int(actiepanelhandle, ACTIEPANEL_CF_ON)) << c.what;
        for (int control : {ACTIEPANEL_CV_ON, ACTIEPANEL_QE_ON, ACTIEPANEL_MIS_CV_ON})
            EXPECT_EQ(0, Int(actiepanelhandle, control)) << c.what;
        EXPECT_DOUBLE_EQ(c.ivStart, Dbl(actiepanelhandle, ACTIEPANEL_IV_START)) << c.what;
        EXPECT_DOUBLE_EQ(c.ivStop, Dbl(actiepanelhandle, ACTIEPANEL_IV_STOP)) << c.what;
        if (c.cf == 1) {
            EXPECT_DOUBLE_EQ(1e5, Dbl(actiepanelhandle, ACTIEPANEL_CF_START)) << c.what;
            EXPECT_DOUBLE_EQ(1e5, Dbl(actiepanelhandle, ACTIEPANEL_CF_STOP)) << c.what;
        }
        // Stopping after the open-circuit voltage belongs to cell characteristics only, which in
        // this table are the first row of their case.
        EXPECT_EQ(c.rows[0].type == 0 ? 1 : 0, Int(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC)) << c.what;
    }
    // The recording's increment lowers a larger step and leaves a smaller one.
    Recorder characteristics;
    characteristics.rpteller = 1;
    characteristics.rp[0] = {0, 3, -1, -1, -1};
    // The recording's step is 0.01: a panel step of 0.05 is lowered to it, while 0.005 is finer
    // already and stays.
    for (const auto& [step, expected] : {std::pair{0.05, 0.01}, {0.005, 0.005}}) {
        Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, step);
        SetRecordingSweeps(characteristics);
        EXPECT_DOUBLE_EQ(expected, Dbl(actiepanelhandle, ACTIEPANEL_IV_INCREMENT)) << step;
    }
}

}  // namespace

// Adds a directory of definition files to the batch fixture. The files are copies of one example,
// so they differ in name only and any difference between steps comes from the batch rows.
class DefinitionFileBatchTest : public BatchRunTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BatchRunTest::SetUp());
        // The test's name keeps the directories of different tests apart. Files left by an earlier
        // run are overwritten.
        dir_ = std::filesystem::temp_directory_path() /
               ("veldo_deffile_batch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        const auto example = std::filesystem::path(VELDO_SOURCE_DIR) / "data" / "def" / "example.def";
        for (const char* name : {"one.def", "two.def", "three.def"})
            std::filesystem::copy_file(example, dir_ / name, std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        BatchRunTest::TearDown();
    }
    // Replaces the panel's file list and keeps the file count equal to its length. An item shows
    // the bare name and carries the full path as its value. The file need not exist, which lets a
    // test list one that cannot be read.
    void Files(const std::vector<std::string>& names) {
        ui::ClearListCtrl(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST);
        for (const std::string& n : names)
            ui::InsertListItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, -1, n, (dir_ / n).string());
        SetI(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 1);
        SetI(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, static_cast<int>(names.size()));
    }
    std::filesystem::path dir_;
};

TEST_F(DefinitionFileBatchTest, EachFileTakesTheValueOfItsIndex) {
    Rows({Range(10, 0, 300.0, 320.0, 2)});
    // The row moves along with the files, so there is one step per file and not files x 2. With
    // three files the third asks for index 2 of a row of 2 steps, and an index outside the row
    // gives the start value, 300.
    theBatch.bp[0].simultaneous = 1;
    for (const auto& [files, values] :
         {std::pair{std::vector<std::string>{"one.def", "two.def"}, std::vector<std::string>{"3.00e+02", "3.20e+02"}},
          {std::vector<std::string>{"one.def", "two.def", "three.def"},
           std::vector<std::string>{"3.00e+02", "3.20e+02", "3.00e+02"}}}) {
        texts.clear();
        Files(files);
        Click(ACTIEPANEL_CALCULATE_BATCH);
        ASSERT_EQ(files.size(), texts.size());
        for (std::size_t k = 0; k < files.size(); ++k) {
            // Step numbers and file numbers count from 1, the vectors from 0, so file k belongs to
            // step k + 1.
            const std::string& t = texts[static_cast<int>(k) + 1];
            EXPECT_NE(t.find("Problem definition file # " + std::to_string(k + 1) + ": \"" + files[k] + "\"\n"),
                      std::string::npos)
                << t;
            EXPECT_NE(t.find(values[k] + "; "), std::string::npos) << t;
        }
    }
}

TEST_F(DefinitionFileBatchTest, AnUnreadableFileEndsTheBatchAndTheStateIsPutBack) {
    // Each file gets both voltage steps before the next file is read. Steps 1 and 2 belong to
    // one.def; reading missing.def then fails, so stepnumber stays at 2 and two.def is not
    // reached.
    Rows({Range(17, 0, 0.0, 0.1, 2)});
    Files({"one.def", "missing.def", "two.def"});
    // Reading one.def changes the current problem, so the name from before the run shows whether
    // it was put back after the failure.
    const std::string before = parameterset1.deffilename;
    Click(ACTIEPANEL_CALCULATE_BATCH);
    EXPECT_EQ(2, theBatch.stepnumber);
    bool reported = false;
    for (const std::string& p : Popups())
        reported = reported || p == "Batch error:: Unable to read " + (dir_ / "missing.def").string() + ".";
    EXPECT_TRUE(reported) << (Popups().empty() ? "" : Popups().back());
    EXPECT_EQ(before, parameterset1.deffilename);
    EXPECT_EQ(-1, lastSimulateResult);
}
