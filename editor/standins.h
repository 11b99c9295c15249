// Cell-definition editor steps that are not built yet. Each is a small stand-in with the final
// name and signature; the editor replaces it (and removes it here).
#pragma once

struct LayerParameters;

struct InterfaceParameters;

// Fills the interface panel from the interface record. Stand-in: the panel is left as it is.
void prepare_interfacedef_panel(InterfaceParameters* interface, int interfaceNumber);

#include <array>

struct BulkRecombinationParameters;
struct InterfaceRecombinationParameters;
struct GradedVariable;

// Fills the bulk-defect panel from the four levels of a defect for its type and the level shown
// (-1: the panel's own choice); gives the kind of defect panel used. Stand-in: the panel is left
// as it is and the defect is shown on the bulk-defect panel (DEFPANEL_SINGLE).
int prepare_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level);
// Sets the bulk-defect panel's visibility, dimming, title and accept label for a defect type and
// level; gives the kind of defect panel. Stand-in: DEFPANEL_SINGLE, the panel left as it is.
int refresh_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level);
// Fills and refreshes the multi-level defect panel from current_defect. Stand-ins: nothing.
void prepare_multideflev_panel();
// Lets the user define one level of a defect on the bulk-defect panel (with takeAtOnce 0 it
// waits for accept or cancel): 1 accepted and stored, 0 cancelled, -1 accepted while an optical
// capture file is missing. Stand-in until the bulk-defect panel exists: 0, nothing stored.
int DefineLevel(BulkRecombinationParameters* levels, int level, int takeAtOnce);
void refresh_multideflev_panel();
// Fills the interface-defect panel from the record. Stand-in: the panel is left as it is.
void prepare_ifrdef_panel(InterfaceRecombinationParameters* defect);
// Refills the density-grading rings of the two defect panels for a composition law. Stand-in.
void PossibleNtGradingModes(int compositionLaw);

// The layer panel's switch of a metastable transition (control 30 for the first, 28 for the
// second). Stand-in until the metastable transition panel exists: the switch only shows its state.
int AllowMeta(int panel, int control, int event, void* data, int eventData1, int eventData2);
