// Cell-definition editor steps that are not built yet. Each is a small stand-in with the final
// name and signature; the editor replaces it (and removes it here).
#pragma once

// The layer panel's switch of a metastable transition (control 30 for the first, 28 for the
// second). Stand-in until the metastable transition panel exists: the switch only shows its state.
int AllowMeta(int panel, int control, int event, void* data, int eventData1, int eventData2);
