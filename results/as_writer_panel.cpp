/*
 * Reads the escape frequency from the panel at each call and passes it on to as_naar_file_with.
 */
#include "results/as_writer_panel.h"

#include "model/ids_aspanel.h"
#include "model/panels.h"
#include "results/writers.h"
#include "ui/ui.h"

int AS_naar_file(int mode, int file) {
    double escape = 0.0;
    ui::GetCtrlVal(ASpanelhandle, ASPANEL_ESCAPE_FREQUENCY, escape);
    return as_naar_file_with(mode, file, escape);
}
