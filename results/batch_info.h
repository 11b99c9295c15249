// The batch information block that closes the header of a result file made by a batch step or a
// curve-fitting calculation, written from the texts frozen in the record when it was made.
#pragma once

struct SimulationRecord;

// Writes the block of `record` into an open file: the batch rows (with the definition file of a
// definition-file batch) for a batch step, the fit parameters, measured-data file and fixed
// parameter for a curve-fitting calculation, nothing for a single shot. Each block ends with an
// empty line.
void WriteBatchInfo(int file, const SimulationRecord* record);
