// The script's load and save commands for an action list: loading goes through the registered
// reader, saving writes the list without a comment header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/action_list.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "script/settings_loaders.h"
#include "script_fixture.h"

namespace {

// Runs script text through the command interpreter against real files in the scratch directory and
// looks at the panel and the saved bytes. The fixture makes the def directory, where the commands
// look for a bare file name, and registers the callbacks, so both must be done before the first
// command is run.
class ScriptActionList : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scripttest::ScriptTest::SetUp());
        std::filesystem::create_directories(dir_ / "def");
        RegisterActionListCallbacks();
    }
    void TearDown() override {
        // The loaders are global: assigning a fresh struct drops what SetUp registered, so a later
        // test can't call them.
        scriptSettingsLoaders = ScriptSettingsLoaders{};
        scripttest::ScriptTest::TearDown();
    }
    std::string Bytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ScriptActionList, LoadAndSaveWithoutHeader) {
    std::ofstream(dir_ / "def" / "x.act") << "Temperature : 275.5 K\nIV_calculate :  1\n";
    EXPECT_EQ(run("load action x.act\n"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_TEMPERATURE), 275.5);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_IV_ON), 1);

    EXPECT_EQ(run("save setting.action y.act\n"), 0) << (messages().empty() ? "" : messages().back());
    const std::string saved = Bytes(dir_ / "def" / "y.act");
    EXPECT_EQ(ActionListText(), saved);
    // Position 0 means the text starts with this setting; the loaded 275.5 comes back padded and
    // with two decimals.
    EXPECT_EQ(0u, saved.find("Temperature :   275.50 K\n")) << "no comment header";

    std::ofstream(dir_ / "def" / "bad.act") << "Temperature :\n";
    EXPECT_EQ(run("load action bad.act\n"), 1);
    EXPECT_TRUE(said("bad.act"));
    // The label without a value fails the load, and the temperature of the first load stays.
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_TEMPERATURE), 275.5);
}

}  // namespace
