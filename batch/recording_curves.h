// The curves of one recorded quantity: a quantity with one value per batch step over a batch
// parameter or over the definition files, one curve for every combination of the other batch
// parameters; a profile over the mesh, one curve per recorded step.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/recorder.h"

struct SimulationRecord;

// Abscissa codes besides a batch parameter's index (0 and up).
inline constexpr int RECORDING_ABSCISSA_DEFFILES = -1;  // the number of the definition file
inline constexpr int RECORDING_ABSCISSA_MESH = -2;      // the position in the cell, um

struct RecordingCurve {
    const SimulationRecord* record = nullptr;  // the record of the step that starts the curve
    std::vector<double> x, y;
};

struct RecordingCurveSet {
    std::vector<RecordingCurve> curves;
    bool unassigned = false;  // some step of a profile quantity did not store it (drawn as NaN)
};

// Whether row `row` of the recording's recorder has one value per batch step (record types 0, 5, 6).
bool RecordingRowIsScalar(const RecordingResults& results, int row);

// The abscissa choices for row `row`: for a quantity with one value per step "Definition File" (when
// the recording varied the definition files) and every batch parameter by its label without value,
// named after the active cell; for a profile "x (um)". Each as (label, abscissa code).
std::vector<std::pair<std::string, int>> RecordingAbscissae(const RecordingResults& results, int row);

// The curves of row `row` over `abscissa`. A quantity with one value per step: a curve starts at
// every step whose index of the abscissa parameter (or of the definition file) is 0 and takes, in
// step order, every step whose other parameters stand at the same indices, except parameters that
// step together with the abscissa parameter; abscissae are the parameter's values (the point's
// number for the definition files). A profile: one curve per recorded step over its own mesh, the
// values of a step that did not store the profile not-a-number. Steps without a simulation record
// give no point and no curve. An empty recording or a row outside it gives no curves.
RecordingCurveSet RecordingCurves(const RecordingResults& results, int row, int abscissa);
