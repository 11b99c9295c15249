// The panel copies of the open items: each item is shown again as it was left, from its own
// saved panel state and store, and a refused opening leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/ids_layerdefpanel.h"
#include "tests/editor/navigator_fixture.h"

namespace {

using navtest::EditorNavigator;
using PanelCopies = EditorNavigator;

// Reads the one shared layer panel and not a layer's copy, so after a recall it tells what was in
// the saved state.
std::string ShownName() {
    std::string name;
    ui::GetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_NAME, name);
    return name;
}

TEST_F(PanelCopies, GoingBackToALayerShowsItAsItWasLeft) {
    ASSERT_EQ(OpenLayer(0), 0);
    // The text is typed into the control only and not into current_layer. The saved panel state
    // and the store therefore hold different names, and the checks below can tell which of them
    // was used.
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_NAME, "window, typed but not accepted");
    ASSERT_EQ(OpenLayer(1), 0);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_NAME, "absorber, typed");
    ASSERT_GT(layerdefpanelhandles[0], 0);
    ASSERT_GT(layerdefpanelhandles[1], 0);
    // Each open layer has a copy of its own, although both are edited on the same panel.
    EXPECT_NE(layerdefpanelhandles[0], layerdefpanelhandles[1]);
    EXPECT_TRUE(Dimmed(layerdefpanelhandles[0]));
    EXPECT_EQ(current_layers[1].name, "absorber");

    // Through the navigator: the first layer item of the tree (both have the top's type).
    ChooseTreeItem(INPUT_LAYER);
    EXPECT_EQ(BlueButton(cellpanelhandle, CELLPANEL_NAVIGATOR, ui::EVENT_LEFT_CLICK, nullptr, 0, 0), 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(ShownName(), "window, typed but not accepted");
    // lastlayer counts from 0 and the stack entries from 1, so 0 here and 1 below mean the same
    // layer.
    EXPECT_EQ(lastlayer, 0);
    EXPECT_EQ(service_stack[0].layer, 1);  // brought to the top
    EXPECT_EQ(service_stack[1].layer, 2);
    EXPECT_EQ(current_layer.name, "window");  // the buffer from the layer's store
    EXPECT_FALSE(Dimmed(layerdefpanelhandle));
    // The second layer's state was saved under its index on the way.
    ASSERT_EQ(ui::RecallPanelState(layerdefpanelhandle, ui::StateInMemory{LAYER_PANEL_STATE}, 1), ui::UI_OK);
    // The recall replaces what the shared panel shows, so the checks on the first layer have to
    // come before it.
    EXPECT_EQ(ShownName(), "absorber, typed");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PanelCopies, ANewLayerReadsAddWhenShownAgainFromItsCopy) {
    // Index 3 is the first one after the three layers of the cell; the stack records it as 4.
    ASSERT_EQ(OpenLayer(3, 1), 0);
    EXPECT_EQ(service_stack[0], (ServiceStackEntry{INPUT_NEWLAYER, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(current_layers[3].newLayer, 1);
    // Both layers use the same panel, so the text of its accept button has to be set again at each
    // change between a new and an existing layer.
    ASSERT_EQ(OpenLayer(0), 0);
    std::string label;
    ASSERT_EQ(ui::GetCtrlAttributeString(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT, ui::ATTR_LABEL_TEXT, label),
              ui::UI_OK);
    // A new layer is of another input type than the existing one on top: it is shown dimmed.
    ASSERT_EQ(SetActiveInputPanel(1, 1), layerdefpanelhandle);
    ui::GetCtrlAttributeString(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "Add");
    // The buffer changes along with the panel, even though the item is shown dimmed and is not the
    // one on top.
    EXPECT_EQ(current_layer.newLayer, 1);
    EXPECT_TRUE(Dimmed(layerdefpanelhandle));
    ASSERT_EQ(SetActiveInputPanel(0, 0), layerdefpanelhandle);
    ui::GetCtrlAttributeString(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "Accept");
    // Showing an entry by its index leaves the order alone; it is the navigator that brings a
    // choice to the top.
    EXPECT_EQ(service_stack[1].inputtype, INPUT_NEWLAYER);
}

TEST_F(PanelCopies, ShowingAnInterfaceDefectSavesTheInterfaceStateAndLeavesTheLayerStates) {
    ASSERT_EQ(OpenLayer(0), 0);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_NAME, "first");
    ASSERT_EQ(OpenLayer(1), 0);  // saves the first layer's state under 0
    ASSERT_EQ(OpenInterface(0), 0);
    // Opening an item does not save its own state; that happens when the next item is shown. The
    // check must stand before the interface defect is opened, which is that next step.
    ASSERT_EQ(ui::RecallPanelState(ifpanelhandle, ui::StateInMemory{INTERFACE_PANEL_STATE}, 0), ui::UI_ERR_NOT_FOUND);
    ASSERT_EQ(OpenIFDefect(0, 1), 0);
    EXPECT_EQ(ui::RecallPanelState(ifpanelhandle, ui::StateInMemory{INTERFACE_PANEL_STATE}, 0), ui::UI_OK);
    // The second layer was still the last one shown on its panel. The interface defect belongs to
    // an interface, so it gives no reason to save a layer state.
    EXPECT_EQ(ui::RecallPanelState(layerdefpanelhandle, ui::StateInMemory{LAYER_PANEL_STATE}, 1), ui::UI_ERR_NOT_FOUND);
    ASSERT_EQ(ui::RecallPanelState(layerdefpanelhandle, ui::StateInMemory{LAYER_PANEL_STATE}, 0), ui::UI_OK);
    EXPECT_EQ(ShownName(), "first");
    // The extra slot at the end of the array holds the index of the owner, so 0 means the first
    // interface and not an empty slot.
    EXPECT_EQ(defectdef2panelhandles[MAX_NUM_IFDEFECTS], 0);  // the owner interface
    EXPECT_EQ(bluebuttoninterface, 1);
    EXPECT_EQ(current_ifdefects[1].sigma_nleft, current_cell.interface[0].IFdefect[1].sigma_nleft);
}

TEST_F(PanelCopies, ClosingOneOfTwoDefectsKeepsTheLayerFlag) {
    ASSERT_EQ(OpenLayer(1), 0);
    ASSERT_EQ(OpenDefect(1, 0), 0);
    ASSERT_EQ(OpenDefect(1, 1), 0);
    // The last slot again names the owner, here the layer with index 1.
    EXPECT_EQ(defectdefpanelhandles[MAX_NUM_DEFECTS], 1);
    EXPECT_EQ(current_defects[1][0].sigma_n, current_cell.layer[1].srh[1][0].sigma_n);
    EXPECT_EQ(bluebuttonlayer, 1);
    EXPECT_EQ(CtrlInt(layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR, ui::ATTR_VISIBLE), 1);
    UnAssignActiveBulkDefectPanel(1, 1);
    // The flag says that something below the layer is still open, so it may fall only with the
    // last of its items; the first defect still has its copy.
    EXPECT_EQ(bluebuttonlayer, 1);
    EXPECT_EQ(defectdefpanelhandles[1], 0);
    EXPECT_GT(defectdefpanelhandles[0], 0);
    UnAssignActiveBulkDefectPanel(1, 0);
    EXPECT_EQ(bluebuttonlayer, 0);
    EXPECT_EQ(CtrlInt(layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR, ui::ATTR_VISIBLE), 0);
    // Of three requests one is left, the layer at index 0, and it keeps the cell flag set until it
    // is closed as well.
    EXPECT_EQ(servicenumber, 0);
    EXPECT_EQ(bluebuttoncell, 1);
    UnAssignActiveLayerPanel(1);
    EXPECT_EQ(bluebuttoncell, 0);
    EXPECT_EQ(servicenumber, -1);
    EXPECT_EQ(CtrlInt(cellpanelhandle, CELLPANEL_NAVIGATOR, ui::ATTR_VISIBLE), 0);
}

TEST_F(PanelCopies, ClosingTheLastLayerClearsTheCellFlagEvenWithAnInterfaceOpen) {
    ASSERT_EQ(OpenInterface(1), 0);
    ASSERT_EQ(OpenLayer(2), 0);
    EXPECT_EQ(CtrlInt(cellpanelhandle, CELLPANEL_NAVIGATOR, ui::ATTR_VISIBLE), 1);
    UnAssignActiveLayerPanel(2);
    EXPECT_EQ(bluebuttoncell, 0);
    // The interface is still open with its copy in place: the cell flag follows the layers, not
    // the interfaces.
    EXPECT_GT(ifpanelhandles[1], 0);
}

TEST_F(PanelCopies, ClosingAnNtGradingKeepsTheLayerFlag) {
    ASSERT_EQ(OpenLayer(0), 0);
    ASSERT_EQ(OpenNt(0, METASTABLE_DEFECT), 0);
    EXPECT_EQ(service_stack[0], (ServiceStackEntry{INPUT_NTGRADING, 1, 0, 1, 0, 0, 0, 1}));
    EXPECT_GT(gradedNthandle[0], 0);
    UnAssignActiveNtPanel();
    EXPECT_EQ(gradedNthandle[0], 0);
    // The flag stays set although nothing is left open below the layer, unlike after the closing
    // of a graded parameter.
    EXPECT_EQ(bluebuttonlayer, 1);
}

TEST_F(PanelCopies, AGradedParameterIsStoredUnderItsListIndexAndItsStateSavedAtItsClosing) {
    ASSERT_EQ(OpenLayer(0), 0);
    // Opening and closing take the quantity code 30, while the handles, the store and the saved
    // state use the list index 12. The stack holds that index plus one, 13.
    ASSERT_EQ(OpenParameter(0, 30), 0);  // the optical absorption: list index 12
    EXPECT_EQ(service_stack[0], (ServiceStackEntry{INPUT_PARAMETER, 1, 0, 0, 13, 0, 0, 0}));
    EXPECT_GT(gradedparameterhandles[12], 0);
    EXPECT_EQ(gradedparameterhandles[NUMBER_OF_GRADED_PARAMETERS], 0);
    EXPECT_EQ(current_parameters[12].quantitycode, 30);
    EXPECT_EQ(lastparameter, 12);
    UnAssignActiveParameterPanel(0, 30);
    EXPECT_EQ(gradedparameterhandles[12], 0);
    // The state outlives the copy: the handle is already 0, but the state can still be recalled
    // under the same index.
    EXPECT_EQ(ui::RecallPanelState(gradingpanelhandle, ui::StateInMemory{PARAMETER_PANEL_STATE}, 12), ui::UI_OK);
    EXPECT_EQ(bluebuttonlayer, 0);
}

TEST_F(PanelCopies, AMultiLevelDefectIsCopiedFromTheMultiLevelPanelAtTheBulkDefectPanelsPlace) {
    ASSERT_EQ(OpenLayer(1), 0);
    ASSERT_EQ(OpenDefect(1, 1), 0);  // the stand-in shows it on the bulk-defect panel
    EXPECT_EQ(temppaneltype[1][1], DEFPANEL_SINGLE);
    // The resource number tells from which panel a copy was made, whatever its handle is.
    EXPECT_EQ(ui::PanelResourceNumber(defectdefpanelhandles[1]), ui::PanelResourceNumber(defectdefpanelhandle));
    // The defect is now a multi-level defect shown whole; opening it again replaces its copy.
    temppaneltype[1][1] = DEFPANEL_MULTIWHOLE;
    // An unusual position, so that the copy and the multi-level panel can be seen to take over the
    // place of the bulk-defect panel.
    ui::SetPanelAttribute(defectdefpanelhandle, ui::PATTR_LEFT, 120);
    ui::SetPanelAttribute(defectdefpanelhandle, ui::PATTR_TOP, 80);
    ASSERT_EQ(OpenDefect(1, 1), 0);
    EXPECT_EQ(ui::PanelResourceNumber(defectdefpanelhandles[1]), ui::PanelResourceNumber(multileveldefpanelhandle));
    EXPECT_EQ(PanelInt(defectdefpanelhandles[1], ui::PATTR_LEFT), 120);
    EXPECT_EQ(PanelInt(multileveldefpanelhandle, ui::PATTR_TOP), 80);
    EXPECT_TRUE(Visible(multileveldefpanelhandle));
    EXPECT_EQ(SetActiveInputPanel(0, 0), multileveldefpanelhandle);
    EXPECT_FALSE(Visible(defectdefpanelhandle));
}

TEST_F(PanelCopies, AFullStackOpensNothing) {
    // Fills the stack directly, without opening a panel, so the handle arrays stay at 0 and any
    // handle found later comes from a refused opening.
    for (int k = 0; k < SERVICE_STACK_SIZE; ++k)
        ASSERT_EQ(IncrementServiceStack(INPUT_INTERFACE, 0, 0, 0, 0, 1, 0, 0), 0);
    const auto stackBefore = service_stack;
    // OpenLayer changes only the edit buffer, so this name survives unless the refused opening
    // writes to the store.
    current_layers[2].name = "the store as it was";
    // An opening normally dims the panel shown before it; starting undimmed makes that visible if
    // a refused one does it too.
    ui::SetPanelAttribute(ifpanelhandle, ui::PATTR_DIMMED, 0);
    EXPECT_EQ(OpenLayer(2), -1);
    EXPECT_EQ(OpenDefect(2, 0), -1);
    EXPECT_EQ(OpenIFDefect(0, 0), -1);
    EXPECT_EQ(OpenParameter(2, 10), -1);
    EXPECT_EQ(OpenNt(2, 0), -1);
    EXPECT_EQ(OpenInterface(4), -1);
    EXPECT_EQ(service_stack, stackBefore);
    for (int h : layerdefpanelhandles) EXPECT_EQ(h, 0);
    for (int h : ifpanelhandles) EXPECT_EQ(h, 0);
    EXPECT_EQ(defectdefpanelhandles[0], 0);
    EXPECT_EQ(gradedNthandle[0], 0);
    EXPECT_EQ(current_layers[2].name, "the store as it was");
    EXPECT_FALSE(Dimmed(ifpanelhandle));
    EXPECT_EQ(bluebuttoncell, 0);
    // One message for each of the six refused openings.
    EXPECT_EQ(Messages().size(), 6u);
}

TEST_F(PanelCopies, ABrokenDefectPanelKindIsReportedAndNothingIsShown) {
    ASSERT_EQ(OpenLayer(1), 0);
    ASSERT_EQ(OpenDefect(1, 0), 0);
    ASSERT_EQ(OpenLayer(2), 0);
    // This kind is not valid for a defect that is to be shown. Layer 3 is on top, so the defect is
    // at stack index 1, the one passed below.
    temppaneltype[1][0] = DEFPANEL_MULTILEVEL;
    const auto before = service_stack;
    // A debug build stops at the broken invariant; a release build reports it and goes on.
    EXPECT_DEBUG_DEATH(
        {
            EXPECT_EQ(SetActiveInputPanel(1, 1), 0);
            EXPECT_EQ(OpenDefect(1, 0), -1);
        },
        "DEFPANEL_MULTILEVEL");
#ifdef NDEBUG
    // Only a release build runs the statement in this process. In a debug build it runs in a child
    // that dies, so the messages and the stack here would show nothing of it.
    EXPECT_EQ(service_stack, before);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[0].find("DEFPANEL_MULTILEVEL"), std::string::npos);
#else
    (void)before;
#endif
}

TEST_F(PanelCopies, NoFileIsLeftInTheCurrentDirectory) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veldo_copies_" + std::to_string(::getpid()));
    // The process number in the name keeps test runs at the same time apart, and an empty
    // directory makes any file written by a relative path show up.
    std::filesystem::create_directories(dir);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // Two items of each kind are opened, so that every kind has a change from one item to another,
    // which is when panel states are saved and recalled.
    ASSERT_EQ(OpenLayer(0), 0);
    ASSERT_EQ(OpenLayer(1), 0);
    ASSERT_EQ(OpenDefect(1, 0), 0);
    ASSERT_EQ(OpenDefect(1, 1), 0);
    ASSERT_EQ(OpenParameter(1, 10), 0);
    ASSERT_EQ(OpenParameter(1, 11), 0);
    ASSERT_EQ(OpenInterface(0), 0);
    ASSERT_EQ(OpenInterface(1), 0);
    ASSERT_EQ(OpenIFDefect(1, 0), 0);
    ASSERT_EQ(OpenIFDefect(1, 1), 0);
    // Shows all ten requests again from the oldest, at index 9, to the newest, at index 0, so
    // saved states are read back as well as written.
    for (int k = servicenumber; k >= 0; --k) SetActiveInputPanel(k, 1);
    // Closing a parameter saves its state too, by a way the loop above does not take.
    UnAssignActiveParameterPanel(1, 11);
    // The old directory is restored before the other is removed, since later tests and the removal
    // itself should not run from inside it.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

}  // namespace
