// The recalculation of the apparent doping profiles N(W) stored in the simulation records, after
// the N(W) settings have changed.
#pragma once

// Which records a recalculation takes.
enum NWRecalculationScope : int { NW_RECALCULATE_NONE = 0, NW_RECALCULATE_LAST = 1, NW_RECALCULATE_ALL = 2 };

// Recomputes, with the present settings `NW`, the N(W) arrays of the records whose C-V request was
// enabled and whose C-V curve holds more points than the local fit of the record's own settings
// takes (and which hold their capacitances and slopes): the newest such record (scope 1) or all of
// them (scope 2). Each processed record gets a copy of `NW`, the junction position from its own
// mesh, and widths W and positions of the edge from its stored capacitances, with the effective
// permittivity built from its own mesh and permittivity profile (`NW` keeps its table); apparent
// dopings come from its stored slopes. A junction layer that the record's mesh does not hold puts
// the junction at 0 and uses the constant permittivity, with one warning. Scope 1 or 2 with no
// record at all: the message "No CV or Cf-calculations are available !". Returns the number of
// records processed (0: nothing changed and nothing needs redrawing).
int RecalculateNW(int scope);
