// The headless examples of README.md, run as a user runs them. The commands are read from the
// README itself: each is the one line of a fenced block that follows a mark
// "<!-- readme-example: FILE ... -->", where FILE are the files the command writes, relative to the
// program directory. Each command runs in a copy of the built program directory (with a deadline)
// and must end with exit status 0 and write every file its mark names, not empty.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMark = "<!-- readme-example:";
constexpr const char* kProgram = "build/bin/veldo ";
constexpr int kDeadlineSeconds = 240;

struct Example {
    std::string command;             // as written in the README
    std::vector<std::string> files;  // relative to the program directory
    int line = 0;                    // of the mark in the README
};

// A failing case names its command, not the bytes of its record.
void PrintTo(const Example& e, std::ostream* os) { *os << "README.md line " << e.line << ": " << e.command; }

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The examples of the README in their order. A mark without a block of one command gives an
// example without a command, which the test reports.
std::vector<Example> ReadmeExamples() {
    std::vector<Example> examples;
    std::ifstream in(fs::path(VELDO_SOURCE_DIR) / "README.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(kMark, 0) != 0) continue;
        Example e;
        e.line = static_cast<int>(i + 1);
        const std::size_t end = line.find("-->");
        std::istringstream names(line.substr(std::string(kMark).size(), end - std::string(kMark).size()));
        for (std::string name; names >> name;) e.files.push_back(name);
        // The next line opens the block, the one after holds the command, then the block closes.
        if (i + 3 < lines.size() && lines[i + 1].rfind("```", 0) == 0 && lines[i + 3] == "```")
            e.command = lines[i + 2];
        examples.push_back(e);
    }
    return examples;
}

// A test name from the script the command runs ("example-cv.script" -> "example_cv").
std::string NameOf(const ::testing::TestParamInfo<Example>& info) {
    std::string word;
    std::istringstream words(info.param.command);
    for (std::string w; words >> w;)
        if (w.size() > 7 && w.compare(w.size() - 7, 7, ".script") == 0) word = w.substr(0, w.size() - 7);
    if (word.empty()) word = "line" + std::to_string(info.param.line);
    for (char& c : word)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return word;
}

TEST(ReadmeExamples, EveryMarkHoldsOneProgramCommandAndItsFiles) {
    const std::vector<Example> examples = ReadmeExamples();
    // The tour: I-V, C-V, C-f, QE, a batch, a recorded batch and a script that changes the cell.
    EXPECT_GE(examples.size(), 7u);
    for (const Example& e : examples) {
        SCOPED_TRACE("README.md line " + std::to_string(e.line));
        EXPECT_EQ(0u, e.command.rfind(kProgram, 0)) << e.command;
        EXPECT_FALSE(e.files.empty());
        // Every script a command names is shipped.
        std::istringstream words(e.command);
        for (std::string w; words >> w;) {
            if (w.size() > 7 && w.compare(w.size() - 7, 7, ".script") == 0) {
                EXPECT_TRUE(fs::exists(fs::path(VELDO_SOURCE_DIR) / "data" / "script" / w)) << w;
            }
        }
    }
}

class ReadmeExample : public ::testing::TestWithParam<Example> {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELDO_TEST_BIN_DIR) / "veldo")) GTEST_SKIP() << "program not built";
        dir_ =
            fs::temp_directory_path() / ("veldo_readme_" + NameOf({GetParam(), 0}) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The built program directory as it is, without what earlier runs left in it.
        fs::copy(VELDO_TEST_BIN_DIR, dir_, fs::copy_options::recursive);
        fs::remove_all(dir_ / "results");
        fs::create_directories(dir_ / "results");
        fs::remove(dir_ / "VELDOErrorLogFile.log");
        for (const std::string& f : GetParam().files) fs::remove(dir_ / f);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_P(ReadmeExample, RunsAndWritesItsFiles) {
    const Example& e = GetParam();
    SCOPED_TRACE("README.md line " + std::to_string(e.line) + ": " + e.command);
    ASSERT_EQ(0u, e.command.rfind(kProgram, 0));
    // The README's command, with the program of the copy in place of build/bin's.
    const std::string arguments = e.command.substr(std::string(kProgram).size());
    const fs::path err = dir_ / "stderr.txt";
    const std::string command = "cd '" + dir_.string() + "' && timeout -k 10 " + std::to_string(kDeadlineSeconds) +
                                " ./veldo " + arguments + " >/dev/null 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    EXPECT_EQ(0, status) << ReadAll(err) << ReadAll(dir_ / "VELDOErrorLogFile.log");
    for (const std::string& f : e.files) {
        std::error_code ec;
        EXPECT_TRUE(fs::is_regular_file(dir_ / f)) << f;
        EXPECT_GT(fs::file_size(dir_ / f, ec), 0u) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample, ::testing::ValuesIn(ReadmeExamples()), NameOf);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReadmeExample);

}  // namespace
