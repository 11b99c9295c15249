// The panel side of the result-file header: the one setting it takes from a panel.
#include "results/header_panel.h"
#include "model/ids_aspanel.h"
#include "model/panels.h"
#include "results/header.h"
#include "ui/ui.h"

void WriteOutputHeader(int file, const SimulationRecord* record, int headerType, short writeBatchInfo,
                       short useWorkpoint) {
    double escape = 0.0;
    if (headerType == HEADER_ADMITTANCE) ui::GetCtrlVal(ASpanelhandle, ASPANEL_ESCAPE_FREQUENCY, escape);
    WriteOutputHeaderWith(file, record, headerType, writeBatchInfo, useWorkpoint, escape);
}
