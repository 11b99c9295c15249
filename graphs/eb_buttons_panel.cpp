/*
 * Redraws result graphs when the user changes a display option on the energy-band or
 * generation-recombination panel. The callbacks act on a commit only and draw from the shared
 * currentCalcVars. An occupation option is first copied to its twin on the other panel, so that
 * the redraw of both panels finds one setting.
 */
#include "graphs/eb_buttons_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphs/axes.h"
#include "graphs/eb_panel.h"
#include "model/calculation_variables.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "results/extraction_panel.h"
#include "ui/ui.h"

namespace {

// The occupation options, energy-band control and its twin on the generation-recombination panel.
struct Twin {
    int eb;
    int generation;
};
constexpr Twin kOccupationOptions[] = {
    {EBPANEL_OCCUPATION_ELECTRONS, GENERATIONPANEL_OCCUPATION_ELECTRONS},
    {EBPANEL_OCCUPATION_MODE, GENERATIONPANEL_OCCUPATION_MODE},
    {EBPANEL_ALL_ENERGY_POINTS, GENERATIONPANEL_ALL_ENERGY_POINTS},
};

}  // namespace

int AbsoluteJx(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::DeleteGraphPlot(ebpanelhandle, EBPANEL_CURRENTS, -1, false);
    RedrawCurrentDensities(currentCalcVars);
    ui::RefreshGraph(ebpanelhandle, EBPANEL_CURRENTS);
    return 0;
}

int Redraw_EB(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) update_eb_panel(&currentCalcVars, 0);
    return 0;
}

int Redraw_ft(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    for (const Twin& t : kOccupationOptions) {
        int from = 0, to = 0;
        // Panel and control are tested together, since a control ID identifies a control only
        // within its own panel.
        if (panel == ebpanelhandle && control == t.eb) {
            to = generationpanelhandle;
            from = ebpanelhandle;
        } else if (panel == generationpanelhandle && control == t.generation) {
            to = ebpanelhandle;
            from = generationpanelhandle;
        } else {
            continue;
        }
        int value = 0;
        ui::GetCtrlVal(from, control, value);
        ui::SetCtrlVal(to, to == ebpanelhandle ? t.eb : t.generation, value);
        break;
    }
    // Runs without a match too: RedrawGeneration passes the defect tree, which has no twin, just
    // to have the occupations drawn again.
    update_eb_panel(&currentCalcVars, 0);
    return 0;
}

void RegisterEBButtonCallbacks() {
    ui::RegisterControlCallback("AbsoluteJx", AbsoluteJx);
    ui::RegisterControlCallback("Redraw_EB", Redraw_EB);
    ui::RegisterControlCallback("Redraw_ft", Redraw_ft);
}
