// Shared set-up of the script tests: the panels and defaults loaded, a temporary program
// directory with the data directories a script uses, fresh script variables and an empty cell,
// errors shown as messages in the headless transcript.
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
#include "model/run_flags.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace scripttest {

class ScriptTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / ("veldo_script_" + std::string(info->test_suite_name()) + "_" +
                                                         info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        for (const char* sub : {"script", "generation", "spectrum", "results"})
            std::filesystem::create_directories(dir_ / sub);
        SetVELDODirectories(dir_.string());
        ui::SetProjectDirForTests(dir_.string());
        // Errors as popups, the log not open: the first logged message of the test opens it anew.
        ResetErrorReporting();
        ScriptDisplayMode = 0;
        SuppressDisplayUpdating = 0;
        zonnecel = CellDefinition{};
        InitialiseScriptVariables(&theScript);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        ResetErrorReporting();
        ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
        std::filesystem::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }

    // Writes a script into the script directory; returns its bare name.
    std::string script(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "script" / name, std::ios::binary) << text;
        return name;
    }
    // Runs a script text; returns the number of failed lines.
    int run(const std::string& text) {
        std::string path = script("test.script", text);
        int running = 1;
        return RunScriptFile(path, &running);
    }
    const std::vector<std::string>& messages() const { return ui::Headless()->transcript(); }
    // True when a message holds `part`.
    bool said(const std::string& part) const {
        for (const std::string& m : messages())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    double number(int panel, int control) const {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    int whole(int panel, int control) const {
        int v = 0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }

    std::filesystem::path dir_;
};

}  // namespace scripttest
