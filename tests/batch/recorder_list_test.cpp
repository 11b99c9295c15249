// Editing the recorder list without its panel: the first row, replacing, adding after and
// inserting before the selected row, whole groups expanded into their members, the limit of rows,
// removing and clearing, and the list that a recording cannot take.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "batch/recorder_codes.h"
#include "batch/recorder_list.h"
#include "model/recorder.h"

namespace {

RecorderParameter Row(int type, int property, int layer = -1, int defect = -1, int level = -1) {
    return RecorderParameter{type, property, layer, defect, level};
}

// Properties run from 90 to 100 and then start again, so neighbouring rows differ and a shifted
// row shows up: Filled(3) holds 90, 91 and 92. The type flags are not set.
Recorder Filled(int rows) {
    Recorder r;
    for (int k = 0; k < rows; ++k) r.rp[static_cast<std::size_t>(k)] = Row(5, 90 + k % 11);
    r.rpteller = rows;
    return r;
}

// The layer is compared as well because ac rows keep their real or imaginary part there. Defect
// and level are not compared.
std::vector<std::pair<int, int>> PropertiesAndParts(const Recorder& r) {
    std::vector<std::pair<int, int>> rows;
    for (int k = 0; k < r.rpteller; ++k)
        rows.emplace_back(r.rp[static_cast<std::size_t>(k)].property, r.rp[static_cast<std::size_t>(k)].layer);
    return rows;
}

TEST(RecorderList, AnyButtonStoresTheFirstRowOfAnEmptyList) {
    for (int edit : {REC_EDIT_REPLACE, REC_EDIT_ADD_AFTER, REC_EDIT_INSERT_BEFORE}) {
        Recorder r;
        // A selection of -1 is accepted here only because the list is empty; with rows present it
        // stores nothing, as AddAfterAndInsertBeforeTheSelectedRow shows.
        const RecorderEditResult result = EditRecorderList(r, -1, edit, Row(3, 50, 0, 2, 1));
        ASSERT_EQ(1, r.rpteller) << edit;
        EXPECT_EQ(50, r.rp[0].property);
        EXPECT_EQ(2, r.rp[0].defect);
        EXPECT_TRUE(result.firstRow);
        EXPECT_EQ(std::vector<int>{0}, result.stored);
        EXPECT_EQ(0, result.selected);
        EXPECT_EQ(0, result.notAdded);
    }
}

// Replacing one row by one row needs no space, so it works at the limit. An addition is counted in
// notAdded and must not move or overwrite existing rows.
TEST(RecorderList, AFullListTakesAReplaceButNoAddition) {
    Recorder r = Filled(MAX_NUM_RECORDERPARAMETERS);
    RecorderEditResult result = EditRecorderList(r, 7, REC_EDIT_REPLACE, Row(1, 11));
    EXPECT_EQ(MAX_NUM_RECORDERPARAMETERS, r.rpteller);
    EXPECT_EQ(11, r.rp[7].property);
    EXPECT_EQ(0, result.notAdded);
    const Recorder before = r;
    for (int edit : {REC_EDIT_ADD_AFTER, REC_EDIT_INSERT_BEFORE}) {
        result = EditRecorderList(r, 7, edit, Row(1, 12));
        EXPECT_EQ(1, result.notAdded) << edit;
        EXPECT_TRUE(result.stored.empty());
        EXPECT_EQ(MAX_NUM_RECORDERPARAMETERS, r.rpteller);
        EXPECT_EQ(PropertiesAndParts(before), PropertiesAndParts(r));
    }
}

TEST(RecorderList, GroupsExpandIntoTheirMembersInOrder) {
    struct Case {
        RecorderParameter choice;
        std::vector<std::pair<int, int>> rows;  // (property, layer code)
    };
    constexpr int RE = REC_LAYER_AC_REAL;
    constexpr int IM = REC_LAYER_AC_IMAGINARY;
    constexpr int BOTH = REC_LAYER_AC_BOTH;
    // Members come in a fixed order that is not always numeric: group 0 gives 1, 3, 2, 4, 5, 6 and
    // group 73 ends with 69. With both ac parts chosen, all members come first as real and then
    // again as imaginary, so group 88 gives 3 + 3 rows. The last case, property 24, is no group
    // and stays one row.
    const Case cases[] = {
        {Row(0, 0), {{1, -1}, {3, -1}, {2, -1}, {4, -1}, {5, -1}, {6, -1}}},
        {Row(1, 29), {{11, -1}, {10, -1}, {12, -1}, {13, -1}}},
        {Row(5, 101), {{102, -1}, {94, -1}, {95, -1}, {96, -1}, {97, -1}, {98, -1}, {99, -1}, {100, -1}}},
        {Row(4, 81, BOTH), {{81, RE}, {81, IM}}},
        {Row(4, 88, BOTH), {{84, RE}, {85, RE}, {86, RE}, {84, IM}, {85, IM}, {86, IM}}},
        {Row(4, 87, IM), {{83, IM}, {80, IM}, {81, IM}, {82, IM}}},
        {Row(4, 894, RE), {{893, RE}, {890, RE}, {891, RE}, {892, RE}}},
        {Row(2, 73, 1, 0, 0),
         {{60, 1},
          {61, 1},
          {62, 1},
          {63, 1},
          {64, 1},
          {65, 1},
          {66, 1},
          {67, 1},
          {68, 1},
          {70, 1},
          {71, 1},
          {72, 1},
          {69, 1}}},
        {Row(6, 122, 0), {{118, 0}, {110, 0}, {111, 0}, {112, 0}, {113, 0}, {114, 0}, {115, 0}, {116, 0}, {117, 0}}},
        {Row(1, 24), {{24, -1}}},
    };
    for (const Case& c : cases) {
        // One row of property 90 sits at index 0, so the new rows start at index 1 and the index
        // of the last one equals their number.
        Recorder r = Filled(1);
        const RecorderEditResult result = EditRecorderList(r, 0, REC_EDIT_ADD_AFTER, c.choice);
        std::vector<std::pair<int, int>> expected{{90, -1}};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(expected, PropertiesAndParts(r)) << c.choice.type << " " << c.choice.property;
        EXPECT_EQ(static_cast<int>(c.rows.size()), result.selected) << "the last member is selected";
        // Group members take over the type of the choice.
        for (int k = 1; k < r.rpteller; ++k) EXPECT_EQ(c.choice.type, r.rp[static_cast<std::size_t>(k)].type);
    }
}

TEST(RecorderList, AddAfterAndInsertBeforeTheSelectedRow) {
    Recorder r;
    // The first pass selects -1 on the empty list, and later passes select the last row, so the
    // rows end up in the order given.
    for (int p : {10, 11, 12}) EditRecorderList(r, r.rpteller - 1, REC_EDIT_ADD_AFTER, Row(1, p));
    ASSERT_EQ((std::vector<std::pair<int, int>>{{10, -1}, {11, -1}, {12, -1}}), PropertiesAndParts(r));

    // Each edit works on its own copy, so all of them start from 10, 11, 12.
    Recorder added = r;
    RecorderEditResult result = EditRecorderList(added, 1, REC_EDIT_ADD_AFTER, Row(1, 20));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{10, -1}, {11, -1}, {20, -1}, {12, -1}}), PropertiesAndParts(added));
    EXPECT_EQ(2, result.selected);

    Recorder inserted = r;
    result = EditRecorderList(inserted, 1, REC_EDIT_INSERT_BEFORE, Row(0, 0));
    EXPECT_EQ((std::vector<std::pair<int, int>>{
                  {10, -1}, {1, -1}, {3, -1}, {2, -1}, {4, -1}, {5, -1}, {6, -1}, {11, -1}, {12, -1}}),
              PropertiesAndParts(inserted));
    // Six members go in at index 1, which moves the selected row from 1 to 1 + 6 = 7.
    EXPECT_EQ(7, result.selected) << "the selected row stays selected behind the inserted ones";

    Recorder replaced = r;
    // The first member takes the place of row 1 and the other three are inserted behind it, so 3
    // rows become 6. The selection stays on the first member, unlike an addition, which selects
    // the last.
    result = EditRecorderList(replaced, 1, REC_EDIT_REPLACE, Row(1, 29));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{10, -1}, {11, -1}, {10, -1}, {12, -1}, {13, -1}, {12, -1}}),
              PropertiesAndParts(replaced));
    EXPECT_EQ(1, result.selected);

    Recorder none = r;
    // With rows in the list, -1 gives no position to add at, so nothing is stored.
    result = EditRecorderList(none, -1, REC_EDIT_ADD_AFTER, Row(1, 20));
    EXPECT_TRUE(result.stored.empty()) << "a list with rows needs a selection";
    EXPECT_EQ(PropertiesAndParts(r), PropertiesAndParts(none));
}

// 149 rows leave space for one. Group 101 has eight members: its first, 102, goes to index 149 and
// the other seven are reported in notAdded. A group is therefore not all or nothing.
TEST(RecorderList, AGroupThatDoesNotFitAddsWhatFits) {
    Recorder r = Filled(MAX_NUM_RECORDERPARAMETERS - 1);
    const RecorderEditResult result =
        EditRecorderList(r, MAX_NUM_RECORDERPARAMETERS - 2, REC_EDIT_ADD_AFTER, Row(5, 101));
    EXPECT_EQ(MAX_NUM_RECORDERPARAMETERS, r.rpteller);
    EXPECT_EQ(102, r.rp[MAX_NUM_RECORDERPARAMETERS - 1].property);
    EXPECT_EQ(7, result.notAdded);
    EXPECT_EQ(std::vector<int>{MAX_NUM_RECORDERPARAMETERS - 1}, result.stored);
}

TEST(RecorderList, RemoveAndClear) {
    Recorder r = Filled(3);
    // Both ends are tried: -1 means no selection, and 3 is one past the last row. Neither may
    // change the count.
    EXPECT_FALSE(RemoveRecorderRow(r, -1));
    EXPECT_FALSE(RemoveRecorderRow(r, 3));
    EXPECT_EQ(3, r.rpteller);
    EXPECT_TRUE(RemoveRecorderRow(r, 1));
    // The row behind the removed one moves up, leaving no gap.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{90, -1}, {92, -1}}), PropertiesAndParts(r));
    ClearRecorderList(r);
    EXPECT_EQ(0, r.rpteller);
}

TEST(RecorderList, TerminalCurrentAndCellCharacteristicsExcludeEachOther) {
    Recorder r;
    // Property 90 of type 5 is the terminal current; type 0 holds the cell characteristics.
    EditRecorderList(r, -1, REC_EDIT_ADD_AFTER, Row(5, 90));
    EditRecorderList(r, 0, REC_EDIT_ADD_AFTER, Row(0, 1));
    EXPECT_TRUE(RecorderListIncompatible(r));
    // The flags are worked out from the rows, so a type without a row, such as 1, stays at 0.
    SetRecorderTypeFlags(r);
    EXPECT_EQ(1, r.typeflag[0]);
    EXPECT_EQ(1, r.typeflag[5]);
    EXPECT_EQ(0, r.typeflag[1]);
    // Taking away either of the two rows is enough to end the conflict.
    for (int removed : {0, 1}) {
        Recorder less = r;
        RemoveRecorderRow(less, removed);
        EXPECT_FALSE(RecorderListIncompatible(less)) << removed;
    }
}

}  // namespace
