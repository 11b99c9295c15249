// The settings the outer DC iteration takes from the numerical settings panel.
#include "app/numerical_panel.h"
#include "app/panels.h"
#include "model/defaults.h"
#include "solver/outer_iteration.h"
#include "ui/ui.h"

void AdaptiveMeshSettings(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit)
{
  // The panel shows the calculation's own copy until the user edits it; without the panel (a run
  // without panels loaded) that copy holds.
  int on = settings.recalculate_mesh;
  int limit = settings.maxmeshchanges;
  ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, on);
  ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_MAX_MESH_CHANGES, limit);
  adaptive = on == 1;
  meshOnlyLimit = limit;
}
