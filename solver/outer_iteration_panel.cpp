// The settings the outer DC iteration takes from the numerical settings panel.
#include "solver/outer_iteration_panel.h"
#include "model/defaults.h"
#include "model/ids_numericalpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

void PanelMeshSettings(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit) {
    // The panel shows the calculation's own copy until the user edits it; without the panel (a run
    // without panels loaded) that copy holds.
    // A failed read leaves 0 in its target, so each value is taken only from a read that worked.
    int on = settings.recalculate_mesh;
    int limit = settings.maxmeshchanges;
    int read = 0;
    if (ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, read) >= 0) on = read;
    if (ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_MAX_MESH_CHANGES, read) >= 0) limit = read;
    adaptive = on == 1;
    meshOnlyLimit = limit;
}
