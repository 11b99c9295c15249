// The bulk-defect, multi-level defect, interface and interface-defect panels of the cell editor,
// the defect controls of the layer panel and the summaries written into both. The panels read
// their controls into the rules of editor/defect_edit.h and editor/defect_summaries.h.
#pragma once

#include "model/defect.h"
#include "model/interface.h"
#include "model/ids_layerdefpanel.h"
#include "model/layer.h"

// The layer panel's defect summaries: two rings that choose the defects shown and their texts;
// and the eight inputs of the thermal velocities and mobilities (pure A, pure B) they depend on.
struct LayerTransportInputs {
    int vthnA, vthnB, vthpA, vthpB, munA, munB, mupA, mupB;
};
inline constexpr LayerTransportInputs LAYERDEFPANEL_TRANSPORT_INPUTS{
    LAYERDEFPANEL_VTHN_A, LAYERDEFPANEL_VTHN_B, LAYERDEFPANEL_VTHP_A, LAYERDEFPANEL_VTHP_B,
    LAYERDEFPANEL_MUN_A,  LAYERDEFPANEL_MUN_B,  LAYERDEFPANEL_MUP_A,  LAYERDEFPANEL_MUP_B};

// Actions of the layer panel's defect controls.
enum DefectAction : int {
    DEFECTACTION_NONE = -1,
    DEFECTACTION_REMOVE = 0,
    DEFECTACTION_NEW = 1,
    DEFECTACTION_EDIT = 2,
    DEFECTACTION_MENU = 3,
    DEFECTACTION_BUTTON = 4,
    DEFECTACTION_DUPLICATE = 5,
};

// Colours of the layer panel's defect buttons.
inline constexpr int DEFECT_BUTTON_EMPTY_COLOUR = 0xFFFFFF;
inline constexpr int DEFECT_BUTTON_ADD_COLOUR = 0xFFCC66;
inline constexpr int DEFECT_BUTTON_EDIT_COLOUR = 0xFFFF98;

// Control groups of the bulk-defect panel: the properties common to all levels, those of one
// level, and the optical capture of electrons and of holes (check box, four companions of the
// model parameters, the four model parameters, select button, file text, source ring).
extern const int multiglobaldefprops[14];
extern const int multisepardefprops[6];
extern const int optcaptdefpropselecs[12];
extern const int optcaptdefpropsholes[12];

// Layer panel.
int DefDefect(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void FillDefectSummaryRings(int panel, LayerParameters* layer, int action, int defect);
int update_defect_text(int panel, LayerParameters* layer, int which);
int RefreshDefectText(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int UpdateDefects(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Bulk-defect panel.
int prepare_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level);
int refresh_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level);
void fillin_bulkrecombinationdef_panel(BulkRecombinationParameters* record);
int EnergyDistrCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int NtPeak_Total(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ToggleOpticalCapture(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SelectOpticalCaptureFile(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Reads one level from the bulk-defect panel into levels[level]; with immediate 0 it first waits
// for accept or cancel. 1 accepted, 0 cancelled, -1 an optical capture from a file without a file.
int DefineLevel(BulkRecombinationParameters* levels, int level, int immediate);
// The density-grading modes the defect panels offer for a composition law.
void PossibleNtGradingModes(int compositionLaw);

// Grading of the defect density on the bulk-defect and multi-level panels (both panels show the
// one density of the defect under edit, CurrentNtProfile).
// The mode ring: on composition, on position or uniform. eventData2 below zero is the refresh form
// used when a panel is filled from stored data: the values then come from CurrentNtProfile.
int SetNtGradingMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The law ring: opens the grading panel for the defect density and, on its OK, makes the edited
// profile the density of every level of the defect under edit. The layer under edit keeps its
// stored defect until the defect itself is accepted.
int SetNtGradingParameters(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// A typed total or peak density: "uniform" is offered on the law ring exactly while the two
// densities agree.
int AllowUniformNt(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Which density controls a defect panel shows: by the composition law, the density's dependence
// and law, whether the level is distributed in energy and whether a metastable transition sets
// its density.
void SetVisibilityNtControls(int compositionLaw, int dependence, int law, int distributed, int inTransition, int panel);
// The distribution (type, reference, width) on both defect panels; the correlation energy, the
// correlation switch and the degeneracy switch on the multi-level panel.
void SetEnergyPropertiesOnPanels(EnergyDistribution distribution, int correlationSwitch, int degeneracySwitch);
// Whether a metastable transition in use of the layer under edit links the defect under edit.
bool DefectLinkedByMetastableTransition();

// Multi-level defect panel.
void prepare_multideflev_panel();
void fillin_multideflev_panel();
void refresh_multideflev_panel();
void update_defectlevel_text(int row);
int editLevelProperties(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void remove_level_from_defect(int row);
int changeDefectType(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// callbackData may point to an int error flag; eventData1 1 asks for the silent form.
int acceptMultilevelPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void saveMultipanelToDefect(BulkRecombinationParameters* levels);
int ToggleECorr(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int correlationEnergy(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Interface and interface-defect panels.
void prepare_interfacedef_panel(InterfaceParameters* interface, int index);
int DefInterfaceDefect(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void prepare_ifrdef_panel(InterfaceRecombinationParameters* defect);
int NiPeak_Total(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int IFEnergyDistrCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int IFTunnelingToTraps(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void update_interface_defect_text(InterfaceParameters* interface, int slot, int index, int panel);

// Binds the callbacks above to their names for the panel resources and installs the panel
// routines that the editor's panel copies use.
void RegisterDefectPanelCallbacks();
