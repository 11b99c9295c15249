// The navigator: the tree of the open requests, choosing an item from it, accept-all and
// cancel-all through the nested editing loops, the keys F1 and F2 and the reset.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/editor/navigator_fixture.h"

namespace {

using navtest::EditorNavigator;
using Navigator = EditorNavigator;

// One item as read back from the tree control, so that the tests check what is displayed and not
// the table that MakeBlueButtonTree fills.
struct TreeRow {
    std::string label;
    int level;
    int value;
    int color;
};

// Reads the items by index in display order: an item's children follow it directly with a higher
// level.
std::vector<TreeRow> Tree() {
    std::vector<TreeRow> rows;
    int count = 0;
    ui::GetNumListItems(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, count);
    for (int i = 0; i < count; ++i) {
        TreeRow r;
        ui::GetLabelFromIndex(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, i, r.label);
        ui::GetTreeItemLevel(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, i, r.level);
        ui::GetTreeItemValue(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, i, r.value);
        ui::GetTreeItemLabelColor(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, i, r.color);
        rows.push_back(r);
    }
    return rows;
}

// Short layer and interface labels are filled up to 65 characters: "Layer 1: window" has 15 and
// gets 50 spaces. The text must not be longer than 65, as the unsigned subtraction would wrap
// around.
std::string Padded(const std::string& text) { return text + std::string(65 - text.size(), ' '); }

// Expected on layer items and on the headers below them; defects, parameters and interfaces keep
// colour 0.
constexpr int kRed = 0xFF0000;

// A layer with an open defect and an open graded parameter, the interface to its right, then the
// next layer opened on top.
class NavigatorTree : public EditorNavigator {
protected:
    // The order of these calls fixes the stack indices used in the tests: each opening goes in at
    // index 0 and moves the earlier ones down, so layer 1 ends at index 4 and layer 2 at index 0.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EditorNavigator::SetUp());
        ASSERT_EQ(OpenLayer(0), 0);
        ASSERT_EQ(OpenDefect(0, 0), 0);
        ASSERT_EQ(OpenParameter(0, 10), 0);
        ASSERT_EQ(OpenInterface(0), 0);
        ASSERT_EQ(OpenLayer(1), 0);
    }
};

TEST_F(NavigatorTree, ShowsEachLayerWithItsHeadersThenTheInterfaceThenTheNextLayer) {
    TreeItemTable table;
    // Filled with -1 so that an entry the tree building does not bind can be told from one bound
    // to stack index 0.
    table.fill(-1);
    // The result is a position in the tree, not in the stack: the request on top, layer 2, is the
    // last of seven items and so gives 6.
    const int top = MakeBlueButtonTree(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, table);
    const std::vector<TreeRow> rows = Tree();
    // The headers carry the value of their layer, not that of the items below them, so a header
    // cannot be mistaken for a defect or a parameter when an item is looked up by its type.
    const std::vector<std::tuple<std::string, int, int, int>> expected = {
        {Padded("Layer 1: window"), 0, INPUT_LAYER, kRed},
        {"Bulk Defect", 1, INPUT_LAYER, kRed},
        {"Defect 1", 2, INPUT_BULKDEFECT, 0},
        {"Graded Parameter", 1, INPUT_LAYER, kRed},
        {"band gap Eg(y)", 2, INPUT_PARAMETER, 0},
        {Padded("Interface 1/2: front iface"), 0, INPUT_INTERFACE, 0},
        {Padded("Layer 2: absorber"), 0, INPUT_LAYER, kRed},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(rows[i].label, std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].level, std::get<1>(expected[i]));
        EXPECT_EQ(rows[i].value, std::get<2>(expected[i]));
        EXPECT_EQ(rows[i].color, std::get<3>(expected[i]));
    }
    // Stack from the top: layer 2, interface 1, graded parameter, defect, layer 1; headers are
    // bound to their layer's request.
    const std::vector<int> bound = {4, 4, 3, 4, 2, 1, 0};
    // The table leads from the tree position to the stack index: item 2, "Defect 1", is bound to
    // entry 3, the second request that was opened.
    for (std::size_t i = 0; i < bound.size(); ++i) EXPECT_EQ(table[i], bound[i]) << "item " << i;
    EXPECT_EQ(table[7], -1);
    EXPECT_EQ(top, 6);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NavigatorTree, AnOverlongNameIsCutAndANewLayerIsNamedSo) {
    // The label takes the name from zonnecel, not from the edit copy or the store, so the long
    // name has to be put there.
    zonnecel.layer[1].name = std::string(80, 'x');
    // The store now calls layer 1 new while its request on the stack still has the type
    // INPUT_LAYER. The types disagree, so neither the layer item nor its two headers find their
    // request.
    current_layers[0].newLayer = 1;
    TreeItemTable table;
    table.fill(-1);
    MakeBlueButtonTree(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, table);
    const std::vector<TreeRow> rows = Tree();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].label, Padded("New layer 1: window"));
    EXPECT_EQ(rows[0].value, INPUT_NEWLAYER);
    // "Layer 2: " takes 9 characters, which leaves 56 of the 80 for the name: 9 + 56 = 65, the
    // width to which short labels are padded.
    EXPECT_EQ(rows[6].label, "Layer 2: " + std::string(56, 'x'));
    // The new layer's request is not on the stack: its item is bound to nothing, after a message.
    EXPECT_EQ(table[0], -1);
    EXPECT_EQ(Messages().size(), 3u);  // the layer item and its two headers
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text.
    for (const std::string& m : Messages())
        EXPECT_EQ(m.rfind("Editor panel not found among the open ones: Inputtypes do not agree", 0), 0u) << m;
}

// With no request open the tree has no item for the top of the stack: the message says so in its
// title, the text names the stack's first entry.
TEST_F(Navigator, ATreeWithoutItsTopItemSaysSo) {
    TreeItemTable table;
    table.fill(-1);
    // A negative result stands for "no current item"; it cannot be confused with a tree position,
    // which starts at 0.
    EXPECT_LT(MakeBlueButtonTree(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, table), 0);
    ASSERT_EQ(Messages().size(), 1u);
    // Only the fixed beginning is compared; the printed stack entry that follows it is left open.
    EXPECT_EQ(Messages()[0].rfind("Navigation tree has no current item: Item on top of stack not found ; stack[0] = ", 0), 0u)
        << Messages()[0];
}

// The top request is a layer and the chosen item an interface. A choice of another type is only
// for looking: the panel appears dimmed and the top request stays the one being edited.
TEST_F(NavigatorTree, ChoosingAnItemOfAnotherTypeShowsItDimmedAndKeepsTheOrder) {
    const auto before = service_stack;
    ChooseTreeItem(INPUT_INTERFACE);
    BlueButton(layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    // An empty script proves that the navigator really took the choice; without this check the
    // unchanged stack below could also mean that nothing was chosen.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(service_stack, before);
    EXPECT_TRUE(Visible(ifpanelhandle));
    EXPECT_TRUE(Dimmed(ifpanelhandle));
    // The navigator has removed its own popup by the time the callback returns.
    EXPECT_EQ(ui::TopPopup(), 0);
}

TEST_F(NavigatorTree, ChoosingAnItemOfTheTopsTypeShowsItLiveOnTop) {
    ChooseTreeItem(INPUT_LAYER);  // the first layer
    BlueButton(cellpanelhandle, CELLPANEL_NAVIGATOR, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    // Numbers in an entry count from 1, and 0 stands where an item has no such part, so this is
    // the layer with index 0.
    EXPECT_EQ(service_stack[0], (ServiceStackEntry{INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(service_stack[1], (ServiceStackEntry{INPUT_INTERFACE, 0, 0, 0, 0, 1, 0, 0}));
    // The chosen entry and the top one change places. Had the others moved down instead, layer 2
    // would now be at index 1, where the interface still is.
    EXPECT_EQ(service_stack[4], (ServiceStackEntry{INPUT_LAYER, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Dimmed(layerdefpanelhandle));
    // The edit buffer must follow the panel: it held layer 2 until the choice brought layer 1 to
    // the top.
    EXPECT_EQ(current_layer.name, "window");
    // The navigator buttons are as they were before the click.
    EXPECT_EQ(CtrlInt(cellpanelhandle, CELLPANEL_NAVIGATOR, ui::ATTR_DIMMED), 0);
}

// The closing events are only queued, not handled, so the test can read them back in the order in
// which the nested editing loops would receive them.
TEST_F(Navigator, AcceptAllQueuesOneClosingEventPerRequestNewestFirst) {
    ASSERT_EQ(OpenLayer(1), 0);
    ASSERT_EQ(OpenDefect(1, 0), 0);
    ASSERT_EQ(OpenNt(1, 0), 0);
    BlueButtonExitAllRequests(1);
    std::vector<std::tuple<int, int, int>> events;
    int panel = 0, control = 0;
    // Reads without waiting until the queue is empty, which also leaves nothing behind for the
    // second half of the test.
    for (int e = ui::GetUserEvent(false, panel, control); e != ui::EVENT_NONE;
         e = ui::GetUserEvent(false, panel, control))
        events.emplace_back(e, panel, control);
    // Three requests give four events: one for the navigator's own panel, then one per request
    // from stack index 0 downwards. The first is on the cancel-all control although everything is
    // being accepted.
    const std::vector<std::tuple<int, int, int>> expected = {
        {2000, bluebuttonpanelhandle, BLUEBUTTONPANEL_CANCEL_ALL},
        {2000, gradingpanelhandle, GRADINGPANEL_CLOSE},
        {2000, defectdefpanelhandle, DEFECTDEFPANEL_OK},
        {2000, layerdefpanelhandle, LAYERDEFPANEL_ACCEPT},
    };
    EXPECT_EQ(events, expected);

    // The requests are still on the stack, since queued events close nothing by themselves, so the
    // same panels come up again with their cancel controls.
    BlueButtonExitAllRequests(0);
    events.clear();
    for (int e = ui::GetUserEvent(false, panel, control); e != ui::EVENT_NONE;
         e = ui::GetUserEvent(false, panel, control))
        events.emplace_back(e, panel, control);
    // The event for the grading panel is not compared again, because that panel has one closing
    // control for both answers.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], std::make_tuple(2000, defectdefpanelhandle, DEFECTDEFPANEL_CANCEL));
    EXPECT_EQ(events[3], std::make_tuple(2000, layerdefpanelhandle, LAYERDEFPANEL_CANCEL));
}

// This needs no fixture, as it opens no request. The rows hold the addresses of the handle
// variables, so the comparison uses whatever handles are set at the time of the check.
TEST(NavigatorClosingControls, OnePerInputTypeThatHasAPanel) {
    // The value -5 is a marker: it must survive the calls for types without a panel, which return
    // 0 and leave the output alone.
    int panel = -5, control = -5;
    for (int type : {0, 9, -1}) EXPECT_EQ(GetBlueButtonFakeEventPanelAndControl(type, 1, panel, control), 0);
    EXPECT_EQ(panel, -5);
    struct Row {
        int type, accept;
        int* panel;
        int control;
    };
    // A new layer shares the panel of an existing one, and the parameter row asks for cancel but
    // still gets the close control.
    for (const Row& r : {Row{INPUT_NEWLAYER, 1, &layerdefpanelhandle, LAYERDEFPANEL_ACCEPT},
                         Row{INPUT_PARAMETER, 0, &gradingpanelhandle, GRADINGPANEL_CLOSE},
                         Row{INPUT_INTERFACE, 0, &ifpanelhandle, IFPANEL_CANCEL},
                         Row{INPUT_IFDEFECT, 1, &defectdef2panelhandle, DEFECTDEF2PANEL_OK},
                         Row{INPUT_METADEFECT, 0, &metadefectpanelhandle, METADEFECTPANEL_CANCEL}}) {
        SCOPED_TRACE("type " + std::to_string(r.type));
        ASSERT_EQ(GetBlueButtonFakeEventPanelAndControl(r.type, r.accept, panel, control), 1);
        EXPECT_EQ(panel, *r.panel);
        EXPECT_EQ(control, r.control);
    }
}

// The editing loops of the layer, bulk-defect and density-grading panels, nested as the panels
// run them: each opens its request, edits its buffer, opens the next request inside, and then
// waits for its own accept or cancel; an accepted item is written into the item above it.
class NestedEdit : public EditorNavigator {
protected:
    // True for the accept control, false for the cancel control (or when nothing can come).
    static bool WaitFor(int panel, int accept, int cancel) {
        // Events for other controls are read and dropped. An outer loop therefore receives its
        // closing event only if that event comes after those of the loops inside it, which is why
        // the requests are closed newest first.
        for (;;) {
            int p = 0, c = 0;
            // A negative result means that no event can come any more; treating it as cancel keeps
            // a test with too short a script from waiting forever.
            if (ui::GetUserEvent(true, p, c) < 0) return false;
            // Accept is tested first, so a caller that passes the same control twice, as the
            // grading loop does, gets true.
            if (p == panel && c == accept) return true;
            if (p == panel && c == cancel) return false;
        }
    }
    void GradingLoop(int L, int D) {
        // The profile is taken from the defect's edit buffer before the request is opened, because
        // opening works from what the buffer holds.
        current_Nt.profile = current_defect[0].Nt;
        // A refused opening leaves at once: there is no request to take off the stack and nothing
        // to record in closed_.
        if (AssignActiveNtPanel(L, D) < 0) return;
        current_Nt.profile.left *= 3.0;
        const bool accepted = WaitFor(gradingpanelhandle, GRADINGPANEL_CLOSE, GRADINGPANEL_CLOSE);
        UnAssignActiveNtPanel();
        // The profile goes into the defect's store, not into current_defect, and into each of its
        // levels. DefectLoop picks it up from there. With cancel-all this still happens, but the
        // change ends in the store because the defect above is then not written on.
        if (accepted)
            for (auto& level : current_defects[static_cast<std::size_t>(D)]) level.Nt = current_Nt.profile;
        closed_.push_back("grading");
    }
    void DefectLoop(int L, int D) {
        // Taken from the layer's store, which opening the layer has just filled from its edit
        // buffer, so a change made to current_cell before LayerLoop arrives here too.
        current_defect = current_layers[static_cast<std::size_t>(L)].srh[static_cast<std::size_t>(D)];
        if (AssignActiveBulkDefectPanel(L, D) < 0) return;
        GradingLoop(L, D);
        // With the grading closed, the defect is at stack index 0 again. Showing it reloads
        // current_defect from its store and so brings in the new profile. The change to sigma_n
        // must come after this line, or the reload would undo it.
        SetActiveInputPanel(0, 0);
        current_defect[0].sigma_n *= 10.0;
        const bool accepted = WaitFor(defectdefpanelhandle, DEFECTDEFPANEL_OK, DEFECTDEFPANEL_CANCEL);
        UnAssignActiveBulkDefectPanel(L, D);
        // The defect goes into the store of the layer, from which LayerLoop reloads its buffer;
        // writing it into current_layer here would be lost in that reload.
        if (accepted) current_layers[static_cast<std::size_t>(L)].srh[static_cast<std::size_t>(D)] = current_defect;
        closed_.push_back(accepted ? "defect accepted" : "defect cancelled");
    }
    void LayerLoop(int L) {
        current_layer = current_cell.layer[static_cast<std::size_t>(L)];
        if (AssignActiveLayerPanel(L, 0) < 0) return;
        DefectLoop(L, 0);
        // As in DefectLoop, this reloads the buffer with what the inner loop stored, so the new
        // name has to be set afterwards.
        SetActiveInputPanel(0, 0);
        current_layer.name = "edited";
        const bool accepted = WaitFor(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT, LAYERDEFPANEL_CANCEL);
        UnAssignActiveLayerPanel(L);
        // This is the only line of the three loops that writes to current_cell, so cancelling the
        // layer alone is enough to keep the cell as it was.
        if (accepted) current_cell.layer[static_cast<std::size_t>(L)] = current_layer;
        closed_.push_back(accepted ? "layer accepted" : "layer cancelled");
    }
    // The user opens the navigator from the innermost panel and presses one of its buttons.
    void ScriptExitAll(int button) {
        // Both actions are queued before the loops start. The first wait to read them is the one
        // in GradingLoop, when all three requests are open, so the navigator finds the full stack.
        Push(layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR, ui::EVENT_LEFT_CLICK);
        Push(bluebuttonpanelhandle, button);
    }
    // Each loop adds a line when it ends, so the order of the entries is the order of closing.
    std::vector<std::string> closed_;
};

TEST_F(NestedEdit, CancelAllClosesEveryRequestNewestFirstAndLeavesTheCellAsItWas) {
    const std::string before = celledit::CellText(current_cell);
    ScriptExitAll(BLUEBUTTONPANEL_CANCEL_ALL);
    LayerLoop(1);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // The grading shows no answer, since its single control closes it either way; the two lines
    // after it carry the cancel.
    EXPECT_EQ(closed_, (std::vector<std::string>{"grading", "defect cancelled", "layer cancelled"}));
    EXPECT_EQ(celledit::CellText(current_cell), before);
    // servicenumber is the index of the last entry in use, so -1 means an empty stack and 0 means
    // one open request.
    EXPECT_EQ(servicenumber, -1);
    EXPECT_EQ(bluebuttoncell, 0);
    for (int h : layerdefpanelhandles) EXPECT_EQ(h, 0);
    EXPECT_EQ(defectdefpanelhandles[0], 0);
    EXPECT_EQ(gradedNthandle[0], 0);
    EXPECT_EQ(ui::TopPopup(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NestedEdit, AcceptAllAcceptsEveryRequestNewestFirst) {
    // A known value other than zero, as three times zero would hide a lost edit. It is set before
    // LayerLoop copies the layer.
    current_cell.layer[1].srh[0][0].Nt.left = 1e14;
    const double sigma = current_cell.layer[1].srh[0][0].sigma_n;
    const double nt = current_cell.layer[1].srh[0][0].Nt.left;
    ASSERT_GT(sigma, 0.0);
    ScriptExitAll(BLUEBUTTONPANEL_ACCEPT_ALL);
    LayerLoop(1);
    EXPECT_EQ(closed_, (std::vector<std::string>{"grading", "defect accepted", "layer accepted"}));
    EXPECT_EQ(current_cell.layer[1].name, "edited");
    EXPECT_DOUBLE_EQ(current_cell.layer[1].srh[0][0].sigma_n, 10.0 * sigma);
    // The profile passes through every level on its way: 1e14 becomes 3e14 in current_Nt, then
    // goes to the defect's store, its buffer, the layer's store, its buffer and at last the cell.
    EXPECT_DOUBLE_EQ(current_cell.layer[1].srh[0][0].Nt.left, 3.0 * nt);
    EXPECT_EQ(servicenumber, -1);
}

TEST_F(Navigator, ForwardKeysActOnlyWhileRequestsBelowAreOpen) {
    ui::DisplayPanel(cellpanelhandle);
    ui::DisplayPanel(actiepanelhandle);
    // This panel serves as a marker: no key leads to it, so finding it still active shows that the
    // key was ignored.
    ui::SetActivePanel(actiepanelhandle);
    auto press = [](int key) { return BlueButtonEmergencyCall(cellpanelhandle, ui::EVENT_KEYPRESS, nullptr, key, 0); };
    EXPECT_EQ(press(ui::KEY_F1), 0);  // nothing open
    EXPECT_EQ(ui::GetActivePanel(), actiepanelhandle);

    ASSERT_EQ(OpenLayer(0), 0);
    ui::SetActivePanel(actiepanelhandle);
    EXPECT_EQ(press(ui::KEY_F2), 0);  // only a layer: nothing below it
    EXPECT_EQ(ui::GetActivePanel(), actiepanelhandle);
    // An open layer lies below the cell, so F1 now has a panel to go to, while F2 needs something
    // open below a layer or an interface.
    EXPECT_EQ(press(ui::KEY_F1), 0);
    EXPECT_EQ(ui::GetActivePanel(), cellpanelhandle);

    ASSERT_EQ(OpenDefect(0, 0), 0);
    // The open defect lies below the layer, so F2 leads to the layer panel.
    EXPECT_EQ(press(ui::KEY_F2), 0);
    EXPECT_EQ(ui::GetActivePanel(), layerdefpanelhandle);
    ASSERT_EQ(OpenInterface(0), 0);
    ASSERT_EQ(OpenIFDefect(0, 0), 0);
    EXPECT_EQ(press(ui::KEY_F2), 0);  // both below: the interface panel
    EXPECT_EQ(ui::GetActivePanel(), ifpanelhandle);
    // Other keys and other events do nothing.
    ui::SetActivePanel(actiepanelhandle);
    EXPECT_EQ(press(ui::KEY_F1 + 1), 0);
    // The right key with an event other than a key press must not act either.
    EXPECT_EQ(BlueButtonEmergencyCall(cellpanelhandle, ui::EVENT_COMMIT, nullptr, ui::KEY_F1, 0), 0);
    EXPECT_EQ(ui::GetActivePanel(), actiepanelhandle);
}

TEST_F(Navigator, TheResetDiscardsTheCopiesAndHidesTheEditorPanels) {
    ASSERT_EQ(OpenLayer(0), 0);
    ASSERT_EQ(OpenDefect(0, 0), 0);
    ASSERT_EQ(OpenParameter(0, 12), 0);
    ASSERT_EQ(OpenInterface(1), 0);
    ASSERT_EQ(OpenIFDefect(1, 2), 0);
    // The handles are kept here because the reset sets the arrays to 0. Quantity code 12 is found
    // at index 3 of the parameter list.
    const std::vector<int> copies = {layerdefpanelhandles[0], defectdefpanelhandles[0], gradedparameterhandles[3],
                                     ifpanelhandles[1], defectdef2panelhandles[2]};
    // Without this check, the later proof that the copies are gone would also hold if they had
    // never been made.
    for (int h : copies) ASSERT_TRUE(ui::PanelExists(h));
    InitialiseBlueButton();
    for (int h : copies) EXPECT_FALSE(ui::PanelExists(h));
    EXPECT_EQ(layerdefpanelhandles[0], 0);
    EXPECT_EQ(defectdef2panelhandles[2], 0);
    EXPECT_EQ(defectdef2panelhandles[MAX_NUM_IFDEFECTS], 1);  // the owner stays
    // The panels from which the copies were made are only hidden, since the next opening needs
    // them again.
    for (int p :
         {layerdefpanelhandle, defectdefpanelhandle, gradingpanelhandle, ifpanelhandle, defectdef2panelhandle}) {
        EXPECT_TRUE(ui::PanelExists(p));
        EXPECT_FALSE(Visible(p));
    }
    EXPECT_EQ(servicenumber, -1);
    // The flags are 0 or 1, so a sum of 0 means that all three are cleared.
    EXPECT_EQ(bluebuttoncell + bluebuttonlayer + bluebuttoninterface, 0);
    EXPECT_EQ(lastlayer, -1);
    EXPECT_EQ(lastifdefect, -1);
    EXPECT_EQ(CtrlInt(layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR, ui::ATTR_VISIBLE), 0);
}

}  // namespace
