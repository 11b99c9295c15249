// The script's load command for a second working-point file: the registered reader is called,
// and a file it refuses fails the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/second_workpoint_file.h"
#include "model/ids_secondwppanel.h"
#include "model/panels.h"
#include "script/settings_loaders.h"
#include "script_fixture.h"

namespace {

// Runs load commands as whole scripts and checks the panel of the second working point. The
// command reaches its file reader through a global table of loaders, so the set-up registers the
// reader and the tear-down empties the table again.
class ScriptSecondWorkpoint : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scripttest::ScriptTest::SetUp());
        std::filesystem::create_directories(dir_ / "def");
        scriptSettingsLoaders.secondWorkpoint = SetWP2FromFile;
    }
    void TearDown() override {
        scriptSettingsLoaders = ScriptSettingsLoaders{};
        scripttest::ScriptTest::TearDown();
    }
};

TEST_F(ScriptSecondWorkpoint, LoadsIntoTheSecondWorkingPointPanel) {
    std::ofstream(dir_ / "def" / "start.wp2") << "Secondworkpoint Voltage : 0.4 V\n";
    EXPECT_EQ(run("load initialwp start.wp2\n"), 0);
    EXPECT_EQ(number(secondwppanelhandle, SECONDWPPANEL_VOLTAGE), 0.4);

    std::ofstream(dir_ / "def" / "odd.wp2") << "Secondworkpoint Voltage : 0.9 V\nSecondworkpoint dark :\n";
    EXPECT_EQ(run("load initialwp odd.wp2\n"), 1);
    // The first line of the refused file is valid, yet its 0.9 V does not reach the panel: a file
    // is taken as a whole or not at all.
    EXPECT_EQ(number(secondwppanelhandle, SECONDWPPANEL_VOLTAGE), 0.4);
    EXPECT_TRUE(said("odd.wp2"));
}

TEST_F(ScriptSecondWorkpoint, WithoutAReaderTheCommandSaysSo) {
    // Empties the table that the set-up filled, so the command finds no reader.
    scriptSettingsLoaders = ScriptSettingsLoaders{};
    std::ofstream(dir_ / "def" / "start.wp2") << "Secondworkpoint Voltage : 0.4 V\n";
    EXPECT_EQ(run("load initialwp start.wp2\n"), 1);
    EXPECT_TRUE(said("not available"));
}

}  // namespace
