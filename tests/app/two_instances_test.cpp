// Two copies of the program, each in a program directory of its own, run recording batches at the
// same time: neither disturbs the other, and neither writes outside its own directory.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "batch/batch_settings_file.h"
#include "model/batch_setup.h"
#include "tests/support/program_run.h"
#include "ui/files.h"

namespace {

namespace fs = std::filesystem;
using programrun::ReadAll;
using programrun::WriteAll;

// One program directory laid out as the build's: the program, its panel resource and the data.
fs::path MakeProgramDirectory(const fs::path& dir) {
    // fs::copy_file with default options fails when the target exists, so leftovers of an earlier
    // run must go first. Removing a path that is not there is no error.
    fs::remove_all(dir);
    // These directories exist even where there is nothing to copy into them, results among them,
    // which holds what the script saves.
    for (const char* d : {"def", "absorption", "generation", "script", "filter", "grading", "materials", "occupation",
                          "optcapt", "measurements", "scaling", "spectrum", "bdf", "results"})
        fs::create_directories(dir / d);
    // copy_file carries the source's permissions along, so the copied program stays executable.
    fs::copy_file(fs::path(VELDO_TEST_BIN_DIR) / "veldo", dir / "veldo");
    fs::copy_file(fs::path(VELDO_TEST_BIN_DIR) / "gui3307.json", dir / "gui3307.json");
    const fs::path data = fs::path(VELDO_SOURCE_DIR) / "data";
    // The targets exist already, so the recursive copy puts the contents of data/def straight into
    // def, not one level deeper. A directory missing from the source data simply stays empty.
    for (const char* d : {"def", "spectrum", "script", "absorption", "materials", "filter", "grading"})
        if (fs::exists(data / d)) fs::copy(data / d, dir / d, fs::copy_options::recursive);
    return dir;
}

// A batch settings file of one range row.
std::string BatchFile(int bp1, int bp2, double start, double stop) {
    // WriteBatchSettings writes to an open file handle, so the text takes a detour through a
    // scratch file that is read back and deleted. The process id in its name keeps two test
    // processes apart; within one process the calls must follow one another, since they share the
    // name.
    BatchSetup batch;
    batch.nbp = 1;
    batch.bp[0].BP1 = bp1;
    batch.bp[0].BP2 = bp2;
    // -1 is the code for "nothing chosen" at a level.
    batch.bp[0].BP3 = batch.bp[0].BP4 = -1;
    batch.bp[0].startvalue = start;
    batch.bp[0].stopvalue = stop;
    // Both ends count as steps: 1.5 to 2.5 in three steps gives 1.5, 2.0 and 2.5.
    batch.bp[0].numberofsteps = 3;
    const fs::path scratch = fs::temp_directory_path() / ("veldo_two_batch_" + std::to_string(::getpid()));
    const int file = ui::OpenFile(scratch.string(), ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    WriteBatchSettings(file, 0, batch, 0, 0, {});
    ui::CloseFile(file);
    std::string text = ReadAll(scratch);
    fs::remove(scratch);
    return text;
}

// A single recorder with a single property, so a recorded row carries one measured value after its
// step and batch value.
constexpr const char* RECORDER =
    "Recorder parameter   0 :\n\nrecorder type :cell characterisctics\nrecorder property :open circuit voltage\n"
    "Recorder type flag :  1  0  0  0  0  0  0  0\n";

// The three loads come before the calculation that uses them, and the save after it. The names are
// bare: the test puts run.sbf and run.srf in bdf and looks for run.iv in results.
constexpr const char* SCRIPT =
    "load definition example.def\nload batch run.sbf\nload record run.srf\ncalculate record\n"
    "save result.record run.iv\nset quitscript.quitveldo\n";

std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) names.insert(e.path().string());
    return names;
}

// A result file without what names its program directory or the time of the run.
std::string Normalised(const std::string& text, const fs::path& dir) {
    // A line that matches is dropped whole, together with any numbers on it, so comparisons cover
    // only the lines that remain. Each kept line gets a newline, whether or not the text ended
    // with one.
    static const std::regex date(R"(\d{1,2}-\d{1,2}-\d{4})");
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.find(dir.string()) != std::string::npos || std::regex_search(line, date)) continue;
        out += line + "\n";
    }
    return out;
}

// The directory change happens in the child shell, so the test process keeps its own working
// directory. That matters because two of these calls run at once on separate threads.
int RunHeadless(const fs::path& dir) {
    const std::string command = "cd '" + dir.string() +
                                "' && timeout 280 ./veldo --headless run.script >/dev/null 2>'" +
                                (dir / "stderr.txt").string() + "'";
    // std::system returns a wait status, not an exit code. A program stopped by timeout shows up
    // as 124, and a shell that did not exit normally as -1.
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(TwoInstances, RecordingBatchesRunSideBySide) {
    if (!fs::exists(fs::path(VELDO_TEST_BIN_DIR) / "veldo")) GTEST_SKIP() << "program not built";
    const fs::path root = fs::temp_directory_path() / ("veldo_two_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The destructor also runs when an ASSERT leaves the test early. Being declared before the two
    // futures, this object is destroyed after them, and a future from std::async waits for its
    // task, so the directories are not removed under a running program.
    struct Cleanup {
        fs::path root;
        ~Cleanup() { fs::remove_all(root); }
    } cleanup{root};
    const fs::path a = MakeProgramDirectory(root / "a");
    const fs::path b = MakeProgramDirectory(root / "b");
    // The third directory gives the reference: the same batch as the first, run with no neighbour.
    const fs::path alone = MakeProgramDirectory(root / "alone");
    WriteAll(a / "bdf" / "run.sbf", BatchFile(0, 53, 1.5, 2.5));   // absorber thickness
    WriteAll(b / "bdf" / "run.sbf", BatchFile(10, -1, 300, 320));  // temperature
    WriteAll(alone / "bdf" / "run.sbf", BatchFile(0, 53, 1.5, 2.5));
    for (const fs::path& d : {a, b, alone}) {
        WriteAll(d / "bdf" / "run.srf", RECORDER);
        WriteAll(d / "script" / "run.script", SCRIPT);
    }
    ASSERT_EQ(0, RunHeadless(alone)) << ReadAll(alone / "stderr.txt");
    const std::string single = Normalised(ReadAll(alone / "results" / "run.iv"), alone);
    fs::remove_all(alone);

    // Taken after the reference run is removed and before the pair starts, so later differences
    // come from the pair. Names alone are compared: a file merely overwritten does not show.
    const std::set<std::string> before = Listing(root);
    // The async policy gives each run its own thread. A deferred task would start only at get(),
    // one after the other, and wait_for would never report it ready.
    auto first = std::async(std::launch::async, [&] { return RunHeadless(a); });
    auto second = std::async(std::launch::async, [&] { return RunHeadless(b); });
    // 290 seconds exceeds the 280 that each command allows itself, so a hanging program is stopped
    // first and fails below by its exit code.
    ASSERT_EQ(std::future_status::ready, first.wait_for(std::chrono::seconds(290)));
    ASSERT_EQ(std::future_status::ready, second.wait_for(std::chrono::seconds(290)));
    EXPECT_EQ(0, first.get()) << ReadAll(a / "stderr.txt");
    EXPECT_EQ(0, second.get()) << ReadAll(b / "stderr.txt");

    const std::string ra = Normalised(ReadAll(a / "results" / "run.iv"), a);
    const std::string rb = Normalised(ReadAll(b / "results" / "run.iv"), b);
    // Two empty texts would also compare equal, so the reference must hold something for the next
    // check to mean anything.
    EXPECT_FALSE(single.empty());
    EXPECT_EQ(single, ra);
    // Each recording holds its three steps, numbered, with the value of its own batch row.
    const std::vector<double> thickness{1.5, 2.0, 2.5}, temperature{300.0, 310.0, 320.0};
    for (const auto& [text, values] : {std::pair{&ra, &thickness}, std::pair{&rb, &temperature}}) {
        const std::vector<std::vector<double>> rows = programrun::RecordedRows(*text);
        ASSERT_EQ(3u, rows.size()) << *text;
        for (std::size_t s = 0; s < rows.size(); ++s) {
            ASSERT_EQ(3u, rows[s].size());  // step, batch value, open-circuit voltage
            EXPECT_EQ(static_cast<double>(s + 1), rows[s][0]);
            EXPECT_DOUBLE_EQ((*values)[s], rows[s][1]);
            // A voltage that is not a number fails here too, since both comparisons are then
            // false.
            EXPECT_TRUE(rows[s][2] > 0.0 && rows[s][2] < 1.2) << rows[s][2];
        }
    }
    // The two batches vary different parameters, so equal results would mean that one run's output
    // had reached the other.
    EXPECT_NE(ra, rb);
    // Every new file lies in one of the two program directories.
    for (const std::string& name : Listing(root)) {
        if (before.count(name) != 0) continue;
        // rfind with position 0 can only match at the start, which makes it a prefix test.
        EXPECT_TRUE(name.rfind(a.string(), 0) == 0 || name.rfind(b.string(), 0) == 0) << name;
    }
}

}  // namespace
