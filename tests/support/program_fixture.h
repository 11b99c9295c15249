// Shared set-up of tests that need the program's panels: a fresh panel model, the build's program
// directory and the loaded panel set, optionally with the program's defaults.
#pragma once

#include <gtest/gtest.h>

#include "app/panel_loading.h"
#include "app/startup.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace programtest {

// Resets the panel model, makes the build's program directory the program's directory, loads
// the panel set from it and registers the program's run hooks, as the program's start-up does.
// Call it with ASSERT_NO_FATAL_FAILURE.
inline void LoadProgramPanels() {
    ui::ResetModel();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    InitialisePanels();
    RegisterRunHooks();
    ASSERT_TRUE(AllPanelsLoaded());
}

// A test with the panels loaded and the program's defaults set; the panel model is reset after it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadProgramPanels());
        SetDefaultValues();
    }
    void TearDown() override { ui::ResetModel(); }
};

}  // namespace programtest
