// The curves of a recorded quantity on a recording filled by hand: one value per step over either
// batch parameter (one curve per value of the other), over the definition files, with parameters
// that step together, and profiles over each step's own mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "batch/recording_curves.h"
#include "batch/recording_store.h"
#include "model/recorder.h"
#include "tests/results/writer_fixture.h"

namespace {

// The recording is the global resultsofrecording, so it is cleared before and after each test.
// Fill and Step write records and step data straight into it without running a calculation; the
// tests then ask RecordingCurves for a recorder row, counted from 0, and for what goes on the x
// axis.
class CurvesOfARecording : public writertest::WriterTest {
protected:
    void SetUp() override {
        // A fatal failure in a called function only returns from that function; this macro makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        ForgetRecording(&resultsofrecording);
    }
    void TearDown() override {
        // The recording still points to a record made by AddRecord, so it is cleared before the
        // base fixture is torn down.
        ForgetRecording(&resultsofrecording);
        resultsofrecording = RecordingResults{};
        writertest::WriterTest::TearDown();
    }
    // A recording of thickness (3 steps, outer) times temperature (2 steps, inner): rows Voc and the
    // conduction band. Step s has s + 5 mesh nodes; the band is missing in the steps of `missing`.
    void Fill(std::vector<int> missing = {}, int deffiles = 0) {
        BatchSetup b;
        b.nbp = 2;
        b.bp[0].numberofsteps = 3;
        b.bp[1].numberofsteps = 2;
        b.totalsteps = 6;
        b.ndeffiles = deffiles;
        Recorder r;
        r.rp[0] = RecorderParameter{0, 3, -1, -1, -1};
        r.rp[1] = RecorderParameter{1, 11, -1, -1, -1};
        r.rpteller = 2;
        // This has to come before the loop, since it sets up the list of steps that the loop
        // indexes. It returns the number of steps, here 3 times 2.
        ASSERT_EQ(6, InitialiseRecordResults(b, r, &resultsofrecording));
        for (int s = 0; s < 6; ++s) {
            // The inner parameter changes fastest: step 3 has i0 = 1 and i1 = 1, thus thickness
            // 2.0 at temperature 350.
            const int i0 = s / 2;
            const int i1 = s % 2;
            SimulationRecord& rec = AddRecord();
            rec.recording = 1;
            // Records count their steps from 1, the list of steps from 0.
            rec.batchstepnumber = s + 1;
            rec.deffilebatch = deffiles > 0 ? 1 : 0;
            rec.batchactualindex[0] = i0;
            rec.batchactualindex[1] = i1;
            rec.batchactualvalue[0] = thickness[i0];
            rec.batchactualvalue[1] = temperature[i1];
            // Only the address of the first step's record goes into the recording; the others just
            // follow it in step order. The record must stay at that address while more are added.
            if (s == 0) resultsofrecording.firstrecord = &rec;
            RecordedStep& step = resultsofrecording.steps[static_cast<std::size_t>(s)];
            // Property 3 of type 0 is kept at index 2, one below its code.
            step.cellchar[2] = Voc(i0, i1);
            // Each step has a different number of nodes, from 5 to 10, so a profile drawn over
            // another step's mesh fails on its length.
            step.mesh.N = s + 5;
            std::vector<double> band(static_cast<std::size_t>(s + 5));
            for (int k = 0; k < s + 5; ++k) {
                step.mesh.x_um[static_cast<std::size_t>(k)] = 0.1 * k;
                // The whole part tells the step and the decimals tell the node: 4.03 is node 3 of
                // step 4.
                band[static_cast<std::size_t>(k)] = s + 0.01 * k;
            }
            // A missing step still gets its record, its Voc and its mesh; only the slot of the
            // band stays unassigned.
            if (std::find(missing.begin(), missing.end(), s) == missing.end())
                assignRecordData(s + 5, band.data(), 1.0,
                                 step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(11))]);
        }
    }
    // The record of step s (from 0) of definition file `file` at the parameter indices i0 and i1.
    SimulationRecord& Step(int s, int file, int i0, int i1) {
        SimulationRecord& rec = AddRecord();
        rec.recording = 1;
        rec.batchstepnumber = s + 1;
        rec.batchdeffileindex = file;
        rec.batchactualindex[0] = i0;
        rec.batchactualindex[1] = i1;
        // Only the first parameter's value is filled in, and i0 has to be 0 to 2 as it indexes
        // thickness. A test that needs a second value sets it on the returned record.
        rec.batchactualvalue[0] = thickness[i0];
        if (s == 0) resultsofrecording.firstrecord = &rec;
        return rec;
    }
    // Each pair of indices used here has its own value, for example 0.71 for (2, 1), so swapped or
    // mixed curves show up. Stored and expected values come from this same sum, which lets the
    // tests compare them exactly.
    static double Voc(int i0, int i1) { return 0.5 + 0.1 * i0 + 0.01 * i1; }
    const double thickness[3] = {1.0, 2.0, 3.0};
    const double temperature[2] = {300.0, 350.0};
};

TEST_F(CurvesOfARecording, OneValuePerStepOverEitherParameter) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    RecordingCurveSet set = RecordingCurves(resultsofrecording, 0, 0);
    ASSERT_EQ(2u, set.curves.size()) << "one curve per temperature";
    for (int i1 = 0; i1 < 2; ++i1) {
        const RecordingCurve& c = set.curves[static_cast<std::size_t>(i1)];
        EXPECT_EQ((std::vector<double>{1.0, 2.0, 3.0}), c.x);
        EXPECT_EQ((std::vector<double>{Voc(0, i1), Voc(1, i1), Voc(2, i1)}), c.y);
        // A curve carries the record of its first step: steps 1 and 2 are the two temperatures at
        // the first thickness.
        EXPECT_EQ(i1 + 1, c.record->batchstepnumber);
    }
    set = RecordingCurves(resultsofrecording, 0, 1);
    ASSERT_EQ(3u, set.curves.size()) << "one curve per thickness";
    for (int i0 = 0; i0 < 3; ++i0) {
        const RecordingCurve& c = set.curves[static_cast<std::size_t>(i0)];
        EXPECT_EQ((std::vector<double>{300.0, 350.0}), c.x);
        EXPECT_EQ((std::vector<double>{Voc(i0, 0), Voc(i0, 1)}), c.y);
    }
    EXPECT_FALSE(set.unassigned);
}

TEST_F(CurvesOfARecording, ParametersSteppingTogetherMakeOneCurve) {
    // Two parameters of 3 steps, the second stepping with the first: 3 steps in all.
    BatchSetup b;
    b.nbp = 2;
    b.bp[0].numberofsteps = b.bp[1].numberofsteps = 3;
    // Without this flag two parameters of 3 steps would span 9 combinations; stepping together
    // they make 3, so totalsteps is 3.
    b.bp[1].simultaneous = 1;
    b.totalsteps = 3;
    Recorder r;
    r.rp[0] = RecorderParameter{0, 3, -1, -1, -1};
    r.rpteller = 1;
    ASSERT_EQ(3, InitialiseRecordResults(b, r, &resultsofrecording));
    for (int s = 0; s < 3; ++s) {
        SimulationRecord& rec = Step(s, 0, s, s);
        rec.batchactualvalue[1] = 300.0 + 10.0 * s;
        resultsofrecording.steps[static_cast<std::size_t>(s)].cellchar[2] = Voc(s, 0);
    }
    // Whichever parameter is on the x axis, the other one changes along with it. It must not split
    // the steps into three curves of one point each.
    for (int a : {0, 1}) {
        const RecordingCurveSet set = RecordingCurves(resultsofrecording, 0, a);
        ASSERT_EQ(1u, set.curves.size()) << a;
        EXPECT_EQ((std::vector<double>{Voc(0, 0), Voc(1, 0), Voc(2, 0)}), set.curves[0].y);
    }
    EXPECT_EQ((std::vector<double>{300.0, 310.0, 320.0}), RecordingCurves(resultsofrecording, 0, 1).curves[0].x);
}

TEST_F(CurvesOfARecording, ProfilesOverEachStepsOwnMesh) {
    // The step with index 3 gets no band.
    ASSERT_NO_FATAL_FAILURE(Fill({3}));
    const RecordingCurveSet set = RecordingCurves(resultsofrecording, 1, RECORDING_ABSCISSA_MESH);
    ASSERT_EQ(6u, set.curves.size());
    // The step without a band keeps its curve, so there are still six; this flag tells the caller
    // that some data are lacking.
    EXPECT_TRUE(set.unassigned);
    for (int s = 0; s < 6; ++s) {
        const RecordingCurve& c = set.curves[static_cast<std::size_t>(s)];
        ASSERT_EQ(static_cast<std::size_t>(s + 5), c.x.size());
        ASSERT_EQ(c.x.size(), c.y.size());
        EXPECT_DOUBLE_EQ(0.1 * (s + 4), c.x.back());
        for (int k = 0; k < s + 5; ++k) {
            // The x values of the missing step are intact and only its y values are NaN. NaN
            // equals nothing, not even itself, hence the test with isnan.
            if (s == 3)
                EXPECT_TRUE(std::isnan(c.y[static_cast<std::size_t>(k)]));
            else
                EXPECT_DOUBLE_EQ(s + 0.01 * k, c.y[static_cast<std::size_t>(k)]);
        }
    }
}

TEST_F(CurvesOfARecording, AbscissaChoices) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    // Row 0 has one value per step, so either batch parameter can be the x axis; the number in
    // each choice is the parameter's index.
    std::vector<std::pair<std::string, int>> choices = RecordingAbscissae(resultsofrecording, 0);
    ASSERT_EQ(2u, choices.size());
    EXPECT_EQ(0, choices[0].second);
    EXPECT_EQ(1, choices[1].second);
    choices = RecordingAbscissae(resultsofrecording, 1);
    ASSERT_EQ(1u, choices.size());
    EXPECT_EQ(std::make_pair(std::string("x (um)"), RECORDING_ABSCISSA_MESH), choices[0]);
    // Only rows 0 and 1 were recorded, so row 2 offers nothing.
    EXPECT_TRUE(RecordingAbscissae(resultsofrecording, 2).empty());
}

TEST_F(CurvesOfARecording, DefinitionFilesAsAbscissa) {
    // Two definition files (outer) times one parameter of 3 steps.
    BatchSetup b;
    b.nbp = 1;
    b.bp[0].numberofsteps = 3;
    b.ndeffiles = 2;
    b.totalsteps = 6;
    Recorder r;
    r.rp[0] = RecorderParameter{0, 3, -1, -1, -1};
    r.rpteller = 1;
    ASSERT_EQ(6, InitialiseRecordResults(b, r, &resultsofrecording));
    for (int s = 0; s < 6; ++s) {
        // Three steps belong to each file: step 4 is file 1 with parameter index 1. Below, the
        // second argument of Voc stands for the file.
        SimulationRecord& rec = Step(s, s / 3, s % 3, 0);
        rec.deffilebatch = 1;
        resultsofrecording.steps[static_cast<std::size_t>(s)].cellchar[2] = Voc(s % 3, s / 3);
    }
    const std::vector<std::pair<std::string, int>> choices = RecordingAbscissae(resultsofrecording, 0);
    ASSERT_EQ(2u, choices.size());
    EXPECT_EQ(std::make_pair(std::string("Definition File"), RECORDING_ABSCISSA_DEFFILES), choices[0]);
    // The files come first in the list, but the parameter keeps index 0 and is not shifted by
    // them.
    EXPECT_EQ(0, choices[1].second);

    RecordingCurveSet set = RecordingCurves(resultsofrecording, 0, RECORDING_ABSCISSA_DEFFILES);
    ASSERT_EQ(3u, set.curves.size()) << "one curve per step of the parameter";
    for (int i0 = 0; i0 < 3; ++i0) {
        // The x value of a definition file is its index, not its name.
        EXPECT_EQ((std::vector<double>{0.0, 1.0}), set.curves[static_cast<std::size_t>(i0)].x);
        EXPECT_EQ((std::vector<double>{Voc(i0, 0), Voc(i0, 1)}), set.curves[static_cast<std::size_t>(i0)].y);
    }
    set = RecordingCurves(resultsofrecording, 0, 0);
    ASSERT_EQ(2u, set.curves.size()) << "one curve per definition file";
    // With the parameter on the x axis it is the files that split the curves, so curve 1 holds
    // steps 3 to 5 with 0.51, 0.61 and 0.71.
    EXPECT_EQ((std::vector<double>{Voc(0, 1), Voc(1, 1), Voc(2, 1)}), set.curves[1].y);
}

TEST_F(CurvesOfARecording, AClearedRecordingGivesNoCurves) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    // The clearing also drops the steps, so asking afterwards for either kind of row must give an
    // empty set and not old data.
    ForgetRecording(&resultsofrecording);
    EXPECT_TRUE(RecordingCurves(resultsofrecording, 0, 0).curves.empty());
    EXPECT_TRUE(RecordingCurves(resultsofrecording, 1, RECORDING_ABSCISSA_MESH).curves.empty());
}

}  // namespace
