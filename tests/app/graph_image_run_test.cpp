// The script's "save graph" in a run without a display: the I-V graph is drawn off screen into a
// PNG file; a whole panel has no picture then, and the run says so instead of reporting it saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

class GraphImageRun : public programrun::ProgramDirectory {
protected:
    void SetUp() override {
        const fs::path module = fs::path(VELDO_TEST_BIN_DIR) / "libveldo_desktop.so";
        if (!fs::exists(module)) GTEST_SKIP() << "the desktop module is not built";
        if (!fs::exists(fs::path(VELDO_SOURCE_DIR) / "data" / "def" / "example.def"))
            GTEST_SKIP() << "the example cell is not shipped";
        ProgramDirectory::SetUp();
        if (!dir_.empty()) fs::copy_file(module, dir_ / "libveldo_desktop.so");
    }
};

TEST_F(GraphImageRun, TheGraphIsWrittenAndTheWholePanelIsRefused) {
    programrun::WriteAll(dir_ / "script" / "graph.script",
                         "action iv.startV 0\n"
                         "action iv.stopV 0.4\n"
                         "action iv.points 5\n"
                         "action iv.checkaction 1\n"
                         "action cv.checkaction 0\n"
                         "action cf.checkaction 0\n"
                         "action qe.checkaction 0\n"
                         "action dark\n"
                         "calculate\n"
                         "save graph.iv.iv iv.png\n"
                         "save graph.iv.whole whole.png\n"
                         "set quitscript.quitveldo\n");
    Run("example.def graph.script");
    const std::string png = programrun::ReadAll(dir_ / "results" / "iv.png");
    ASSERT_GT(png.size(), 1000u) << errors_;
    EXPECT_EQ("\x89PNG", png.substr(0, 4));
    EXPECT_FALSE(fs::exists(dir_ / "results" / "whole.png"));
    EXPECT_NE(std::string::npos, errors_.find("No image written")) << errors_;
}

}  // namespace
