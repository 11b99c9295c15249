// A test of the program as it stands after its start-up: panels, callbacks, records and the
// start-up solver state, from the build's program directory; shut down after the test.
#pragma once

#include <gtest/gtest.h>

#include "app/startup.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "tests/support/run_modes.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace programtest {

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunModes();
        ui::ResetModel();
        ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        SetDefaultValues();
        Initialise();
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        Terminate();
        ui::ResetModel();
    }
};

}  // namespace programtest
