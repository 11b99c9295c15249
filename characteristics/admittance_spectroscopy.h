// Admittance spectroscopy of C-f curves: for every frequency point of a simulated or measured C-f
// curve the energy of the traps that answer at that angular frequency, -w dC/dw and a trap density,
// with the space-charge width at a reference frequency; the display arrays of the analysis graph;
// and the estimates of the analysis settings from the last calculation set.
#pragma once

struct CalculationParameters;
struct Measurement;
struct MeshData;
struct NWAnalysisSettings;
struct ScaleFactors;
struct SimulationRecord;

// The analysis settings, in the order the panel hands them in.
struct ASSettings {
    double nu0 = 1e12;             // attempt-to-escape frequency prefactor at 300 K, 1/s
    double Vbi = 1.0;              // built-in voltage, V
    double fref = 1e4;             // reference frequency of the space-charge width, Hz
    int formula = 0;               // density formula 0, 1 or 2; any other value: Nt = -w dC/dw
    double Er = 0.0;               // energy term of formulas 1 and 2, eV
    int temperatureDependent = 0;  // 1: Vbi = E0 + kT ln(ratio) at the curve's temperature
    double E0 = 1.0;               // 0 K energy of the built-in voltage, eV
    double ratio = 1.0;            // density ratio
    int twoPrefactors = 0;         // 1: a point takes nuLow or nuHigh by the switch energy
    double nuLow = 1e12;           // prefactor below the switch energy, 1/s at 300 K
    double nuHigh = 1e12;          // prefactor at and above it, 1/s at 300 K
    double Es = 0.0;               // switch energy, eV
};

// Sources of Calculate_AS_single.
inline constexpr int AS_SOURCE_MEASUREMENT = 0;
inline constexpr int AS_SOURCE_RECORD = 1;

// The capacitance at `fref`, linear in ln f between the two points around it (frequencies taken
// as ascending): the last capacitance when the last frequency is not above fref (or the
// comparison is unordered), else the first when the first is not below fref.
double ASReferenceCapacitance(const double* f, const double* C, int n, double fref);

// Analyses one curve: source 1 `record` (its points done of the C-f request), source 0
// `measurement` (kind C-f). The derivative and the width follow the N(W) settings `NW`. Returns 0
// when analysed, and when the simulation list is empty (nothing done); -1 when the source cannot be
// analysed (no enabled C-f request, no points done, no C-f arrays or fewer entries than points,
// another kind, another source); -2 when its result arrays hold fewer entries than its points.
// A point whose logarithm, root or division is not finite holds NaN; the other points are not
// affected. Nothing is allocated per point.
int Calculate_AS_single(int source, SimulationRecord* record, Measurement* measurement, const ASSettings& settings);

// Analyses every simulation record that holds a C-f curve (its AS_Et, AS_Nt and AS_deriv replaced
// by zero-filled arrays of the request's points first) and every measurement of the list. Returns 0.
int Calculate_AS(const ASSettings& settings);

// Whether a record's C-f curve takes part in the analysis and its display.
bool ASRecordTakesPart(const SimulationRecord& record);

// The display arrays of the analysis graph for x choice `x` (1 f, 2 w, other Et) and y choice `y`
// (1 -w dC/dw, 2 C, 3 -w dC/dw / W / kT, other Nt): AS_as and AS_plot replaced by zero-filled
// arrays of the curve's points. A record fills its points done; a measured curve all its points
// when it is shown, none otherwise. Returns the number of points filled.
int ASFillDisplay(SimulationRecord& record, int x, int y);
int ASFillDisplay(Measurement& measurement, int x, int y);

// The estimates of the analysis settings from a calculation set (scaled, with its mesh and scale
// factors) for the junction, defect, level and carrier of the N(W) settings.
struct ASDefaults {
    double nu0 = 0.0;       // sigma vth Nb at the temperature of the calculation, 1/s
    double nu0At300 = 0.0;  // the same prefactor brought to 300 K: nu0 (300/T)^2
    double xi = 0.0;        // T^2 prefactor 2 nu0At300 / 300^2
    double E0 = 0.0;        // band gap at the probed node, eV
    double ratio = 0.0;     // density ratio r
    double S = 0.0;         // temperature coefficient, meV/K
    double E = 0.0;         // built-in voltage estimate, V
};
// Returns 0 with `out` filled, or -1 (nothing read out of a table, `out` unchanged) when there is no
// calculation set, or the layer, defect or level is not one of the calculation set.
int ASDefaultsFromCalculation(const CalculationParameters* calc, const MeshData& mesh, const ScaleFactors& scale,
                              const NWAnalysisSettings& nw, ASDefaults& out);
