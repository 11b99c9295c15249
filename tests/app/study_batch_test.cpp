// A study batch on the shipped example cell with the real solver: the absorber thickness in three
// steps and the temperature in two, recording the six cell characteristics under light. The
// recording must hold, step by step, exactly what single shots of the same six cells give, and the
// open-circuit voltage must fall with temperature as the diode law says.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_settings_file.h"
#include "model/batch_setup.h"
#include "tests/support/program_run.h"
#include "ui/files.h"

namespace {

namespace fs = std::filesystem;
using programrun::ReadAll;
using programrun::RecordedRows;
using programrun::WriteAll;

// Rows: the absorber (layer 1) thickness 1.5 to 2.5 um in 3 steps, then T 300 to 320 K in 2 steps.
std::string StudyBatchFile(const fs::path& scratch) {
    BatchSetup batch;
    batch.nbp = 2;
    batch.bp[0].BP1 = 0;
    batch.bp[0].BP2 = 53;
    batch.bp[0].startvalue = 1.5;
    batch.bp[0].stopvalue = 2.5;
    batch.bp[0].numberofsteps = 3;
    batch.bp[1].BP1 = 10;
    batch.bp[1].BP2 = -1;
    batch.bp[1].startvalue = 300.0;
    batch.bp[1].stopvalue = 320.0;
    batch.bp[1].numberofsteps = 2;
    for (BatchParameter& row : batch.bp) row.BP3 = row.BP4 = -1;
    const int file = ui::OpenFile(scratch.string(), ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    WriteBatchSettings(file, 0, batch, 0, 0, {});
    ui::CloseFile(file);
    return ReadAll(scratch);
}

std::string RecorderFile() {
    static const char* properties[] = {"efficiency",         "short circuit current",    "open circuit voltage",
                                       "fill factor",        "voltage at maximum power", "current at maximum power"};
    std::string text;
    for (int k = 0; k < 6; ++k)
        text += "Recorder parameter   " + std::to_string(k) +
                " :\n\nrecorder type :cell characterisctics\nrecorder property :" + properties[k] + "\n";
    return text + "Recorder type flag :  1  0  0  0  0  0  0  0\n";
}

struct Cell {
    const char* thickness;
    const char* temperature;
};
constexpr Cell kCells[] = {{"1.5", "300"}, {"1.5", "320"}, {"2.0", "300"}, {"2.0", "320"}, {"2.5", "300"}, {"2.5", "320"}};

std::string SingleShotName(const Cell& c) {
    return std::string("single-") + c.thickness + "-" + c.temperature + ".iv";
}

// The batch with its recording, then each of its six cells as a single shot under the sweep the
// recording asks for (0 V up to the recording maximum of 2 V in its 0.02 V step, ending past Voc).
std::string Script() {
    std::string s =
        "load definition example.def\naction light\nload batch study.sbf\nload record study.srf\ncalculate record\n"
        "save result.record study.iv\nsave result.iv batch.iv\nclear simulations\n"
        "action iv.checkaction 1\naction cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\n"
        "action iv.startV 0\naction iv.stopV 2.0\naction iv.increment 0.02\naction iv.stopafterVoc\n";
    for (const Cell& c : kCells)
        s += std::string("set layer1.thickness ") + c.thickness + "\naction workingpoint.temperature " +
             c.temperature + "\ncalculate\nsave result.iv " + SingleShotName(c) + "\nclear simulations\n";
    return s + "set quitscript.quitveldo\n";
}

// A parameter line of an I-V result file ("Voc =\t    0.694138\tVolt"): its value and the weight of
// its last written digit.
struct Written {
    double value = std::nan("");
    double lastDigit = 0.0;
};
std::map<std::string, Written> ParameterLines(const std::string& text) {
    std::map<std::string, Written> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char* name : {"eta", "Jsc", "Voc", "FF", "V_MPP", "J_MPP"}) {
            const std::string key = std::string(name) + " =";
            if (line.rfind(key, 0) != 0) continue;
            std::istringstream s(line.substr(key.size()));
            std::string number;
            s >> number;
            const std::size_t dot = number.find('.');
            const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
            out[name] = {std::strtod(number.c_str(), nullptr), std::pow(10.0, -decimals)};
        }
    return out;
}

class StudyBatch : public programrun::ProgramDirectory {};

TEST_F(StudyBatch, RecordingEqualsSingleShotsAndVocFallsWithTemperature) {
    WriteAll(dir_ / "bdf" / "study.sbf", StudyBatchFile(dir_ / "results" / "scratch.sbf"));
    WriteAll(dir_ / "bdf" / "study.srf", RecorderFile());
    WriteAll(dir_ / "script" / "study.script", Script());
    ASSERT_EQ(0, Run("study.script")) << errors_;

    const std::vector<std::vector<double>> rows = RecordedRows(ReadAll(dir_ / "results" / "study.iv"));
    ASSERT_EQ(6u, rows.size());
    const char* columns[] = {"eta", "Jsc", "Voc", "FF", "V_MPP", "J_MPP"};
    for (std::size_t s = 0; s < 6; ++s) {
        const std::vector<double>& row = rows[s];
        SCOPED_TRACE("step " + std::to_string(s + 1));
        ASSERT_EQ(9u, row.size());
        EXPECT_EQ(static_cast<double>(s + 1), row[0]);
        EXPECT_EQ(std::strtod(kCells[s].thickness, nullptr), row[1]);
        EXPECT_EQ(std::strtod(kCells[s].temperature, nullptr), row[2]);
        // The two files agree in every digit that both write: the recording writes nine significant
        // digits, the single shot a fixed number of decimals.
        const auto single = ParameterLines(ReadAll(dir_ / "results" / SingleShotName(kCells[s])));
        for (int k = 0; k < 6; ++k) {
            ASSERT_EQ(1u, single.count(columns[k])) << columns[k];
            const Written& w = single.at(columns[k]);
            const double recorded = row[3 + static_cast<std::size_t>(k)];
            const double recordedDigit =
                recorded == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(std::fabs(recorded))) - 8.0);
            EXPECT_NEAR(w.value, recorded, std::max(w.lastDigit, recordedDigit) * (1.0 + 1e-9)) << columns[k];
        }
    }
    // dVoc/dT = -(Eg/q - Voc + 3kT/q)/T: with Eg 1.20 eV and Voc near 0.7 V about -1.9 mV/K, so
    // 20 K lower the voltage by 25 to 55 mV at every thickness.
    for (std::size_t s = 0; s < 6; s += 2) {
        const double drop = rows[s][5] - rows[s + 1][5];
        EXPECT_GT(drop, 0.025) << "thickness " << rows[s][1];
        EXPECT_LT(drop, 0.055) << "thickness " << rows[s][1];
    }

    // Each batch record's result file names its two batch values after its header's marker.
    const std::string batch = ReadAll(dir_ / "results" / "batch.iv");
    std::size_t at = 0;
    for (const Cell& c : kCells) {
        at = batch.find("**Batch parameters**\n", at);
        ASSERT_NE(std::string::npos, at);
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "**Batch parameters**\nabsorber (L1)>>thickness[\xB5m]:\t%10.3e\ntemperature [K]:\t%10.3e\n\n",
                      std::strtod(c.thickness, nullptr), std::strtod(c.temperature, nullptr));
        EXPECT_EQ(expected, batch.substr(at, std::string(expected).size()));
        ++at;
    }
}

}  // namespace
