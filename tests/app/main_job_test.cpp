// The main job, as scripts/run.sh runs it, in a fresh program directory: the shipped example cell
// through data/script/example-iv.script. The run is checked against physics: a dark current that
// rises with the voltage and vanishes at 0 V, and an illuminated curve whose short-circuit current
// stays below the photon current of the shipped AM1.5G spectrum above the absorber's gap.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kAbsorberGap = 1.20;  // eV, the example cell's absorber

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Photon current density (mA/cm2) of the spectrum's bands at photon energies at or above `gap`.
double PhotonCurrentAbove(const fs::path& spectrum, double gap) {
    constexpr double q = 1.602176634e-19, h = 6.62607015e-34, c = 2.99792458e8;
    std::ifstream in(spectrum);
    double current = 0.0;  // A/m2
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        double lambda = 0.0, power = 0.0;
        if (!(s >> lambda >> power)) continue;
        if (h * c / (lambda * 1e-9) / q < gap) continue;
        current += q * power * lambda * 1e-9 / (h * c);
    }
    return current / 10.0;
}

struct Block {
    std::vector<std::pair<double, double>> points;  // V, J
    std::map<std::string, double> parameters;      // "Voc", "Jsc", "FF", "eta"
};

// The blocks of an I-V result file, keyed "dark" and "light".
std::map<std::string, Block> ReadBlocks(const std::string& text) {
    std::map<std::string, Block> blocks;
    Block* current = nullptr;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Calculation in dark") != std::string::npos) current = &blocks["dark"];
        if (line.find("Calculation under illumination") != std::string::npos) current = &blocks["light"];
        if (current == nullptr) continue;
        for (const char* name : {"Voc", "Jsc", "FF", "eta"}) {
            const std::string key = std::string(name) + " =";
            if (line.rfind(key, 0) == 0) current->parameters[name] = std::strtod(line.c_str() + key.size(), nullptr);
        }
        std::istringstream s(line);
        double v = 0.0, j = 0.0;
        std::string rest;
        if (s >> v >> j && !(s >> rest && !std::isdigit(static_cast<unsigned char>(rest[0])) && rest[0] != '-'))
            current->points.emplace_back(v, j);
    }
    return blocks;
}

class MainJob : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = VELDO_SOURCE_DIR;
        for (const auto& e : fs::directory_iterator(source_ / "data" / "def", ec_))
            if (e.path().extension() == ".def") example_ = e.path().filename().string();
        if (example_.empty()) GTEST_SKIP() << "the example cell is not shipped in data/def/ yet";
        const fs::path program = fs::path(VELDO_TEST_BIN_DIR) / "veldo";
        if (!fs::exists(program)) GTEST_SKIP() << "program not built";
        dir_ = fs::temp_directory_path() / ("veldo_mainjob_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* d : {"def", "absorption", "generation", "script", "filter", "grading", "materials", "occupation",
                              "optcapt", "measurements", "scaling", "spectrum", "bdf", "results"})
            fs::create_directories(dir_ / d);
        fs::copy_file(program, dir_ / "veldo");
        fs::copy_file(fs::path(VELDO_TEST_BIN_DIR) / "gui3307.json", dir_ / "gui3307.json");
        for (const char* d : {"def", "spectrum", "script", "absorption", "materials", "filter", "grading"})
            if (fs::exists(source_ / "data" / d))
                fs::copy(source_ / "data" / d, dir_ / d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path source_, dir_;
    std::string example_;
    std::error_code ec_;
};

TEST_F(MainJob, DarkAndIlluminatedCurvesOfTheExampleCell) {
    const fs::path err = dir_ / "stderr.txt";
    const std::string command = "cd '" + dir_.string() + "' && ./veldo --headless '" + example_ +
                                "' example-iv.script >/dev/null 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string errors = ReadAll(err);
    EXPECT_EQ(0, status) << errors;

    const std::string text = ReadAll(dir_ / "results" / "example.iv");
    // The script's save command heads the file with its four-line script header; the I-V file
    // itself follows with the program's version line.
    std::istringstream lines(text);
    std::vector<std::string> head(5);
    for (auto& line : head) std::getline(lines, line);
    EXPECT_EQ("VELDO output generated by a script", head[0]);
    EXPECT_EQ("script command\tsave result.iv example.iv", head[3]);
    ASSERT_EQ(0u, head[4].rfind("VELDO 3.3.07", 0)) << text.substr(0, 300);
    const auto blocks = ReadBlocks(text);
    ASSERT_EQ(1u, blocks.count("dark"));
    ASSERT_EQ(1u, blocks.count("light"));
    const Block& dark = blocks.at("dark");
    const Block& light = blocks.at("light");
    ASSERT_EQ(51u, dark.points.size());
    ASSERT_EQ(51u, light.points.size());

    for (std::size_t i = 1; i < dark.points.size(); ++i) {
        EXPECT_GT(dark.points[i].first, dark.points[i - 1].first);
        EXPECT_GE(dark.points[i].second, dark.points[i - 1].second) << "at " << dark.points[i].first << " V";
    }
    for (const auto& [v, j] : dark.points)
        if (std::fabs(v) < 1e-9) {
            EXPECT_LT(std::fabs(j), 1e-3);
        }

    for (const char* name : {"Voc", "Jsc", "FF", "eta"}) ASSERT_EQ(1u, light.parameters.count(name)) << name;
    const double limit = PhotonCurrentAbove(dir_ / "spectrum" / "AM1_5G 1 sun.spe", kAbsorberGap);
    EXPECT_GT(light.parameters.at("Voc"), 0.0);
    EXPECT_LT(light.parameters.at("Voc"), kAbsorberGap);
    EXPECT_GT(std::fabs(light.parameters.at("Jsc")), 0.0);
    EXPECT_LE(std::fabs(light.parameters.at("Jsc")), limit);
    EXPECT_GT(light.parameters.at("FF"), 0.0);
    EXPECT_LT(light.parameters.at("FF"), 100.0);
}

TEST(PhotonCurrent, TheShippedSpectrumAboveTheGap) {
    // Above 1.20 eV the photons of the AM1.5G spectrum give 40.00 mA/cm2; above 4.5 eV (276 nm, beyond
    // the spectrum's short end) none.
    const fs::path spectrum = fs::path(VELDO_SOURCE_DIR) / "data" / "spectrum" / "AM1_5G 1 sun.spe";
    const double j = PhotonCurrentAbove(spectrum, kAbsorberGap);
    EXPECT_NEAR(40.00, j, 0.005);
    EXPECT_EQ(0.0, PhotonCurrentAbove(spectrum, 4.5));
}

}  // namespace
