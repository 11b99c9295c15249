// The model panels: the model panel on which the spectrum model or the generation model of a
// working point is tuned, and the absorption-model panel for the absorption model of one pure
// material of a layer. Each is modal, works on a copy of the model and draws its curve anew in the
// next colour after every change; the axes can show derived quantities, the curve of a data file
// can be shown instead, and the numbers behind the last curve can be written to the text window.
// Every callback acts on the commit event only and returns 0.
#pragma once

#include <string>

#include "model/models.h"

struct AbsorptionModel;

// The buttons that open the model panel on the action panel and the second-working-point panel.
inline constexpr int ACTIEPANEL_SET_MODEL = 136;
inline constexpr int SECONDWPPANEL_SET_MODEL = 39;

// Controls of the model panel (spectrum and generation models).
inline constexpr int MODELPANEL_GRAPH = 3;
inline constexpr int MODELPANEL_LOG_Y = 4;
inline constexpr int MODELPANEL_COLOUR = 5;
inline constexpr int MODELPANEL_FILE = 8;
inline constexpr int MODELPANEL_BROWSE = 10;
inline constexpr int MODELPANEL_SHOW_DATA = 11;
inline constexpr int MODELPANEL_SOURCE = 13;
inline constexpr int MODELPANEL_Y_AXIS = 17;
inline constexpr int MODELPANEL_X_AXIS = 18;
inline constexpr int MODELPANEL_PLOT_STYLE = 19;
inline constexpr int MODELPANEL_AXES = 20;
inline constexpr int MODELPANEL_CANCEL = 30;
inline constexpr int MODELPANEL_ACCEPT = 31;
inline constexpr int MODELPANEL_CLEAR_AND_RECALCULATE = 32;
inline constexpr int MODELPANEL_CLEAR_ALL = 33;

// Controls of the absorption-model panel.
inline constexpr int ABSMODELPANEL_GRAPH = 2;
inline constexpr int ABSMODELPANEL_LOG_Y = 3;
inline constexpr int ABSMODELPANEL_COLOUR = 4;
inline constexpr int ABSMODELPANEL_FILE = 7;
inline constexpr int ABSMODELPANEL_BROWSE = 9;
inline constexpr int ABSMODELPANEL_SHOW_DATA = 10;
inline constexpr int ABSMODELPANEL_SOURCE = 12;
inline constexpr int ABSMODELPANEL_Y_AXIS = 16;
inline constexpr int ABSMODELPANEL_X_AXIS = 17;
inline constexpr int ABSMODELPANEL_PLOT_STYLE = 18;
inline constexpr int ABSMODELPANEL_AXES = 19;
inline constexpr int ABSMODELPANEL_CANCEL = 29;
inline constexpr int ABSMODELPANEL_ACCEPT = 30;
inline constexpr int ABSMODELPANEL_CLEAR_AND_RECALCULATE = 31;
inline constexpr int ABSMODELPANEL_CLEAR_ALL = 44;

// Index in `kleur` of the last model curve drawn on each panel, and its colour.
extern int modelcolorindex;
extern int absmodelcolorindex;
extern int modelcolor;
// Background of the name button of the absorption submodel being edited.
extern int COLOR_SELECTED;

// Opens the model panel (from the action panel or the second-working-point panel, for the
// generation model when the panel's generation-mode switch is 1, else the spectrum model) or the
// absorption-model panel (from the layer panel; callback data: the material's AbsorptionModel).
// OK writes the model back and refreshes the caller; Cancel leaves the caller's model as it was.
int SetupModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The model ring changed: the previous model's values go into the table, the new model is shown
// and drawn.
int SetModelLaw(int panel, int control, int event, void* model, int eventData1, int eventData2);
// Any other control of a model panel: draws the model curve (or a data file's curve for the
// model-or-file switch and the browse button), or writes the show-data text.
int RecalculateModel(int panel, int control, int event, void* model, int eventData1, int eventData2);
// The linear or logarithmic switch on the graph's y axis.
int ScaleModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Removes all curves, returns to the model and draws its curve again.
int ClearPreviousModelPlots(int panel, int control, int event, void* model, int eventData1, int eventData2);
// Removes all curves.
int ClearAllModelPlots(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// A file selector for a data file of the record's kind (spectrum, generation, absorption); 1 with
// `path` set when an existing file was chosen, 0 otherwise (another kind: no selector).
int SetModelPath(std::string& path, const ModelParameters* model);
// Installs the callbacks of the panel of the record's kind and shows its used parameters.
void SetModelParameterControls(ModelParameters* model);
// Fills the two axis rings with the quantities of the record's kind.
void SetModelAxesOptions(ModelParameters* model);

// The absorption-model panel's in-use check boxes: keep at least one submodel in use and the tail
// only with an above-gap law, then show the submodel to edit.
int CheckAbsorptionModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The absorption-model panel's submodel name buttons: puts the submodel in use and shows it.
int DisplayAbsorptionModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The submodel to edit: `number`, or for -1 the first in use of 64, 65, 63, 62, else the tail
// when in use, else the background (then put in use). Becomes the ring's only item and its name
// button is highlighted. Returns its number; 0 for a number outside the submodels.
int SetAbsorptionModelToBeEdited(int number);
// The list of the submodels in use in the layer panel's summary box of material A or B.
void WriteAbsorptionModelSummary(const AbsorptionModel* model);
// The summary text of a model: "List of absorption submodels present:" and one line per submodel.
std::string AbsorptionModelSummary(const AbsorptionModel& model);

// Binds the callbacks above to their names.
void RegisterModelPanelCallbacks();
