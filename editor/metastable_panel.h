// The metastable transitions on the layer panel (the switch and edit button of each of the two) and
// the transition panel that edits one of them in `current_metadef`.
#pragma once

struct BulkRecombinationParameters;
struct LayerParameters;

// The layer panel's switch of transition 1 (control 30) or 2 (control 28): shows the switch, its edit
// button or the note that the layer offers no pair; switching on opens the transition panel (closed
// with OK only), switching off gives the two defects their densities back.
int AllowMeta(int panel, int control, int event, void* data, int eventData1, int eventData2);
// The layer panel's edit button of transition 1 (control 33) or 2 (control 32): opens the transition
// panel and waits for its OK or Cancel; OK writes the edit into the layer.
int EditMetaDefect(int panel, int control, int event, void* data, int eventData1, int eventData2);

// Opens the transition panel for transition `transition` of layer `layer` (the layer in
// current_layer): 1, or -1 when the layer offers no pair (nothing is opened then).
int AssignActiveMetaDefPanel(int layer, int transition);
// Closes the transition panel's request.
void UnAssignActiveMetaDefPanel(int layer, int transition);

// Fills the transition panel from transition `transition` of current_layer and loads it into
// current_metadef: 1, or -1 when the layer offers no pair.
int PrepareMetadefpanel(int transition);
// Puts the pairs that transition `transition` of `layer` may link into the panel's ring and selects
// the stored pair of current_metadef (a pair not offered becomes the first one offered). Returns the
// number of pairs.
int fill_meta_chargestates(const LayerParameters& layer, int transition);

// The transition panel's callbacks.
int UpdateCurrentMetaDef(int panel, int control, int event, void* data, int eventData1, int eventData2);
int SetCaptureProcessesForUser(int panel, int control, int event, void* data, int eventData1, int eventData2);
int UpdateActivationEnergies(int panel, int control, int event, void* data, int eventData1, int eventData2);
// Shows where the cross sections of a configuration (0 donor, 1 acceptor) come from.
void WriteMetaCaptureCrossSectionDetails(int configuration, const BulkRecombinationParameters& level, int defect,
                                         int levelIndex);

void RegisterMetastablePanelCallbacks();
