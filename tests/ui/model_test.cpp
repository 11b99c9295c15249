/*
 * Checks the panel model through its public calls: values, attributes, lists, trees, tables, text
 * boxes, saved states, callbacks and snapshots. Tests address a control by panel handle and
 * control number, change it, and read it back through an out parameter, because the return value
 * carries a status, a new index or a new handle. Start-up values, such as 5 in control 2 or the
 * item with value 20 in control 4, come from the panel resource, so the expected numbers depend on
 * it. Steps within a test build on each other, and indices shift as items are inserted or deleted.
 */
#include "tests/ui/ui_test_util.h"

using namespace ui;

TEST_F(PanelTest, NumericValuesConvertAndClampToTheirRange) {
    int i = 0;
    double d = 0.0;
    EXPECT_EQ(GetCtrlVal(panel, 2, i), UI_OK);
    EXPECT_EQ(i, 5);
    struct Case {
        int control;
        Value set;
        // Both controls are read back as double, so one column serves the int control 2 and the
        // double control 3.
        double expect;
    };
    const Case cases[] = {
        {2, 7, 7},       {2, 11, 10},   {2, -3, 0},    {2, 3.6, 4},  // int: rounded and clamped
        {3, 1.25, 1.25}, {3, 5.0, 2.0}, {3, -9, -2.0}, {3, std::string(" 0.75"), 0.75},
    };
    // Control 2 runs from 0 to 10, so 11 becomes 10, -3 becomes 0 and 3.6 rounds to 4. Control 3
    // runs from -2 to 2, and text is parsed as a number with its leading blank skipped.
    for (const auto& c : cases) {
        EXPECT_EQ(SetCtrlVal(panel, c.control, c.set), UI_OK);
        EXPECT_EQ(GetCtrlVal(panel, c.control, d), UI_OK);
        EXPECT_DOUBLE_EQ(d, c.expect) << "control " << c.control;
    }
    EXPECT_EQ(SetCtrlVal(panel, 3, "abc"), UI_ERR_BAD_VALUE);
    EXPECT_EQ(SetCtrlVal(panel, 99, 1), UI_ERR_BAD_CONTROL);
    EXPECT_EQ(SetCtrlVal(9999, 2, 1), UI_ERR_BAD_PANEL);
    // Narrowing the range moves the value into it; the default comes back with DefaultCtrl.
    SetCtrlVal(panel, 2, 9);
    // The stored 9 is above the new maximum and drops to 6 at once, with no further set. The
    // default 5 still fits the narrower range, so DefaultCtrl brings it back unaltered.
    EXPECT_EQ(SetCtrlAttribute(panel, 2, ATTR_MAX_VALUE, 6), UI_OK);
    GetCtrlVal(panel, 2, i);
    EXPECT_EQ(i, 6);
    DefaultCtrl(panel, 2);
    GetCtrlVal(panel, 2, i);
    EXPECT_EQ(i, 5);
}

TEST_F(PanelTest, RingValueIsItsCurrentItemsValue) {
    int v = 0, index = -1;
    GetCtrlVal(panel, 4, v);
    EXPECT_EQ(v, 20);  // the resource's start-up value picks the item
    // The items hold 10, 20 and 30, so setting 30 selects index 2. Setting a ring chooses an item
    // and does not store a free number.
    EXPECT_EQ(SetCtrlVal(panel, 4, 30), UI_OK);
    GetCtrlIndex(panel, 4, index);
    EXPECT_EQ(index, 2);
    // 25 lies between two items; a ring needs an exact match and does not move to the nearest one.
    EXPECT_EQ(SetCtrlVal(panel, 4, 25), UI_ERR_NOT_FOUND);
    GetCtrlIndex(panel, 4, index);
    EXPECT_EQ(index, 2);  // unchanged
    SetCtrlIndex(panel, 4, 0);
    GetCtrlVal(panel, 4, v);
    EXPECT_EQ(v, 10);
    std::string s;
    // Control 5 has text values that differ from its labels: item 0 has the value "um" and shows
    // the micro sign followed by "m".
    GetCtrlVal(panel, 5, s);
    EXPECT_EQ(s, "um");
    GetLabelFromIndex(panel, 5, 0, s);
    EXPECT_EQ(s, "\xB5m");  // UTF-8 in the file, Windows-1252 in the model
    // The search goes by value, not by label, and leaves the current item alone.
    EXPECT_EQ(GetIndexFromValue(panel, 5, index, Value(std::string("nm"))), UI_OK);
    EXPECT_EQ(index, 1);
}

TEST_F(PanelTest, AttributesKnownAndUnknown) {
    int i = -1;
    std::string s;
    GetCtrlAttributeInt(panel, 12, ATTR_VISIBLE, i);
    EXPECT_EQ(i, 0);
    GetCtrlAttributeInt(panel, 12, ATTR_DIMMED, i);
    EXPECT_EQ(i, 1);
    GetCtrlAttributeInt(panel, 12, ATTR_CTRL_MODE, i);
    EXPECT_EQ(i, CTRL_INDICATOR);
    GetCtrlAttributeInt(panel, 3, ATTR_FORMAT, i);
    EXPECT_EQ(i, FORMAT_SCIENTIFIC);
    GetCtrlAttributeString(panel, 13, ATTR_ON_TEXT, s);
    EXPECT_EQ(s, "yes");
    EXPECT_EQ(SetCtrlAttribute(panel, 3, ATTR_LABEL_TEXT, std::string("V (\xB5V)")), UI_OK);
    GetCtrlAttributeString(panel, 3, ATTR_LABEL_TEXT, s);
    EXPECT_EQ(s, "V (\xB5V)");
    // A colour has to be a number. An attribute the model knows is checked for type, unlike the
    // unknown numbers below.
    EXPECT_EQ(SetCtrlAttribute(panel, 3, ATTR_TEXT_COLOR, std::string("red")), UI_ERR_BAD_VALUE);
    // Unknown numbers are accepted, kept and otherwise ignored; one never set reads as an error.
    for (int attr : {551, 1147, 1151, 1180, 1301, 1302, 1531, 1500}) {
        EXPECT_EQ(SetCtrlAttribute(panel, 2, attr, 1), UI_OK) << attr;
        EXPECT_EQ(GetCtrlAttributeInt(panel, 2, attr, i), UI_OK);
        EXPECT_EQ(i, 1);
    }
    EXPECT_EQ(GetCtrlAttributeInt(panel, 2, 4321, i), UI_ERR_BAD_ATTRIBUTE);
    // Panels accept an unknown attribute number in the same way as controls.
    EXPECT_EQ(SetPanelAttribute(panel, 1234, 5), UI_OK);
    // A numeric control switched to int keeps a rounded value.
    SetCtrlVal(panel, 3, 1.6);
    EXPECT_EQ(SetCtrlAttribute(panel, 3, ATTR_DATA_TYPE, static_cast<int>(DataType::Int)), UI_OK);
    // Reading into a Value shows the stored type; reading into a double would convert and hide
    // whether the control now holds an int. Here 1.6 has become the int 2.
    Value v;
    GetCtrlVal(panel, 3, v);
    ASSERT_TRUE(std::holds_alternative<int>(v));
    EXPECT_EQ(std::get<int>(v), 2);
}

TEST_F(PanelTest, PanelAttributesAndVisibility) {
    Value v;
    GetPanelAttribute(panel, PATTR_VISIBLE, v);
    EXPECT_EQ(std::get<int>(v), 0);  // panels start hidden
    EXPECT_EQ(GetPanelTitle(panel), "Test \xB5 panel");
    SetPanelAttribute(panel, PATTR_LEFT, AUTO_CENTER);
    GetPanelAttribute(panel, PATTR_LEFT, v);
    // The constant is kept as it was set and is not replaced by a computed position. std::get<int>
    // would throw if the attribute held another type.
    EXPECT_EQ(std::get<int>(v), AUTO_CENTER);
    // The resource number ties a panel to the resource it was loaded from, so it cannot be set as
    // an attribute and stays 7.
    EXPECT_EQ(SetPanelAttribute(panel, PATTR_RESOURCE_NUMBER, 3), UI_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(PanelResourceNumber(panel), 7);
    DisplayPanel(panel);
    GetPanelAttribute(panel, PATTR_VISIBLE, v);
    EXPECT_EQ(std::get<int>(v), 1);
    EXPECT_EQ(PanelControls(panel).size(), 12u);
    // Control numbers need not start at 1: the first control of this panel is number 2.
    EXPECT_EQ(PanelControls(panel).front(), 2);
}

TEST_F(PanelTest, ListsKeepEscapesAndCheckMarks) {
    const std::string sep = std::string(1, LIST_ESC) + "m-";
    // A colour mark is the escape character, "fg" or "bg", and six hex digits in either case. The
    // parser must stop after six, because the "c" that begins "curve" is a hex digit too.
    const std::string coloured = std::string(1, LIST_ESC) + "fgFF0000" + LIST_ESC + "bg00ff00curve";
    // Index -1 appends, and the result is the index the new item received.
    EXPECT_EQ(InsertListItem(panel, 6, -1, "a", 1), 0);
    EXPECT_EQ(InsertListItem(panel, 6, -1, coloured, 2), 1);
    // Inserting at 1 pushes the coloured item to index 2, where it is read back below with its
    // escapes intact.
    EXPECT_EQ(InsertListItem(panel, 6, 1, sep, 3), 1);  // before "coloured"
    EXPECT_EQ(InsertListItem(panel, 6, 9, "x", 4), UI_ERR_BAD_INDEX);
    int n = 0, checked = -1, index = -1;
    GetNumListItems(panel, 6, n);
    EXPECT_EQ(n, 3);
    std::string label;
    GetLabelFromIndex(panel, 6, 2, label);
    EXPECT_EQ(label, coloured);
    ListLabel parts = ParseListLabel(label);
    EXPECT_EQ(parts.text, "curve");
    EXPECT_EQ(parts.textColor, 0xFF0000);
    EXPECT_EQ(parts.background, 0x00FF00);
    EXPECT_TRUE(ParseListLabel(sep).separator);
    CheckListItem(panel, 6, 2, 1);
    IsListItemChecked(panel, 6, 2, checked);
    EXPECT_EQ(checked, 1);
    SetCtrlIndex(panel, 6, 2);
    // Removes one item from index 0. The current item was at 2, so its index has to fall to 1 to
    // keep naming the same item.
    DeleteListItem(panel, 6, 0, 1);  // the current item moves up with the list
    GetCtrlIndex(panel, 6, index);
    EXPECT_EQ(index, 1);
    // The replaced item is the current one, so the control's value becomes the new item's 7.
    ReplaceListItem(panel, 6, 1, "b", 7);
    int v = 0;
    GetCtrlVal(panel, 6, v);
    EXPECT_EQ(v, 7);
    // A count of -1 deletes from the given index to the end. With no items left the current index
    // is -1, and reading the value then fails instead of returning a leftover number.
    DeleteListItem(panel, 6, 0, -1);
    GetCtrlIndex(panel, 6, index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(GetCtrlVal(panel, 6, v), UI_ERR_BAD_INDEX);
}

TEST_F(PanelTest, TreeInDepthFirstOrder) {
    // Two layers; the first has a defect with two levels.
    int l0 = InsertTreeItem(panel, 7, TREE_TOP, -1, "layer 1", 0);
    // An insert returns the item's position in depth-first order at that moment. "layer 2" gets 1
    // here, but the three items inserted later under "layer 1" push it to 4, so l1 must not be
    // used as an index after them.
    int l1 = InsertTreeItem(panel, 7, TREE_NEXT_SIBLING, l0, "layer 2", 36);
    // The first child lands directly after its parent, at index 1; the two levels then follow at 2
    // and 3.
    int d0 = InsertTreeItem(panel, 7, TREE_FIRST_CHILD, l0, "defect 1", 1);
    int m0 = InsertTreeItem(panel, 7, TREE_FIRST_CHILD, d0, "level 1", 2);
    int m1 = InsertTreeItem(panel, 7, TREE_NEXT_SIBLING, m0, "level 2", 3);
    CheckListItem(panel, 7, m1, 1);
    EXPECT_EQ(l0, 0);
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(m1, 3);
    // The order is layer 1, defect 1, level 1, level 2, layer 2: each item comes before its
    // children, and they come before its next sibling.
    const int expectValues[] = {0, 1, 2, 3, 36};
    for (int i = 0; i < 5; ++i) {
        int v = -1;
        GetTreeItemValue(panel, 7, i, v);
        EXPECT_EQ(v, expectValues[i]) << i;
    }
    int index = -1, parent = -2;
    EXPECT_EQ(GetTreeItemFromValue(panel, 7, 36, false, index), UI_OK);
    EXPECT_EQ(index, 4);
    // The true flag limits the search to checked items. The value 2 exists but is not checked, so
    // it is not found, while 3 was checked through m1.
    EXPECT_EQ(GetTreeItemFromValue(panel, 7, 2, true, index), UI_ERR_NOT_FOUND);
    EXPECT_EQ(GetTreeItemFromValue(panel, 7, 3, true, index), UI_OK);
    EXPECT_EQ(index, 3);
    GetTreeItemParent(panel, 7, 3, parent);
    EXPECT_EQ(parent, 1);
    GetTreeItemParent(panel, 7, 4, parent);
    // A top-level item reports -1 as its parent. In the same way, passing -1 to
    // GetTreeItemChildren below asks for the top-level items.
    EXPECT_EQ(parent, -1);
    std::vector<int> children;
    GetTreeItemChildren(panel, 7, 1, children);
    // Only direct children are listed: defect 1 has items 2 and 3, and the top level has 0 and 4
    // without anything nested in between.
    EXPECT_EQ(children, (std::vector<int>{2, 3}));
    GetTreeItemChildren(panel, 7, -1, children);
    EXPECT_EQ(children, (std::vector<int>{0, 4}));
    SetTreeItemLabelColor(panel, 7, 2, 0xFF0000);
    int color = 0;
    GetTreeItemLabelColor(panel, 7, 2, color);
    EXPECT_EQ(color, 0xFF0000);
    SetTreeActiveItem(panel, 7, 4);
    // The count of 1 stands for one item with its whole subtree, so indices 0 to 3 all go. The
    // active item at 4 becomes index 0.
    DeleteListItem(panel, 7, 0, 1);  // a layer goes with its defect and levels
    int n = 0;
    GetNumListItems(panel, 7, n);
    EXPECT_EQ(n, 1);
    GetTreeActiveItem(panel, 7, index);
    EXPECT_EQ(index, 0);
}

TEST_F(PanelTest, TablesAreOneBased) {
    int rows = 0, cols = 0;
    GetNumTableRows(panel, 8, rows);
    GetNumTableColumns(panel, 8, cols);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(SetTableCellVal(panel, 8, 1, 1, 1.5), UI_OK);
    EXPECT_EQ(SetTableCellVal(panel, 8, 2, 3, std::string("x")), UI_OK);
    // Row 0 is refused rather than taken as the first row, and row 3 lies beyond the two rows of
    // the table.
    EXPECT_EQ(SetTableCellVal(panel, 8, 0, 1, 1.0), UI_ERR_BAD_INDEX);
    EXPECT_EQ(SetTableCellVal(panel, 8, 3, 1, 1.0), UI_ERR_BAD_INDEX);
    InsertTableRows(panel, 8, 1, 2);  // two rows before the first
    GetNumTableRows(panel, 8, rows);
    EXPECT_EQ(rows, 4);
    Value v;
    // Two rows went in ahead of row 1, so the 1.5 stored there is now in row 3.
    GetTableCellVal(panel, 8, 3, 1, v);
    EXPECT_EQ(std::get<double>(v), 1.5);
    // Deletes rows 1 to 3, the two new ones and the one with 1.5. The old row 2 had moved to 4 and
    // is row 1 again, with "x" still in column 3.
    DeleteTableRows(panel, 8, 1, 3);
    GetTableCellVal(panel, 8, 1, 3, v);
    EXPECT_EQ(std::get<std::string>(v), "x");
    EXPECT_EQ(SetTableColumnFormat(panel, 8, 2, FORMAT_SCIENTIFIC, 4), UI_OK);
    int f = 0, p = 0;
    GetTableColumnFormat(panel, 8, 2, f, p);
    EXPECT_EQ(f, FORMAT_SCIENTIFIC);
    EXPECT_EQ(p, 4);
    // As in a list, a count of -1 removes everything from the given row on.
    DeleteTableRows(panel, 8, 1, -1);
    GetNumTableRows(panel, 8, rows);
    EXPECT_EQ(rows, 0);
    // A table never grows beyond its capacity; the request is refused and nothing changes.
    EXPECT_EQ(InsertTableRows(panel, 8, -1, 2147483647), UI_ERR_BAD_VALUE);
    // Row -1 appends. The request succeeds, so the refused one before it left the table usable.
    EXPECT_EQ(InsertTableRows(panel, 8, -1, 3), UI_OK);
    EXPECT_EQ(SetNumTableColumns(panel, 8, 2147483647), UI_ERR_BAD_VALUE);
    GetNumTableRows(panel, 8, rows);
    GetNumTableColumns(panel, 8, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 3);
    // The row plus the count does not fit in an int, so the count has to be limited to the rows
    // that remain, here 2 and 3, without adding the two first.
    EXPECT_EQ(DeleteTableRows(panel, 8, 2, 2147483647), UI_OK);  // more than there are: the rest
    GetNumTableRows(panel, 8, rows);
    EXPECT_EQ(rows, 1);
}

TEST_F(PanelTest, TextBoxLinesOffsetsAndSelection) {
    int n = 0;
    GetNumTextBoxLines(panel, 9, n);
    EXPECT_EQ(n, 2);
    ResetTextBox(panel, 9, "Defect 1\n");  // a final line end leaves an empty last line
    GetNumTextBoxLines(panel, 9, n);
    EXPECT_EQ(n, 2);
    InsertTextBoxLine(panel, 9, 2, "chargetype: acceptor");
    InsertTextBoxLine(panel, 9, -1, "end");
    ReplaceTextBoxLine(panel, 9, 1, "blank no more");
    std::string text;
    GetCtrlVal(panel, 9, text);
    EXPECT_EQ(text, "Defect 1\nblank no more\nchargetype: acceptor\nend");
    SetCtrlVal(panel, 9, " and more");  // appends, as a text box does
    GetTextBoxLine(panel, 9, 3, text);
    EXPECT_EQ(text, "end and more");
    int line = -1;
    const std::pair<int, int> offsets[] = {{0, 0}, {8, 0}, {9, 1}, {22, 1}, {23, 2}};
    for (auto [offset, expect] : offsets) {
        GetTextBoxLineIndexFromOffset(panel, 9, offset, line);
        EXPECT_EQ(line, expect) << offset;
    }
    DeleteTextBoxLine(panel, 9, 0);
    GetTextBoxLine(panel, 9, 0, text);
    EXPECT_EQ(text, "blank no more");
    EXPECT_EQ(GetTextBoxLine(panel, 9, 9, text), UI_ERR_BAD_INDEX);
    SetTextBoxSelection(panel, 9, 2, 1000);
    int start = 0, length = 0;
    GetTextBoxSelection(panel, 9, start, length);
    EXPECT_EQ(start, 2);
    // The three remaining lines have 13, 20 and 12 characters, and two line ends make 47. A
    // selection of 1000 characters from offset 2 is therefore cut to 45.
    EXPECT_EQ(start + length, 47);  // cut at the end of the text
    ResetTextBox(panel, 9, "");
    GetNumTextBoxLines(panel, 9, n);
    // Empty text counts as no lines at all, although a single line end at the end of a text adds
    // an empty line.
    EXPECT_EQ(n, 0);
}

TEST_F(PanelTest, DuplicateIsDeepAndDiscardForgets) {
    SetCtrlVal(panel, 2, 3);
    InsertListItem(panel, 6, -1, "a", 1);
    int copy = DuplicatePanel(0, panel, "Copy", AUTO_CENTER, AUTO_CENTER);
    ASSERT_GT(copy, panel);
    EXPECT_EQ(GetPanelTitle(copy), "Copy");
    // Changing the value and clearing the list in the copy must leave the original at 3 with its
    // one item; that is what makes the duplicate a deep one.
    SetCtrlVal(copy, 2, 8);
    ClearListCtrl(copy, 6);
    int v = 0, n = 0;
    GetCtrlVal(panel, 2, v);
    EXPECT_EQ(v, 3);
    GetNumListItems(panel, 6, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(PanelResourceNumber(copy), 7);
    EXPECT_EQ(AllPanels(), (std::vector<int>{panel, copy}));
    // The first argument is the parent and the second the panel to copy, so this copy becomes a
    // child of its own source.
    int child = DuplicatePanel(panel, panel, "", 0, 0);
    EXPECT_EQ(GetPanelParent(child), panel);
    // The child is missing here because only panels without a parent are listed.
    EXPECT_EQ(TopLevelPanels(), (std::vector<int>{panel, copy}));
    EXPECT_EQ(DiscardPanel(copy), UI_OK);
    EXPECT_FALSE(PanelExists(copy));
    EXPECT_EQ(SetCtrlVal(copy, 2, 1), UI_ERR_BAD_PANEL);
    int again = DuplicatePanel(panel);
    EXPECT_GT(again, child);  // handles are not reused
    DiscardPanel(panel);
    EXPECT_FALSE(PanelExists(child));  // a child goes with its parent
}

TEST_F(PanelTest, PanelStatesInMemoryAndInAFile) {
    SetCtrlVal(panel, 3, 1.5);
    SetCtrlVal(panel, 4, 10);
    SetCtrlVal(panel, 12, "\xB5 state");
    InsertListItem(panel, 6, -1, "kept", 4);
    ResetTextBox(panel, 9, "saved");
    SetTableCellVal(panel, 8, 2, 2, 9.0);
    std::string file = dir.file("Panel.state");
    // An empty file name keeps the state in memory, while the next call writes the same state to a
    // file under the same index.
    EXPECT_EQ(SavePanelState(panel, "", 3), UI_OK);
    EXPECT_EQ(SavePanelState(panel, file, 3), UI_OK);
    SetCtrlVal(panel, 3, -1.0);
    EXPECT_EQ(SavePanelState(panel, file, 4), UI_OK);  // a second index in the same file
    // The first pass recalls from memory, the second from the file. Each pass overwrites the
    // controls first, so a recall that did nothing could not pass on values left by the other.
    for (const std::string& f : {std::string(), file}) {
        SetCtrlVal(panel, 3, 0.0);
        SetCtrlVal(panel, 4, 30);
        SetCtrlVal(panel, 12, "other");
        ClearListCtrl(panel, 6);
        ResetTextBox(panel, 9, "x");
        SetTableCellVal(panel, 8, 2, 2, 0.0);
        ASSERT_EQ(RecallPanelState(panel, f, 3), UI_OK);
        double d = 0;
        int ring = 0, n = 0;
        std::string s, t;
        Value cell;
        GetCtrlVal(panel, 3, d);
        GetCtrlVal(panel, 4, ring);
        GetCtrlVal(panel, 12, s);
        GetNumListItems(panel, 6, n);
        GetCtrlVal(panel, 9, t);
        GetTableCellVal(panel, 8, 2, 2, cell);
        EXPECT_EQ(d, 1.5);
        EXPECT_EQ(ring, 10);
        EXPECT_EQ(s, "\xB5 state");
        EXPECT_EQ(n, 1);
        EXPECT_EQ(t, "saved");
        EXPECT_EQ(std::get<double>(cell), 9.0);
    }
    // Index 4 was saved while control 3 held -1.0. Getting that back, after index 3 gave 1.5,
    // shows that the second save added a state to the file and did not replace the first.
    RecallPanelState(panel, file, 4);
    double d = 0;
    GetCtrlVal(panel, 3, d);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(RecallPanelState(panel, file, 5), UI_ERR_NOT_FOUND);
    EXPECT_EQ(RecallPanelState(panel, "", 5), UI_ERR_NOT_FOUND);
    // A file that cannot be parsed gives UI_ERR_IO, which sets it apart from a readable file
    // without the wanted index.
    EXPECT_EQ(RecallPanelState(panel, dir.write("bad.state", "{ not json"), 3), UI_ERR_IO);
}

TEST_F(PanelTest, NamedStatesInMemoryAreKeptApartAndWriteNoFile) {
    const std::filesystem::path before = std::filesystem::current_path();
    // Working inside the temporary directory means that a file written under a relative name such
    // as "First.panel" would appear in the listing compared at the end.
    std::filesystem::current_path(dir.file(""));
    const auto files = [] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
            names.push_back(e.path().filename().string());
        return names;
    };
    const std::vector<std::string> filesBefore = files();
    SetCtrlVal(panel, 3, 1.5);
    EXPECT_EQ(SavePanelState(panel, StateInMemory{"First.panel"}, 2), UI_OK);
    SetCtrlVal(panel, 3, 0.5);
    EXPECT_EQ(SavePanelState(panel, StateInMemory{"Second.panel"}, 2), UI_OK);
    // Three states now share index 2, held apart by name: 1.5 in the first, 0.5 in the second and
    // 0.5 in the unnamed one.
    EXPECT_EQ(SavePanelState(panel, "", 2), UI_OK);  // the unnamed memory state of the panel
    SetCtrlVal(panel, 3, 1.0);
    // An in-memory state needs a name, and its index must not be negative; both are refused before
    // anything is stored.
    EXPECT_EQ(SavePanelState(panel, StateInMemory{""}, 2), UI_ERR_BAD_INDEX);
    EXPECT_EQ(SavePanelState(panel, StateInMemory{"First.panel"}, -1), UI_ERR_BAD_INDEX);
    double d = 0;
    ASSERT_EQ(RecallPanelState(panel, StateInMemory{"First.panel"}, 2), UI_OK);
    GetCtrlVal(panel, 3, d);
    EXPECT_EQ(d, 1.5);
    ASSERT_EQ(RecallPanelState(panel, StateInMemory{"Second.panel"}, 2), UI_OK);
    GetCtrlVal(panel, 3, d);
    EXPECT_EQ(d, 0.5);
    SetCtrlVal(panel, 3, 0.0);
    EXPECT_EQ(RecallPanelState(panel, StateInMemory{"First.panel"}, 3), UI_ERR_NOT_FOUND);
    EXPECT_EQ(RecallPanelState(panel, StateInMemory{"Third.panel"}, 2), UI_ERR_NOT_FOUND);
    GetCtrlVal(panel, 3, d);
    EXPECT_EQ(d, 0.0);  // a state not found changes nothing
    // A copy of the panel recalls a state saved from the panel.
    const int copy = DuplicatePanel(panel);
    ASSERT_EQ(RecallPanelState(copy, StateInMemory{"Second.panel"}, 2), UI_OK);
    GetCtrlVal(copy, 3, d);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(files(), filesBefore);
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(before);
    ResetModel();
    // ResetModel removes the panels as well, so the stale handle is reported before the name is
    // looked up.
    EXPECT_EQ(RecallPanelState(panel, StateInMemory{"First.panel"}, 2), UI_ERR_BAD_PANEL);
}

TEST_F(PanelTest, RunTimeControlsAndCallbacks) {
    NewControl spec;
    spec.kind = ControlKind::TextMessage;
    spec.label = "file";
    int id = NewCtrl(panel, spec);
    // The highest control number in the panel is 13, and the new control gets the next one.
    EXPECT_EQ(id, 14);
    EXPECT_EQ(GetControlKind(panel, id), ControlKind::TextMessage);
    EXPECT_EQ(DiscardCtrl(panel, id), UI_OK);
    EXPECT_FALSE(ControlExists(panel, id));
    int other = LoadPanel(0, dir.file("test.json"), 8);
    // The returned number belongs to the target panel, so it is used together with other and not
    // with panel.
    int g = DuplicateCtrl(panel, 10, other, "copy", 5, 5);
    EXPECT_EQ(GetControlKind(other, g), ControlKind::Graph);

    static int seen = 0;
    static void* seenData = nullptr;
    auto cb = [](int, int control, int event, void* data, int, int) {
        // Packs both arguments into one number: 201 means control 2 with event 1, and 702 means
        // control 7 with event 2.
        seen = control * 100 + event;
        seenData = data;
        return 0;
    };
    int token = 0;
    InstallCtrlCallback(panel, 2, cb, &token);
    DispatchControlEvent(panel, 2, EVENT_COMMIT);
    EXPECT_EQ(seen, 201);
    EXPECT_EQ(seenData, &token);
    // A callback named in the resource is found once it is registered, even after loading.
    seen = 0;
    // The resource gives control 7 a callback name that nobody has registered yet. The dispatch
    // returns 0 and calls nothing.
    EXPECT_EQ(DispatchControlEvent(panel, 7, EVENT_COMMIT), 0);
    EXPECT_EQ(seen, 0);
    RegisterControlCallback("not_registered_yet", cb);
    DispatchControlEvent(panel, 7, EVENT_VAL_CHANGED);
    EXPECT_EQ(seen, 702);
    // Registration goes by name and not by panel, so the entry is withdrawn here rather than left
    // for panels loaded later.
    RegisterControlCallback("not_registered_yet", nullptr);
}

// The kept copy of the model brings back values, items, table cells and text of every panel, drops
// a panel made after it and brings back one discarded after it; ResetModel forgets it.
TEST_F(PanelTest, ASnapshotRestoresEveryPanelAsItWas) {
    SetCtrlVal(panel, 3, 1.25);
    KeepModelSnapshot();
    SetCtrlVal(panel, 3, -1.5);
    SetCtrlIndex(panel, 4, 0);
    InsertListItem(panel, 6, -1, "added", 1);
    SetTableCellVal(panel, 8, 1, 1, 7.0);
    ResetTextBox(panel, 9, "other");
    // Made after the snapshot, so the restore has to remove this panel and not merely reset the
    // ones it knows.
    const int later = DuplicatePanel(panel);
    ASSERT_GT(later, 0);
    RestoreModelSnapshot();
    double d = 0.0;
    int index = -1, items = -1;
    GetCtrlVal(panel, 3, d);
    EXPECT_EQ(d, 1.25);
    GetCtrlIndex(panel, 4, index);
    // Back to the resource's start-up item with value 20, which was current when the snapshot was
    // taken.
    EXPECT_EQ(index, 1);
    GetNumListItems(panel, 6, items);
    EXPECT_EQ(items, 0);
    Value cell;
    GetTableCellVal(panel, 8, 1, 1, cell);
    // The cell's start-up content is not assumed; it is enough that the 7.0 written after the
    // snapshot is gone. The type is tested first because std::get throws on another one.
    EXPECT_FALSE(std::holds_alternative<double>(cell) && std::get<double>(cell) == 7.0);
    std::string text;
    GetCtrlVal(panel, 9, text);
    EXPECT_EQ(text, "line one\nline two");
    EXPECT_FALSE(PanelExists(later));
    // Restored twice: the copy stays as it was.
    DiscardPanel(panel);
    RestoreModelSnapshot();
    // The discarded panel returns under its old handle, so handles held by callers work again.
    EXPECT_TRUE(PanelExists(panel));
    ResetModel();
    RestoreModelSnapshot();
    EXPECT_FALSE(PanelExists(panel));
}
