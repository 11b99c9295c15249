// The layout of the batch rows on the example cell: the add button, rows settled against the
// rings, rows removed when a ring cannot show their code, switch rows, simultaneous rows and the
// notation of the range.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "batch/availability.h"
#include "batch/batch_layout.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/light_settings.h"
#include "model/workpoint.h"
#include "ui/headless.h"

namespace {

// Builds batches row by row and runs LayOutBatch over them with the cell of the example
// definition. The layout has two results, and the tests check both: the views that describe the
// panel rows, and the batch itself, which the layout corrects in place by settling codes, forcing
// step counts and removing rows. Row appends a row, LayOut runs the layout, and Messages returns
// what the headless user interface has shown. The working point, Generation_Mode and cellinfo are
// program globals, so the fixture puts the first two back and clears the third after a test.
const std::string kExample = std::string(VELDO_SOURCE_DIR) + "/data/def/example.def";
using Views = std::array<BatchRowView, MAX_NUM_BATCHPARAMETERS>;

class BatchLayout : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ErrorMessageMode = 0;
        // Saved before the assertion below: googletest calls TearDown even when SetUp fails, and
        // TearDown copies these values back.
        wp_ = wp;
        generation_ = Generation_Mode;
        wp.generationspecified = 0;
        Generation_Mode = 0;
        SetShortCellInfoFor({kExample}, true);
        ASSERT_EQ(3, cell_for_batch.numberoflayers);
        batch_ = std::make_unique<BatchSetup>();
        InitialiseBatch(batch_.get());
        // Cleared last, so that messages from the set-up do not count in tests that expect none or
        // exactly one.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        cellinfo.clear();
        wp = wp_;
        Generation_Mode = generation_;
        ProgramTest::TearDown();
    }
    // Takes the next free row by raising nbp directly, so the row holds exactly the codes given,
    // including ones the rings do not offer. There is no check for a full batch. The reference
    // names a place in the batch, not a row: once a row is removed, the same place may hold
    // another one.
    BatchParameter& Row(int bp1, int bp2, int bp3 = -1, int bp4 = -1) {
        BatchParameter& r = batch_->bp[static_cast<std::size_t>(batch_->nbp++)];
        InitialiseBatchParameters(&r);
        r.BP1 = bp1, r.BP2 = bp2, r.BP3 = bp3, r.BP4 = bp4;
        return r;
    }
    // Changes batch_ as well as filling the views, so a second call in one test starts from rows
    // the first call has already settled.
    Views LayOut(bool vary = false, int deffiles = 0) {
        Views v;
        LayOutBatch(*batch_, cell_for_batch, vary, deffiles, v);
        return v;
    }
    static const std::vector<std::string>& Messages() { return ui::Headless()->transcript(); }

    std::unique_ptr<BatchSetup> batch_;
    WorkPoint wp_;
    int generation_ = 0;
};

TEST_F(BatchLayout, AnEmptyBatchShowsOnlyTheAddButtonOfItsFirstRow) {
    const Views v = LayOut();
    EXPECT_TRUE(v[0].buttonShown);
    EXPECT_FALSE(v[0].used);
    for (int k = 1; k < MAX_NUM_BATCHPARAMETERS; ++k) EXPECT_FALSE(v[static_cast<std::size_t>(k)].buttonShown) << k;
}

TEST_F(BatchLayout, NineRowsLeaveNoAddButton) {
    // AddBatchRow returns the index of the new row, or -1 with nbp unchanged and no message when
    // the batch is full.
    for (int k = 0; k < MAX_NUM_BATCHPARAMETERS; ++k) ASSERT_EQ(k, AddBatchRow(*batch_));
    EXPECT_EQ(-1, AddBatchRow(*batch_));
    const Views v = LayOut();
    for (const BatchRowView& row : v) {
        EXPECT_TRUE(row.buttonShown);
        EXPECT_TRUE(row.used);  // every button reads "Remove"
    }
    EXPECT_EQ(MAX_NUM_BATCHPARAMETERS, batch_->nbp);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BatchLayout, ARowOnALayerTheCellNoLongerHasMovesToTheFirstObject) {
    // Layer codes count from zero, so 4 is layer 5 and lies outside the three layers. Ring 1 falls
    // back to 7; code 54 is not offered there, so ring 2 falls back to 100, and the unused ring 4
    // goes from 1 to -1.
    Row(4, 54, -1, 1);  // band gap of layer 5; the cell has three layers
    const Views v = LayOut();
    ASSERT_EQ(1, batch_->nbp);
    const BatchParameter& r = batch_->bp[0];
    EXPECT_EQ(7, r.BP1);    // "left contact...", the ring's first entry
    EXPECT_EQ(100, r.BP2);  // the band gap is no contact parameter: the ring's first entry
    EXPECT_EQ(-1, r.BP3);
    EXPECT_EQ(-1, r.BP4);
    EXPECT_EQ(7, v[0].rings[0].value);
    EXPECT_EQ(100, v[0].rings[1].value);
    EXPECT_FALSE(v[0].rings[2].shown);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BatchLayout, ARowItsRingCannotShowIsRemovedWithTheReason) {
    // The generation-file code passes the availability of a generation working point, but the
    // ring lists the spectrum parameters of a working point that is given by a spectrum.
    Generation_Mode = 1;
    wp.generationspecified = 0;
    Row(10, -1);
    Row(20, 308);
    Row(0, 53);
    const Views v = LayOut();
    ASSERT_EQ(2, batch_->nbp);
    EXPECT_EQ(10, batch_->bp[0].BP1);
    EXPECT_EQ(0, batch_->bp[1].BP1);  // the row below moved up
    EXPECT_EQ(53, batch_->bp[1].BP2);
    EXPECT_TRUE(v[2].buttonShown && !v[2].used);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(
        "Batch row does not fit the definition: ring 2: value in batch set-up not compatible with "
        "actual definition file(s) or action settings\nasked: value 308 of label 2 of batch parameter 1; available: "
        "value = 300\nBatch parameter line removed",
        Messages()[0]);
}

TEST_F(BatchLayout, SwitchParametersRunFromOneToZeroInTwoFixedSteps) {
    Row(10, -1);
    BatchParameter& r = Row(0, 53);
    r.simultaneous = 1;
    r.fromlist = 1;
    ChangeBatchRow(r, BATCHCOL_RING1, 20);
    ChangeBatchRow(r, BATCHCOL_RING2, 300);
    // Set after the codes are chosen, so the start value of 1, the two steps and the linear scale
    // checked below must come from the layout and not from ChangeBatchRow.
    r.numberofsteps = 9, r.logarithmic = 1, r.startvalue = 5.0;
    const Views v = LayOut();
    EXPECT_EQ(300, r.BP2);
    EXPECT_EQ(1.0, r.startvalue);
    EXPECT_EQ(0.0, r.stopvalue);
    EXPECT_EQ(2, r.numberofsteps);
    EXPECT_EQ(0, r.logarithmic);
    EXPECT_EQ(0, r.fromlist);
    EXPECT_EQ(0, r.simultaneous);
    const BatchRowView& row = v[1];
    EXPECT_TRUE(row.switchRow);
    EXPECT_TRUE(row.rangeShown && row.rangeDimmed);
    EXPECT_TRUE(row.listSwitchDimmed);
    EXPECT_EQ(0, row.listSwitch);
    EXPECT_TRUE(row.simultaneousDimmed);
    EXPECT_EQ(0, row.simultaneous);
}

TEST_F(BatchLayout, SimultaneousRowsTakeTheStepsOfTheRangeRowAbove) {
    // Row 0 is the range row that sets the pace with 5 steps. Rows 2 and 3 follow it as well,
    // although the row directly above them is itself simultaneous. The list of three values is
    // filled up to five by repeating its last one: 1, 2, 4, 4, 4.
    BatchParameter& master = Row(10, -1);
    master.numberofsteps = 5;
    BatchParameter& a = Row(17, -1);
    a.simultaneous = 1;
    BatchParameter& list = Row(18, -1);
    list.simultaneous = 1;
    list.fromlist = 1;
    list.valuelist = {1.0, 2.0, 4.0};
    list.nparameters = list.nvalues = list.numberofsteps = 3;
    BatchParameter& b = Row(19, -1);
    b.simultaneous = 1;
    b.numberofsteps = 7;
    const Views v = LayOut();
    ASSERT_EQ(4, batch_->nbp);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(5, batch_->bp[static_cast<std::size_t>(k)].numberofsteps) << k;
        EXPECT_TRUE(v[static_cast<std::size_t>(k)].stepsDimmed) << k;
        EXPECT_EQ(5, v[static_cast<std::size_t>(k)].steps) << k;
    }
    EXPECT_EQ((std::vector<double>{1.0, 2.0, 4.0, 4.0, 4.0}), batch_->bp[2].valuelist);
    EXPECT_EQ(5, batch_->bp[2].nparameters);
    EXPECT_EQ(5, batch_->bp[2].nvalues);
    EXPECT_EQ("simultaneous button has forced #steps to 5", v[2].description);
}

TEST_F(BatchLayout, ASimultaneousRowBelowAListRowKeepsItsSteps) {
    BatchParameter& list = Row(10, -1);
    // Being a list makes the difference here: the three steps of this row are not imposed on the
    // row below, which keeps its 4 steps and an editable step field.
    list.fromlist = 1;
    list.valuelist = {300.0, 310.0, 320.0};
    list.nparameters = list.nvalues = list.numberofsteps = 3;
    BatchParameter& r = Row(17, -1);
    r.simultaneous = 1;
    r.numberofsteps = 4;
    const Views v = LayOut();
    EXPECT_EQ(4, batch_->bp[1].numberofsteps);
    EXPECT_FALSE(v[1].stepsDimmed);
}

TEST_F(BatchLayout, AnEmptyValueListStepsWithItsMasterAtItsStartValue) {
    // With no last value to repeat, the list is filled with the start value: three steps of the
    // master give 0.25 three times.
    Row(10, -1).numberofsteps = 3;
    BatchParameter& r = Row(17, -1);
    r.simultaneous = 1;
    r.fromlist = 1;
    r.startvalue = 0.25;
    LayOut();
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.25}), batch_->bp[1].valuelist);
    EXPECT_EQ(3, batch_->bp[1].nparameters);
}

TEST_F(BatchLayout, RowZeroStepsWithTheDefinitionFiles) {
    BatchParameter& r = Row(10, -1);
    r.simultaneous = 1;
    r.numberofsteps = 9;
    // Row 0 has no row above it, so its master is the list of definition files: 4 files turn the 9
    // steps into 4.
    Views v = LayOut(true, 4);
    EXPECT_EQ(4, batch_->bp[0].numberofsteps);
    EXPECT_TRUE(v[0].simultaneousShown);
    v = LayOut(false, 4);  // switch off: row 0 cannot be simultaneous
    EXPECT_EQ(0, batch_->bp[0].simultaneous);
    EXPECT_FALSE(v[0].simultaneousShown);
}

TEST_F(BatchLayout, RangeNotationFollowsTheMagnitudes) {
    struct Case {
        double start, stop;
        bool scientific;
    };
    // The cases bracket the limits: scientific notation is expected at 0.05 and 10000, plain
    // notation at 0.1 and 9999. One end of the range is enough to switch, and the sign is ignored,
    // as -0.05 and -300 show.
    for (const Case& c : {Case{0.05, 1.0, true}, Case{0.5, 5000.0, false}, Case{0.1, 9999.0, false},
                          Case{1.0, 10000.0, true}, Case{-0.05, 1.0, true}, Case{-300.0, 300.0, false}}) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.stop));
        // Empties the batch, so that Row takes index 0 again and the view read below belongs to
        // this case.
        InitialiseBatch(batch_.get());
        BatchParameter& r = Row(10, -1);
        r.startvalue = c.start;
        r.stopvalue = c.stop;
        EXPECT_EQ(c.scientific, LayOut()[0].scientific);
    }
}

TEST_F(BatchLayout, RemovingTheFirstOfThreeRowsMovesTheOthersUp) {
    Row(10, -1).startvalue = 1.0;
    Row(17, -1).startvalue = 2.0;
    BatchParameter& last = Row(18, -1);
    last.startvalue = 3.0;
    last.valuelist = {7.0, 8.0};
    // From here on, last refers to the freed place at index 2; its former contents are at index 1.
    // The value list has to move along with the numbers and must not stay behind in the freed
    // place.
    RemoveBatchRow(*batch_, 0);
    const Views v = LayOut();
    ASSERT_EQ(2, batch_->nbp);
    EXPECT_EQ(17, batch_->bp[0].BP1);
    EXPECT_EQ(2.0, batch_->bp[0].startvalue);
    EXPECT_EQ(18, batch_->bp[1].BP1);
    EXPECT_EQ((std::vector<double>{7.0, 8.0}), batch_->bp[1].valuelist);
    EXPECT_TRUE(batch_->bp[2].valuelist.empty());  // the freed row keeps nothing
    EXPECT_TRUE(v[2].buttonShown && !v[2].used);
}

TEST_F(BatchLayout, ControlsAreFoundByTheirRowAndRole) {
    int row = -1;
    int column = -1;
    GetBatchParasNumberAndType(133, &row, &column);
    EXPECT_EQ(3, row);
    EXPECT_EQ(BATCHCOL_LISTBUTTON, column);
    GetBatchParasNumberAndType(90, &row, &column);
    EXPECT_EQ(0, row);
    EXPECT_EQ(BATCHCOL_RING1, column);
    // The column pointer may be null when just the row is wanted.
    GetBatchParasNumberAndType(73, &row, nullptr);
    EXPECT_EQ(8, row);
    // An unknown control gives 0 for both, so the row alone does not tell it from a control of the
    // first row. The starting values of -1 show that both were written.
    GetBatchParasNumberAndType(1000, &row, &column);
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, column);
}

}  // namespace
