// Moving a working point between its record and the action, second-working-point and cell panels.
#include "control/workpoint_panel.h"

#include <cmath>
#include <utility>

#include "control/resistance_panel.h"
#include "datafiles/workpoint_files.h"
#include "model/cell.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/model_table.h"
#include "model/panels.h"
#include "model/status.h"
#include "optics/model_table_panel.h"
#include "ui/ui.h"

namespace {

// Panel units to stored units.
constexpr double kOhmCm2ToOhmM2 = 1e-4;
// Areal conductance scales opposite to areal resistance, because 1 cm2 is 1e-4 m2: 0.001 S/cm2 is
// stored as 10 S/m2, while 2 Ohm cm2 is stored as 2e-4 Ohm m2. ReadWorkPoint multiplies by these
// factors and WriteWorkPoint divides by them, so a value survives the round trip.
constexpr double kSPerCm2ToSPerM2 = 1e4;

// The controls of one working-point panel; a negative entry is a control that panel does not have
// (the value then comes from the action panel or keeps its default).
struct WorkPointControls {
    int panel;
    int temperature, voltage, points, frequency, nd, transmission, dark, cutoff, shortlambda, longlambda;
    int pspectrum, paftercutoff, pincident, generationspecified, attenuation, idealcurrent;
    int spectrumfromfile, generationfromfile, spectrummodel, generationmodel;
    int spectrumbox, generationbox;
};

// The list is positional and every entry is an int, so an entry out of step with the fields of
// WorkPointControls still compiles and silently ties a field to the wrong control. A new field
// needs an entry at the same place here and in SecondControls.
WorkPointControls ActionControls() {
    return {actiepanelhandle,
            ACTIEPANEL_TEMPERATURE,
            ACTIEPANEL_VOLTAGE,
            ACTIEPANEL_LIGHT_RAMP_STEPS,
            ACTIEPANEL_FREQUENCY,
            ACTIEPANEL_ND,
            ACTIEPANEL_TRANSMISSION,
            ACTIEPANEL_DARK,
            ACTIEPANEL_CUTOFF,
            ACTIEPANEL_CUTOFF_SHORT,
            ACTIEPANEL_CUTOFF_LONG,
            ACTIEPANEL_P_SPECTRUM,
            ACTIEPANEL_P_AFTERCUTOFF,
            ACTIEPANEL_P_INCIDENT,
            ACTIEPANEL_GENERATION_MODE,
            ACTIEPANEL_ATTENUATION,
            ACTIEPANEL_IDEAL_CURRENT,
            ACTIEPANEL_SPECTRUM_SOURCE,
            ACTIEPANEL_GENERATION_SOURCE,
            ACTIEPANEL_SPECTRUM_MODEL,
            ACTIEPANEL_GENERATION_MODEL,
            ACTIEPANEL_SPECTRUM_FILE,
            ACTIEPANEL_GENERATION_FILE};
}

// The -1 stands in the place of `frequency`. ReadWorkPoint and WriteWorkPoint touch that entry
// only for the action panel, so the frequency of a second working point keeps the value set by
// InitialiseWorkPoint.
WorkPointControls SecondControls() {
    return {secondwppanelhandle,
            SECONDWPPANEL_TEMPERATURE,
            SECONDWPPANEL_VOLTAGE,
            SECONDWPPANEL_NUMBER_OF_POINTS,
            -1,
            SECONDWPPANEL_ND,
            SECONDWPPANEL_TRANSMISSION,
            SECONDWPPANEL_DARK,
            SECONDWPPANEL_CUTOFF,
            SECONDWPPANEL_CUTOFF_SHORT,
            SECONDWPPANEL_CUTOFF_LONG,
            SECONDWPPANEL_P_SPECTRUM,
            SECONDWPPANEL_P_AFTERCUTOFF,
            SECONDWPPANEL_P_INCIDENT,
            SECONDWPPANEL_GENERATION_MODE,
            SECONDWPPANEL_ATTENUATION,
            SECONDWPPANEL_IDEAL_CURRENT,
            SECONDWPPANEL_SPECTRUM_SOURCE,
            SECONDWPPANEL_GENERATION_SOURCE,
            SECONDWPPANEL_SPECTRUM_MODEL,
            SECONDWPPANEL_GENERATION_MODEL,
            SECONDWPPANEL_SPECTRUM_FILE,
            SECONDWPPANEL_GENERATION_FILE};
}

// Reads a control into `value`; a missing control leaves `value` as it is.
template <typename T>
void Get(int panel, int control, T& value) {
    // T is deduced from the record field, so the field's type decides how the control is read. The
    // temporary keeps a failed call from disturbing the field.
    T read{};
    if (ui::GetCtrlVal(panel, control, read) >= 0) value = read;
}

// The transmission in percent of a neutral filter of optical density `nd`.
double TransmissionPercent(double nd) { return 100.0 * std::pow(10.0, -nd); }

// A failed attribute query counts as hidden, so the caller then falls back on the fixed reference.
bool ReferenceControlsShown() {
    int visible = 0;
    return ui::GetCtrlAttributeInt(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, ui::ATTR_VISIBLE, visible) >= 0 &&
           visible != 0;
}

// Reads the reference system from the cell panel (or takes the left contact and the consumer when
// its controls are hidden) and sets the display signs of the active cell from it.
void SettleReferenceSystem(WorkPoint& rec) {
    // Whether the controls are visible decides more than the record: both branches also overwrite
    // the signs in the global `zonnecel`, which every later conversion between panel voltage and
    // internal voltage uses.
    if (ReferenceControlsShown()) {
        Get(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, rec.Vappliedto);
        Get(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, rec.referencesystem);
        rec.allowreferencechange = 1;
        zonnecel.signV = SignVFromReferences(rec.Vappliedto, rec.referencesystem);
        zonnecel.signJ = SignJFromReferences(rec.Vappliedto, rec.referencesystem);
    } else {
        rec.allowreferencechange = 0;
        rec.Vappliedto = -1;
        rec.referencesystem = 1;
        zonnecel.signV = 1;
        zonnecel.signJ = 1;
    }
}

}  // namespace

// The record starts from defaults, so a control that cannot be read leaves a defined value. Three
// orders matter below: the cut-offs are repaired before they are read, the reference system is
// settled before the voltage gets its sign, and the model numbers are read before their parameters
// are loaded.
WorkPoint ReadWorkPoint(int panel) {
    const bool action = panel == WORKPOINT_ACTION_PANEL;
    const WorkPointControls c = action ? ActionControls() : SecondControls();
    const int p = c.panel;
    const int a = actiepanelhandle;

    WorkPoint rec;
    InitialiseWorkPoint(&rec);

    Get(p, c.voltage, rec.V);
    Get(p, c.points, rec.numberofpoints);
    if (action) Get(p, c.frequency, rec.f);
    Get(p, c.temperature, rec.T);
    Get(p, c.nd, rec.ND);
    Get(p, c.dark, rec.dark);
    // The side comes from the action panel for both kinds of record, as do the resistances and the
    // pause switch further down.
    Get(a, ACTIEPANEL_ILLUMINATION_SIDE, rec.illuminatedfrom);
    Get(p, c.pspectrum, rec.P_spectrum);
    Get(p, c.paftercutoff, rec.P_aftercutoff);
    Get(p, c.pincident, rec.P_incident);
    Get(p, c.cutoff, rec.spectrumcutoff);

    // Mode 1 lets the pair be sorted on the panel itself, so 800 and 400 typed in the wrong order
    // are read below as 400 and 800, and the user sees the same values as the record holds.
    CheckCutoffWavelengths(p, 1);
    Get(p, c.shortlambda, rec.shortlambda);
    Get(p, c.longlambda, rec.longlambda);

    Get(a, ACTIEPANEL_PAUSE, pausestatus);

    Get(a, ACTIEPANEL_RS_ON, rec.seriesresistance);
    Get(a, ACTIEPANEL_RS, rec.Rs);
    rec.Rs *= kOhmCm2ToOhmM2;
    Get(a, ACTIEPANEL_GSH_ON, rec.shuntconductance);
    Get(a, ACTIEPANEL_GSH, rec.Gsh);
    rec.Gsh *= kSPerCm2ToSPerM2;

    Get(p, c.generationspecified, rec.generationspecified);
    Get(p, c.attenuation, rec.attenuation);
    Get(p, c.idealcurrent, rec.idealcurrent);
    Get(a, ACTIEPANEL_PAUSE, pausestatus);

    // File names are taken from the global records, not from the boxes on the panel, which only
    // display them. The definition file name comes from `wp` for both panels.
    const WorkPoint& files = action ? wp : secondwp;
    rec.deffilename = wp.deffilename;
    rec.spectrumfile = files.spectrumfile;
    rec.spectrumfilename = files.spectrumfilename;
    rec.generationfile = files.generationfile;
    rec.generationfilename = files.generationfilename;

    Get(p, c.spectrumfromfile, rec.spectrumfromfile);
    Get(p, c.generationfromfile, rec.generationfromfile);
    Get(p, c.spectrummodel, rec.spectrummodel.modelnumber);
    Get(p, c.generationmodel, rec.generationmodel.modelnumber);

    // The second working point shares the reference system of the action panel's last reading:
    // its own reference fields are not read and nothing reads them.
    if (action) {
        SettleReferenceSystem(rec);
    } else {
        rec.allowreferencechange = 0;
        rec.Vappliedto = -1;
        rec.referencesystem = 1;
    }
    // This has to follow the settling of the reference system, since `signV` may just have
    // changed: with a sign of -1, 0.5 V on the action panel becomes -0.5 V in the record. For the
    // second panel the sign already in `zonnecel` applies.
    rec.V *= zonnecel.signV;

    // The parameters belong to the model numbers read above, so loading them earlier would fill in
    // those of the default models.
    LoadActualModelParameterValues(&rec.generationmodel);
    LoadActualModelParameterValues(&rec.spectrummodel);
    return rec;
}

// `record` is a copy, so a caller may pass `wp` or `secondwp` itself while the code below assigns
// to those same globals.
void WriteWorkPoint(WorkPoint record, int panel) {
    const bool action = panel == WORKPOINT_ACTION_PANEL;
    const WorkPointControls c = action ? ActionControls() : SecondControls();
    const int p = c.panel;

    ui::SetCtrlVal(p, c.temperature, record.T);
    // The sign is the one now in `zonnecel`, not one worked out from the record's own reference
    // fields, and this function does not update it. The signs must therefore already suit the
    // record when it is shown.
    ui::SetCtrlVal(p, c.voltage, record.V * zonnecel.signV);
    ui::SetCtrlVal(p, c.points, record.numberofpoints);
    if (action) ui::SetCtrlVal(p, c.frequency, record.f);
    ui::SetCtrlVal(p, c.nd, record.ND);
    // Transmission is only a display derived from the optical density and is not read back: a
    // density of 1 shows 10 percent, a density of 2 shows 1 percent.
    ui::SetCtrlVal(p, c.transmission, TransmissionPercent(record.ND));
    ui::SetCtrlVal(p, c.dark, record.dark);
    if (action) {
        ui::SetCtrlVal(p, ACTIEPANEL_ILLUMINATION_SIDE, record.illuminatedfrom);
        // The side is shown on two panels, and both are written so that they agree; ReadWorkPoint
        // takes it from the action panel.
        ui::SetCtrlVal(cellpanelhandle, CELLPANEL_ILLUMINATED_FROM, record.illuminatedfrom);
    }
    ui::SetCtrlVal(p, c.cutoff, record.spectrumcutoff);
    ui::SetCtrlVal(p, c.shortlambda, record.shortlambda);
    ui::SetCtrlVal(p, c.longlambda, record.longlambda);

    if (action) {
        ui::SetCtrlVal(p, ACTIEPANEL_PAUSE, pausestatus);
        ui::SetCtrlVal(p, ACTIEPANEL_RS_ON, record.seriesresistance);
        ui::SetCtrlVal(p, ACTIEPANEL_RS, record.Rs / kOhmCm2ToOhmM2);
        ui::SetCtrlVal(p, ACTIEPANEL_GSH_ON, record.shuntconductance);
        ui::SetCtrlVal(p, ACTIEPANEL_GSH, record.Gsh / kSPerCm2ToSPerM2);
        // Both handlers are called directly with a commit event, after the switches and values are
        // in place, so that they act on the new settings.
        Rsh_Gsh(p, ACTIEPANEL_GSH, ui::EVENT_COMMIT, nullptr, 0, 0);
        DimSeriesresistance(p, ACTIEPANEL_RS_ON, ui::EVENT_COMMIT, nullptr, 0, 0);
    }

    ui::SetCtrlVal(p, c.generationspecified, record.generationspecified);
    ui::SetCtrlVal(p, c.attenuation, record.attenuation);

    WorkPoint& files = action ? wp : secondwp;
    if (action) files.deffilename = record.deffilename;
    files.spectrumfile = record.spectrumfile;
    files.spectrumfilename = record.spectrumfilename;
    files.generationfile = record.generationfile;
    files.generationfilename = record.generationfilename;
    ShowFile(p, c.spectrumbox, record.spectrumfile);
    ShowFile(p, c.generationbox, record.generationfile);

    if (!action) return;
    ui::SetCtrlVal(p, c.spectrumfromfile, record.spectrumfromfile);
    ui::SetCtrlVal(p, c.generationfromfile, record.generationfromfile);
    ui::SetCtrlVal(p, c.spectrummodel, record.spectrummodel.modelnumber);
    ui::SetCtrlVal(p, c.generationmodel, record.generationmodel.modelnumber);

    // The front reflection and transmission come from globals, not from the record, so they show
    // the current state whichever record is passed.
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_RFRONT, Rfront);
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_TFRONT, Tfront);
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, record.Vappliedto);
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, record.referencesystem);
}

void ShowFile(int panel, int control, const std::string& path) {
    // The kind of control is asked at run time, so callers need not know which sort of box a panel
    // uses.
    if (ui::GetControlKind(panel, control) == ui::ControlKind::TextBox)
        ui::ResetTextBox(panel, control, path);
    else
        ui::SetCtrlVal(panel, control, path);
}

void CheckCutoffWavelengths(int panelHandle, int mode) {
    int shortControl = 0;
    int longControl = 0;
    if (panelHandle == actiepanelhandle) {
        shortControl = ACTIEPANEL_CUTOFF_SHORT;
        longControl = ACTIEPANEL_CUTOFF_LONG;
    } else if (panelHandle == secondwppanelhandle) {
        shortControl = SECONDWPPANEL_CUTOFF_SHORT;
        longControl = SECONDWPPANEL_CUTOFF_LONG;
    } else {
        return;
    }

    double shortLambda = 0.0;
    double longLambda = 0.0;
    // Both values must be readable before anything is changed; if either read fails, the panel
    // stays as it was.
    if (ui::GetCtrlVal(panelHandle, shortControl, shortLambda) < 0 ||
        ui::GetCtrlVal(panelHandle, longControl, longLambda) < 0)
        return;

    // Negative values are replaced before the pair is compared, so -5 and 400 become 1 and 400,
    // while two negative values become 1 and 1 and are then spread to 1 and 2 by the last step.
    if (shortLambda < 0.0) shortLambda = 1.0;
    if (longLambda < 0.0) longLambda = 1.0;
    if (mode != 2 && shortLambda > longLambda) std::swap(shortLambda, longLambda);
    // Coming after the swap, this widens a pair that is nearly equal, so the range never has zero
    // width: 500 and 500 become 500 and 501. It works in mode 2 as well, where the order is
    // otherwise kept.
    if (std::fabs(shortLambda - longLambda) <= 1e-4) longLambda = shortLambda + 1.0;

    ui::SetCtrlVal(panelHandle, shortControl, shortLambda);
    ui::SetCtrlVal(panelHandle, longControl, longLambda);
}
