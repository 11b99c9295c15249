#include "editor/standins.h"

void prepare_celldef_panel(CellDefinition* cell) {
    // Stand-in until the cell-definition editor exists.
    (void)cell;
}

void CheckContactsWithActualLayerParameters(int side, ContactParameters* contact, LayerParameters* layer, int given) {
    // Stand-in until the contact editor exists.
    (void)side;
    (void)contact;
    (void)layer;
    (void)given;
}
