// The result panels' side of the extraction: the routines that draw what the extraction computed.
// Only these routines touch panels; the extraction itself reads and writes records.
#pragma once

#include <array>
#include <string>

#include "model/capacities.h"
#include "results/extraction_display.h"

struct CalculationVariables;

// Current densities: copies into EBplots and the curves of the current graph, with the display
// sign of the active cell and the absolute-value switch.
void PlotCurrentDensities(const CalculationVariables& cv);
// The curves of the current graph drawn again from the copies in EBplots, with the display sign and
// the absolute-value switch; the caller deletes the old curves.
void RedrawCurrentDensities(const CalculationVariables& cv);

// Band diagram: the band edges and quasi-Fermi levels, one curve per bulk defect level and
// metastable transition (as the extraction stored them in EBplots), unless display updating is
// suppressed; the two legend items always.
void ShowBandDiagram(const CalculationVariables& cv, const BandDiagramSeen& seen);
// Density graph: n, p and rho as the extraction stored them, unless display updating is suppressed.
void ShowDensities(const CalculationVariables& cv);

// The two legend lines of the band diagram and of the occupation graphs in the colouring by
// defect type (mode 0) or by level kind (any other mode): coloured names joined by a black "; ".
std::array<std::string, 2> LevelLegend(const BandDiagramSeen& seen, int colourMode);
// The coloured names of `table` whose flags are set, from index `from` to `to`, joined by the
// black separator.
std::string JoinLegend(const char* const* table, const std::array<bool, 7>& flags, int from, int to);
inline constexpr const char* LEGEND_SEPARATOR = "\033fg000000; ";
inline constexpr const char* LEGEND_METASTABLE = "\033fg008000metastable";

// After a small-signal extraction: the AC panel redrawn (redraw non-zero) and its graphs 14, 9
// and 15 refreshed.
void RedrawSmallSignal(int N, int redraw);

// Stores the occupations (ComputeOccupations) with the options of the energy-band panel, draws
// them on both occupation graphs unless display updating is suppressed, and sets the graphs'
// labels, legends and axis formats and the visibility of the option switches.
void extraheer_veld(CalculationVariables* cv);
