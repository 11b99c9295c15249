#include "app/standins.h"

#include "model/error_log.h"
#include "model/panels.h"

// The panel sizes recorded for a screen. Stand-in until the panel-size reader exists: no line is
// applied, every entry of `scales` stays empty.
int SetPanelDimensions(int fileHandle, PanelScales& scales) {
    (void)fileHandle;
    (void)scales;
    return -2;
}

// The text appearance of the panels. Stand-in until it exists: the resource's texts are kept.
void SetTextAppearancesAllPanels(const PanelScales& scales) { (void)scales; }

int SetCurveFittingFromFile(const std::string& path) {
    VELDOErrorMessage("Error whilst setting the curve fitter", "Curve fitting settings are not available yet\n" + path);
    return -1;
}
