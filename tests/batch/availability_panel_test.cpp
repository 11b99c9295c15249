// The batch digests refreshed from the batch panel: the definition-file switch, the panel's file
// count and the definition-file list decide which cells are digested.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../support/program_fixture.h"
#include "batch/availability.h"
#include "batch/availability_panel.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Each test starts from a freshly initialised active cell. The global's former contents wait in
// saved_ and are put back afterwards, and cellinfo is emptied, so no digest reaches the next test.
class AvailabilityPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ErrorMessageMode = 0;
        saved_ = std::make_unique<CellDefinition>();
        CopyCellParameters(saved_.get(), &zonnecel);
        InitialiseCellRecords(&zonnecel);
        // One layer sets the active cell apart from example.def, which has three, so the layer
        // count of a digest tells which source it came from.
        zonnecel.numberoflayers = 1;
    }
    void TearDown() override {
        cellinfo.clear();
        CopyCellParameters(&zonnecel, saved_.get());
        ProgramTest::TearDown();
    }
    static void List(const std::vector<std::string>& paths) {
        // The list is replaced, not extended, so a test sees just the paths it passed.
        ui::ClearListCtrl(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST);
        for (std::size_t i = 0; i < paths.size(); ++i)
            ui::InsertListItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, -1, "file " + std::to_string(i),
                               paths[i]);
    }
    std::unique_ptr<CellDefinition> saved_;
};

TEST_F(AvailabilityPanel, SwitchOffDigestsTheActiveCell) {
    // The list names a readable file and the count is 1, so only the switch keeps that file from
    // being digested.
    List({std::string(VELDO_SOURCE_DIR) + "/data/def/example.def"});
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 0);
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, 1);
    SetShortCellInfoForBatch();
    ASSERT_EQ(1u, cellinfo.size());
    EXPECT_EQ(1, cellinfo[0].numberoflayers);
    EXPECT_EQ(1, cell_for_batch.numberoflayers);
}

TEST_F(AvailabilityPanel, SwitchOnDigestsEveryListedFile) {
    const std::string example = std::string(VELDO_SOURCE_DIR) + "/data/def/example.def";
    // The same file listed twice must give two digests: duplicates are not merged.
    List({example, example});
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 1);
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, 2);
    SetShortCellInfoForBatch();
    ASSERT_EQ(2u, cellinfo.size());
    EXPECT_EQ(3, cellinfo[0].numberoflayers);
    EXPECT_EQ(3, cellinfo[1].numberoflayers);
    EXPECT_EQ(3, cell_for_batch.numberoflayers);
    // Code 2 is the third layer, which both digests have.
    EXPECT_EQ(1, CheckAvailability(1, 2, BP_ANY, BP_ANY, BP_ANY));
}

}  // namespace
