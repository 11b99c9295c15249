#include "optics/graded_absorption_panel.h"

#include <string>

#include "model/edit_buffers.h"
#include "model/ids_gradingpanel.h"
#include "model/line_writer.h"
#include "model/workpoint.h"
#include "optics/graded_absorption.h"
#include "ui/ui.h"

int ShowAlphaData(int panel, int, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    auto* layer = callbackData != nullptr ? static_cast<LayerParameters*>(callbackData) : &current_layer;
    int scaling = 0;
    double lo = 0.0, hi = 0.0;
    ui::GetAxisRange(panel, GRADINGPANEL_GRAPH, ui::XAXIS, scaling, lo, hi);
    const std::vector<std::string> lines = GradedAbsorptionTableLines(*layer, lo, hi, wp.deffilename);
    if (lines.empty()) return 0;  // the source that cannot be used has been reported
    ui::ClearTextWindow();
    for (const std::string& line : lines) WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE, line);
    ui::ShowTextWindow();
    return 0;
}

void RegisterGradedAbsorptionCallbacks() { ui::RegisterControlCallback("ShowAlphaData", ShowAlphaData); }
