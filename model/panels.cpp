/*
 * Holds the handles of the program's panels as global integers and ties each one to a number and a
 * title in a single table. The handles start at 0, and code that loads a panel is expected to
 * store its handle here. PanelTable keeps the addresses of these variables, so AllPanelsLoaded,
 * which walks the table, sees their current values. SetScaleContentsOnResizeAllPanels does not use
 * the table but takes its list of panels from the ui layer.
 */
#include "model/panels.h"

#include <string>

#include "model/capacities.h"
#include "model/directories.h"
#include "ui/files.h"
#include "ui/ui.h"

// Zero means not loaded, since AllPanelsLoaded accepts only handles above 0. A new handle also
// needs a row in PanelTable, otherwise that check passes without looking at it.
int ebpanelhandle = 0;
int cvpanelhandle = 0;
int ivpanelhandle = 0;
int acpanelhandle = 0;
int cfpanelhandle = 0;
int qepanelhandle = 0;
int actiepanelhandle = 0;
int contactpanelhandle = 0;
int layerdefpanelhandle = 0;
int cellpanelhandle = 0;
int editmenupanelhandle = 0;
int editmenu2panelhandle = 0;
int defectdefpanelhandle = 0;
int defectdef2panelhandle = 0;
int ifpanelhandle = 0;
int numericalpanelhandle = 0;
int infopanelhandle = 0;
int curveinfohandle = 0;
int generationpanelhandle = 0;
int batchpanelhandle = 0;
int scalepanelhandle = 0;
int gradingpanelhandle = 0;
int NWanalysispanelhandle = 0;
int savepanelhandle = 0;
int savegenerationdatapanelhandle = 0;
int multileveldefpanelhandle = 0;
int batchdeffilepanelhandle = 0;
int recordbatchpanelhandle = 0;
int recresultpanelhandle = 0;
int scriptplotpanelhandle = 0;
int bluebuttonpanelhandle = 0;
int AddCommentpanelhandle = 0;
int batchfilelistpanelhandle = 0;
int batchfiletablepanelhandle = 0;
int ASpanelhandle = 0;
int scripteditorpanelhandle = 0;
int secondwppanelhandle = 0;
int metadefectpanelhandle = 0;
int scriptvariablespanelhandle = 0;
int legendpanelhandle = 0;
int curvefittingpanelhandle = 0;
int curvefittingselectmeasurementtypepanelhandle = 0;
int curvefitplotpanelhandle = 0;
int measloadpanelhandle = 0;
int materialsavepanelhandle = 0;
int checkfilespanelhandle = 0;
int morenumericalpanelhandle = 0;
int splitpanelhandle = 0;
int viewgradingpanelhandle = 0;
int modelpanelhandle = 0;
int absmodelpanelhandle = 0;
int an_ap_panelhandle = 0;
int SetBacktrackingParameterspanelhandle = 0;
int CDiagnosehandle = 0;

// Not a panel handle: it has no row in PanelTable and plays no part in AllPanelsLoaded.
int CurveInformation = 0;

// The table is built on the first call and shared by all later ones; the caller gets a reference
// to it, not a copy. Rows stand in the order of the handle declarations, while their numbers run
// from 1 to 54, each used once, in a different order: the first row has number 24. Search for a
// number instead of using it as a position. Three rows, 47, 5 and 7, have nullptr as title, so
// test the title before treating it as text.
const std::vector<PanelEntry>& PanelTable() {
    static const std::vector<PanelEntry> table{
        {24, &ebpanelhandle, "Energy Bands Panel"},
        {20, &cvpanelhandle, "C-V Panel"},
        {31, &ivpanelhandle, "I-V Panel"},
        {2, &acpanelhandle, "ac Energy Bands Panel"},
        {15, &cfpanelhandle, "C-f Panel"},
        {43, &qepanelhandle, "QE Panel"},
        {3, &actiepanelhandle, "Action Panel"},
        {17, &contactpanelhandle, "Contact Properties Panel"},
        {32, &layerdefpanelhandle, "Layer Properties Panel"},
        {14, &cellpanelhandle, "Solar Cell Definition Panel"},
        {25, &editmenupanelhandle, "Duplicate/Split/Remove Layer Panel"},
        {26, &editmenu2panelhandle, "Remove Defect Panel"},
        {22, &defectdefpanelhandle, "Defect Properties Panel"},
        {23, &defectdef2panelhandle, "Interface Defect Properties Panel"},
        {29, &ifpanelhandle, "Interface Panel"},
        {40, &numericalpanelhandle, "Numerical Settings Panel"},
        {30, &infopanelhandle, "Information Panel"},
        {19, &curveinfohandle, "Graph, curve and point info"},
        {27, &generationpanelhandle, "Generation-Recombination Profiles Panel"},
        {8, &batchpanelhandle, "Batch Set-up Panel"},
        {48, &scalepanelhandle, "Graph Scaling Panel"},
        {28, &gradingpanelhandle, "Grading Panel"},
        {42, &NWanalysispanelhandle, "Admittance (Capacitance) Analysis Panel"},
        {46, &savepanelhandle, "Save a Panel or Control"},
        {47, &savegenerationdatapanelhandle, nullptr},
        {39, &multileveldefpanelhandle, "Multiple Level Defects Properties Panel"},
        {12, &batchdeffilepanelhandle, "Batch definition file Panel"},
        {44, &recordbatchpanelhandle, "Record Properties Panel"},
        {45, &recresultpanelhandle, "Result of batch recording Panel"},
        {50, &scriptplotpanelhandle, "Script Plot Panel"},
        {11, &bluebuttonpanelhandle, "Blue Button Panel"},
        {4, &AddCommentpanelhandle, "Add Comment to Output Panel"},
        {9, &batchfilelistpanelhandle, "Batch Parameter Filename List Panel"},
        {10, &batchfiletablepanelhandle, "Batch Parameter Values Table Panel"},
        {6, &ASpanelhandle, "Admittance Spectroscopy Panel"},
        {49, &scripteditorpanelhandle, "Script Editor Panel"},
        {54, &secondwppanelhandle, "Initial State Workpoint Panel"},
        {37, &metadefectpanelhandle, "Metastable Defect Definition Panel"},
        {51, &scriptvariablespanelhandle, "Script Variables Panel"},
        {33, &legendpanelhandle, "Graph Legend Panel"},
        {18, &curvefittingpanelhandle, "Curve Fitting Set-up Panel"},
        {35, &curvefittingselectmeasurementtypepanelhandle, "Curve Fitting Select Measurement Type Panel"},
        {21, &curvefitplotpanelhandle, "Curve Fitting Results Panel"},
        {36, &measloadpanelhandle, "Add measurements"},
        {34, &materialsavepanelhandle, "Save/load material"},
        {16, &checkfilespanelhandle, "Files in problem definition not found"},
        {41, &morenumericalpanelhandle, "more numerical settings"},
        {52, &splitpanelhandle, "Split Layer Panel"},
        {53, &viewgradingpanelhandle, "View Grading Panel"},
        {38, &modelpanelhandle, "Model Setup Panel"},
        {1, &absmodelpanelhandle, "Absorption Model Setup Panel"},
        {5, &an_ap_panelhandle, nullptr},
        {7, &SetBacktrackingParameterspanelhandle, nullptr},
        {13, &CDiagnosehandle, "Numerical Diagnostics Panel"},
    };
    // Returning a reference is valid because the static vector outlives the call.
    return table;
}

// Stops at the first panel that fails, so a false result does not tell which one or how many are
// absent. The handle is compared with 0 first, so ui::PanelExists is asked only about positive
// handles. That second test is needed because a variable can keep a positive number that no longer
// belongs to an existing panel.
bool AllPanelsLoaded() {
    for (const auto& entry : PanelTable())
        if (*entry.handle <= 0 || !ui::PanelExists(*entry.handle)) return false;
    return true;
}

// Works on whatever ui::AllPanels lists at the time of the call, so panels loaded afterwards do
// not get the setting. `flag` is handed on unchanged.
void SetScaleContentsOnResizeAllPanels(int flag, int& count) {
    // Any earlier value of the caller's counter is dropped; with no panels listed it ends at 0,
    // otherwise at the number of panels visited.
    count = 0;
    for (int panel : ui::AllPanels()) {
        ui::SetPanelAttribute(panel, ui::PATTR_SCALE_CONTENTS_ON_RESIZE, flag);
        ++count;
    }
}
