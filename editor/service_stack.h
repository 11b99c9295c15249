// The stack of the editor's open editing requests: one entry for every open request, the newest
// on top (entry 0), and the showing of the item of an entry on its panel.
#pragma once

#include <array>

inline constexpr int SERVICE_STACK_SIZE = 32;

// Input types of a request.
enum InputType : int {
    INPUT_NONE = 0,        // a cleared slot
    INPUT_LAYER = 1,       // an existing layer (layer panel)
    INPUT_BULKDEFECT = 2,  // a bulk defect (bulk-defect or multi-level defect panel)
    INPUT_NTGRADING = 3,   // the density grading of a bulk defect or metastable defect (grading panel)
    INPUT_PARAMETER = 4,   // a graded property of a layer (grading panel)
    INPUT_INTERFACE = 5,   // an interface (interface panel)
    INPUT_IFDEFECT = 6,    // an interface defect (interface-defect panel)
    INPUT_METADEFECT = 7,  // the metastable defect of a layer (metastable-defect panel)
    INPUT_NEWLAYER = 8,    // a layer being added (layer panel)
};

// The defect number that stands for the layer's metastable defect.
inline constexpr int METASTABLE_DEFECT = 100;

// One open request. Item numbers are 1-based; 0 when the request concerns no such item.
struct ServiceStackEntry {
    int inputtype = INPUT_NONE;
    int layer = -1;
    int defect = -1;
    int ntgrading = -1;  // 1 for a density-grading request
    int parameter = -1;  // list index of the graded property + 1
    int interface = -1;
    int ifdefect = -1;
    int metastable = -1;  // 1 when the request concerns the layer's metastable defect
    bool operator==(const ServiceStackEntry&) const = default;
};

extern std::array<ServiceStackEntry, SERVICE_STACK_SIZE> service_stack;
// Index of the eldest entry; -1 when the stack is empty.
extern int servicenumber;

// Pushes a request with its 1-based item numbers as the new top entry; 0. A stack that already
// holds 32 requests refuses the push with a message and is left as it was; -1.
int IncrementServiceStack(int inputtype, int layer, int defect, int ntgrading, int parameter, int interface,
                          int ifdefect, int metastable);
// Removes the top entry; hides the panel that served it when no other entry of its type is left.
void DecrementServiceStack();
// Clears every slot: the stack is empty.
void ClearServiceStack();
// The index of the entry of an item (0-based numbers), or -1 after a message naming the stack.
// The density-grading flag is not read; the metastable value only for a metastable request.
int FindServiceCodes(int inputtype, int layer, int defect, int ntgrading, int parameter, int interface, int ifdefect,
                     int metastable);
// 1 when a request of bulk defect `defect` of layer `layer` (0-based) is on the stack, else 0.
int isDefectOnStack(int defect, int layer);
// 1 when a request of interface defect `ifdefect` of interface `interface` is on the stack, else 0.
int isInterfaceDefectOnStack(int ifdefect, int interface);
// Brings the entry at `index` to the top among the entries of its input type: each entry of that
// type above it moves one such place down. Entries of other types keep their places.
void BringServiceToTop(int index);

// Fills the edit buffers from the stores of the item of entry `index` and shows its panel:
// live and brought to the top (dimmed 0), or dimmed with the order left alone (dimmed 1).
// Returns the handle of the panel shown, or 0 (an index outside the stack shows nothing).
int SetActiveInputPanel(int index, int dimmed);
