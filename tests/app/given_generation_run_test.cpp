// The shipped example cell under a given generation profile, run headless through a script: the
// I-V file names the ideal light current of the profile (q times its integral) before and after
// the attenuation, and the collection efficiency is Jsc as a share of the attenuated one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// 1e27 pairs per m3 and s over the first micrometre: q x 1e21 /m2/s = 16.02 mA/cm2.
constexpr double kIdealCurrent = 16.02;

// The "name<TAB>value" lines of each illuminated calculation of an I-V file, keyed by name.
std::vector<std::map<std::string, double>> IlluminatedBlocks(const std::string& text) {
    std::vector<std::map<std::string, double>> blocks;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Calculation under illumination") != std::string::npos) blocks.emplace_back();
        if (line.find("Calculation in dark") != std::string::npos) blocks.clear();
        const std::size_t tab = line.find('\t');
        if (blocks.empty() || tab == std::string::npos) continue;
        const char* start = line.c_str() + tab + 1;
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        if (end != start) blocks.back()[line.substr(0, tab)] = value;
    }
    return blocks;
}

class GivenGenerationRun : public programrun::ProgramDirectory {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELDO_SOURCE_DIR) / "data" / "def" / "example.def"))
            GTEST_SKIP() << "the example cell is not shipped";
        ProgramDirectory::SetUp();
    }
};

TEST_F(GivenGenerationRun, IdealLightCurrentAndCollectionEfficiencyOfTheIVFile) {
    programrun::WriteAll(dir_ / "generation" / "two.gen", "position (um)\tG (1/m3/s)\n0 1e27\n1 1e27\n");
    programrun::WriteAll(dir_ / "script" / "given.script",
                         "action iv.startV -0.2\n"
                         "action iv.stopV 0.8\n"
                         "action iv.points 11\n"
                         "action iv.checkaction 1\n"
                         "action cv.checkaction 0\n"
                         "action cf.checkaction 0\n"
                         "action qe.checkaction 0\n"
                         "action light\n"
                         "action generationfile two.gen\n"
                         "action generation.attenuation 100\n"
                         "calculate\n"
                         "action generation.attenuation 50\n"
                         "calculate\n"
                         "save result.iv given.iv\n"
                         "set quitscript.quitveldo\n");
    EXPECT_EQ(0, Run("example.def given.script")) << errors_;

    const std::string text = programrun::ReadAll(dir_ / "results" / "given.iv");
    const auto blocks = IlluminatedBlocks(text);
    ASSERT_EQ(2u, blocks.size()) << text.substr(0, 2000);
    const double attenuations[] = {100.0, 50.0};
    double jsc[2] = {0.0, 0.0};
    for (std::size_t b = 0; b < 2; ++b) {
        const auto& block = blocks[b];
        const double a = attenuations[b];
        SCOPED_TRACE(a);
        for (const char* name :
             {"Transmission of attenuation filter:", "Ideal light current from optical generation",
              "Ideal light current after attenuation", "Jsc =", "collection efficiency =", "V_MPP =", "J_MPP ="})
            ASSERT_EQ(1u, block.count(name)) << name << "\n" << text.substr(0, 2000);
        EXPECT_NEAR(a, block.at("Transmission of attenuation filter:"), 1e-9);
        EXPECT_NEAR(kIdealCurrent, block.at("Ideal light current from optical generation"), 5e-5);
        const double attenuated = kIdealCurrent * a / 100.0;
        EXPECT_NEAR(attenuated, block.at("Ideal light current after attenuation"), 5e-5);
        // No more pairs can be collected than the profile generates.
        jsc[b] = block.at("Jsc =");
        EXPECT_GT(jsc[b], 0.0);
        EXPECT_LE(jsc[b], attenuated);
        // The file rounds the efficiency to 1e-4 %.
        EXPECT_NEAR(100.0 * jsc[b] / attenuated, block.at("collection efficiency ="), 1e-4);
    }
    // Half the generation gives half the short-circuit current while the collection stays linear.
    EXPECT_NEAR(0.5, jsc[1] / jsc[0], 0.02);
}

}  // namespace
