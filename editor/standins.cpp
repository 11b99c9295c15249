#include "editor/standins.h"

void prepare_celldef_panel(CellDefinition* cell) {
    // Stand-in until the cell-definition editor exists.
    (void)cell;
}
