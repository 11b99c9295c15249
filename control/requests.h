// The exchange between a calculation and its requests and results: the four sweep requests read
// from the action panel, and the simulation record appended to the result list with the
// description of the run that made it.
#pragma once

#include "model/simulation_record.h"

struct BatchSetup;
struct CurveFitter;

// The run under way: 0 single shot, 1 batch, 2 batch with recording, 3 curve fitting; -1 none.
extern int Calculationmode;

// Pass of a calculation: the normal one, which reads its requests, and the metastable pass.
inline constexpr int CALCULATION_NORMAL = 0;
inline constexpr int CALCULATION_METASTABLE = 1;

// Fills `actie` for a calculation, right after its working point was read. The normal pass
// (`mode` 0) reads the four requests from the action panel (the C-V switch is the MIS one while
// `MIS_mode` is 1), turns the I-V and C-V voltages into the internal sign convention and zeroes
// every `ndone`; any other pass asks for no sweep: it clears `enabled` and `ndone` and leaves the
// ranges alone.
void ReadMeasurementRequests(int mode);

// Appends the record of a calculation that reached its sweeps and describes the run that made
// it: a batch step when `batch` is given (it wins over `fitter`), else a curve-fitting
// calculation when `fitter` is given, else a single shot. Returns the new record, which is also
// `pointer_naar_huidige`; returns nullptr and appends nothing when no request of `actie` is
// enabled.
SimulationRecord* AppendSimulationRecord(const BatchSetup* batch, const CurveFitter* fitter);
