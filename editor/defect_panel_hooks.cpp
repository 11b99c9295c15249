/*
 * Holds the one shared table of panel routines, initially all null.
 */
#include "editor/defect_panel_hooks.h"

DefectPanelRoutines defectPanelRoutines;
