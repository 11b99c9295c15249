/*
 * Edits the fixed-capacity defect arrays of a layer and of an interface together with their
 * counts. Checks reject bad input before anything is written; then records are shifted or
 * initialised and the count adjusted. Shifts go through two helpers that treat the stored list and
 * the editor's copy alike, so both keep the same order. Appending initialises the stored record
 * alone and leaves the editor's copies as they are.
 */
#include "editor/defect_operations.h"

#include <cstddef>

#include "model/capacities.h"
#include "model/conversions.h"
#include "model/defect.h"
#include "model/edit_buffers.h"
#include "model/interface.h"
#include "model/layer.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Slot `to` of the layer's defects and of the editor's copies takes slot `from`, numbered `to`.
void MoveBulkDefect(LayerParameters& layer, int from, int to) {
    // The full row of levels is copied, including unused ones, so no level of the overwritten
    // defect remains.
    for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
        for (auto* defects : {&layer.srh, &current_defects}) {
            BulkRecombinationParameters& level = (*defects)[At(to)][At(j)];
            level = (*defects)[At(from)][At(j)];
            level.defectnumber = to;
        }
    }
}

void MoveInterfaceDefect(InterfaceParameters& interface, int from, int to) {
    for (auto* defects : {&interface.IFdefect, &current_ifdefects}) {
        InterfaceRecombinationParameters& defect = (*defects)[At(to)];
        defect = (*defects)[At(from)];
        defect.defectnumber = to;
    }
}

}  // namespace

int remove_defect_from_layer(LayerParameters* layer, int n) {
    if (layer == nullptr) return -1;
    const int c = layer->srhteller;
    if (c < 1 || c > MAX_NUM_DEFECTS || n < 0 || n >= c) return -1;
    // Ascending order reads a slot before overwriting it: with c = 4 and n = 1, slot 2 goes to 1,
    // then 3 to 2. Slot 3 keeps its old data beyond the count.
    for (int k = n; k <= c - 2; ++k) MoveBulkDefect(*layer, k + 1, k);
    layer->srhteller = c - 1;
    return 0;
}

int duplicate_defect_in_layer(LayerParameters* layer, int n) {
    if (layer == nullptr) return -1;
    const int c = layer->srhteller;
    if (c < 1 || c >= MAX_NUM_DEFECTS || n < 0 || n >= c) return -1;
    layer->srhteller = c + 1;
    // Descending order protects the sources: with c = 3 and n = 0, slot 2 goes to 3, 1 to 2 and 0
    // to 1.
    for (int k = c; k >= n + 1; --k) MoveBulkDefect(*layer, k - 1, k);
    return 0;
}

int add_defect_to_layer(LayerParameters* layer) {
    if (layer == nullptr) return -1;
    const int c = layer->srhteller;
    // An empty list is accepted here, since no existing defect is needed.
    if (c < 0 || c >= MAX_NUM_DEFECTS) return -1;
    layer->srhteller = c + 1;
    for (BulkRecombinationParameters& level : layer->srh[At(c)]) {
        InitialiseBulkRecombinationParameters(&level, layer->layernumber, c);
        BulkRecombinationParameters1_to_2(&level);
    }
    return 0;
}

int remove_defect_from_interface(InterfaceParameters* interface, int n) {
    if (interface == nullptr) return -1;
    const int c = interface->numberofIFdefects;
    if (c < 1 || c > MAX_NUM_IFDEFECTS || n < 0 || n >= c) return -1;
    for (int k = n; k <= c - 2; ++k) MoveInterfaceDefect(*interface, k + 1, k);
    interface->numberofIFdefects = c - 1;
    return 0;
}

int duplicate_defect_in_interface(InterfaceParameters* interface, int n) {
    if (interface == nullptr) return -1;
    const int c = interface->numberofIFdefects;
    if (c < 1 || c >= MAX_NUM_IFDEFECTS || n < 0 || n >= c) return -1;
    interface->numberofIFdefects = c + 1;
    for (int k = c; k >= n + 1; --k) MoveInterfaceDefect(*interface, k - 1, k);
    return 0;
}

int add_defect_to_interface(InterfaceParameters* interface) {
    if (interface == nullptr) return -1;
    const int c = interface->numberofIFdefects;
    if (c < 0 || c >= MAX_NUM_IFDEFECTS) return -1;
    interface->numberofIFdefects = c + 1;
    InterfaceRecombinationParameters& defect = interface->IFdefect[At(c)];
    InitialiseInterfaceRecombinationParameters(&defect, interface->interfacenumber, c);
    InterfaceRecombinationParameters1_to_2(&defect);
    return 0;
}
