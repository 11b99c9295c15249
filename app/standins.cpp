#include "app/standins.h"

#include "app/directories.h"
#include "app/panels.h"
#include "model/error_log.h"

int QuitScriptMode = 0;

void Initialise() {
    // Stand-in: the steps that exist so far, in their final order.
    FormEngineVersionTexts();
    RegisterErrorReportingCallbacks();
    InitialisePanels();
    QuitScriptMode = 0;
}

void ProcessCommandLine(int argc, char** argv) {
    // Stand-in until the problem, settings and script loaders exist.
    (void)argc;
    (void)argv;
}

void Terminate() {
    // Stand-in: no solver data are held yet; the error log is closed.
    CloseErrorLog();
}

void InitialiseBlueButton() {
    // Stand-in until the cell definition editor exists: no navigator list, nothing open.
}

// The panel sizes recorded for a screen. Stand-in until the panel-size reader exists: no line is
// applied, every entry of `scales` stays empty.
int SetPanelDimensions(int fileHandle, PanelScales& scales) {
    (void)fileHandle;
    (void)scales;
    return -2;
}

// The text appearance of the panels. Stand-in until it exists: the resource's texts are kept.
void SetTextAppearancesAllPanels(const PanelScales& scales) { (void)scales; }
