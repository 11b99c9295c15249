// Diagnostic switches.
#include "model/diagnostics.h"

#include "model/ids_cdiagnose.h"
#include "model/ids_morenumericalpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

// These initial values repeat the ones InitialiseDiagnostics assigns, so code that runs before
// that call sees the same defaults. Change both places together.
int teken_Jn = 1;
int teken_Jp = 1;
int teken_Jdisplacement = 1;
int versieschatting = 0;
int calculation_of_current = 1;
int VersieJacobiaan = 0;
int coef_dc = 0;
int coef_dc_if = 0;
int coef_thermionic = 1;
int coef_Bern = 1;
int VersieRecombinatie = 0;
int VersieKD = 1;
int exclude_lines1 = 0;
int VersieJac = 0;
int NumericalDiagnosticsEnable = 0;

void InitialiseDiagnostics() {
    teken_Jn = 1;
    teken_Jp = 1;
    teken_Jdisplacement = 1;
    versieschatting = 0;
    calculation_of_current = 1;
    VersieJacobiaan = 0;
    coef_dc = 0;
    coef_dc_if = 0;
    coef_thermionic = 1;
    coef_Bern = 1;
    VersieRecombinatie = 0;
    VersieKD = 1;
    exclude_lines1 = 0;
    VersieJac = 0;
    NumericalDiagnosticsEnable = 0;

    // The table copies each value as it is built, so the assignments above must come first; a
    // switch set after this point would not reach the panel. VersieKD and
    // NumericalDiagnosticsEnable have no row here.
    const struct {
        int control;
        int value;
    } shown[] = {
        {CDIAGNOSE_TEKEN_JN, teken_Jn},
        {CDIAGNOSE_TEKEN_JP, teken_Jp},
        {CDIAGNOSE_TEKEN_JDISPLACEMENT, teken_Jdisplacement},
        {CDIAGNOSE_COEF_BERN, coef_Bern},
        {CDIAGNOSE_VERSIESCHATTING, versieschatting},
        {CDIAGNOSE_CALCULATION_OF_CURRENT, calculation_of_current},
        {CDIAGNOSE_VERSIEJACOBIAAN, VersieJacobiaan},
        {CDIAGNOSE_COEF_DC, coef_dc},
        {CDIAGNOSE_COEF_DC_IF, coef_dc_if},
        {CDIAGNOSE_COEF_THERMIONIC, coef_thermionic},
        {CDIAGNOSE_VERSIERECOMBINATIE, VersieRecombinatie},
        {CDIAGNOSE_EXCLUDE_LINES1, exclude_lines1},
        {CDIAGNOSE_VERSIEJAC, VersieJac},
    };
    // SetCtrlVal needs a valid CDiagnosehandle, so the panel has to be loaded by now.
    for (const auto& s : shown) ui::SetCtrlVal(CDiagnosehandle, s.control, s.value);
    // The flag serves directly as the visibility value: its default 0 hides the button, which sits
    // on a different panel from the switches above.
    ui::SetCtrlAttribute(morenumericalpanelhandle, MORENUMERICALPANEL_DIAGNOSTICS, ui::ATTR_VISIBLE,
                         NumericalDiagnosticsEnable);
}
