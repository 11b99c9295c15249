// Shared set-up of the tests of the small settings files: the program's panels, fresh working
// points and model catalogue, a fixed clock for the comment headers, and a scratch directory of
// the test's own with helpers to write and read files in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/error_log.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/workpoint.h"
#include "optics/model_table_panel.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace programtest {

class SettingsFileTest : public ProgramTest {
protected:
    // `prefix` names the scratch directories of one test file.
    explicit SettingsFileTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ErrorMessageMode = 0;
        InitialiseModelParameters();
        FillStartUpModelRings();
        wp = WorkPoint{};
        secondwp = WorkPoint{};
        ui::SetFixedClock({2024, 5, 6, 7, 8, 9});
        dir_ = std::filesystem::temp_directory_path() /
               (prefix_ + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        ui::SetFixedClock({});
        InitialiseModelParameters();
        wp = WorkPoint{};
        secondwp = WorkPoint{};
        std::filesystem::remove_all(dir_);
        ProgramTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};

}  // namespace programtest
