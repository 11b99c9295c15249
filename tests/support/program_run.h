// Runs the built program headless in a program directory of its own (the program, its panel
// resource and the shipped data directories, in the build's temporary directory and named with the
// test's name and the process id) and reads the I-V result files it writes.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace programrun {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One calculation of an I-V result file: its data lines (all columns) and its parameter lines.
struct Block {
    std::vector<std::vector<double>> rows;     // V, J and the component columns
    std::map<std::string, double> parameters;  // "Voc", "Jsc", "FF", "eta"
    std::vector<std::pair<double, double>> Points() const {
        std::vector<std::pair<double, double>> out;
        for (const auto& r : rows) out.emplace_back(r[0], r[1]);
        return out;
    }
};

// The calculations of an I-V result file in their order; `dark` says which were in the dark.
struct ResultFile {
    std::vector<Block> blocks;
    std::vector<bool> dark;
};

inline ResultFile ReadIVFile(const std::string& text) {
    ResultFile file;
    Block* current = nullptr;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const bool isDark = line.find("Calculation in dark") != std::string::npos;
        if (isDark || line.find("Calculation under illumination") != std::string::npos) {
            file.blocks.emplace_back();
            file.dark.push_back(isDark);
            current = &file.blocks.back();
        }
        if (current == nullptr) continue;
        for (const char* name : {"Voc", "Jsc", "FF", "eta"}) {
            const std::string key = std::string(name) + " =";
            if (line.rfind(key, 0) == 0) current->parameters[name] = std::strtod(line.c_str() + key.size(), nullptr);
        }
        // A data line holds numbers only.
        std::istringstream s(line);
        std::vector<double> row;
        std::string word;
        bool numbers = true;
        while (s >> word) {
            char* end = nullptr;
            const double v = std::strtod(word.c_str(), &end);
            if (end == word.c_str() || *end != '\0') {
                numbers = false;
                break;
            }
            row.push_back(v);
        }
        if (numbers && row.size() >= 2) current->rows.push_back(row);
    }
    return file;
}

// The blocks of an I-V result file keyed "dark" and "light" (the last of each kind).
inline std::map<std::string, Block> ReadBlocks(const std::string& text) {
    const ResultFile file = ReadIVFile(text);
    std::map<std::string, Block> blocks;
    for (std::size_t i = 0; i < file.blocks.size(); ++i) blocks[file.dark[i] ? "dark" : "light"] = file.blocks[i];
    return blocks;
}

// The rows of the recorded-data table of a recording result file: the step number, the batch
// values and the recorded values, each row as its numbers.
inline std::vector<std::vector<double>> RecordedRows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    const std::size_t at = text.find("*** The recorded data ***");
    if (at == std::string::npos) return rows;
    std::istringstream in(text.substr(at));
    std::string line;
    std::getline(in, line);  // the title
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<double> row;
        for (double v; s >> v;) row.push_back(v);
        if (row.size() >= 2 && s.eof()) rows.push_back(row);
    }
    return rows;
}

// A program directory laid out as the build lays out build*/bin: the program, its panel resource
// and the shipped data; skips the test when the program is not built.
class ProgramDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = VELDO_SOURCE_DIR;
        const fs::path program = fs::path(VELDO_TEST_BIN_DIR) / "veldo";
        if (!fs::exists(program)) GTEST_SKIP() << "program not built";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir_ = fs::temp_directory_path() / ("veldo_run_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* d : {"def", "absorption", "generation", "script", "filter", "grading", "materials",
                              "occupation", "optcapt", "measurements", "scaling", "spectrum", "bdf", "results"})
            fs::create_directories(dir_ / d);
        fs::copy_file(program, dir_ / "veldo");
        fs::copy_file(fs::path(VELDO_TEST_BIN_DIR) / "gui3307.json", dir_ / "gui3307.json");
        for (const char* d : {"def", "spectrum", "script", "absorption", "materials", "filter", "grading"})
            if (fs::exists(source_ / "data" / d))
                fs::copy(source_ / "data" / d, dir_ / d,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs `veldo --headless <arguments>` in the program directory; returns the exit status and
    // keeps standard error in errors_.
    int Run(const std::string& arguments) { return RunProgram("./veldo --headless " + arguments); }

    // The same, ended after `seconds`: the exit status is 124 or above after the deadline.
    int RunWithDeadline(const std::string& arguments, int seconds) {
        return RunProgram("timeout -k 10 " + std::to_string(seconds) + " ./veldo --headless " + arguments);
    }

    fs::path source_, dir_;
    std::string errors_;

private:
    int RunProgram(const std::string& program) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = "cd '" + dir_.string() + "' && " + program + " >/dev/null 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        errors_ = ReadAll(err);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

}  // namespace programrun
