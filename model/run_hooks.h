// Calls from the calculation out to the program that runs it: the pause, the redraw of a solved
// state, two settings the solver takes from the numerical panel, and what the optics, the solver,
// the sweeps and the extraction show on the panels. The computing libraries stand below the
// panels and cannot call them; the program registers its routines here once at start-up
// (RegisterRunHooks). A test or a benchmark leaves them empty: a calculation then gives the same
// results and shows nothing.
#pragma once

#include <string>

struct BandDiagramSeen;
struct CalculationVariables;
struct ConvergenceParameters;
struct IVWorkArrays;

struct RunHooks {
    // Waits at a pause of a calculation shown on `panel`: PAUSE_CONTINUE, PAUSE_STOP or PAUSE_QUIT.
    int (*pause)(int panel) = nullptr;
    // Redraws the energy-band panel from the solved state `cv` and extracts its currents.
    void (*redraw)(CalculationVariables* cv, int mode) = nullptr;
    // The adaptive-mesh switch and the limit of mesh changes as the numerical panel shows them.
    void (*meshSettings)(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit) = nullptr;

    // The graded-absorption controls of the layer panel, after the absorption of a state.
    void (*gradingControls)(CalculationVariables* cv) = nullptr;
    // The current densities of a state just extracted.
    void (*plotCurrents)(const CalculationVariables& cv) = nullptr;
    // The result-panel controls that a solved state makes usable.
    void (*solvedStateControls)() = nullptr;
    // The band diagram and its legend, after the band extraction.
    void (*bandDiagram)(const CalculationVariables& cv, const BandDiagramSeen& seen) = nullptr;
    // The density graph, after the density extraction.
    void (*densities)(const CalculationVariables& cv) = nullptr;
    // The AC panel after a small-signal extraction (redraw non-zero: redrawn).
    void (*smallSignal)(int N, int redraw) = nullptr;
    // The point under way of a sweep from `start` to `stop`.
    void (*sweepPoint)(double start, double stop, double v) = nullptr;
    // What a voltage step does about a point it would lose ("V = 0.7400 Volt: retry 2, ..."): a
    // retry taken, or the retries given up.
    void (*pointRetry)(const std::string& text) = nullptr;
    // The minority carrier at each contact, after a point of an I-V sweep.
    void (*minorityLabels)(int leftIsHoles, int rightIsElectrons) = nullptr;
    // The stored I-V curve: `k` points, `found` as SimulatedIVParameters gave it.
    void (*ivResults)(IVWorkArrays& w, int k, int found) = nullptr;
    // A point of a C-V sweep from `start` to `stop` done at `v` (index 0: the first of the sweep).
    void (*cvPoint)(int index, double start, double stop, double v) = nullptr;
    // The record's I-V curve with plot `handle` is about to be replaced by a merged one.
    void (*removeIVCurve)(int handle) = nullptr;
    // The stored C-V curve of n points in display units; `analysed` 1 when N(W) was computed.
    void (*cvResults)(const double* v, const double* C, const double* mott, const double* G, int n,
                      int analysed) = nullptr;
};

extern RunHooks runHooks;

// Results of a pause.
inline constexpr int PAUSE_STOP = 0;
inline constexpr int PAUSE_CONTINUE = 1;
inline constexpr int PAUSE_QUIT = 2;

// A pause checkpoint of a calculation: while the action panel's pause switch is set
// (`pausestatus`), the registered pause decides; without one nobody can answer and the pause
// counts as stop. Returns PAUSE_CONTINUE when the calculation goes on.
int PauseCheckpoint(int panel);

// Pauses answered stop or quit since start-up: a run of calculations compares it before and after a
// calculation to learn that the user stopped it.
extern int pauseStops;
