// Redraw of the energy-band panel from a solved state.
#include "graphs/eb_panel.h"

#include "model/panels.h"
#include "app/status.h"
#include "model/calculation_variables.h"
#include "model/startup.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "results/band_extraction.h"
#include "results/current_extraction.h"
#include "results/extraction_panel.h"
#include "results/header.h"
#include "results/occupation_extraction.h"
#include "solver/solve_hook.h"
#include "solver/term_updates.h"
#include "solver/trap_loop.h"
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
                           {&generationpanelhandle, GENPANEL_OCCUPATIONS}};

}  // namespace

void update_eb_panel(CalculationVariables* cv, int mode) {
    if (SuppressDisplayUpdating != 0) mode = -2;

    // The terms of the solved state, with the trap occupations under optical capture brought up
    // to date first. Tunnelling joins here once it is calculated.
    if (solveHook == nullptr) {
        InitialiseTunnelCurrent(*cv, 0);
        IterateFt(*cv);
        totale_rdcbijdrage_multilevel(*cv);
        totale_ifrdcbijdrage(*cv);
    }

    if (mode == 0) {
        for (const GraphOf& g : kGraphs) ui::DeleteGraphPlot(*g.panel, g.graph, -1, false);
        extraheer_bandenschema(cv);
        extraheer_concentraties(cv);
        extraheer_veld(cv);
    }

    if (solveHook != nullptr)
        solveHook->EvaluateSolvedState(*cv);
    else
        extraheer_stroom(cv, mode);

    if (mode == 0)
        for (const GraphOf& g : kGraphs) ui::RefreshGraph(*g.panel, g.graph);

    const ui::DateTime t = ui::Now();
    LastWorkPointSimulationDate =
        ui::Format("%s<%i-%i-%i at %i:%i:%i", t.day, t.month, t.year, t.hour, t.minute, t.second);
    ChangeTextBoxLine(ebpanelhandle, kEbRemarks, kStampLine,
                      ui::Format("%s<simulation done on: %s", LastWorkPointSimulationDate));
}
