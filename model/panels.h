// The panel set: the handles of the program's 54 panels and their loading at start-up.
#pragma once

#include <string>
#include <vector>

// The resource file of the panels, in the program's directory.
inline constexpr const char* PANEL_RESOURCE_FILE = "gui3307.json";
// The panel-size file, in the program's directory.
inline constexpr const char* PANEL_SIZE_FILE = "panelsize3307.txt";
inline constexpr int NUMBER_OF_PANELS = 54;

// Panel handles, set once by InitialisePanels (a negative status when a panel did not load).
extern int ebpanelhandle;
extern int cvpanelhandle;
extern int ivpanelhandle;
extern int acpanelhandle;
extern int cfpanelhandle;
extern int qepanelhandle;
extern int actiepanelhandle;
extern int contactpanelhandle;
extern int layerdefpanelhandle;
extern int cellpanelhandle;
extern int editmenupanelhandle;
extern int editmenu2panelhandle;
extern int defectdefpanelhandle;
extern int defectdef2panelhandle;
extern int ifpanelhandle;
extern int numericalpanelhandle;
extern int infopanelhandle;
extern int curveinfohandle;
extern int generationpanelhandle;
extern int batchpanelhandle;
extern int scalepanelhandle;
extern int gradingpanelhandle;
extern int NWanalysispanelhandle;
extern int savepanelhandle;
extern int savegenerationdatapanelhandle;
extern int multileveldefpanelhandle;
extern int batchdeffilepanelhandle;
extern int recordbatchpanelhandle;
extern int recresultpanelhandle;
extern int scriptplotpanelhandle;
extern int bluebuttonpanelhandle;
extern int AddCommentpanelhandle;
extern int batchfilelistpanelhandle;
extern int batchfiletablepanelhandle;
extern int ASpanelhandle;
extern int scripteditorpanelhandle;
extern int secondwppanelhandle;
extern int metadefectpanelhandle;
extern int scriptvariablespanelhandle;
extern int legendpanelhandle;
extern int curvefittingpanelhandle;
extern int curvefittingselectmeasurementtypepanelhandle;
extern int curvefitplotpanelhandle;
extern int measloadpanelhandle;
extern int materialsavepanelhandle;
extern int checkfilespanelhandle;
extern int morenumericalpanelhandle;
extern int splitpanelhandle;
extern int viewgradingpanelhandle;
extern int modelpanelhandle;
extern int absmodelpanelhandle;
extern int an_ap_panelhandle;
extern int SetBacktrackingParameterspanelhandle;
extern int CDiagnosehandle;

// 1 while the graphs' curve-information mode is on; 0 after start-up.
extern int CurveInformation;

// The shrink factors of the panels at start-up: `count` entries of a panel handle (0 when empty)
// and its factor (1.0 when empty or when the panel fits the screen).
struct PanelScales {
    int count = 0;
    std::vector<int> handle;
    std::vector<double> scale;
};

// One panel of the set: its place in the load order is its index in PanelTable().
struct PanelEntry {
    int resourceNumber;
    int* handle;
    const char* title;  // the text after the product text; nullptr: the resource's title is kept
};
const std::vector<PanelEntry>& PanelTable();

// Sets every top-level panel's scale-contents-on-resize attribute to `flag` (0 off, 1 on) and
// stores the number of top-level panels in `count`.
void SetScaleContentsOnResizeAllPanels(int flag, int& count);

// True when every panel of the set is loaded.
bool AllPanelsLoaded();
