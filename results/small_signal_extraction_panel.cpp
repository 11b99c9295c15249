// The AC panel after a small-signal extraction.
#include "model/ids_acpanel.h"
#include "model/panels.h"
#include "results/ac_panel.h"
#include "results/extraction_panel.h"
#include "ui/ui.h"

// Calls the panel callback directly as a commit with N as its first event value; the graphs are
// refreshed even without a redraw.
void RedrawSmallSignal(int N, int redraw) {
    if (redraw != 0) RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, N, 0);
    for (int graph : {ACPANEL_GRAPH_2, ACPANEL_GRAPH_1, ACPANEL_GRAPH_3}) ui::RefreshGraph(acpanelhandle, graph);
}
