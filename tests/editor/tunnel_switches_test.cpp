// The tunnelling switches of the editor panels: dimming of the masses, the allowed tunnel paths and
// their mode, the dimming of the numerical panel's path switches.
#include <gtest/gtest.h>

#include <vector>

#include "editor/tunnel_switches.h"
#include "model/defaults.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// A panel whose controls reach the identifier `upTo` (switches integer-valued).
int PanelWithControls(int upTo) {
    const int panel = ui::NewPanel(0, "test", 0, 0, 100, 200);
    // The identifier returned by NewCtrl is itself the loop counter, so creation stops once the
    // panel holds a control numbered upTo or higher; a result of zero or less ends the loop, which
    // would otherwise never finish.
    for (int id = 0; id < upTo;) {
        ui::NewControl spec;
        spec.dataType = ui::DataType::Int;
        id = ui::NewCtrl(panel, spec);
        if (id <= 0) break;
    }
    return panel;
}

// Starts from -1, so a read that leaves v untouched matches neither of the expected states 0 and
// 1.
int Dimmed(int panel, int control) {
    int v = -1;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, v);
    return v;
}

class TunnelSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        // TearDown restores these handles by index, so the order here must match the order there.
        saved = {ifpanelhandle, contactpanelhandle, layerdefpanelhandle, numericalpanelhandle};
        // 13, 26 and 102 are the highest control numbers the test reads on these three panels.
        ifpanelhandle = PanelWithControls(13);
        contactpanelhandle = PanelWithControls(26);
        layerdefpanelhandle = PanelWithControls(102);
        numericalpanelhandle = PanelWithControls(NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO);
        settings = parameterset1.convParas;
    }
    void TearDown() override {
        ifpanelhandle = saved[0];
        contactpanelhandle = saved[1];
        layerdefpanelhandle = saved[2];
        numericalpanelhandle = saved[3];
        parameterset1.convParas = settings;
        ui::ResetModel();
    }
    std::vector<int> saved;
    ConvergenceParameters settings{};
};

TEST_F(TunnelSwitches, MassesPathsAndMode) {
    using Callback = int (*)(int, int, int, void*, int, int);
    const struct {
        Callback callback;
        // A pointer to the global handle, because the callbacks are called with panel 0 and the
        // dimming is then checked on the panel behind that handle.
        int* panel;
        int control;
        std::vector<int> masses;
        int ConvergenceParameters::*path;
    } kinds[] = {
        {SwitchIntrabandTunneling, &ifpanelhandle, 3, {9, 13}, &ConvergenceParameters::Tunnelintraband_allowed},
        {SwitchContactTunneling, &contactpanelhandle, 15, {26, 20}, &ConvergenceParameters::Tunnelcontact_allowed},
        {SwitchLayerTunneling,
         &layerdefpanelhandle,
         25,
         {85, 75, 102, 86, 76, 93},
         &ConvergenceParameters::TunnelBtoB_allowed},
    };
    // (switch, mode before) -> (mode after, path after, path before 0)
    const struct {
        // The mode moves to 2 when the switch contradicts it, on under mode 1 or off under mode 0,
        // and otherwise stays. So {1, 1, 2, 1} turns a switch on under mode 1 and expects mode 2
        // with the path allowed.
        int on, modeBefore, modeAfter, pathAfter;
    } cases[] = {{1, 1, 2, 1}, {1, 0, 0, 1}, {1, 2, 2, 1}, {0, 0, 2, 0}, {0, 1, 1, 0}, {0, 2, 2, 0}};
    ConvergenceParameters& c = parameterset1.convParas;
    for (const auto& k : kinds) {
        for (const auto& t : cases) {
            c.allowedtunnelpaths = t.modeBefore;
            // Starting from 0 makes a 1 afterwards proof that the callback allowed the path.
            c.*k.path = 0;
            ui::SetCtrlVal(*k.panel, k.control, t.on);
            EXPECT_EQ(k.callback(0, k.control, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
            EXPECT_EQ(c.allowedtunnelpaths, t.modeAfter) << k.control << " " << t.on << " " << t.modeBefore;
            EXPECT_EQ(c.*k.path, t.pathAfter);
            for (int m : k.masses) EXPECT_EQ(Dimmed(*k.panel, m), t.on == 0 ? 1 : 0) << m;
            // These boxes follow the mode left by the callback, not the switch: they are dimmed
            // when it is 1.
            for (int p : {NUMERICALPANEL_TUNNEL_BTOB, NUMERICALPANEL_TUNNEL_IFACE, NUMERICALPANEL_TUNNEL_CONTACT,
                          NUMERICALPANEL_TUNNEL_INTRABAND})
                EXPECT_EQ(Dimmed(numericalpanelhandle, p), t.modeAfter == 1 ? 1 : 0);
        }
        // Switching off keeps an allowed path allowed; any other event does nothing.
        c.*k.path = 1;
        // Mode 0 with the switch off is a pair that a commit turns into mode 2, so a callback
        // acting on the value change would be seen.
        c.allowedtunnelpaths = 0;
        ui::SetCtrlVal(*k.panel, k.control, 0);
        EXPECT_EQ(k.callback(0, k.control, ui::EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
        EXPECT_EQ(c.allowedtunnelpaths, 0);
        k.callback(0, k.control, ui::EVENT_COMMIT, nullptr, 0, 0);
        // The table starts each path at 0 and so cannot tell "left alone" from "cleared"; starting
        // from 1 can.
        EXPECT_EQ(c.*k.path, 1);
        EXPECT_EQ(c.allowedtunnelpaths, 2);
    }
}

}  // namespace
