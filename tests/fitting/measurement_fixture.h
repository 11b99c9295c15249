// Shared set-up of the measured-data tests: the panels loaded, an empty measurement list, a fresh
// curve fitter, errors shown as messages in the headless transcript, and a scratch directory for
// the measurement files of one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fitting/measurements.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"

namespace meastest {

// Empties the measurement list as start-up leaves it.
inline void EmptyMeasurementList() {
    eerstemeting.next.reset();
    static_cast<MeasurementContents&>(eerstemeting) = MeasurementContents{};
    eerstemeting.previous = nullptr;
    eerstemeting.listindex = -1;
}

class MeasurementTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / ("veldo_meas_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ErrorMessageMode = 0;
        EmptyMeasurementList();
        theCurveFitter = CurveFitter{};
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        EmptyMeasurementList();
        theCurveFitter = CurveFitter{};
        std::filesystem::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }

    // Writes a file into the scratch directory; returns its full path.
    std::string file(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    const std::vector<std::string>& messages() const { return ui::Headless()->transcript(); }
    // True when one message holds every part.
    bool said(const std::vector<std::string>& parts) const {
        for (const std::string& m : messages()) {
            bool all = true;
            for (const std::string& p : parts) all = all && m.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    std::filesystem::path dir_;
};

}  // namespace meastest
