// The exchange between a calculation and its requests and results: the four sweep requests read
// from the action panel, and the simulation record appended to the result list with the
// description of the run that made it.
#pragma once

#include "model/simulation_record.h"

struct BatchSetup;
struct CurveFitter;

// The run under way: 0 single shot, 1 batch, 2 batch with recording, 3 curve fitting; -1 none.
extern int Calculationmode;

// Request controls of the action panel.
inline constexpr int ACTIEPANEL_IV_ON = 10;
inline constexpr int ACTIEPANEL_IV_START = 97;
inline constexpr int ACTIEPANEL_IV_STOP = 68;
inline constexpr int ACTIEPANEL_IV_INCREMENT = 108;
inline constexpr int ACTIEPANEL_IV_POINTS = 109;
inline constexpr int ACTIEPANEL_CV_ON = 4;
inline constexpr int ACTIEPANEL_MIS_CV_ON = 3;
inline constexpr int ACTIEPANEL_CV_START = 98;
inline constexpr int ACTIEPANEL_CV_STOP = 101;
inline constexpr int ACTIEPANEL_CV_INCREMENT = 114;
inline constexpr int ACTIEPANEL_CV_POINTS = 110;
inline constexpr int ACTIEPANEL_CF_ON = 5;
inline constexpr int ACTIEPANEL_CF_START = 99;
inline constexpr int ACTIEPANEL_CF_STOP = 102;
inline constexpr int ACTIEPANEL_CF_PER_DECADE = 112;
inline constexpr int ACTIEPANEL_CF_POINTS = 111;
inline constexpr int ACTIEPANEL_QE_ON = 6;
inline constexpr int ACTIEPANEL_QE_START = 67;
inline constexpr int ACTIEPANEL_QE_STOP = 100;
inline constexpr int ACTIEPANEL_QE_INCREMENT = 72;
inline constexpr int ACTIEPANEL_QE_POINTS = 113;

// The batch panel's switch that makes a batch run over definition files.
inline constexpr int BATCHPANEL_VARY_DEFFILES = 118;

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
