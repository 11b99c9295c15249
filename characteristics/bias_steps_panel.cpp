// The result-panel controls that a solved state makes usable.
#include <utility>

#include "characteristics/bias_steps.h"
#include "characteristics/bias_steps_panel.h"
#include "model/panels.h"
#include "ui/ui.h"

// Each pair is a panel handle and a control id, and an id counts only within its own panel, so 14
// occurs twice for two controls. The table is built at every call, so it takes the handles as they
// stand then.
void EnableSolvedStateControls() {
    const std::pair<int, int> controls[] = {{ebpanelhandle, 43},    {ivpanelhandle, 53},        {ivpanelhandle, 51},
                                            {cvpanelhandle, 25},    {cvpanelhandle, 14},        {cfpanelhandle, 16},
                                            {cfpanelhandle, 14},    {qepanelhandle, 12},        {qepanelhandle, 10},
                                            {acpanelhandle, 34},    {acpanelhandle, 32},        {actiepanelhandle, 64},
                                            {actiepanelhandle, 59}, {generationpanelhandle, 34}};
    for (const auto& [panel, control] : controls) ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, 0);
}
