// Inputs that fuzzing found mishandled (kept as seeds of the fuzz targets), each read by the reader
// of its kind. The sanitized build stops at a number cast to an int beyond its range, so a pass
// means no such cast; beyond that each file is read or refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/action_list.h"
#include "app/general_settings.h"
#include "app/panel_sizes.h"
#include "app/scale_settings.h"
#include "app/second_workpoint_file.h"
#include "batch/batch_settings_panel.h"
#include "fitting/settings_file.h"
#include "tests/support/settings_file_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Seeds(const char* kind) {
    std::vector<std::string> paths;
    for (const auto& e : fs::directory_iterator(fs::path(VELDO_SOURCE_DIR) / "fuzz" / "seeds" / kind))
        paths.push_back(e.path().string());
    EXPECT_FALSE(paths.empty()) << kind;
    return paths;
}

class ReaderFindings : public programtest::SettingsFileTest {
protected:
    ReaderFindings() : SettingsFileTest("veldo_findings_") {}
};

TEST_F(ReaderFindings, NoNumberIsCastBeyondAnInt) {
    for (const std::string& p : Seeds("wp2")) {
        SCOPED_TRACE(p);
        SetWP2FromFile(p);
    }
    for (const std::string& p : Seeds("actionlist")) {
        SCOPED_TRACE(p);
        SetActionPanelFromFile(p);
    }
    for (const std::string& p : Seeds("scale")) {
        ScaleSettings s;
        EXPECT_GE(ReadScaleSettingsFile(p, s), 0) << p;
    }
    for (const std::string& p : Seeds("general")) {
        GeneralSettings g;
        EXPECT_EQ(-2, ReadGeneralSettingsFile(p, g)) << p;  // read whole
    }
    for (const std::string& p : Seeds("fitsettings")) {
        SCOPED_TRACE(p);
        SetCurveFittingFromFile(p);
    }
    for (const std::string& p : Seeds("batch")) {
        SCOPED_TRACE(p);
        SetBatchFromFile(p);
    }
}

// A panel size or place beyond a million pixels is no panel's: the line is not used (a width of
// 2147483647 overflowed when the frame was added).
TEST_F(ReaderFindings, PanelSizesBeyondAnyScreenAreNotUsed) {
    for (const std::string& p : Seeds("panelsizes")) {
        std::ifstream in(p);
        std::string line;
        while (std::getline(in, line)) {
            PanelSizeLine values;
            EXPECT_FALSE(ParsePanelSizeLine(line, values)) << line;
        }
    }
    PanelSizeLine values;
    ASSERT_TRUE(ParsePanelSizeLine("actie\t640\t480\t10\t20\t30\t40", values));
    EXPECT_EQ(640, values.width);
}

}  // namespace
