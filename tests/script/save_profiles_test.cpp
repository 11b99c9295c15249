// The script's save command with the profile result files: the script's own first line, then the
// same text as the writer writes into a file opened for it; a file that cannot be written is
// reported and the old one stays.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ac/ac_state.h"
#include "datafiles/workpoint_files.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "tests/results/hand_state.h"
#include "tests/script/script_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lets the process write files of at most `bytes` bytes; a longer write fails instead of
// ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

struct SaveCase {
    const char* keyword;
    const char* directory;
    int (*writer)(int file);
};

class ScriptSaveProfiles : public scripttest::ScriptTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        // The headers carry the time of writing: one fixed moment for the script's file and the
        // writer's own.
        ui::SetFixedClock({2026, 7, 5, 14, 7, 9});
        state_ = std::make_unique<handstate::HandState>(handstate::Build({{1e-6, 4}, {0.5e-6, 3}}));
        state_->Finish();
        currentCalcVars.mesh = state_->cv->mesh;
        currentCalcVars.calcParas = state_->calc.get();
        currentCalcVars.gp = state_->gp.get();
        currentCalcVars.Va = 0.25;
        for (int i = 0; i < currentCalcVars.mesh.N; ++i) {
            currentCalcVars.psi[i] = 0.1 * i;
            currentCalcVars.u[i] = 1.0;
            currentCalcVars.v[i] = 1.0;
        }
        LastWorkPointSimulationDate = "5-7-2026 at 14:07:09";
        ACSolveMade = 1;
        auto record = std::make_unique<SimulationRecord>();
        InitialiseWorkPoint(&record->workpoint);
        record->workpoint.deffilename = NEW_PROBLEM_TEXT;
        pointer_naar_huidige = record.get();
        pointer_naar_eerste = std::move(record);
        actie = {};
        actie[REQUEST_IV].enabled = 1;
    }
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        actie = {};
        currentCalcVars.calcParas = nullptr;
        currentCalcVars.gp = nullptr;
        currentCalcVars.mesh = MeshData{};
        currentCalcVars.Va = 0.0;
        currentCalcVars.psi.fill(0.0);
        currentCalcVars.u.fill(0.0);
        currentCalcVars.v.fill(0.0);
        LastWorkPointSimulationDate.clear();
        ACSolveMade = 0;
        state_.reset();
        ui::SetFixedClock({});
        ScriptTest::TearDown();
    }
    // What the writer writes by itself into a file opened for it.
    std::string Direct(int (*writer)(int file)) {
        const std::string path = (dir_ / "direct.txt").string();
        const int h = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
        EXPECT_GE(h, 2);
        EXPECT_EQ(0, writer(h));
        ui::CloseFile(h);
        return Bytes(path);
    }
    std::unique_ptr<handstate::HandState> state_;
};

TEST_P(ScriptSaveProfiles, ScriptLineThenTheWritersText) {
    const SaveCase& c = GetParam();
    const std::string line = std::string("save result.") + c.keyword + " out.txt";
    ASSERT_EQ(0, run(line + "\n"));
    const fs::path target = dir_ / c.directory / "out.txt";
    ASSERT_TRUE(fs::exists(target));
    const std::string written = Bytes(target);
    const std::string header = ScriptOutputHeader((dir_ / "script" / "test.script").string(), line);
    EXPECT_EQ(header + "\n" + Direct(c.writer), written);

    // A target that cannot take the text: reported, and the old file stays as it was.
    ui::Headless()->clearTranscript();
    int failed = 0;
    {
        FileSizeLimit limit(500);
        failed = run(line + "\n");
    }
    EXPECT_EQ(1, failed);
    EXPECT_TRUE(said("Unable to write file"));
    EXPECT_EQ(written, Bytes(target));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptSaveProfiles,
    ::testing::Values(
        SaveCase{"eb", "results", [](int f) { return eb_naar_file(WRITER_CALLER_FILE, f, &currentCalcVars, nullptr); }},
        SaveCase{"ac", "results", [](int f) { return ac_naar_file(WRITER_CALLER_FILE, f, &currentCalcVars, nullptr); }},
        SaveCase{"genrec", "results",
                 [](int f) {
                     return WriteGenerationProfiles(WRITER_CALLER_FILE, f, GENERATION_OUTPUT_TABLE,
                                                    PROFILE_GENERATION_RECOMBINATION);
                 }},
        SaveCase{"VELDOgenerationfile", "generation",
                 [](int f) {
                     return WriteGenerationProfiles(WRITER_CALLER_FILE, f, GENERATION_OUTPUT_TWO_COLUMN,
                                                    PROFILE_GENERATION_RECOMBINATION);
                 }}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.keyword); });

}  // namespace
