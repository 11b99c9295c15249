// The diagnostics popup shows the switches and stores what its controls hold when it is closed.
#include <gtest/gtest.h>

#include "app/diagnostics_panel.h"
#include "model/diagnostics.h"
#include "model/ids_cdiagnose.h"
#include "model/ids_morenumericalpanel.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Drives the diagnostics popup with scripted user actions in the headless backend and checks the
// global switches afterwards. Each test begins by setting the switches to their defaults, and
// TearDown does so again before the base fixture finishes, because changed globals would carry
// over into later tests.
class DiagnosticsPopup : public programtest::ProgramTest {
protected:
    void TearDown() override {
        InitialiseDiagnostics();
        programtest::ProgramTest::TearDown();
    }
};

TEST_F(DiagnosticsPopup, ClosingStoresTheSwitchesAsTheyStand) {
    InitialiseDiagnostics();
    versieschatting = 20;
    // The actions are queued before the popup opens, because CDiagnostics returns only once it has
    // closed. The Close press therefore has to be the last one queued.
    ui::HeadlessBackend::UserAction typed;
    typed.panel = CDiagnosehandle;
    typed.control = CDIAGNOSE_TEKEN_JN;
    typed.hasValue = true;
    typed.value = -1;
    ui::Headless()->pushUserAction(typed);
    ui::HeadlessBackend::UserAction kd = typed;
    kd.control = CDIAGNOSE_VERSIEKD;
    kd.value = 0;
    ui::Headless()->pushUserAction(kd);
    ui::HeadlessBackend::UserAction close;
    close.panel = CDiagnosehandle;
    close.control = CDIAGNOSE_CLOSE;
    ui::Headless()->pushUserAction(close);

    CDiagnostics(morenumericalpanelhandle, MORENUMERICALPANEL_DIAGNOSTICS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(-1, teken_Jn);
    EXPECT_EQ(0, VersieKD);
    EXPECT_EQ(20, versieschatting);  // shown, kept as shown
    // No action touched this switch, so it comes through the store with its default of 1.
    EXPECT_EQ(1, teken_Jp);
    EXPECT_EQ(0, ui::TopPopup());
}

TEST_F(DiagnosticsPopup, OtherEventsDoNothing) {
    InitialiseDiagnostics();
    // The control now differs from the switch (5 against 1), so a store on the wrong event would
    // show.
    ui::SetCtrlVal(CDiagnosehandle, CDIAGNOSE_TEKEN_JN, 5);
    CDiagnostics(morenumericalpanelhandle, MORENUMERICALPANEL_DIAGNOSTICS, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(1, teken_Jn);
}

}  // namespace
