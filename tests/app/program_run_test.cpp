// One-shot runs of the program: the exit status tells a shell whether the named files loaded and
// the script ran clean; dropped arguments are named on standard error.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// `environment` is put before the command as the shell reads it ("NAME=value ").
RunResult RunProgram(const std::string& arguments, const std::string& environment = "") {
    RunResult r;
    const std::string program = std::string(VELDO_TEST_BIN_DIR) + "/veldo";
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() / ("veldo_run_" + std::to_string(::getpid()) + ".err");
    const std::string command = environment + program + " --headless " + arguments + " 2>" + err.string();
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(err);
    std::filesystem::remove(err);
    return r;
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(VELDO_TEST_BIN_DIR) + "/veldo")) GTEST_SKIP() << "program not built";
        char tag[32];
        std::snprintf(tag, sizeof tag, "h%d", static_cast<int>(::getpid()));
        tag_ = tag;
    }
    void TearDown() override {
        for (const auto& f : made_) std::filesystem::remove(f);
    }
    std::string script(const std::string& text) {
        const std::filesystem::path path =
            std::filesystem::path(VELDO_TEST_BIN_DIR) / "script" / ("run_" + tag_ + ".script");
        std::ofstream(path) << text;
        made_.push_back(path);
        return path.filename().string();
    }
    std::string tag_;
    std::vector<std::filesystem::path> made_;
};

TEST_F(ProgramRun, NothingNamedEndsWithStatusZero) {
    const RunResult r = RunProgram("");
    EXPECT_EQ(0, r.status) << r.err;
}

// A run without windows loads a cell and ends without ever loading a Qt library: the desktop
// lives in its own module, opened only when windows are shown. The dynamic loader names every
// library it loads on standard error.
TEST_F(ProgramRun, AHeadlessRunLoadsNoQtLibrary) {
    const RunResult r = RunProgram("example.def", "LD_DEBUG=libs ");
    EXPECT_EQ(0, r.status) << r.err.substr(0, 2000);
    EXPECT_NE(std::string::npos, r.err.find("calling init")) << "the loader's trace is missing";
    EXPECT_EQ(std::string::npos, r.err.find("libQt")) << "a Qt library was loaded";
    EXPECT_EQ(std::string::npos, r.err.find("libveldo_desktop"));
}

TEST_F(ProgramRun, AMissingDefinitionEndsWithStatusOneAndIsNamed) {
    const RunResult r = RunProgram("missing_" + tag_ + ".def");
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("missing_" + tag_ + ".def")) << r.err;
}

TEST_F(ProgramRun, DroppedArgumentsAreNamedOnStandardError) {
    const RunResult r = RunProgram("notes.txt run.scirpt trailing");
    EXPECT_EQ(0, r.status) << r.err;
    for (const char* word : {"notes.txt\n", "run.scirpt\n", "trailing\n"})
        EXPECT_NE(std::string::npos, r.err.find(std::string("argument not used: ") + word)) << r.err;
}

TEST_F(ProgramRun, AScriptThatCannotLoadItsCellRefusesToCalculateAndFails) {
    const std::string result = "missing_" + tag_ + ".iv";
    const RunResult r = RunProgram(script("load definition missing_" + tag_ + ".def\ncalculate\nsave result.iv " +
                                          result + "\nset quitscript.quitveldo\n"));
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("missing_" + tag_ + ".def")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("nothing to calculate")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(VELDO_TEST_BIN_DIR) / "results" / result));
}

TEST_F(ProgramRun, ASweepCutFarPastVocKeepsItsOtherBranchAndEndsWithStatusOne) {
    // The shipped cell in the dark, swept from -0.2 V to 40 V in three points: the step from the
    // short circuit to 19.9 V cannot converge, the branch below 0 V is calculated all the same.
    const std::string result = "cut_" + tag_ + ".iv";
    made_.push_back(std::filesystem::path(VELDO_TEST_BIN_DIR) / "results" / result);
    const RunResult r = RunProgram(
        script("load definition example.def\naction dark\naction workingpoint.voltage 0\naction iv.startV -0.2\n"
               "action iv.stopV 40\naction iv.points 3\naction iv.checkaction 1\naction cv.checkaction 0\n"
               "action cf.checkaction 0\naction qe.checkaction 0\ncalculate\nsave result.iv " +
               result + "\nset quitscript.quitveldo\n"));
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("Convergence failure at V = 19.900000 Volt.\nI(V) calculation cut at V = "
                                            "0.000000 Volt.\nThe I(V) calculation goes on with the other branch"))
        << r.err;
    // The reverse point is in the file, with the small dark current of a diode in reverse.
    const std::string text = ReadAll(std::filesystem::path(VELDO_TEST_BIN_DIR) / "results" / result);
    const std::string point = "\n  -0.200000\t";
    const std::size_t at = text.find(point);
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_LT(std::fabs(std::strtod(text.c_str() + at + point.size(), nullptr)), 1e-3);
}

TEST_F(ProgramRun, AScriptCalculatesCfAndQEAndSavesBoth) {
    const std::string cf = "cfqe_" + tag_ + ".cf", qe = "cfqe_" + tag_ + ".qe";
    const std::filesystem::path results = std::filesystem::path(VELDO_TEST_BIN_DIR) / "results";
    made_.push_back(results / cf);
    made_.push_back(results / qe);
    const RunResult r = RunProgram(
        script("load definition example.def\naction dark\naction workingpoint.voltage 0\naction iv.checkaction 0\n"
               "action cv.checkaction 0\naction cf.startf 1e3\naction cf.stopf 1e5\naction cf.totalpoints 3\n"
               "action cf.checkaction 1\naction qe.startlambda 400\naction qe.stoplambda 800\naction qe.points 3\n"
               "action qe.checkaction 1\ncalculate\nsave result.cf " +
               cf + "\nsave result.qe " + qe + "\nset quitscript.quitveldo\n"));
    ASSERT_TRUE(std::filesystem::exists(results / cf)) << r.err;
    ASSERT_TRUE(std::filesystem::exists(results / qe)) << r.err;
    // The QE file holds the three wavelengths of the request.
    const std::string text = ReadAll(results / qe);
    for (const char* lambda : {"400.0", "600.0", "800.0"}) EXPECT_NE(std::string::npos, text.find(lambda)) << text;
}

TEST_F(ProgramRun, ACleanScriptEndsWithStatusZero) {
    const RunResult r = RunProgram(script("\n"));
    EXPECT_EQ(0, r.status) << r.err;
}

// Without windows every message written to the error log is told on standard error as well, one
// line each with "veldo:" first, as command-line programs tell theirs; the log keeps them all, the
// retries of the failing point among them. A run in a program directory of its own, whose log no
// other test writes: the shipped cell in the dark swept from 0.2 V down to -40 V in three points,
// whose step from the short circuit to -19.9 V cannot converge.
class LoggedProgramRun : public programrun::ProgramDirectory {};

TEST_F(LoggedProgramRun, ACutSweepTellsTheLoggedMessagesOnStandardErrorAndEndsWithStatusOne) {
    programrun::WriteAll(
        dir_ / "script" / "cut.script",
        "set errorhandling.overwritefile\nload definition example.def\naction dark\naction workingpoint.voltage 0\n"
        "action iv.startV -40\naction iv.stopV 0.2\naction iv.points 3\naction iv.checkaction 1\n"
        "action cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\ncalculate\n"
        "save result.iv cut.iv\nset quitscript.quitveldo\n");
    EXPECT_EQ(1, RunWithDeadline("cut.script", 240)) << errors_;
    const std::string log = programrun::ReadAll(dir_ / "VELDOErrorLogFile.log");
    const std::string cut = "Convergence failure at V = -19.900000 Volt.";
    ASSERT_NE(std::string::npos, log.find(cut + "\nI(V) calculation cut at V = 0.000000 Volt.")) << log;
    // One "veldo:" line a logged message, each message on its line.
    std::istringstream lines(errors_);
    int told = 0;
    bool cutTold = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("veldo: ", 0) != 0) continue;
        ++told;
        if (line.find(cut + " I(V) calculation cut at V = 0.000000 Volt.") != std::string::npos) cutTold = true;
    }
    int logged = 0;
    for (std::size_t at = log.find("VELDO error message #"); at != std::string::npos;
         at = log.find("VELDO error message #", at + 1))
        ++logged;
    EXPECT_TRUE(cutTold) << errors_;
    // The log is emptied when the script sets its error handling; what the start logged before is
    // on standard error all the same.
    EXPECT_GT(logged, 0);
    EXPECT_GE(told, logged) << errors_ << "\n---\n" << log;
    for (std::size_t at = log.find("Progress of the calculation\n"); at != std::string::npos;
         at = log.find("Progress of the calculation\n", at + 1)) {
        const std::size_t from = at + std::string("Progress of the calculation\n").size();
        const std::string text = log.substr(from, log.find('\n', from) - from);
        EXPECT_NE(std::string::npos, errors_.find("veldo: Progress of the calculation: " + text + "\n")) << text;
    }
}

}  // namespace
