/*
 * Runs the two popup panels in which a spectrum, generation or absorption model is chosen,
 * adjusted and plotted. SetupModel copies a model into an edit record, fills the panel, waits for
 * Accept or Cancel, and on Accept hands the result back to the work point or absorption model it
 * came from. While the popup is open, control callbacks receive that record as their data and end
 * in RecalculateModel, which computes and draws the curve. Absorption submodels also live in the
 * shared table ActualModelParameters, whose in-use flags follow the check boxes. The plot colour
 * indices are shared state that restarts whenever a graph is cleared.
 */
#include "optics/model_panel.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/absorption_model.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/layer.h"
#include "model/line_writer.h"
#include "model/model_table.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/illumination_panel.h"
#include "optics/model_curves.h"
#include "optics/model_table_panel.h"
#include "ui/ui.h"

// Position in the colour list kleur for each panel. It is advanced before use, so the first curve
// after a clear takes entry 1, and entry 0 comes round when the index wraps.
int modelcolorindex = 0;
int absmodelcolorindex = 0;
// Colour of the curve drawn last on either panel; 0 after a data file.
int modelcolor = 0;
int COLOR_SELECTED = MakeColour(215, 255, 255);

namespace {

// printf-style formatting into a text (the texts here are short).
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[512];
    // snprintf returns the length the full text would have had, which can exceed the buffer.
    // Taking the minimum with 511 keeps the string inside it: a text of 600 characters comes back
    // as its first 511, and a formatting error gives an empty string.
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

constexpr int kWhite = MakeColour(255, 255, 255);
// Point style of a curve drawn without point markers.
constexpr int kNoPointMarkers = 24;
// Room for the curve of a data file.
constexpr int kFileRoom = 2500;
// Width of an axis name.
constexpr std::size_t kAxisNameWidth = 30;

// The controls of one of the two panels.
struct ModelPanel {
    // OfModelPanel and OfAbsorptionPanel fill this struct by position, and nearly all members are
    // plain int. A member added or moved here must be added or moved in both lists too, because
    // the compiler accepts swapped control numbers without complaint.
    int handle;
    int ring, graph, logY, colour, file, browse, showData, source, message, pointsMade, points;
    int yAxis, xAxis, plotStyle, axes, cancel, accept, clear;
    // Control numbers of the parameter boxes, indexed by parameter from 0 to MAX_MODEL_PARAMETERS
    // - 1. bis[k] is a second control for the same parameter k, shown when the model marks that
    // parameter with bisparameter.
    const int* value;
    const int* bis;
    // Points at the global index, so that the count of colours used survives although a ModelPanel
    // is rebuilt in every callback.
    int* colourIndex;
};

// Built anew on each call, because the panel handle is a variable that may differ from one opening
// to the next.
ModelPanel OfModelPanel() {
    return {modelpanelhandle,
            MODELPANEL_RING,
            MODELPANEL_GRAPH,
            MODELPANEL_LOG_Y,
            MODELPANEL_COLOUR,
            MODELPANEL_FILE,
            MODELPANEL_BROWSE,
            MODELPANEL_SHOW_DATA,
            MODELPANEL_SOURCE,
            MODELPANEL_MESSAGE,
            MODELPANEL_POINTS_MADE,
            MODELPANEL_POINTS,
            MODELPANEL_Y_AXIS,
            MODELPANEL_X_AXIS,
            MODELPANEL_PLOT_STYLE,
            MODELPANEL_AXES,
            MODELPANEL_CANCEL,
            MODELPANEL_ACCEPT,
            MODELPANEL_CLEAR_AND_RECALCULATE,
            parametercontrol,
            parabiscontrol,
            &modelcolorindex};
}

// This panel has no message box. Its message member is 0, which RecalculateModel and
// ConvertFileValues test before they write a message.
ModelPanel OfAbsorptionPanel() {
    return {absmodelpanelhandle,
            ABSMODELPANEL_RING,
            ABSMODELPANEL_GRAPH,
            ABSMODELPANEL_LOG_Y,
            ABSMODELPANEL_COLOUR,
            ABSMODELPANEL_FILE,
            ABSMODELPANEL_BROWSE,
            ABSMODELPANEL_SHOW_DATA,
            ABSMODELPANEL_SOURCE,
            0,
            ABSMODELPANEL_POINTS_MADE,
            ABSMODELPANEL_POINTS,
            ABSMODELPANEL_Y_AXIS,
            ABSMODELPANEL_X_AXIS,
            ABSMODELPANEL_PLOT_STYLE,
            ABSMODELPANEL_AXES,
            ABSMODELPANEL_CANCEL,
            ABSMODELPANEL_ACCEPT,
            ABSMODELPANEL_CLEAR_AND_RECALCULATE,
            absparametercontrol,
            absparabiscontrol,
            &absmodelcolorindex};
}

// The panel of `handle`; false for any other panel.
bool PanelOf(int handle, ModelPanel& c) {
    // Without this test a handle of 0 would match a panel variable that is itself 0, and a panel
    // that does not exist would be taken for a model panel.
    if (handle <= 0) return false;
    if (handle == modelpanelhandle) {
        c = OfModelPanel();
        return true;
    }
    if (handle == absmodelpanelhandle) {
        c = OfAbsorptionPanel();
        return true;
    }
    return false;
}

// The panel of a record's kind; false for kind -1 or another.
bool PanelOfKind(int kind, ModelPanel& c) {
    // Spectrum and generation models share one panel, so the handle cannot tell them apart; code
    // that needs the difference looks at the record's kind.
    if (kind == MODELKIND_SPECTRUM || kind == MODELKIND_GENERATION) {
        c = OfModelPanel();
        return c.handle > 0;
    }
    if (kind == MODELKIND_ABSORPTION) {
        c = OfAbsorptionPanel();
        return c.handle > 0;
    }
    return false;
}

// The edit records: one per panel, alive while the panel is open (and kept after, so that a late
// event on the hidden panel finds a record).
ModelParameters modelEdit;
// Unlike modelEdit, this record is copied into its table row on every recalculation, so the table
// follows the edits while the panel is still open.
ModelParameters absorptionEdit;

int IntOf(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// Submodels are counted from 0 in the order of their controls, while the table holds all models,
// so the index has to be translated. The result is a reference: writing through it changes the
// shared table.
ModelParameters& TableRowOfSubmodel(int i) { return ActualModelParameters[AbsorptionIndexToModelIndex(i)]; }

bool SubmodelInUse(int number) {
    // The absorption model numbers run on from ABSMODEL_BACKGROUND, which is submodel 0. A number
    // outside the range counts as not in use and never reaches the table.
    const int i = number - ABSMODEL_BACKGROUND;
    return i >= 0 && i < NUMBER_OF_ABSORPTION_SUBMODELS && TableRowOfSubmodel(i).inuse != 0;
}

// Puts submodel i in or out of use, with its check box and name button.
void SetSubmodelInUse(int i, bool inUse) {
    // The table is changed even when the panel is closed; the controls follow only when there is a
    // panel to show them on.
    TableRowOfSubmodel(i).inuse = inUse ? 1 : 0;
    const int p = absmodelpanelhandle;
    if (p <= 0) return;
    ui::SetCtrlVal(p, absmodelcheckboxcontrol[i], inUse ? 1 : 0);
    ui::SetCtrlAttribute(p, absmodeldisplaycontrol[i], ui::ATTR_DIMMED, inUse ? 0 : 1);
}

void HighlightSubmodel(int i) {
    // Every button is repainted, so the earlier highlight disappears without being remembered. An
    // index that matches no button, such as -1, removes the highlight altogether. Callers see to
    // it that the panel exists.
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k)
        ui::SetCtrlAttribute(absmodelpanelhandle, absmodeldisplaycontrol[k], ui::ATTR_TEXT_BGCOLOR,
                             k == i ? COLOR_SELECTED : kWhite);
}

// A ring's label of the selected item, padded with blanks or cut to the axis-name width.
std::string AxisName(int panel, int ring) {
    int index = -1;
    std::string label;
    // With no selection the label stays empty and the result is thirty blanks, so an axis name has
    // the same width in every case.
    if (ui::GetCtrlIndex(panel, ring, index) >= 0 && index >= 0) ui::GetLabelFromIndex(panel, ring, index, label);
    label.resize(kAxisNameWidth, ' ');
    return label;
}

struct AxisItem {
    const char* label;
    int code;
};

// The first item is the basic abscissa of the kind, the unit in which the curve itself is
// computed. SetModelAxesOptions selects item 0, so this order decides what a newly opened panel
// shows. The codes are passed to ModelCurveQuantity.
std::vector<AxisItem> XItems(int kind) {
    if (kind == MODELKIND_GENERATION)
        return {{"position x, µm", MODELAXIS_POSITION_UM}, {"position x, nm", MODELAXIS_POSITION_NM}};
    return {{"wavelength, nm", MODELAXIS_WAVELENGTH}, {"photon energy, eV", MODELAXIS_PHOTON_ENERGY}};
}

// Here too the first item is the basic ordinate and becomes the initial choice. Any kind other
// than spectrum or generation gets the absorption items.
std::vector<AxisItem> YItems(int kind) {
    if (kind == MODELKIND_SPECTRUM)
        return {{"power spectrum, W/cm2/nm", MODELAXIS_POWER_SPECTRUM},
                {"photonflux spectr., #/cm2/nm/s", MODELAXIS_PHOTONFLUX_SPECTRUM},
                {"cumulative power spect., W/cm2", MODELAXIS_CUMULATIVE_POWER},
                {"cum. photonflux spec., #/cm2/s", MODELAXIS_CUMULATIVE_PHOTONFLUX}};
    if (kind == MODELKIND_GENERATION)
        return {{"Generation G(x), #/cm3/s", MODELAXIS_GENERATION},
                {"Cum. gen. G(x) L to R, #/cm2/s", MODELAXIS_CUMULATIVE_GENERATION_LR},
                {"Cum. gen. G(x) R to L, #/cm2/s", MODELAXIS_CUMULATIVE_GENERATION_RL},
                {"J_ideal(x) from L to R, mA/cm2", MODELAXIS_LIGHT_CURRENT_LR},
                {"J_ideal(x) from R to L, mA/cm2", MODELAXIS_LIGHT_CURRENT_RL}};
    return {{"Absorption alpha, /cm", MODELAXIS_ALPHA_PER_CM}, {"Absorption alpha, /m", MODELAXIS_ALPHA_PER_M}};
}

const char* TitleOfKind(int kind) {
    if (kind == MODELKIND_SPECTRUM) return "Model for the incident spectrum";
    if (kind == MODELKIND_GENERATION) return "Model for the generation profile G(x)";
    return "Models contributing to the optical absorption alpha(lambda):";
}

void ParameterLines(const ModelParameters& m) {
    // nparameters is limited to the size of the parameter arrays. The lines number the parameters
    // from 1, although they are stored from 0.
    for (int j = 0; j < std::min(m.nparameters, MAX_MODEL_PARAMETERS); ++j) {
        const auto k = static_cast<std::size_t>(j);
        WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE,
                                Printf("parameter %i:\t%s\t%16.8e", j + 1, m.parametername[k].c_str(), m.values[k]));
    }
}

// The show-data text of the last computed curve (x, y) and the selected quantities.
void ShowData(const ModelParameters& model, const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& xs, const std::vector<double>& ys, int n, const std::string& xName,
              const std::string& yName) {
    ui::ShowTextWindow();
    ui::ClearTextWindow();
    auto line = [](const std::string& text) { WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE, text); };
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    line(VERSION);
    line(Printf("Actual VELDO model parameters and data\tof\t%i-%i-%i at %i:%02i:%02i", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec));
    line("");
    line(TitleOfKind(model.kind));
    const char* basicX = "wavelength, nm";
    const char* basicY = "absorption coefficient, 1/cm";
    // An absorption curve is built from several submodels, so the parameters are listed from the
    // table rows in use and not from `model`, which holds just the submodel being edited.
    if (model.kind == MODELKIND_ABSORPTION) {
        for (int i = 0; i < NUMBER_OF_ABSORPTION_SUBMODELS; ++i) {
            const ModelParameters& row = TableRowOfSubmodel(i);
            if (row.inuse == 0) continue;
            line("+ alpha(lambda) submodel:\t" + row.modelname);
            ParameterLines(row);
        }
    } else {
        line(std::string(model.kind == MODELKIND_SPECTRUM ? "spectrum model" : "G(x) model") + ":\t" + model.modelname);
        ParameterLines(model);
        if (model.kind == MODELKIND_SPECTRUM) {
            basicY = "power spectrum, W/cm2/nm";
        } else {
            basicX = "x, µm";
            basicY = "generation G(x), #/cm3/s";
        }
    }
    line("");
    line(std::string("basic abscissa (x-axis):\t") + basicX);
    line(std::string("basic ordinate (y-axis):\t") + basicY);
    line("selected abscissa (x-axis):\t" + xName);
    line("selected ordinate (y-axis):\t" + yName);
    line("");
    line(std::string("i\t") + basicX + "\t" + basicY + "\t" + xName + "\t" + yName);
    line("");
    // The four vectors must hold at least n values each; with n = 0 the text ends after the column
    // heads.
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        line(Printf("%4i\t%16.6f\t%16.8e\t%16.6f\t%16.8e", i + 1, x[k], y[k], xs[k], ys[k]));
    }
}

// Turns a data file's columns into the units of the model curves.
void ConvertFileValues(int kind, std::vector<double>& x, std::vector<double>& y, int n, int messagePanel,
                       int messageBox) {
    if (kind == MODELKIND_SPECTRUM) {
        // Powers of wavelength bands (W/m2) into a power density (W/cm2/nm).
        if (n >= 2) {
            // The power of a band is divided by the band's width. An inner point's band runs
            // halfway to both neighbours, so its width is (x[k+1] - x[k-1]) / 2, and the 2 moves
            // into the factor 2e-4. With wavelengths 400, 410 and 420 nm and 2 W/m2 at 410, the
            // density is 2 * 2e-4 / 20 = 2e-5 W/cm2/nm.
            std::vector<double> density(static_cast<std::size_t>(n));
            // The first and last point have one neighbour, and the distance to it serves as the
            // whole band width: 2 W/m2 with a step of 10 nm gives 2e-4 / 10 = 2e-5 W/cm2/nm, in
            // line with the inner points.
            density[0] = y[0] * 1e-4 / (x[1] - x[0]);
            for (int i = 1; i + 1 < n; ++i) {
                const auto k = static_cast<std::size_t>(i);
                density[k] = y[k] * 2e-4 / (x[k + 1] - x[k - 1]);
            }
            const auto last = static_cast<std::size_t>(n - 1);
            density[last] = y[last] * 1e-4 / (x[last] - x[last - 1]);
            std::copy(density.begin(), density.end(), y.begin());
        }
        if (messagePanel > 0 && messageBox > 0)
            ui::SetCtrlVal(messagePanel, messageBox,
                           "Some data manipulation was needed\nto show a spectrum file of the traditional format");
    } else if (kind == MODELKIND_GENERATION) {
        // From m and 1/m3/s to µm and 1/cm3/s: a position of 2e-7 becomes 0.2 and a generation of
        // 1e27 becomes 1e21.
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            x[k] *= 1e6;
            y[k] *= 1e-6;
        }
    } else {
        // From 1/m to 1/cm: 1e7 becomes 1e5. The wavelengths are already in nm and stay as they
        // are.
        for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] *= 0.01;
    }
}

int FileKindOf(int kind) {
    if (kind == MODELKIND_SPECTRUM) return FILEKIND_SPECTRUM;
    if (kind == MODELKIND_GENERATION) return FILEKIND_GENERATION;
    return FILEKIND_ABSORPTION;
}

// Back to the model curve after no file was chosen or read.
int BackToModel(const ModelPanel& c, ModelParameters* model) {
    // The file name is emptied along with the source switch, so that the next switch to a file
    // opens the file dialog instead of reading the same file again. The call below then redraws
    // the model curve.
    ui::SetCtrlVal(c.handle, c.source, 0);
    ui::SetCtrlVal(c.handle, c.file, std::string());
    return ClearPreviousModelPlots(c.handle, c.clear, ui::EVENT_COMMIT, model, 0, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Absorption-model panel
// ---------------------------------------------------------------------------------------------

int SetAbsorptionModelToBeEdited(int number) {
    // The choice is made from the table and works without an open panel; only the ring and the
    // highlighting depend on one. The return value is the model number of the chosen submodel, or
    // 0 when a given number is no absorption submodel.
    const int p = absmodelpanelhandle;
    const bool panel = p > 0 && ui::PanelExists(p);
    if (panel) {
        ui::ClearListCtrl(p, ABSMODELPANEL_RING);
        HighlightSubmodel(-1);
    }
    int chosen = -1;
    if (number == -1) {
        // -1 asks for the most suitable submodel. The order of this list is the order of
        // preference: with both the square-root and the constant law in use, the square-root law
        // is chosen.
        for (int n : {ABSMODEL_POWER1, ABSMODEL_POWER2, ABSMODEL_SQRT, ABSMODEL_CONSTANT}) {
            if (SubmodelInUse(n)) {
                chosen = n - ABSMODEL_BACKGROUND;
                break;
            }
        }
        // With no above-gap law in use the tail is next. If that is out of use too, the background
        // is chosen and put in use, so there is always a submodel to edit.
        if (chosen < 0) {
            if (SubmodelInUse(ABSMODEL_TAIL)) {
                chosen = ABSMODEL_TAIL - ABSMODEL_BACKGROUND;
            } else {
                chosen = 0;
                SetSubmodelInUse(0, true);
            }
        }
    } else {
        chosen = AbsorptionModelNumberToAbsorptionIndex(number);
        if (chosen < 0 || chosen >= NUMBER_OF_ABSORPTION_SUBMODELS) return 0;
    }
    const ModelParameters& row = TableRowOfSubmodel(chosen);
    if (panel) {
        // The ring was emptied above and now holds this one submodel, with its model number as the
        // item's value.
        ui::InsertListItem(p, ABSMODELPANEL_RING, -1, row.modelname, row.modelnumber);
        HighlightSubmodel(chosen);
    }
    return row.modelnumber;
}

int DisplayAbsorptionModel(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel <= 0 || panel != absmodelpanelhandle) return 0;
    // The control number tells which name button was pressed. A control that is not in the list
    // leaves i at the end, and nothing happens.
    int i = 0;
    while (i < NUMBER_OF_ABSORPTION_SUBMODELS && absmodeldisplaycontrol[i] != control) ++i;
    if (i == NUMBER_OF_ABSORPTION_SUBMODELS) return 0;
    SetSubmodelInUse(i, true);
    const ModelParameters& row = TableRowOfSubmodel(i);
    // The ring is filled and set before SetModelLaw is called, because SetModelLaw reads it.
    FillModelSelectOptions(panel, ABSMODELPANEL_RING, MODELKIND_ABSORPTION, row.modelnumber);
    ui::SetCtrlVal(panel, ABSMODELPANEL_RING, row.modelnumber);
    // The record must be loaded before SetModelLaw, which first saves the record's values: with
    // the previous submodel still in it, the panel would go on showing that one. The kind is set
    // explicitly because PanelOfKind uses it to find the panel whose parameter controls are to be
    // filled.
    absorptionEdit = row;
    absorptionEdit.kind = MODELKIND_ABSORPTION;
    SetModelLaw(panel, ABSMODELPANEL_RING, ui::EVENT_COMMIT, &absorptionEdit, 0, 0);
    HighlightSubmodel(i);
    return 0;
}

int CheckAbsorptionModel(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel <= 0 || panel != absmodelpanelhandle) return 0;
    int i = 0;
    while (i < NUMBER_OF_ABSORPTION_SUBMODELS && absmodelcheckboxcontrol[i] != control) ++i;
    if (i == NUMBER_OF_ABSORPTION_SUBMODELS) return 0;
    // The check box already has its new state when the callback runs, so it is read and not
    // toggled.
    const bool on = IntOf(panel, control) != 0;
    SetSubmodelInUse(i, on);
    // A submodel switched on becomes the one being edited. For one switched off, -1 means that
    // another has yet to be found.
    int chosen = on ? TableRowOfSubmodel(i).modelnumber : -1;
    const bool aboveGap = SubmodelInUse(ABSMODEL_CONSTANT) || SubmodelInUse(ABSMODEL_SQRT) ||
                          SubmodelInUse(ABSMODEL_POWER1) || SubmodelInUse(ABSMODEL_POWER2);
    bool ruled = false;
    // This also applies when a box is switched on: ticking the tail while no above-gap law is in
    // use takes it out again at once and ends with the background selected.
    if (!aboveGap) {
        // A tail needs an above-gap law to join; the background keeps the model meaningful.
        SetSubmodelInUse(ABSMODEL_TAIL - ABSMODEL_BACKGROUND, false);
        SetSubmodelInUse(0, true);
        chosen = ABSMODEL_BACKGROUND;
        ruled = true;
    }
    // Reached when a submodel was switched off and an above-gap law remains. Switching off the
    // background while the constant law is in use, for example, moves the editing to the constant
    // law.
    if (!on && !ruled) chosen = SetAbsorptionModelToBeEdited(-1);
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k)
        ui::SetCtrlAttribute(panel, absmodeldisplaycontrol[k], ui::ATTR_DIMMED, TableRowOfSubmodel(k).inuse ? 0 : 1);
    const int shown = AbsorptionModelNumberToAbsorptionIndex(chosen);
    // Called as if the name button had been pressed, which loads the record, fills the controls
    // and redraws the curve with the new set of submodels.
    DisplayAbsorptionModel(panel, absmodeldisplaycontrol[shown], ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

std::string AbsorptionModelSummary(const AbsorptionModel& model) {
    std::string text = "List of absorption submodels present:";
    for (const ModelParameters& s : model.submodels)
        if (s.inuse != 0) text += "\n   " + s.modelname;
    return text;
}

void WriteAbsorptionModelSummary(const AbsorptionModel* model) {
    // Material 0 is pure A and 1 is pure B, each with its own text box; any other material has no
    // box and is passed over.
    if (model == nullptr || layerdefpanelhandle <= 0) return;
    int box = 0;
    if (model->material == 0)
        box = LAYERDEFPANEL_ABSORPTION_TEXT_A;
    else if (model->material == 1)
        box = LAYERDEFPANEL_ABSORPTION_TEXT_B;
    else
        return;
    ui::ResetTextBox(layerdefpanelhandle, box, AbsorptionModelSummary(*model));
}

// ---------------------------------------------------------------------------------------------
// Both panels
// ---------------------------------------------------------------------------------------------

int SetModelPath(std::string& path, const ModelParameters* model) {
    // Returns 1 with `path` replaced when an existing file was chosen. On Cancel, or for a record
    // without a known kind, it returns 0 and leaves `path` untouched, which callers take as a
    // return to the model curve.
    if (model == nullptr) return 0;
    ui::FileDialog dialog;
    if (model->kind == MODELKIND_SPECTRUM) {
        dialog.directory = VELDO_SPECTRUM_DIRECTORY;
        dialog.defaultSpec = "*.spe";
        dialog.title = "Select a Spectrum File";
    } else if (model->kind == MODELKIND_GENERATION) {
        dialog.directory = VELDO_GENERATION_DIRECTORY;
        dialog.defaultSpec = "*.gen";
        dialog.title = "Select a Generation File";
    } else if (model->kind == MODELKIND_ABSORPTION) {
        dialog.directory = VELDO_ABSORPTION_DIRECTORY;
        dialog.defaultSpec = "*.abs";
        dialog.title = "Select an Absorption File";
    } else {
        return 0;
    }
    dialog.typeList = dialog.defaultSpec;
    dialog.mode = ui::FILE_SELECT;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = false;
    std::string chosen;
    if (ui::FileSelectPopup(dialog, chosen) != ui::FILE_EXISTING) return 0;
    path = chosen.substr(0, 259);
    return 1;
}

void SetModelParameterControls(ModelParameters* model) {
    ModelPanel c{};
    if (model == nullptr || !PanelOfKind(model->kind, c)) return;
    const int p = c.handle;
    // The callbacks keep the pointer to the record after this function returns. The records passed
    // here are the edit records of static storage, so the pointer stays valid as long as the
    // controls can send events.
    ui::InstallCtrlCallback(p, c.clear, ClearPreviousModelPlots, model);
    for (int control : {c.plotStyle, c.points, c.source, c.browse, c.showData})
        ui::InstallCtrlCallback(p, control, RecalculateModel, model);
    // All parameter boxes are hidden first, since the model shown before may have had more
    // parameters. Going from five parameters to two would otherwise leave three old boxes on the
    // panel.
    for (int k = 0; k < MAX_MODEL_PARAMETERS; ++k) {
        for (int control : {c.value[k], c.bis[k]}) {
            ui::SetCtrlAttribute(p, control, ui::ATTR_VISIBLE, 0);
            ui::InstallCtrlCallback(p, control, RecalculateModel, model);
        }
    }
    for (int k = 0; k < std::min(model->nparameters, MAX_MODEL_PARAMETERS); ++k) {
        const auto i = static_cast<std::size_t>(k);
        ui::SetCtrlAttribute(p, c.value[k], ui::ATTR_VISIBLE, 1);
        ui::SetCtrlAttribute(p, c.value[k], ui::ATTR_LABEL_TEXT, model->parametername[i]);
        ui::SetCtrlVal(p, c.value[k], model->values[i]);
        if (model->bisparameter[i] != 0) {
            ui::SetCtrlAttribute(p, c.bis[k], ui::ATTR_VISIBLE, 1);
            // The second control gets its value from the first, so this comes after the parameter
            // has been written to its box.
            MatchBisParameterValueToParameterValue(model, k);
        }
    }
}

void SetModelAxesOptions(ModelParameters* model) {
    ModelPanel c{};
    if (model == nullptr || !PanelOfKind(model->kind, c)) return;
    const int p = c.handle;
    for (int control : {c.xAxis, c.yAxis, c.axes}) ui::SetCtrlAttribute(p, control, ui::ATTR_VISIBLE, 1);
    ui::ClearListCtrl(p, c.xAxis);
    for (const AxisItem& item : XItems(model->kind)) ui::InsertListItem(p, c.xAxis, -1, item.label, item.code);
    ui::ClearListCtrl(p, c.yAxis);
    for (const AxisItem& item : YItems(model->kind)) ui::InsertListItem(p, c.yAxis, -1, item.label, item.code);
    // Selecting the first item in both rings gives RecalculateModel valid quantity codes to read;
    // the curve is drawn after this function for that reason.
    ui::SetCtrlIndex(p, c.xAxis, 0);
    ui::SetCtrlIndex(p, c.yAxis, 0);
    // A change of axis wipes the graph before redrawing, because the curves already there were
    // drawn in the old quantity and would not fit the new axis.
    ui::InstallCtrlCallback(p, c.xAxis, ClearPreviousModelPlots, model);
    ui::InstallCtrlCallback(p, c.yAxis, ClearPreviousModelPlots, model);
}

int ScaleModel(int panel, int, int event, void*, int, int) {
    ModelPanel c{};
    if (event != ui::EVENT_COMMIT || !PanelOf(panel, c)) return 0;
    // The scale comes from the logarithm switch and not from the event, so RecalculateModel can
    // call this directly after any change.
    ui::SetAxisMap(panel, c.graph, ui::YAXIS, IntOf(panel, c.logY) != 0 ? ui::MAP_LOG : ui::MAP_LINEAR);
    return 0;
}

int ClearAllModelPlots(int panel, int, int event, void*, int, int) {
    ModelPanel c{};
    if (event != ui::EVENT_COMMIT || !PanelOf(panel, c)) return 0;
    // Plot number -1 removes all plots. In contrast to ClearPreviousModelPlots, the graph stays
    // empty and the data source is left as it is.
    ui::DeleteGraphPlot(panel, c.graph, -1);
    *c.colourIndex = 0;
    return 0;
}

int ClearPreviousModelPlots(int panel, int, int event, void* model, int, int) {
    ModelPanel c{};
    if (event != ui::EVENT_COMMIT || !PanelOf(panel, c)) return 0;
    ui::DeleteGraphPlot(panel, c.graph, -1);
    *c.colourIndex = 0;
    // The source goes back to the model, so clearing also ends the display of a data file.
    ui::SetCtrlVal(panel, c.source, 0);
    // The clear button's number is passed on, whatever control was used. RecalculateModel finds in
    // it no parameter, file or show-data control and simply computes the model. This also ends the
    // chain after one round when RecalculateModel itself called this function.
    return RecalculateModel(panel, c.clear, ui::EVENT_COMMIT, model, 0, 0);
}

int SetModelLaw(int panel, int, int event, void* data, int, int) {
    ModelPanel c{};
    if (event != ui::EVENT_COMMIT || data == nullptr || !PanelOf(panel, c)) return 0;
    auto* model = static_cast<ModelParameters*>(data);
    const int number = IntOf(panel, c.ring);
    // The order matters: the values are saved while the record still carries the old model number,
    // and only then do the number, the parameter names and the stored values of the new model come
    // in. With the number changed first, the old model's values would be saved under the new one.
    SaveActualModelParameterValues(model);
    // On the absorption panel the ring does not decide the model: the record was loaded with its
    // number by DisplayAbsorptionModel, which is reached through the name buttons and check boxes.
    if (panel == modelpanelhandle) model->modelnumber = number;
    SetModelParameterNumberAndNames(model);
    LoadActualModelParameterValues(model);
    SetModelParameterControls(model);
    return RecalculateModel(panel, c.ring, ui::EVENT_COMMIT, model, 0, 0);
}

int RecalculateModel(int panel, int control, int event, void* data, int, int) {
    ModelPanel c{};
    if (event != ui::EVENT_COMMIT || data == nullptr || !PanelOf(panel, c)) return 0;
    auto* model = static_cast<ModelParameters*>(data);

    // A parameter and its second control show the same quantity, so the one that was changed sets
    // the other. For other controls nothing matches and the values stay.
    for (int i = 0; i < std::min(model->nparameters, MAX_MODEL_PARAMETERS); ++i) {
        if (control == c.value[i]) MatchBisParameterValueToParameterValue(model, i);
        if (control == c.bis[i]) MatchParameterValueToBisParameterValue(model, i);
    }
    if (panel == absmodelpanelhandle) {
        // Every change of a submodel goes into the table at once; its use follows the check boxes.
        ModelParameters& row = ActualModelParameters[AbsorptionModelNumberToModelIndex(model->modelnumber)];
        const int inUse = row.inuse;
        row = *model;
        row.inuse = inUse;
        ui::InstallCtrlCallback(panel, c.xAxis, ClearPreviousModelPlots, model);
        ui::InstallCtrlCallback(panel, c.yAxis, ClearPreviousModelPlots, model);
    }

    const bool showData = control == c.showData;
    const int xCode = IntOf(panel, c.xAxis);
    const int yCode = IntOf(panel, c.yAxis);
    const std::string xName = AxisName(panel, c.xAxis);
    const std::string yName = AxisName(panel, c.yAxis);
    ui::SetAxisName(panel, c.graph, ui::XAXIS, xName);
    ui::SetAxisName(panel, c.graph, ui::YAXIS, yName);
    if (c.message > 0) ui::SetCtrlVal(panel, c.message, "");

    ModelCurve curve;
    // References to the vectors themselves, so they stay valid when assign and resize move the
    // data.
    std::vector<double>& x = curve.x;
    std::vector<double>& y = curve.y;
    bool fromFile = false;
    if (control == c.source || control == c.browse) {
        std::string path;
        ui::GetCtrlVal(panel, c.file, path);
        if (control == c.source) {
            // Switching the source to the model is handled as a clear, which calls this function
            // again with a control that leads to the computing branch.
            if (IntOf(panel, c.source) == 0)
                return ClearPreviousModelPlots(panel, c.value[0], ui::EVENT_COMMIT, model, 0, 0);
            // A file name already on the panel is used without asking; the dialog opens when there
            // is none. The browse button below asks each time and, once a file is chosen, turns
            // the source switch to file.
            if (path.empty() && SetModelPath(path, model) == 0) return BackToModel(c, model);
        } else {
            if (SetModelPath(path, model) == 0) return BackToModel(c, model);
            ui::SetCtrlVal(panel, c.source, 1);
        }
        ui::SetCtrlVal(panel, c.file, path);
        x.assign(kFileRoom, 0.0);
        y.assign(kFileRoom, 0.0);
        // The arrays are given their full room before reading, and cut afterwards to the n points
        // read. Their size later serves as the number of points to plot or list.
        const int n = ReadVELDOFile(path, std::span<double>(x), std::span<double>(y), FileKindOf(model->kind));
        // A file that gives no curve has been reported: the panel returns to the model's curve.
        if (n < 1) return BackToModel(c, model);
        x.resize(static_cast<std::size_t>(n));
        y.resize(static_cast<std::size_t>(n));
        // Conversion comes before the axis quantities are derived, because ModelCurveQuantity
        // expects the units of the model curves.
        ConvertFileValues(model->kind, x, y, n, panel, c.message);
        model->npointsmade = n;
        fromFile = true;
        curve.xs = ModelCurveQuantity(xCode, x.data(), y.data(), n);
        curve.ys = ModelCurveQuantity(yCode, x.data(), y.data(), n);
    } else {
        ComputeModelCurve(model, IntOf(panel, c.points), xCode, yCode, curve);
        ui::SetCtrlVal(panel, c.pointsMade, model->npointsmade);
    }
    const int n = static_cast<int>(x.size());
    const std::vector<double>& xs = curve.xs;
    const std::vector<double>& ys = curve.ys;

    // Returning here leaves the graph and the colour index unchanged, so listing the data does not
    // use up a colour.
    if (showData) {
        ShowData(*model, x, y, xs, ys, n, xName, yName);
        return 0;
    }
    // The starting values are the style of a data file: connected squares in colour 0. A file does
    // not advance the colour index, so the next model curve continues the series.
    int colour = 0;
    int plotStyle = ui::CONNECTED_POINTS;
    int pointStyle = ui::POINT_EMPTY_SQUARE;
    if (!fromFile) {
        int& index = *c.colourIndex;
        index = (index + 1) % NUMBER_OF_PLOT_COLOURS;
        colour = kleur[static_cast<std::size_t>(index)];
        if (IntOf(panel, c.plotStyle) == 1) {
            pointStyle = ui::POINT_EMPTY_CIRCLE;
        } else {
            plotStyle = ui::FAT_LINE;
            pointStyle = kNoPointMarkers;
        }
    }
    modelcolor = colour;
    // The axis scale is set again at each drawing, so it agrees with the switch even if that was
    // changed without an event reaching ScaleModel.
    ScaleModel(panel, c.logY, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlVal(panel, c.colour, colour);
    ui::SetCtrlAttribute(panel, c.colour, ui::ATTR_TEXT_BGCOLOR, colour);
    // A model that could not be computed keeps no point. Nothing is drawn then, and the curves
    // already on the graph remain.
    if (n > 0) ui::PlotXY(panel, c.graph, xs.data(), ys.data(), n, plotStyle, pointStyle, ui::LINE_SOLID, colour);
    return 0;
}

int SetupModel(int panel, int, int event, void* data, int, int) {
    if (event != ui::EVENT_COMMIT || panel <= 0) return 0;
    ModelParameters* edit = nullptr;
    ModelPanel c{};
    WorkPoint* point = nullptr;
    AbsorptionModel* absorption = nullptr;
    int ring = 0;
    int kind = MODELKIND_NONE;
    if (panel == actiepanelhandle || panel == secondwppanelhandle) {
        const bool action = panel == actiepanelhandle;
        point = action ? &wp : &secondwp;
        // Mode 1 on the calling panel means a generation profile; every other mode leads to the
        // spectrum model.
        kind = IntOf(panel, action ? ACTIEPANEL_GENERATION_MODE : SECONDWPPANEL_GENERATION_MODE) == 1
                   ? MODELKIND_GENERATION
                   : MODELKIND_SPECTRUM;
        const bool generation = kind == MODELKIND_GENERATION;
        ring = action ? (generation ? ACTIEPANEL_GENERATION_MODEL : ACTIEPANEL_SPECTRUM_MODEL)
                      : (generation ? SECONDWPPANEL_GENERATION_MODEL : SECONDWPPANEL_SPECTRUM_MODEL);
        c = OfModelPanel();
        if (c.handle <= 0) return 0;
        edit = &modelEdit;
        *edit = generation ? point->generationmodel : point->spectrummodel;
        edit->kind = kind;
        ui::SetCtrlAttribute(c.handle, c.graph, ui::ATTR_LABEL_TEXT, std::string(TitleOfKind(kind)));
        const int selected = IntOf(panel, ring);
        const int row = ModelNumberToActualParametersIndex(selected);
        // The calling panel's ring may show another model than the one stored in the work point.
        // If so, editing starts from that model's table row; a selection without a row leaves the
        // stored model in place.
        if (selected != edit->modelnumber && row >= 0 && row < NUMBER_OF_MODELS) {
            *edit = ActualModelParameters[row];
            edit->kind = kind;
        }
        FillModelSelectOptions(c.handle, c.ring, kind, -1);
        ui::SetCtrlVal(c.handle, c.ring, edit->modelnumber);
        ui::InstallCtrlCallback(c.handle, c.ring, SetModelLaw, edit);
    } else if (panel == layerdefpanelhandle) {
        absorption = static_cast<AbsorptionModel*>(data);
        if (absorption == nullptr || (absorption->material != 0 && absorption->material != 1)) return 0;
        c = OfAbsorptionPanel();
        if (c.handle <= 0) return 0;
        kind = MODELKIND_ABSORPTION;
        const bool b = absorption->material == 1;
        std::string name;
        ui::GetCtrlVal(panel, LAYERDEFPANEL_NAME, name);
        double gap = absorption->Eg;
        ui::GetCtrlVal(panel, b ? LAYERDEFPANEL_EG_B : LAYERDEFPANEL_EG_A, gap);
        // The name and band gap typed on the layer panel are stored before the popup opens, so
        // Cancel does not undo them. An absorption model with a layer index outside the cell skips
        // this step and still gets the gap.
        if (absorption->layer >= 0 && absorption->layer < MAX_NUM_LAYERS) {
            LayerParameters& layer = current_cell.layer[absorption->layer];
            layer.name = name;
            (b ? layer.material.Eg.pureB : layer.material.Eg.pureA) = gap;
        }
        WriteEgInAbsorptionModel(absorption, gap);
        const std::string label =
            b ? Printf("Optical absorption of layer '\"%s\"', pure B material, Eg = %6.3f eV", name.c_str(), gap)
              : Printf("Optical absorption of layer \"%s\", pure A material, Eg = %6.3f eV", name.c_str(), gap);
        ui::SetCtrlAttribute(c.handle, c.graph, ui::ATTR_LABEL_TEXT, label);
        COLOR_SELECTED = MakeColour(215, 255, 255);
        // Three steps that depend on each other: the gap is written into the absorption model, the
        // model is loaded into the table, and the submodel to edit is chosen from the in-use flags
        // found there.
        LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(absorption);
        const int number = SetAbsorptionModelToBeEdited(-1);
        edit = &absorptionEdit;
        *edit = ActualModelParameters[AbsorptionModelNumberToModelIndex(number)];
        edit->kind = kind;
        edit->modelnumber = number;
        FillModelSelectOptions(c.handle, c.ring, kind, number);
        ui::SetCtrlVal(c.handle, c.ring, number);
        ui::InstallCtrlCallback(c.handle, c.ring, SetModelLaw, edit);
    } else {
        return 0;
    }

    // The same save, name and load sequence as in SetModelLaw, here without a change of model
    // number, to bring the record and its stored values into step before the controls are filled
    // from it.
    SaveActualModelParameterValues(edit);
    SetModelParameterNumberAndNames(edit);
    LoadActualModelParameterValues(edit);
    SetModelParameterControls(edit);
    SetModelAxesOptions(edit);
    // Last of the preparations, since it computes the first curve and reads the axis rings, the
    // number of points and the parameters set up above.
    ClearPreviousModelPlots(c.handle, c.clear, ui::EVENT_COMMIT, edit, 0, 0);

    ui::SetPanelAttribute(panel, ui::PATTR_DIMMED, 1);
    ui::InstallPopup(c.handle);
    bool accepted = false;
    // The loop waits for Cancel or Accept. Other controls do their work in their own callbacks,
    // and events from other panels are ignored. All ways out lead through the two lines below it,
    // so the calling panel never stays dimmed.
    for (;;) {
        int from = 0;
        int pressed = 0;
        if (ui::GetUserEvent(true, from, pressed) < 0) break;  // no answer can come: as Cancel
        if (from != c.handle) continue;
        if (pressed == c.cancel) break;
        if (pressed == c.accept) {
            accepted = true;
            break;
        }
    }
    ui::RemovePopup(c.handle);
    ui::SetPanelAttribute(panel, ui::PATTR_DIMMED, 0);
    if (!accepted) return 0;

    // `absorption` is set only when the call came from the layer panel; otherwise `point` is set.
    // The edits of the submodels are in the table, and this is where they are copied back into the
    // absorption model.
    if (absorption != nullptr) {
        SaveActualAbsorptionModelParameterValuesInAbsorptionModel(absorption);
        WriteAbsorptionModelSummary(absorption);
        return 0;
    }
    SaveActualModelParameterValues(edit);
    ui::SetCtrlVal(panel, ring, edit->modelnumber);
    if (kind == MODELKIND_SPECTRUM) {
        // The work point must hold the new model before the light intensity or ideal current is
        // calculated, because those functions are given the work point and not the edit record.
        point->spectrummodel = *edit;
        CalculateIncidentLightIntensityFromSpectrumFileOrModel(panel, point);
    } else {
        point->generationmodel = *edit;
        ShowIdealCurrentFromGenerationFileOrModel(panel, point);
    }
    return 0;
}

void RegisterModelPanelCallbacks() {
    // SetupModel, ScaleModel, ClearAllModelPlots and the two submodel handlers are not passed to
    // InstallCtrlCallback here, so this registration by name is what makes them known to the user
    // interface.
    ui::RegisterControlCallback("SetupModel", SetupModel);
    ui::RegisterControlCallback("SetModelLaw", SetModelLaw);
    ui::RegisterControlCallback("RecalculateModel", RecalculateModel);
    ui::RegisterControlCallback("ScaleModel", ScaleModel);
    ui::RegisterControlCallback("ClearPreviousModelPlots", ClearPreviousModelPlots);
    ui::RegisterControlCallback("ClearAllModelPlots", ClearAllModelPlots);
    ui::RegisterControlCallback("CheckAbsorptionModel", CheckAbsorptionModel);
    ui::RegisterControlCallback("DisplayAbsorptionModel", DisplayAbsorptionModel);
}
