// The result panels' side of the extraction: control identifiers of the energy-band, generation
// and AC panels, and the routines that draw what the extraction computed. Only these routines
// touch panels; the extraction itself reads and writes records.
#pragma once

#include <array>
#include <string>

#include "model/capacities.h"

struct CalculationVariables;

// Energy-band panel (ebpanelhandle).
inline constexpr int EBPANEL_CURRENTS = 10;            // graph: current densities
inline constexpr int EBPANEL_ABSOLUTE_J = 16;          // switch: currents as magnitudes
inline constexpr int EBPANEL_ALL_ENERGY_POINTS = 19;   // switch: every energy point of a distribution
inline constexpr int EBPANEL_BANDS = 22;               // graph: band diagram
inline constexpr int EBPANEL_DENSITIES = 24;           // graph: carrier and charge densities
inline constexpr int EBPANEL_OCCUPATIONS = 25;         // graph: trap occupations
inline constexpr int EBPANEL_TRAP_COLOURING = 26;      // ring: colours of the trap levels
inline constexpr int EBPANEL_OCCUPATION_MODE = 27;     // ring: occupation display mode
inline constexpr int EBPANEL_OCCUPATION_ELECTRONS = 28;  // switch: occupation by electrons
inline constexpr int EBPANEL_OCCUPATION_LEGEND = 29;   // list box: occupation legend
inline constexpr int EBPANEL_BAND_LEGEND = 30;         // list box: trap-level legend
inline constexpr int EBPANEL_OCCUPATION_LINLOG = 37;   // switch: occupation graph logarithmic
inline constexpr int EBPANEL_JN_TUNNEL_LABEL = 38;     // shown with the tunnelling curves
inline constexpr int EBPANEL_JP_TUNNEL_LABEL = 39;

// Generation panel (generationpanelhandle).
inline constexpr int GENPANEL_OCCUPATION_LINLOG = 9;   // switch: occupation graph logarithmic
inline constexpr int GENPANEL_OCCUPATIONS = 10;        // graph: trap occupations
inline constexpr int GENPANEL_GENERATION = 12;         // graph: generation and recombination
inline constexpr int GENPANEL_OCCUPATION_MODE = 14;    // twins of the energy-band panel's options
inline constexpr int GENPANEL_OCCUPATION_ELECTRONS = 15;
inline constexpr int GENPANEL_OCCUPATION_LEGEND = 16;
inline constexpr int GENPANEL_ALL_ENERGY_POINTS = 17;
inline constexpr int GENPANEL_DEFECT_TREE = 19;        // tree of layers, defects and levels

// AC panel (acpanelhandle).
inline constexpr int ACPANEL_BOTTOM_LEFT = 9;
inline constexpr int ACPANEL_BOTTOM_RIGHT = 14;
inline constexpr int ACPANEL_TOP_LEFT = 15;
inline constexpr int ACPANEL_TOP_RIGHT = 16;
inline constexpr int ACPANEL_RIGHT_QUANTITY = 44;      // ring: quantity of the right column
inline constexpr int ACPANEL_LEFT_QUANTITY = 45;       // ring: quantity of the left column

// Current densities: copies into EBplots and the curves of the current graph, with the display
// sign of the active cell and the absolute-value switch.
void PlotCurrentDensities(const CalculationVariables& cv);

// Band diagram: the band edges and quasi-Fermi levels, one curve per bulk defect level and
// metastable transition (as the extraction stored them in EBplots), unless display updating is
// suppressed; the two legend items always.
struct BandDiagramSeen {
  std::array<bool, 7> defectType{};
  std::array<bool, 7> levelKind{};
  bool metastable = false;
};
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
