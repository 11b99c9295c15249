// Cell-definition editor steps that are not built yet. Each is a small stand-in with the final
// name and signature; the editor replaces it (and removes it here).
#pragma once

struct CellDefinition;

// Rebuilds the cell panel from the cell. Stand-in: the panel is left as it is.
void prepare_celldef_panel(CellDefinition* cell);

struct ContactParameters;
struct LayerParameters;

// Brings a contact in line with the layer next to it (side -1 the left contact and the first
// layer, +1 the right contact and the last layer), holding the quantity `given` names. Stand-in:
// the contact is left as it is.
void CheckContactsWithActualLayerParameters(int side, ContactParameters* contact, LayerParameters* layer, int given);
