// The model table and the panels: parameter controls, titles and the model rings.
#include <cstddef>
#include <string>

#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/panels.h"
#include "optics/absorption_models.h"
#include "optics/model_table_panel.h"
#include "ui/ui.h"

namespace {

// Links the rows of the model table, ActualModelParameters, to the panels on which a model is
// edited. A record's kind selects one panel and its control arrays through ControlsOfKind, and the
// methods that take a record use that choice. The record holds the numbers for the calculation, so
// its flags, counts and values are set even when the panel does not exist; the panel is then only
// left unpainted. Edits travel the other way, from a value or bis control into the record and on
// to the partner control. The rings are filled from the same table and carry model numbers as item
// values.
struct ModelPanelControls {
    int panel;
    const int* value;
    const int* bis;
    int title;
    int points;
    int pointsMade;
};

// The panel of a model kind: the model panel for spectra and generation profiles, the
// absorption-model panel for absorption submodels. Panel 0 for kind -1 or any other.
ModelPanelControls ControlsOfKind(int kind) {
    if (kind == MODELKIND_SPECTRUM || kind == MODELKIND_GENERATION)
        return {modelpanelhandle, parametercontrol,  parabiscontrol,
                MODELPANEL_TITLE, MODELPANEL_POINTS, MODELPANEL_POINTS_MADE};
    if (kind == MODELKIND_ABSORPTION)
        return {absmodelpanelhandle, absparametercontrol,  absparabiscontrol,
                ABSMODELPANEL_TITLE, ABSMODELPANEL_POINTS, ABSMODELPANEL_POINTS_MADE};
    // The null value array marks an unknown kind; callers test it before they index a control
    // array.
    return {0, nullptr, nullptr, 0, 0, 0};
}

// The handle is tested first, so a handle of 0 or below never reaches ui::PanelExists.
bool PanelUsable(int panel) { return panel > 0 && ui::PanelExists(panel); }

void ApplyDisplay(int panel, int control, const ModelNumberDisplay& d) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_MIN_VALUE, d.minimum);
    ui::SetCtrlAttribute(panel, control, ui::ATTR_MAX_VALUE, d.maximum);
    ui::SetCtrlAttribute(panel, control, ui::ATTR_FORMAT, d.scientific ? ui::FORMAT_SCIENTIFIC : ui::FORMAT_DECIMAL);
    ui::SetCtrlAttribute(panel, control, ui::ATTR_PRECISION, d.digits);
}

// Put on all controls before the model's own display, so that a control the new model does not use
// keeps no limits or notation from the model shown before.
constexpr ModelNumberDisplay kWorkingDefault{1e-30, 1e30, 0, 3};

// Shows the bis value of parameter i of the record in its bis control (no read-back).
void ShowBisValue(const ModelPanelControls& c, const ModelParameters* model, int i) {
    const double bis = BisParameterValueToParameterValue(model->values[static_cast<std::size_t>(i)], model, i);
    ui::SetCtrlVal(c.panel, c.bis[i], bis);
}

}  // namespace

// Works in two passes: every control goes back to the default, then the parameters of this model
// get their own display. Without a panel the count and the bis flags are still set.
void SetModelParameterNumberAndNames(ModelParameters* model) {
    if (model == nullptr) return;
    const ModelPanelControls c = ControlsOfKind(model->kind);
    if (c.value == nullptr) return;
    const bool panel = PanelUsable(c.panel);

    // Cleared over the full array, because the loop below sets flags only up to the new count and
    // would leave old ones standing beyond it.
    model->bisparameter.fill(0);
    if (panel) {
        for (int k = 0; k < MAX_MODEL_PARAMETERS; ++k) {
            ApplyDisplay(c.panel, c.value[k], kWorkingDefault);
            ApplyDisplay(c.panel, c.bis[k], kWorkingDefault);
            ui::SetCtrlAttribute(c.panel, c.bis[k], ui::ATTR_LABEL_TEXT, std::string());
        }
        ui::SetCtrlVal(c.panel, c.title, "Model parameters for: " + model->modelname);
    }
    // A number that belongs to another kind stops here, with the flags at 0, the controls at their
    // defaults and the old parameter count kept.
    if (ModelNumberToKind(model->modelnumber) != model->kind) return;

    model->nparameters = ModelNumberOfParameters(model->modelnumber);
    for (int i = 0; i < model->nparameters; ++i) {
        const ModelParameterDisplay* d = FindModelParameterDisplay(model->modelnumber, i);
        // A parameter without a display entry keeps the default range and a bis flag of 0.
        if (d == nullptr) continue;
        const bool hasBis = d->bisRule != BIS_NONE;
        model->bisparameter[static_cast<std::size_t>(i)] = hasBis ? 1 : 0;
        if (!panel) continue;
        ApplyDisplay(c.panel, c.value[i], d->value);
        if (hasBis) {
            ApplyDisplay(c.panel, c.bis[i], d->bis);
            ui::SetCtrlAttribute(c.panel, c.bis[i], ui::ATTR_LABEL_TEXT, std::string(d->bisLabel));
        }
    }
}

void LoadActualModelParameterValues(ModelParameters* model) {
    if (model == nullptr || model->kind == MODELKIND_NONE) return;
    const int k = ModelNumberToActualParametersIndex(model->modelnumber);
    // The index must be checked before the row is referenced, since an unknown number has no row
    // in the table.
    if (k < 0 || k >= NUMBER_OF_MODELS) return;
    const ModelPanelControls c = ControlsOfKind(model->kind);
    if (c.value == nullptr) return;
    const ModelParameters& row = ActualModelParameters[k];

    model->nparameters = row.nparameters;
    model->npointsmade = row.npointsmade;
    model->npoints = row.npoints;
    model->modelname = row.modelname;
    // The cap keeps both copies inside the fixed arrays. Values and names from this index on stay
    // as they were in the record.
    const int used = model->nparameters < MAX_MODEL_PARAMETERS ? model->nparameters : MAX_MODEL_PARAMETERS;
    for (int i = 0; i < used; ++i) {
        model->values[static_cast<std::size_t>(i)] = row.values[static_cast<std::size_t>(i)];
        model->parametername[static_cast<std::size_t>(i)] = row.parametername[static_cast<std::size_t>(i)];
    }
    // The record keeps the table's values; the panel only shows them (a control's range, set for
    // whichever model the panel showed last, must not change a value the calculation uses).
    if (!PanelUsable(c.panel)) return;
    for (int i = 0; i < used; ++i) {
        ui::SetCtrlVal(c.panel, c.value[i], model->values[static_cast<std::size_t>(i)]);
        ShowBisValue(c, model, i);
    }
    ui::SetCtrlVal(c.panel, c.points, model->npoints);
    ui::SetCtrlVal(c.panel, c.pointsMade, model->npointsmade);
}

void MatchBisParameterValueToParameterValue(ModelParameters* model, int i) {
    if (model == nullptr || i < 0 || i >= MAX_MODEL_PARAMETERS) return;
    const ModelPanelControls c = ControlsOfKind(model->kind);
    if (c.value == nullptr || !PanelUsable(c.panel)) return;
    double value = 0.0;
    // A negative result means the control could not be read; the record then keeps its value, and
    // the bis control shows the conversion of that value.
    if (ui::GetCtrlVal(c.panel, c.value[i], value) >= 0) model->values[static_cast<std::size_t>(i)] = value;
    ShowBisValue(c, model, i);
}

void MatchParameterValueToBisParameterValue(ModelParameters* model, int i) {
    if (model == nullptr || i < 0 || i >= MAX_MODEL_PARAMETERS) return;
    const ModelPanelControls c = ControlsOfKind(model->kind);
    if (c.value == nullptr || !PanelUsable(c.panel)) return;
    double bis = 0.0;
    // A failed read leaves the value control and the record untouched, so the two stay in step.
    if (ui::GetCtrlVal(c.panel, c.bis[i], bis) < 0) return;
    const double value = ParameterValueToBisParameterValue(bis, model, i);
    ui::SetCtrlVal(c.panel, c.value[i], value);
    // The record takes the computed value itself, not one read back from the value control, whose
    // range or rounding could alter it.
    model->values[static_cast<std::size_t>(i)] = value;
}

void FillModelSelectOptions(int panel, int control, int kind, int number) {
    if (!PanelUsable(panel)) return;
    ui::ClearListCtrl(panel, control);
    auto append = [&](int row) {
        const ModelParameters& m = ActualModelParameters[row];
        ui::InsertListItem(panel, control, -1, m.modelname, m.modelnumber);
    };
    if (kind == MODELKIND_SPECTRUM) {
        // The table holds the generation rows first, then the spectrum rows, then the absorption
        // rows. Each loop ends where the next block begins, so a new row must be placed inside its
        // own block.
        for (int row = FIRST_SPECTRUM_MODEL_INDEX; row < FIRST_ABSORPTION_MODEL_INDEX; ++row) append(row);
    } else if (kind == MODELKIND_GENERATION) {
        for (int row = FIRST_GENERATION_MODEL_INDEX; row < FIRST_SPECTRUM_MODEL_INDEX; ++row) append(row);
    } else if (kind == MODELKIND_ABSORPTION) {
        append(AbsorptionModelNumberToModelIndex(number));
        const int chosen = AbsorptionModelNumberToAbsorptionIndex(number);
        const bool boxes = PanelUsable(absmodelpanelhandle);
        for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
            ModelParameters& row = ActualModelParameters[AbsorptionIndexToModelIndex(k)];
            // This marks the shared table row, not a copy, and does so even when the
            // absorption-model panel is not there.
            if (k == chosen) row.inuse = 1;
            if (!boxes) continue;
            // The check box and the name button follow the same flag: a submodel in use is ticked
            // and its button is active, any other is unticked and dimmed.
            ui::SetCtrlVal(absmodelpanelhandle, absmodelcheckboxcontrol[k], row.inuse != 0 ? 1 : 0);
            ui::SetCtrlAttribute(absmodelpanelhandle, absmodeldisplaycontrol[k], ui::ATTR_DIMMED,
                                 row.inuse != 0 ? 0 : 1);
        }
    }
}

void FillStartUpModelRings() {
    // The number -1 is a filler, as only the absorption kind reads that argument.
    FillModelSelectOptions(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, MODELKIND_SPECTRUM, -1);
    FillModelSelectOptions(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL, MODELKIND_GENERATION, -1);
    FillModelSelectOptions(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_MODEL, MODELKIND_SPECTRUM, -1);
    FillModelSelectOptions(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODEL, MODELKIND_GENERATION, -1);
}
