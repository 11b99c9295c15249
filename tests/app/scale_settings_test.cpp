// The scale-settings file: the writer's layout, a saved file read back into the popup, keyword
// rules, the dimming that follows the modes, and files and targets that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/scale_settings.h"
#include "model/error_log.h"
#include "model/ids_scalepanel.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Tests the scale settings on a headless user interface, with a temporary directory for each test.
// Settings go from the popup through the save callback to a file and back through the load
// callback, and some tests call the text, read and save functions directly. Popups land in the
// headless transcript, so a test clears it before an action and then counts its entries to tell a
// reported failure from a silent one.
class ScaleFile : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterScaleSettingsCallbacks();
        // In mode 0 an error message becomes a popup, which the transcript records.
        ErrorMessageMode = 0;
        // With the clock pinned, a time written into a file cannot make two saves differ, and the
        // round trip compares whole files byte by byte.
        ui::SetFixedClock({2024, 5, 6, 7, 8, 9});
        dir_ = fs::temp_directory_path() /
               ("veldo_scale_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        ui::SetFixedClock({});
        fs::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the caller gets the path to read.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static int Dimmed(int control) {
        // -1 is neither dimmed nor enabled, so a read that sets nothing fails either expectation.
        int v = -1;
        ui::GetCtrlAttributeInt(scalepanelhandle, control, ui::ATTR_DIMMED, v);
        return v;
    }
    static void Click(int (*callback)(int, int, int, void*, int, int), const std::string& path) {
        // The answer to the file dialog has to be queued first, because the callback runs to its
        // end inside the call below.
        ui::Headless()->pushFile(ui::FILE_NEW, path);
        EXPECT_EQ(0, callback(scalepanelhandle, 0, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    }
    fs::path dir_;
};

TEST_F(ScaleFile, WriterLinesFollowTheirFormats) {
    // The fields run mode, minimum, maximum for x and then for y. The numbers are right-aligned
    // with four decimals, so a minus sign takes up one space of the padding: -0.5 has three spaces
    // after the colon, 1234.5 has four.
    const ScaleSettings s{1, -0.5, 1234.5, 0, 1e-12, 3.0};
    EXPECT_EQ(
        "xaxis mode : 1 \n"
        "xaxis minimum :   -5.0000e-01 \n"
        "xaxis maximum :    1.2345e+03 \n"
        "yaxis mode : 0 \n"
        "yaxis minimum :    1.0000e-12 \n"
        "yaxis maximum :    3.0000e+00 \n",
        ScaleSettingsText(s));
}

TEST_F(ScaleFile, SavedFileLoadsBackIntoTheFreshPopup) {
    SetScalePanel({1, -0.25, 2.5, 0, 1e-3, 40.0});
    Click(SaveScaleSettings, Path("first.scl"));
    const std::string first = Bytes(Path("first.scl"));
    // This also shows that something was written: Bytes gives an empty string for a file it cannot
    // open, and two empty strings would pass the comparison at the end.
    EXPECT_EQ(0u, first.find("> ")) << "a comment header first";

    // Each of the six values differs from the saved one, so a field that the load skips shows up
    // below.
    SetScalePanel({0, 0.0, 1.0, 1, 0.0, 1.0});
    Click(LoadScaleSettings, Path("first.scl"));
    const ScaleSettings s = ScaleSettingsFromPanel();
    EXPECT_EQ(1, s.xMode);
    EXPECT_DOUBLE_EQ(-0.25, s.xMin);
    EXPECT_DOUBLE_EQ(2.5, s.xMax);
    EXPECT_EQ(0, s.yMode);
    EXPECT_DOUBLE_EQ(1e-3, s.yMin);
    EXPECT_DOUBLE_EQ(40.0, s.yMax);
    // Mode 1 leaves the limits of its axis open for editing and mode 0 dims them; the load has to
    // apply this as well as the values.
    EXPECT_EQ(0, Dimmed(SCALEPANEL_X_MIN));
    EXPECT_EQ(0, Dimmed(SCALEPANEL_X_MAX));
    EXPECT_EQ(1, Dimmed(SCALEPANEL_Y_MIN));
    EXPECT_EQ(1, Dimmed(SCALEPANEL_Y_MAX));

    Click(SaveScaleSettings, Path("second.scl"));
    EXPECT_EQ(first, Bytes(Path("second.scl")));
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

TEST_F(ScaleFile, KeywordsBeginTheLineInAnyCase) {
    ScaleSettings s{0, 0.0, 1.0, 0, 0.0, 1.0};
    const std::string path = Write("hand.scl",
                                   "XAXIS MAX : 7\n"
                                   "  yaxis max : 9\n"
                                   "note: xaxis min : 3\n"
                                   "> yaxis mode : 1\n"
                                   "xaxis mode : auto\n"
                                   "yaxis minimum : -2e1 \r\n");
    // The two lines that count are the upper-case x maximum and the y minimum, whose trailing
    // blank and carriage return do no harm. The indented line, the keyword after other text, the
    // comment and the mode without a number are passed over.
    EXPECT_EQ(2, ReadScaleSettingsFile(path, s));
    EXPECT_EQ(0, s.xMode);
    EXPECT_DOUBLE_EQ(0.0, s.xMin);
    EXPECT_DOUBLE_EQ(7.0, s.xMax);
    EXPECT_EQ(0, s.yMode);
    EXPECT_DOUBLE_EQ(-20.0, s.yMin);
    EXPECT_DOUBLE_EQ(1.0, s.yMax);
}

TEST_F(ScaleFile, BrokenFilesChangeNothing) {
    // The first two files start with a valid line, which must not take effect when a later line is
    // refused. The explicit length of 29 keeps the zero byte and what follows it in the string.
    const struct {
        const char* name;
        std::string bytes;
        int result;
        bool reported;
    } cases[] = {
        {"long.scl", "xaxis max : 7\n" + std::string(10 * 1024 * 1024, '1') + "\n", -1, true},
        {"nul.scl", std::string("xaxis max : 7\nyaxis max \0: 9\n", 29), -1, true},
        {"missing.scl", "", -3, false},
    };
    for (const auto& c : cases) {
        ui::Headless()->clearTranscript();
        ScaleSettings s{0, 0.0, 1.0, 0, 0.0, 1.0};
        // The file of the -3 case is not created, as its absence is the case.
        const std::string path = c.result == -3 ? Path(c.name) : Write(c.name, c.bytes);
        EXPECT_EQ(c.result, ReadScaleSettingsFile(path, s)) << c.name;
        EXPECT_DOUBLE_EQ(1.0, s.xMax) << c.name;
        EXPECT_EQ(c.reported ? 1u : 0u, ui::Headless()->transcript().size()) << c.name;
        if (c.reported) {
            EXPECT_NE(std::string::npos, ui::Headless()->transcript().front().find(c.name));
        }
    }
}

TEST_F(ScaleFile, FailedWritesAreReportedAndKeepTheOldFile) {
    const std::string old = Write("old.scl", "xaxis mode : 1 \n");
    // The save is made to fail at its first write and then at its second; the old file must keep
    // its bytes both times.
    for (int failing : {1, 2}) {
        ui::Headless()->clearTranscript();
        ui::FailNthWriteForTests(failing);
        EXPECT_EQ(-1, SaveScaleSettingsFile(old, {0, 2.0, 3.0, 1, 4.0, 5.0})) << failing;
        // Disarmed before the checks, so that the failure does not reach later writes.
        ui::FailNthWriteForTests(0);
        EXPECT_EQ("xaxis mode : 1 \n", Bytes(old)) << failing;
        ASSERT_EQ(1u, ui::Headless()->transcript().size()) << failing;
        EXPECT_NE(std::string::npos, ui::Headless()->transcript().front().find("Unable to open file " + old));
    }
    ui::Headless()->clearTranscript();
    const std::string nowhere = Path("no such folder/new.scl");
    EXPECT_EQ(-1, SaveScaleSettingsFile(nowhere, {}));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(1u, ui::Headless()->transcript().size());
    // old.scl is the one entry allowed, so a partial file left by any of the three failed saves
    // would be counted here.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(dir_), fs::directory_iterator{})) << "no file left behind";
}

}  // namespace
