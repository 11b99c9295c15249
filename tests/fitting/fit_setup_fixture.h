// Shared set-up of the curve-fitting set-up tests: the panels loaded, the shipped example cell
// (three layers: absorber, buffer, window) active and digested for the availability checks, an
// empty batch set-up, a fresh curve fitter on its panel, an empty measurement list, errors as
// messages in the headless transcript, and data directories of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "batch/availability.h"
#include "batch/batch_layout.h"
#include "batch/batch_rings.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/setup.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "tests/fitting/measurement_fixture.h"
#include "ui/format.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fitsetuptest {

inline std::size_t At(int i) { return static_cast<std::size_t>(i); }

class FitSetupTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // A short prefix: the tests write whole paths below this directory into settings-file lines,
        // which the program reads up to a fixed length.
        dir_ = std::filesystem::temp_directory_path() / ("vfit_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        for (const char* d : {"measurements", "bdf", "spectrum", "grading", "filter", "generation"})
            std::filesystem::create_directories(dir_ / d);
        ErrorMessageMode = 0;
        saved_ = std::make_unique<CellDefinition>();
        CopyCellParameters(saved_.get(), &zonnecel);
        generation_ = Generation_Mode;
        Generation_Mode = 0;
        SetShortCellInfoFor({std::string(VELDO_SOURCE_DIR) + "/data/def/example.def"}, true);
        ASSERT_EQ(3, cell_for_batch.numberoflayers);
        CopyCellParameters(&zonnecel, &cell_for_batch);
        SetShortCellInfoFor({}, false);
        SetVELDODirectories(dir_.string());
        meastest::EmptyMeasurementList();
        theBatch = BatchSetup{};
        theCurveFitter = CurveFitter{};
        InitialiseCurveFitter();
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        meastest::EmptyMeasurementList();
        theBatch = BatchSetup{};
        theCurveFitter = CurveFitter{};
        cellinfo.clear();
        CopyCellParameters(&zonnecel, saved_.get());
        Generation_Mode = generation_;
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        std::filesystem::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }

    // Batch row `row` over the parameter chosen by its level-1 code (lower codes their defaults).
    BatchParameter& BatchRow(int row, int bp1) {
        BatchParameter& bp = theBatch.bp[At(row)];
        InitialiseBatchParameters(&bp);
        bp.BP2 = bp.BP3 = bp.BP4 = -1;  // no choice below the object until the rings settle it
        SettleBatchCodes(bp, 1, bp1);
        theBatch.nbp = std::max(theBatch.nbp, row + 1);
        return bp;
    }
    static void SetBatchLog(int row, int value) {
        ui::SetCtrlVal(batchpanelhandle, batchControls[row][BATCHCOL_LOG], value);
        theBatch.bp[At(row)].logarithmic = value;
    }

    // A measured I-V file of `points` points in the measurements directory; its bare name.
    std::string MeasuredIV(const std::string& name, int points) {
        std::string text = "lab\n";
        for (int i = 0; i < points; ++i) text += ui::Format("%f[p3]\t%f[p3]\n", 0.05 * i, 1.0 + i);
        std::ofstream(dir_ / "measurements" / name, std::ios::binary) << text;
        return name;
    }
    std::string Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path p = dir_ / relative;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    static int Panel() { return curvefittingpanelhandle; }
    static int Attr(int control, int attr) {
        int v = -99;
        ui::GetCtrlAttributeInt(curvefittingpanelhandle, control, attr, v);
        return v;
    }
    static bool Shown(int control) { return Attr(control, ui::ATTR_VISIBLE) != 0; }
    static double Number(int control) {
        double v = 0.0;
        ui::GetCtrlVal(curvefittingpanelhandle, control, v);
        return v;
    }
    static std::string Text(int control) {
        std::string v;
        ui::GetCtrlVal(curvefittingpanelhandle, control, v);
        return v;
    }
    static std::string Caption(int control) {
        std::string v;
        ui::GetCtrlAttributeString(curvefittingpanelhandle, control, ui::ATTR_LABEL_TEXT, v);
        return v;
    }
    static int Commit(int (*callback)(int, int, int, void*, int, int), int control, void* data = nullptr) {
        return callback(curvefittingpanelhandle, control, ui::EVENT_COMMIT, data, 0, 0);
    }
    static const std::vector<std::string>& Messages() { return ui::Headless()->transcript(); }
    // True when one message holds every part.
    static bool Said(const std::vector<std::string>& parts) {
        for (const std::string& m : Messages()) {
            bool all = true;
            for (const std::string& p : parts) all = all && m.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    static int MeasControl(int row, int column) { return CurveFitMeasurementControls[At(row)][At(column)]; }
    static int ParControl(int row, int column) { return CurveFitParameterControls[At(row)][At(column)]; }

    std::filesystem::path dir_;
    std::unique_ptr<CellDefinition> saved_;
    int generation_ = 0;
};

}  // namespace fitsetuptest
