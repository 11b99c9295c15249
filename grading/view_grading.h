// What the solver really used at the mesh nodes: the graded material properties of a solved state
// in display units, as curves of one graph family and as the lines of its table. No panel here:
// the view-grading panel draws the curves and writes the lines.
#pragma once

#include <string>
#include <vector>

struct CalculationVariables;

// The graph families of the view (previous_grading_graph_type).
enum GradingViewType : int {
    GRADINGVIEW_NONE = 0,
    GRADINGVIEW_COMPOSITION = 1,
    GRADINGVIEW_ENERGIES = 2,
    GRADINGVIEW_DENSITIES = 3,
    GRADINGVIEW_MOBILITIES = 4,
    GRADINGVIEW_PERMITTIVITY = 5,
    GRADINGVIEW_MASSES = 6,
    GRADINGVIEW_RADIATIVE = 7,
    GRADINGVIEW_AUGER = 8,
    GRADINGVIEW_THERMAL_VELOCITIES = 9,
    GRADINGVIEW_ABSORPTION = 10,
};

// The choices of the view-grading panel that shape the curves.
struct GradingViewSettings {
    bool bandGap = true;            // energies: the band gap
    bool affinity = true;           // energies: the electron affinity
    double affinityOffset = 0.0;    // eV subtracted from the affinity curve (not from the table)
    bool dopings = true;            // densities: ND and NA
    bool densitiesOfStates = true;  // densities: NC and NV
    bool defects = true;            // densities: the Nt of each defect
    bool unitOn = true;             // positions in um (off: nm); absorption over wavelength (off: photon energy)
    double temperature = 300.0;     // K, of the working point
};

struct GradingViewCurve {
    std::vector<double> x, y;
    int color = 0;
    std::string legend;
    bool points = false;  // connected points with markers (the absorption), else a line
};

struct GradingViewGraph {
    std::string label;  // graph title
    std::string xName, yName;
    bool logarithmic = false;
    std::vector<GradingViewCurve> curves;
};

// The graph of a family for a solved state (empty curves for a state without a calculation set).
GradingViewGraph GradingViewCurves(const CalculationVariables& cv, int type, const GradingViewSettings& settings);

// The table of the family, one text line each (version lines, definition file and its date,
// layer sequence, temperature, column header and one row per node or wavelength).
std::vector<std::string> GradingViewTable(const CalculationVariables& cv, int type, const GradingViewSettings& settings,
                                          const std::string& definitionFile);
