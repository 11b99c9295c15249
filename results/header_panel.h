// The panel side of the result-file header: the one setting it takes from a panel.
#pragma once

#include "results/header.h"

// WriteOutputHeaderWith with the escape frequency as the admittance-spectroscopy panel holds it at the time of
// writing (read only for the admittance type); the panel side of the header, in header_panel.cpp.
void WriteOutputHeader(int file, const SimulationRecord* record, int headerType, short writeBatchInfo,
                       short useWorkpoint);
