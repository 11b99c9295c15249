// Shared set-up of the tests of optical data files: a temporary program directory with the data
// directories of the optics, errors shown as messages in the headless transcript.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/directories.h"
#include "model/error_log.h"
#include "tests/optics/optics_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace opticstest {

class OpticsDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        dir_ = ScratchDirectory("veldo_optics");
        std::filesystem::remove_all(dir_);
        for (const char* sub : {"spectrum", "filter", "optcapt"}) std::filesystem::create_directories(dir_ / sub);
        SetVELDODirectories(dir_.string());
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ui::ResetModel();
    }

    // Writes a file into a data directory and returns its bare name.
    std::string write(const std::string& sub, const std::string& name, const std::string& text) {
        std::ofstream(dir_ / sub / name, std::ios::binary) << text;
        return name;
    }
    const std::vector<std::string>& messages() const { return ui::Headless()->transcript(); }

    std::filesystem::path dir_;
};

}  // namespace opticstest
