// Redraw of the energy-band panel from a solved state.
#include "graphs/eb_panel.h"

#include "model/calculation_variables.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "results/band_extraction.h"
#include "results/extraction_panel.h"
#include "results/header.h"
#include "results/occupation_extraction.h"
#include "solver/current_extraction.h"
#include "solver/solved_state.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr int kEbRemarks = 8;
constexpr int kStampLine = 2;

struct GraphOf {
    int* panel;
    int graph;
};
// The graphs redrawn, in the order of their refresh.
const GraphOf kGraphs[] = {{&ebpanelhandle, EBPANEL_BANDS},
                           {&ebpanelhandle, EBPANEL_CURRENTS},
                           {&ebpanelhandle, EBPANEL_DENSITIES},
                           {&ebpanelhandle, EBPANEL_OCCUPATIONS},
                           {&generationpanelhandle, GENERATIONPANEL_OCCUPATIONS}};

}  // namespace

void update_eb_panel(CalculationVariables* cv, int mode) {
    if (SuppressDisplayUpdating != 0) mode = -2;

    // The terms of the solved state, with the trap occupations under optical capture brought up
    // to date first. Tunnelling joins here once it is calculated.
    RefreshSolvedStateTerms(cv);

    if (mode == 0) {
        for (const GraphOf& g : kGraphs) ui::DeleteGraphPlot(*g.panel, g.graph, -1, false);
        extraheer_bandenschema(cv);
        extraheer_concentraties(cv);
        extraheer_veld(cv);
    }

    ExtractSolvedStateCurrents(cv, mode);

    if (mode == 0)
        for (const GraphOf& g : kGraphs) ui::RefreshGraph(*g.panel, g.graph);

    StampWorkPointSimulationDate();
    ChangeTextBoxLine(ebpanelhandle, kEbRemarks, kStampLine,
                      ui::Format("%s<simulation done on: %s", LastWorkPointSimulationDate));
}
