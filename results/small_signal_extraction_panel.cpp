// The AC panel after a small-signal extraction.
#include "model/panels.h"
#include "graphs/ac_panel.h"
#include "results/extraction_panel.h"
#include "ui/ui.h"

void RedrawSmallSignal(int N, int redraw)
{
  if (redraw != 0) RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, N, 0);
  for (int graph : {ACPANEL_BOTTOM_RIGHT, ACPANEL_BOTTOM_LEFT, ACPANEL_TOP_LEFT}) ui::RefreshGraph(acpanelhandle, graph);
}
