// The table of graded variables of a solved cell: the per-node material properties turned back
// from the solver's units into display units, as a text table or as recorded profiles.
#pragma once

struct CalculationVariables;
struct RecordingResults;
struct SimulationRecord;

enum GradedTableMode : int { GRADED_TEXT_WINDOW = 0, GRADED_FILE = 1, GRADED_RECORDER = 2 };

// Mode 0 writes the table into the text window (cleared first), mode 1 into the open `file` with
// one absorption column per wavelength, mode 2 stores the cell-definition rows (properties 130 to
// 150) of the recording's recorder into its current step, at the temperature of `record`'s working
// point. Any other mode, or a state without its calculation set, does nothing. Returns 0.
int recceldef_naar_file(int mode, int file, CalculationVariables* state, RecordingResults* results,
                        const SimulationRecord* record);

// The recorder's writer of the cell-definition profiles (mode 2 above).
int RecordCellDefinition(CalculationVariables* state, RecordingResults* results, const SimulationRecord* record);

// Makes the table the one that the cell panel's show and save controls of the graded variables
// write (called at start-up).
void RegisterGradedTable();
