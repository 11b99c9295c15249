// Cell-definition editor steps that are not built yet. Each is a small stand-in with the final
// name and signature; the editor replaces it (and removes it here).
#pragma once

struct CellDefinition;

// Rebuilds the cell panel from the cell. Stand-in: the panel is left as it is.
void prepare_celldef_panel(CellDefinition* cell);
