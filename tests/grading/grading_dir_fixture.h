// Shared set-up of the tests of grading files: a temporary program directory with a "grading"
// directory, errors shown as messages in the headless transcript, and an empty cell under edit.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "ui/headless.h"

namespace gradingtest {

class GradingDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / ("veldo_grading_" + std::string(info->test_suite_name()) + "_" +
                                                         info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "grading");
        SetVELDODirectories(dir_.string());
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
        current_cell = CellDefinition{};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes a file into the grading directory and returns its bare name.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "grading" / name, std::ios::binary) << text;
        return name;
    }
    std::string full(const std::string& name) const { return (dir_ / "grading" / name).string(); }
    const std::vector<std::string>& messages() const { return ui::Headless()->transcript(); }

    std::filesystem::path dir_;
};

}  // namespace gradingtest
