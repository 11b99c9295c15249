// The batch set-up and recorder records: defaults, row copies that hand over their lists, and
// the batch-row forms of the level-4 name and value of a graded property.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grading/batch_names.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/recorder.h"
#include "ui/headless.h"

namespace {

// Fills batch rows with values that differ from the defaults, passes them through the routines
// that initialise, copy and apply them, and compares the outcome field by field. ListRow supplies
// the filled row and this helper states what an initialised row must hold, so a field with a
// default belongs in both if the checks are to notice it. The last two tests leave the set-up
// record: one looks at a freshly constructed recorder, the other uses a batch row to name and
// change the band gap profile of a cell.
void ExpectDefaultRow(const BatchParameter& row, int index) {
    SCOPED_TRACE("row " + std::to_string(index));
    EXPECT_EQ(0, row.simultaneous);
    EXPECT_EQ(0.0, row.startvalue);
    EXPECT_EQ(1.0, row.stopvalue);
    EXPECT_EQ(1.0, row.actualvalue);
    EXPECT_EQ(0, row.logarithmic);
    EXPECT_EQ(2, row.numberofsteps);
    EXPECT_EQ(1, row.actualindex);
    EXPECT_EQ(0, row.BP1 + row.BP2 + row.BP3 + row.BP4);
    EXPECT_EQ(0, row.fromlist);
    EXPECT_EQ(0, row.listsaved);
    EXPECT_TRUE(row.filepath.empty());
    EXPECT_TRUE(row.filename.empty());
    EXPECT_EQ(0, row.nvalues + row.nfilenames + row.nparameters);
    EXPECT_EQ(-1, row.filekind);
    EXPECT_TRUE(row.valuelist.empty());
    EXPECT_TRUE(row.valuelistChartype.empty());
    EXPECT_EQ(0, row.filenamevalues);
}

// Starts from an initialised row, so a field not set here, such as BP3, still has its default. The
// counts are kept apart from the lists and must be set to match their three entries.
BatchParameter ListRow() {
    BatchParameter row;
    InitialiseBatchParameters(&row);
    row.BP1 = 2;
    row.BP2 = 54;
    row.BP4 = 8;
    row.fromlist = 1;
    row.filenamevalues = 1;
    row.filekind = 26;
    row.filename = "gradings.bdf";
    row.valuelistChartype = {"a.grd", "b.grd", "c.grd"};
    row.nfilenames = row.nvalues = row.numberofsteps = 3;
    row.valuelist = {1.0, 2.0, 3.0};
    row.nparameters = 3;
    return row;
}

TEST(BatchRecords, InitialiseBatchEmptiesAUsedSetUp) {
    auto batch = std::make_unique<BatchSetup>();
    batch->nbp = 3;
    batch->stepnumber = 7;
    batch->totalsteps = 12;
    batch->deffileindex = 2;
    batch->ndeffiles = 2;
    batch->deflistsaved = 1;
    batch->deflistpath = "/x/list.bdf";
    batch->deflistname = "list.bdf";
    batch->deffilenamelist = {"a.def", "b.def"};
    batch->bpstring[0] = "layer 1 - bandgap : 1.0";
    batch->bpstring[4] = "T : 300";
    batch->steptext = "step 7 of 12";
    // Every slot is filled, not just the three that nbp claims, because the check at the end runs
    // over all MAX_NUM_BATCHPARAMETERS rows.
    for (BatchParameter& row : batch->bp) row = ListRow();

    InitialiseBatch(batch.get());
    EXPECT_EQ(0, batch->nbp);
    EXPECT_EQ(0, batch->stepnumber);
    EXPECT_EQ(0, batch->totalsteps);
    // The only number in this group that resets to -1 instead of 0.
    EXPECT_EQ(-1, batch->deffileindex);
    EXPECT_EQ(0, batch->ndeffiles);
    EXPECT_EQ(0, batch->deflistsaved);
    EXPECT_TRUE(batch->deflistpath.empty());
    EXPECT_TRUE(batch->deflistname.empty());
    EXPECT_TRUE(batch->deffilenamelist.empty());
    for (const std::string& label : batch->bpstring) EXPECT_TRUE(label.empty());
    EXPECT_TRUE(batch->steptext.empty());
    for (int i = 0; i < MAX_NUM_BATCHPARAMETERS; ++i) ExpectDefaultRow(batch->bp[static_cast<std::size_t>(i)], i);
}

TEST(BatchRecords, CopiedRowKeepsItsListsWhenTheSourceIsReinitialised) {
    BatchParameter source = ListRow();
    BatchParameter destination;
    InitialiseBatchParameters(&destination);
    destination.valuelist = {9.0};  // given up by the copy

    copyBatchParameters(&destination, &source);
    EXPECT_EQ(2, destination.BP1);
    EXPECT_EQ(54, destination.BP2);
    EXPECT_EQ(8, destination.BP4);
    EXPECT_EQ("gradings.bdf", destination.filename);
    EXPECT_EQ(26, destination.filekind);
    EXPECT_EQ(3, destination.nfilenames);
    // Compared while the source is still filled: the copy has to leave the source's own lists in
    // place, as a list moved out of it would no longer match.
    EXPECT_EQ(source.valuelistChartype, destination.valuelistChartype);
    EXPECT_EQ(source.valuelist, destination.valuelist);

    // Emptying the source would also empty the destination if the two rows shared storage.
    InitialiseBatchParameters(&source);
    ExpectDefaultRow(source, 0);
    ASSERT_EQ(3u, destination.valuelistChartype.size());
    EXPECT_EQ("c.grd", destination.valuelistChartype[2]);
    EXPECT_EQ(3.0, destination.valuelist[2]);

    // Copying a row onto itself must not drop its lists, which would happen if the destination
    // were cleared before the source was read.
    copyBatchParameters(&destination, &destination);
    EXPECT_EQ(3u, destination.valuelistChartype.size());
}

TEST(BatchRecords, RemovingARowShiftsTheLaterRowsWithTheirLists) {
    // The way a row is removed: each later row copied one place down, the last one re-initialised.
    auto batch = std::make_unique<BatchSetup>();
    InitialiseBatch(batch.get());
    batch->nbp = 3;
    for (int i = 0; i < 3; ++i) {
        // Number and list both carry the row's original position, so a row that moved without its
        // list shows up.
        batch->bp[static_cast<std::size_t>(i)].BP1 = i;
        batch->bp[static_cast<std::size_t>(i)].valuelist = {static_cast<double>(i)};
    }
    // Runs upwards so that each row is read before it is overwritten: with nbp = 3, row 1 goes to
    // row 0, then row 2 to row 1.
    for (int r = 0; r + 1 < batch->nbp; ++r)
        copyBatchParameters(&batch->bp[static_cast<std::size_t>(r)], &batch->bp[static_cast<std::size_t>(r + 1)]);
    // Uses nbp before it is lowered, so index 2 is cleared; after the decrement the same
    // expression would wipe the shifted row 1.
    InitialiseBatchParameters(&batch->bp[static_cast<std::size_t>(batch->nbp - 1)]);
    --batch->nbp;

    EXPECT_EQ(1, batch->bp[0].BP1);
    EXPECT_EQ(std::vector<double>{1.0}, batch->bp[0].valuelist);
    EXPECT_EQ(2, batch->bp[1].BP1);
    EXPECT_EQ(std::vector<double>{2.0}, batch->bp[1].valuelist);
    ExpectDefaultRow(batch->bp[2], 2);
}

TEST(BatchRecords, RecorderRowsStartNotApplicable) {
    auto recorder = std::make_unique<Recorder>();
    EXPECT_EQ(0, recorder->rpteller);
    EXPECT_TRUE(recorder->text.empty());
    // No initialising function is called here, so construction alone has to give the -1 values.
    for (const RecorderParameter& row : recorder->rp) {
        EXPECT_EQ(-1, row.type);
        EXPECT_EQ(-1, row.property);
        EXPECT_EQ(-1, row.layer);
        EXPECT_EQ(-1, row.defect);
        EXPECT_EQ(-1, row.level);
    }
    for (std::int16_t flag : recorder->typeflag) EXPECT_EQ(0, flag);
    EXPECT_EQ(150u, recorder->rp.size());
}

TEST(BatchRecords, BatchRowNamesAndSetsAGradedProperty) {
    auto cell = std::make_unique<CellDefinition>();
    InitialiseCellDefinition(cell.get());
    cell->numberoflayers = 3;
    cell->layer[2].material.Eg.law = LAW_FROM_FILE;

    BatchParameter row = ListRow();  // layer 3, band gap, grading file from the list
    // Starts non-empty to show that the name is replaced, not appended to.
    std::string name = "old";
    MakeBatchParaString4(name, row, *cell);
    EXPECT_EQ("grading file", name);

    Profile& eg = cell->layer[2].material.Eg;
    ErrorMessageMode = 0;
    // Emptied so that the count at the end covers only the two calls that follow.
    ui::Headless()->clearTranscript();
    // With BP4 = 8 the value is a zero-based index into the row's file list: 1.0 picks the second
    // entry, b.grd, and 3.0 lies past the last index, 2.
    ASSERT_EQ(0, SetBatchParaInProfile(eg, 1.0, row));
    EXPECT_NE(std::string::npos, eg.gradingfile.find("b.grd"));
    // An index beyond the row's list is refused and changes nothing.
    EXPECT_EQ(-1, SetBatchParaInProfile(eg, 3.0, row));
    EXPECT_NE(std::string::npos, eg.gradingfile.find("b.grd"));
    EXPECT_EQ(1u, ui::Headless()->transcript().size());

    row.BP4 = 6;  // right side
    eg.law = LAW_LINEAR;
    // With BP4 = 6 the value is no longer an index but is stored itself as the right-hand value.
    ASSERT_EQ(0, SetBatchParaInProfile(eg, 1.45, row));
    EXPECT_EQ(1.45, eg.right);
}

}  // namespace
