// The editor's panels loaded headless with a three-layer cell in the edit copy and in the
// editor's stores, and the navigator reset before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/control_maps.h"
#include "editor/navigator.h"
#include "editor/navigator_panel.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "model/cell.h"
#include "model/edit_buffers.h"
#include "model/panels.h"
#include "tests/editor/cell_edit_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace navtest {

// The same cell is placed in zonnecel, in current_cell and in the per-item stores, so a test can
// change one of them and see which one the editor reads. The Open helpers take indices from 0,
// while the service stack records items from 1: OpenLayer(3) gives layer 4 there.
class EditorNavigator : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterNavigatorCallbacks();
        zonnecel = celledit::ThreeLayerCell();
        current_cell = zonnecel;
        // Every slot is copied, also those past the three layers in use, so no store keeps a value
        // from an earlier test.
        for (std::size_t i = 0; i < MAX_NUM_LAYERS; ++i) current_layers[i] = current_cell.layer[i];
        for (std::size_t i = 0; i < MAX_NUM_INTERFACES; ++i) current_interfaces[i] = current_cell.interface[i];
        for (auto& row : temppaneltype)
            for (int& kind : row) kind = DEFPANEL_SINGLE;
        InitialiseBlueButton();
        // Messages from the setup are dropped here, because tests compare the exact number of
        // messages.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        InitialiseBlueButton();
        programtest::ProgramTest::TearDown();
    }

    // Opening requests as the editing loops do: the item's record into its edit buffer first.
    int OpenLayer(int L, int isNew = 0) {
        current_layer = current_cell.layer[static_cast<std::size_t>(L)];
        // Set after the copy from the cell, which would otherwise overwrite the flag.
        current_layer.newLayer = isNew;
        return AssignActiveLayerPanel(L, isNew);
    }
    int OpenDefect(int L, int D) {
        current_defect = current_cell.layer[static_cast<std::size_t>(L)].srh[static_cast<std::size_t>(D)];
        return AssignActiveBulkDefectPanel(L, D);
    }
    int OpenParameter(int L, int code) {
        // The record starts blank instead of coming from the cell; code is a quantity code, not an
        // index in the parameter list.
        current_parameter = GradedVariable{};
        current_parameter.layernumber = L;
        current_parameter.quantitycode = code;
        return AssignActiveParameterPanel(L, code);
    }
    // current_Nt is not filled here; a caller that needs a profile sets it first, as GradingLoop
    // does.
    int OpenNt(int L, int D) { return AssignActiveNtPanel(L, D); }
    int OpenInterface(int I) {
        current_interface = current_cell.interface[static_cast<std::size_t>(I)];
        return AssignActiveInterfacePanel(I);
    }
    int OpenIFDefect(int I, int K) {
        current_ifdefect = current_cell.interface[static_cast<std::size_t>(I)].IFdefect[static_cast<std::size_t>(K)];
        return AssignActiveIFDefectPanel(I, K);
    }

    static int PanelInt(int panel, int attr) {
        ui::Value v = 0;
        ui::GetPanelAttribute(panel, attr, v);
        // A value of another type gives -1, so Visible and Dimmed both read false for it.
        return std::holds_alternative<int>(v) ? std::get<int>(v) : -1;
    }
    static bool Visible(int panel) { return PanelInt(panel, ui::PATTR_VISIBLE) == 1; }
    static bool Dimmed(int panel) { return PanelInt(panel, ui::PATTR_DIMMED) == 1; }
    static int CtrlInt(int panel, int control, int attr) {
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, attr, v);
        return v;
    }
    static std::vector<std::string> Messages() { return ui::Headless()->transcript(); }

    static void Push(int panel, int control, int event = ui::EVENT_COMMIT) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        a.event = event;
        ui::Headless()->pushUserAction(a);
    }
    // Chooses the first tree item with the value (an input type) on the navigator and commits it.
    static void ChooseTreeItem(int value) {
        // Queue this before calling BlueButton, which takes the action from the script while it
        // runs.
        ui::HeadlessBackend::UserAction a;
        a.panel = bluebuttonpanelhandle;
        a.control = BLUEBUTTONPANEL_TREE;
        a.hasValue = true;
        a.value = ui::Value(value);
        ui::Headless()->pushUserAction(a);
    }
};

}  // namespace navtest
