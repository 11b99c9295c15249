// Clear-all pressed while a calculation waits in a pause must leave the record that the running
// sweep writes into.
#include <gtest/gtest.h>

#include "app/result_buttons_panel.h"
#include "control/calculate.h"
#include "control/requests.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "tests/control/calculation_fixture.h"

namespace {

using controltest::CalculationTest;

TEST_F(CalculationTest, ClearAllDuringAPausedSweepIsRefusedAndTheRecordSurvives) {
    RegisterResultButtonCallbacks();
    Lit(0.0);
    RequestIV(0.0, 0.1, 0.05);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);     // short circuit
    Answer(ebpanelhandle, EBPANEL_CONTINUE);     // starting point
    Answer(actiepanelhandle, ACTIEPANEL_CLEAR);  // at the first point of the sweep
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    SingleShotSimulationNumber = 1;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    ASSERT_NE(nullptr, pointer_naar_eerste);
    EXPECT_EQ(pointer_naar_eerste.get(), pointer_naar_huidige);
    EXPECT_EQ(3, pointer_naar_huidige->requests[REQUEST_IV].ndone);
    EXPECT_EQ(1, SingleShotSimulationNumber);
    bool told = false;
    for (const std::string& p : Popups()) told = told || p.find("cannot be cleared") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(Popups());
    // Once the calculation is over, the same button clears.
    EXPECT_EQ(0, ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_CLEAR, ui::EVENT_COMMIT));
    EXPECT_EQ(nullptr, pointer_naar_eerste);
}

}  // namespace
