// The common header of the result files, the file-date routines and the diagnostics headers.
#pragma once

#include "model/file_stamp.h"
#include "model/run_flags.h"

#include <string>

struct SimulationRecord;

// Header types: the second line of the header.
enum OutputHeaderType : int {
    HEADER_ENERGYBANDS = 0,
    HEADER_GENERATION = 1,
    HEADER_AC = 2,
    HEADER_IV = 3,
    HEADER_CV = 4,
    HEADER_CF = 5,
    HEADER_QE = 6,
    HEADER_OCCUPATION = 7,
    HEADER_GENERAL = 8,
    HEADER_INTERFACE = 9,
    HEADER_ADMITTANCE = 10,
    HEADER_GRADING = 11,
    HEADER_CURVEFIT = 12,
};

// Writes the common header into `file`: version, type line, the run that made `record` (or, with
// `useWorkpoint` not 0, the working point `wp` alone), the definition file with its date, the
// illumination, the working-point conditions, the reference conventions and, with
// `writeBatchInfo` not 0, the batch or curve-fitting block.
// The admittance type shows `escapeFrequency` (Hz) under its type line; the other types ignore it.
void WriteOutputHeaderWith(int file, const SimulationRecord* record, int headerType, short writeBatchInfo,
                           short useWorkpoint, double escapeFrequency);

// Header of a script-editor diagnostics file.
void WriteHeaderDiagnosticsScriptEditor(int file);
// Headers of the iteration, matrix and timer diagnostics: nothing is written.
void WriteHeaderDiagnosticsIterations();
void WriteHeaderDiagnosticsMatrices();
void WriteHeaderDiagnosticsTimer();
