// The script's load and save commands for recorder settings and recordings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "batch/recorder_codes.h"
#include "batch/recording_store.h"
#include "datafiles/workpoint_files.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "tests/script/script_fixture.h"

namespace {

namespace fs = std::filesystem;
using scripttest::ScriptTest;

// Binary mode keeps line ends as written. A file that cannot be opened yields an empty string, so
// a test that only checks for absent text would pass on it.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecorderScript : public ScriptTest {
protected:
    // The tests expect settings files in bdf and recordings in results. The global recorder is set
    // aside and given two known parameters, with rpteller as the number in use.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        for (const char* sub : {"bdf", "results"}) fs::create_directories(dir_ / sub);
        saved_ = theRecorder;
        theRecorder = Recorder{};
        theRecorder.rp[0] = RecorderParameter{5, 94, -1, -1, -1};
        theRecorder.rp[1] = RecorderParameter{0, 3, -1, -1, -1};
        theRecorder.rpteller = 2;
    }
    // The recording is dropped so that the test without one does not depend on test order. The raw
    // pointer is cleared before its owner frees the record, so it never dangles.
    void TearDown() override {
        theRecorder = saved_;
        ForgetRecording(&resultsofrecording);
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        ScriptTest::TearDown();
    }
    Recorder saved_;
};

TEST_F(RecorderScript, SettingsSavedAndLoadedBack) {
    EXPECT_EQ(0, run("save setting.record rec.srf\n"));
    const std::string text = Bytes(dir_ / "bdf" / "rec.srf");
    EXPECT_NE(std::string::npos, text.find("recorder property :general recombination total bulk\n"));
    EXPECT_EQ(std::string::npos, text.find("> "));  // no comment header from a script
    // Emptying the recorder first ensures that the values checked below come from the file.
    theRecorder = Recorder{};
    EXPECT_EQ(0, run("load record rec.srf\n"));
    ASSERT_EQ(2, theRecorder.rpteller);
    EXPECT_EQ(94, theRecorder.rp[0].property);
    EXPECT_EQ(3, theRecorder.rp[1].property);
}

// The file opens with a type line before any parameter has been started. The line fails with 1 and
// the count of two parameters stays.
TEST_F(RecorderScript, RefusedSettingsFileFailsTheLine) {
    std::ofstream(dir_ / "bdf" / "bad.srf") << "recorder type :general\n";
    EXPECT_EQ(1, run("load record bad.srf\n"));
    EXPECT_TRUE(said("line 1 belongs to no recorder parameter"));
    EXPECT_EQ(2, theRecorder.rpteller);
}

TEST_F(RecorderScript, RecordingSavedWithTheTypesItHolds) {
    BatchSetup batch;
    batch.totalsteps = 1;
    batch.stepnumber = 1;
    InitialiseRecordResults(batch, theRecorder, &resultsofrecording);
    auto fresh = std::make_unique<SimulationRecord>();
    InitialiseWorkPoint(&fresh->workpoint);
    fresh->workpoint.deffilename = NEW_PROBLEM_TEXT;
    fresh->recording = 1;
    fresh->batchstepnumber = 1;
    fresh->requests[REQUEST_IV].ndone = 1;
    fresh->ivbulk = {160.2};
    fresh->ivparameters.Voc = 0.5;
    fresh->ivparameters.Vocvalid = 1;
    // The raw pointer has to be taken before the move, which leaves fresh empty.
    pointer_naar_huidige = fresh.get();
    pointer_naar_eerste = std::move(fresh);
    ASSERT_EQ(1, saveCalculationRecord(&resultsofrecording, &batch));
    EXPECT_EQ(0, run("save result.record all.txt\n"));
    const std::string text = Bytes(dir_ / "results" / "all.txt");
    // The cell characteristics first, then the general properties.
    const std::size_t iv = text.find("Simulation of I-V curves");
    const std::size_t general = text.find("Simulation of general properties in a batch");
    // Both positions must be found before they are compared, since npos is the largest value and a
    // missing general section would pass as coming last.
    ASSERT_NE(std::string::npos, iv);
    ASSERT_NE(std::string::npos, general);
    EXPECT_LT(iv, general);
    // Both rows start with batch step 1; the 160.2 stored in ivbulk is expected as 16.02, a tenth
    // of it.
    EXPECT_NE(std::string::npos, text.find("1\t  5.00000000e-01\n"));
    EXPECT_NE(std::string::npos, text.find("1\t  1.60200000e+01\n"));
    // No band diagram was recorded, so its section must be absent.
    EXPECT_EQ(std::string::npos, text.find("recorded EB"));
}

TEST_F(RecorderScript, NoRecordingFailsTheSave) {
    EXPECT_EQ(1, run("save result.record none.txt\n"));
    EXPECT_TRUE(said("No recording made yet: nothing to save or show"));
    // The refusal must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(dir_ / "results" / "none.txt"));
}

}  // namespace
