// Conversions of a cell between display units (um, cm^-3, cm^2/Vs, cm/s, ...) and SI units.
#pragma once

#include "model/cell.h"
#include "model/input_set.h"

// Display to SI: copies `cell` into the cell of parameterset1 and converts it there; flattens
// the graded properties of pure-material layers, sets Nright := Nleft of homogeneous levels,
// sets META_Mode and brings the N(W) analysis panel up to date. `cell` is only read.
void parameterset2_to_1(const CellDefinition& cell);

// SI to display: `cell` becomes a copy of the cell of `set`, converted. No other effects.
void parameterset1_to_2(CellDefinition* cell, const InputParameters* set);

// SI to display of single records, in place.
void ContactParameters1_to_2(ContactParameters* contact);
void LayerParameters1_to_2(LayerParameters* layer);
void BulkRecombinationParameters1_to_2(BulkRecombinationParameters* level);
void InterfaceParameters1_to_2(InterfaceParameters* interface);
void InterfaceRecombinationParameters1_to_2(InterfaceRecombinationParameters* defect);
