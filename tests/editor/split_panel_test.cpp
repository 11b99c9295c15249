// The split popup: the user chooses the thicknesses of the two parts of a layer.
#include <gtest/gtest.h>

#include <string>

#include "editor/cell_operations.h"
#include "editor/split_panel.h"
#include "model/ids_splitpanel.h"
#include "model/panels.h"
#include "tests/editor/cell_edit_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Each test queues the user's entries in the headless backend and then calls split_layer_in_cell
// with 1 as its last argument, which runs the popup on those queued actions. The actions must be
// queued before the call, since the split is already done when it returns. Results are read from
// the two layers now at indexes 1 and 2 of the cell, and from the popup's controls, which keep
// their values after it closes.
class SplitPopup : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterSplitPanelCallbacks();
        cell_ = celledit::ThreeLayerCell();
        // At 2 um a fraction and a thickness in um are different numbers, so mixing them up shows:
        // the fraction 0.25 is 0.5 um or 500 nm.
        cell_.layer[1].material.d = 2.0;
    }
    void TearDown() override {
        // The asker outlives the fixture, so it is cleared to keep the popup out of later tests.
        SetSplitThicknessAsker(nullptr);
        programtest::ProgramTest::TearDown();
    }
    void Type(int control, double value) {
        ui::HeadlessBackend::UserAction a;
        a.panel = splitpanelhandle;
        a.control = control;
        // PressOK leaves this flag at its default, as a button press carries no value.
        a.hasValue = true;
        a.value = ui::Value(value);
        ui::Headless()->pushUserAction(a);
    }
    void PressOK() {
        ui::HeadlessBackend::UserAction a;
        a.panel = splitpanelhandle;
        a.control = SPLITPANEL_OK;
        ui::Headless()->pushUserAction(a);
    }
    double Shown(int control) {
        double v = 0.0;
        ui::GetCtrlVal(splitpanelhandle, control, v);
        return v;
    }
    CellDefinition cell_;
};

TEST_F(SplitPopup, ARightFractionSetsEveryThickness) {
    Type(SPLITPANEL_RIGHT_FRACTION, 0.25);
    PressOK();
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.1, 1), 0);  // the popup, not x, decides
    // An empty script proves that the popup consumed both the typed value and the OK.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // The right part is 0.25 * 2 = 0.5 um, which leaves 1.5 um for the left; one entry must update
    // all the other controls.
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_LEFT_UM), 1.5);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_RIGHT_UM), 0.5);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_LEFT_NM), 1500.0);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_RIGHT_NM), 500.0);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_LEFT_FRACTION), 0.75);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_RIGHT_FRACTION), 0.25);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_TOTAL_UM), 2.0);
    EXPECT_DOUBLE_EQ(Shown(SPLITPANEL_TOTAL_NM), 2000.0);
    EXPECT_DOUBLE_EQ(cell_.layer[1].material.d, 1.5);
    EXPECT_DOUBLE_EQ(cell_.layer[2].material.d, 0.5);
    EXPECT_EQ(cell_.layer[1].name, "absorber left");

    std::string title;
    ui::GetCtrlVal(splitpanelhandle, SPLITPANEL_TITLE, title);
    EXPECT_EQ(title.size(), 120u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // Layer index 1 is shown to the user as layer 2.
    EXPECT_EQ(title.rfind("Splitting layer 2 in the cell: absorber ", 0), 0u);
}

TEST_F(SplitPopup, EachControlGivesTheSameSplit) {
    const struct {
        int control;
        double value;
    } cases[] = {
        {SPLITPANEL_LEFT_UM, 0.5},     {SPLITPANEL_RIGHT_UM, 1.5},       {SPLITPANEL_LEFT_NM, 500.0},
        {SPLITPANEL_RIGHT_NM, 1500.0}, {SPLITPANEL_LEFT_FRACTION, 0.25}, {SPLITPANEL_RIGHT_FRACTION, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // The previous split changed the cell, so each case needs a fresh one.
        cell_ = celledit::ThreeLayerCell();
        cell_.layer[1].material.d = 2.0;
        Type(c.control, c.value);
        PressOK();
        // The argument 0.9 differs from the expected 0.5, so a split that used it instead of the
        // popup's value would fail.
        ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.9, 1), 0);
        EXPECT_NEAR(cell_.layer[1].material.d, 0.5, 1e-12);
        EXPECT_NEAR(cell_.layer[2].material.d, 1.5, 1e-12);
    }
}

TEST_F(SplitPopup, StartsFromItsLastLeftFractionWithinTheLayersRange) {
    // On the 2 um layer this fraction means 0.4 um.
    Type(SPLITPANEL_LEFT_FRACTION, 0.2);
    PressOK();
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.5, 1), 0);

    // Unanswered, the popup keeps what it shows: the last left fraction, for the new layer.
    cell_ = celledit::ThreeLayerCell();
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.5, 1), 0);
    // The fresh layer is 1 um thick, so the kept fraction 0.2 gives 0.2 um; a kept thickness would
    // have given 0.4.
    EXPECT_NEAR(cell_.layer[1].material.d, 0.2, 1e-12);
    EXPECT_NEAR(cell_.layer[2].material.d, 0.8, 1e-12);

    // A thickness beyond the layer is held within its range.
    cell_ = celledit::ThreeLayerCell();
    Type(SPLITPANEL_LEFT_UM, 5.0);
    PressOK();
    ASSERT_EQ(split_layer_in_cell(&cell_, 1, 0.5, 1), 0);
    // The entry of 5 um is cut to the layer's 1 um less 1e-5, so the right part keeps 1e-5 um and
    // never becomes empty.
    EXPECT_NEAR(cell_.layer[1].material.d, 1.0 - 1e-5, 1e-12);
    EXPECT_NEAR(cell_.layer[2].material.d, 1e-5, 1e-12);
}

}  // namespace
