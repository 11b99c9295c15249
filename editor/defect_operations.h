// List operations on the bulk defects of a layer and the defects of an interface: removing,
// duplicating and appending a defect. The lists stay packed (slots 0 to count-1, each record
// numbered with its slot), and the editor's copies current_defects and current_ifdefects move in
// step with the records of a removal or duplication. Each operation returns 0 when done and -1,
// with the record and the editor's copies unchanged, when it is refused (a full or empty list, a
// slot outside the list).
#pragma once

struct LayerParameters;
struct InterfaceParameters;

// Removes bulk defect n; the later defects move down one slot.
int remove_defect_from_layer(LayerParameters* layer, int n);
// Inserts a copy of bulk defect n at slot n + 1; the later defects move up one slot.
int duplicate_defect_in_layer(LayerParameters* layer, int n);
// Appends a bulk defect with the default values (display units) of the layer.
int add_defect_to_layer(LayerParameters* layer);

int remove_defect_from_interface(InterfaceParameters* interface, int n);
int duplicate_defect_in_interface(InterfaceParameters* interface, int n);
int add_defect_to_interface(InterfaceParameters* interface);
