#include "app/panel_loading.h"

#include <string>

#include "app/panel_sizes.h"
#include "app/text_appearance.h"
#include "editor/navigator.h"
#include "model/capacities.h"
#include "model/directories.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// Numbered layout settings of the batch value table panel and of the energy-band graphs; the
// layer stores them and the presentation may ignore them.
constexpr int ATTR_LAYOUT_551 = 551;
constexpr int ATTR_LAYOUT_1531 = 1531;
constexpr int ATTR_LAYOUT_1147 = 1147;
constexpr int SYSTEM_ATTR_1500 = 1500;

// Controls whose start-up visibility differs from the resource, in this order.
struct ControlVisibility {
    int* panel;
    int control;
    bool visible;
};

constexpr const char* LOAD_ERROR_TITLE = "Error whilst loading the panels";

// One message for all panels that did not load; the program goes on without them.
void ReportMissingPanels(const std::string& resource) {
    std::string missing;
    for (const auto& entry : PanelTable())
        if (*entry.handle <= 0) missing += (missing.empty() ? "" : ", ") + std::to_string(entry.resourceNumber);
    if (!missing.empty())
        ui::MessagePopup(LOAD_ERROR_TITLE, "Panels not found in the user interface resource file:\n" + resource +
                                               "\npanel numbers: " + missing);
}

// A panel of the set as a top-level panel; without a readable resource file the handle is the
// file's status.
int LoadPanelOfSet(const std::string& resource, int resourceStatus, int resourceNumber) {
    return resourceStatus < 0 ? resourceStatus : ui::LoadPanel(0, resource, resourceNumber);
}

}  // namespace

void InitialisePanels() {
    const auto& table = PanelTable();
    const std::string resource = VELDO_DIRECTORY + "/" + PANEL_RESOURCE_FILE;

    // 1. A numbered setting of the whole interface.
    ui::SetSystemAttribute(SYSTEM_ATTR_1500, 0);

    // 2. Panels 1 to 53 of the table, each as a top-level panel.
    const int resourceStatus = ui::LoadResourceFile(resource);
    const bool resourceRead = resourceStatus >= 0;
    if (!resourceRead)
        ui::MessagePopup(LOAD_ERROR_TITLE, "The user interface resource file could not be read:\n" + resource);
    for (int i = 0; i < NUMBER_OF_PANELS - 1; ++i) {
        *table[i].handle = LoadPanelOfSet(resource, resourceStatus, table[i].resourceNumber);
        if (table[i].handle == &legendpanelhandle)
            ui::SetCtrlAttribute(batchfiletablepanelhandle, 9, ATTR_LAYOUT_551, 2);
    }

    // 3. Start-up visibility of controls.
    const ControlVisibility visibility[] = {
        {&actiepanelhandle, 121, false}, {&editmenupanelhandle, 2, true},       {&numericalpanelhandle, 17, false},
        {&cellpanelhandle, 30, true},    {&morenumericalpanelhandle, 7, false}, {&layerdefpanelhandle, 121, false},
    };
    for (const auto& v : visibility) ui::SetCtrlAttribute(*v.panel, v.control, ui::ATTR_VISIBLE, v.visible ? 1 : 0);

    // 4. The editor's navigator: nothing open, editor panels hidden.
    InitialiseBlueButton();

    // 5. The numerical diagnostics panel.
    *table[NUMBER_OF_PANELS - 1].handle =
        LoadPanelOfSet(resource, resourceStatus, table[NUMBER_OF_PANELS - 1].resourceNumber);
    if (resourceRead) ReportMissingPanels(resource);

    // 6. Titles: the product text, a blank and the panel's title text.
    for (const auto& entry : table)
        if (entry.title != nullptr)
            ui::SetPanelTitle(*entry.handle, std::string(VELDO_PRODUCT_TEXT) + " " + entry.title);

    // 7. The version text on the information panel.
    ui::SetCtrlVal(infopanelhandle, 3, VERSION);

    // 8. Table and graph settings of the resource's layout.
    ui::SetCtrlAttribute(batchfiletablepanelhandle, 6, ATTR_LAYOUT_1531, 1);
    for (int graph : {22, 10, 24, 25}) ui::SetCtrlAttribute(ebpanelhandle, graph, ATTR_LAYOUT_1147, 0);
    for (int graph : {14, 16, 9, 15}) ui::SetCtrlAttribute(acpanelhandle, graph, ATTR_LAYOUT_1147, 0);

    // 9.
    ui::SetSleepPolicy(3);

    // 10.
    CurveInformation = 0;

    // 11. The point counts of the sweeps.
    for (int control : {109, 110, 111, 113, 116})
        ui::SetCtrlAttribute(actiepanelhandle, control, ui::ATTR_MAX_VALUE, MAX_NUM_CALCULATION_STEPS);

    // 12. Every panel scales its contents when it is resized.
    int count = 0;
    SetScaleContentsOnResizeAllPanels(1, count);

    // 13.
    ui::SetCtrlAttribute(actiepanelhandle, 8, ui::ATTR_VISIBLE, 0);

    // 14. The panel sizes recorded for this screen (a missing file leaves every panel as it is).
    const int file = ui::OpenFile(VELDO_DIRECTORY + "/" + PANEL_SIZE_FILE, ui::FILE_READ, ui::FILE_OPEN_AS_IS);

    // 15. One entry per top-level panel, empty.
    PanelScales scales;
    scales.count = count;
    scales.handle.assign(count, 0);
    scales.scale.assign(count, 1.0);

    // 16. Text appearance, panel sizes, and the text appearance again for the shrunk panels.
    SetTextAppearancesAllPanels(&scales);
    SetPanelDimensions(file, scales);
    SetTextAppearancesScaledPanels(scales);

    // 17.
    if (file >= 0) ui::CloseFile(file);
    ui::ProcessDrawEvents();
}
