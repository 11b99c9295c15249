/*
 * Changes the layer stack of a cell: appends, duplicates, splits or removes a layer while keeping
 * the stored numbers equal to the positions. Interface i lies between layers i and i + 1, so each
 * operation also moves the interfaces that keep their two neighbours and resets those that get a
 * new one. The operations check their arguments first and return -1 with the cell untouched, or 0
 * when done. Splitting builds on duplicating: it makes two equal copies, then gives each its
 * thickness, name and share of the graded profiles.
 */
#include "editor/cell_operations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "editor/split_profiles.h"
#include "grading/grading_file.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/interface.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/profile.h"

namespace {

SplitThicknessAsker splitAsker = nullptr;

// The cast would turn a negative index into a huge one, so callers check their range first.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Checked before the count is used as a loop bound or index into the fixed layer array.
bool CountInRange(const CellDefinition& cell) {
    return cell.numberoflayers >= 0 && cell.numberoflayers <= MAX_NUM_LAYERS;
}

// The layer at position i: its number and the layer index of all its defect levels.
void NumberLayer(LayerParameters& layer, int i) {
    layer.layernumber = i;
    for (auto& defect : layer.srh)
        for (BulkRecombinationParameters& level : defect) level.layernumber = i;
}

// The interface at position i: its index and that of its three defects.
void NumberInterface(InterfaceParameters& interface, int i) {
    interface.interfacenumber = i;
    for (InterfaceRecombinationParameters& defect : interface.IFdefect) defect.interfacenumber = i;
}

void ResetInterface(CellDefinition& cell, int i) {
    // An index outside the array is ignored, so callers may pass the position past the last
    // interface.
    if (i < 0 || i >= MAX_NUM_INTERFACES) return;
    InterfaceParameters& interface = cell.interface[At(i)];
    InitialiseInterfaceParameters(&interface, i);
    InterfaceParameters1_to_2(&interface);
}

// `name` with `suffix` appended, the name shortened so that the whole fits the name field.
std::string WithSuffix(const std::string& name, const std::string& suffix) {
    // The subtraction is unsigned, so the suffix must not be longer than the name limit. The
    // longer " right" leaves one character less for the name than " left" does.
    const std::size_t room = static_cast<std::size_t>(MAX_LAYERNAME_LENGTH) - suffix.size();
    return (name.size() > room ? name.substr(0, room) : name) + suffix;
}

// Divides one profile of the layer split at dleft: `whole` is the profile as it was before.
void DivideProfile(const Profile& before, Profile& left, Profile& right, int n, double d, double dleft, double dright) {
    // Working on a copy leaves the original record unchanged while thickness and layer are set on
    // it. The whole profile keeps index n, its place in the layout before the split; the right
    // half gets n + 1.
    Profile whole = before;
    whole.thickness = d;
    whole.layer = n;
    left.thickness = dleft;
    left.layer = n;
    right.thickness = dright;
    right.layer = n + 1;
    SetSplitProfiles(&whole, &left, &right);
}

// The graded profiles of a layer are placed as in the cell before the split: its layers, with the
// layer under split whole.
GradingLayout LayoutOf(CellDefinition& cell) {
    GradingLayout layout;
    layout.numberOfLayers = cell.numberoflayers;
    for (int i = 0; i < cell.numberoflayers; ++i) layout.thickness[At(i)] = cell.layer[At(i)].material.d;
    // The lambda holds a reference and hands out pointers into the cell, so the cell must outlive
    // the layout.
    layout.profile = [&cell](int l, int quantity) -> Profile* {
        if (l < 0 || l >= cell.numberoflayers) return nullptr;
        LayerParameters& layer = cell.layer[At(l)];
        return quantity == QUANTITY_COMPOSITION ? &layer.composition
                                                : MaterialProfileOfQuantity(layer.material, quantity);
    };
    return layout;
}

}  // namespace

void SetSplitThicknessAsker(SplitThicknessAsker asker) { splitAsker = asker; }

void UpdateDefectLayerNumbers(CellDefinition* cell) {
    if (cell == nullptr || !CountInRange(*cell)) return;
    for (int i = 0; i < cell->numberoflayers; ++i)
        for (auto& defect : cell->layer[At(i)].srh)
            for (BulkRecombinationParameters& level : defect) level.layernumber = i;
}

int add_layer_to_cell(CellDefinition* cell, LayerParameters* layer, int p) {
    if (cell == nullptr || layer == nullptr || !CountInRange(*cell)) return -1;
    // Only appending is possible: p must equal the current count.
    if (cell->numberoflayers >= MAX_NUM_LAYERS || p != cell->numberoflayers) return -1;
    ++cell->numberoflayers;
    LayerParameters& added = cell->layer[At(p)];
    // The caller may pass the target slot itself, which then needs no copy.
    if (&added != layer) added = *layer;
    NumberLayer(added, p);
    added.newLayer = 0;
    layer->newLayer = 0;
    if (p > 0) ResetInterface(*cell, p - 1);
    return 0;
}

int duplicate_layer_in_cell(CellDefinition* cell, int n) {
    if (cell == nullptr || !CountInRange(*cell)) return -1;
    const int c = cell->numberoflayers;
    if (c >= MAX_NUM_LAYERS || n < 0 || n >= c) return -1;
    // Running from the top down moves each record before its slot is overwritten. With c = 3 and n
    // = 1, layer 2 goes to 3 and layer 1 to 2, while interface 1 goes to 2.
    for (int i = c; i >= n + 1; --i) {
        if (i >= 2) {
            cell->interface[At(i - 1)] = cell->interface[At(i - 2)];
            NumberInterface(cell->interface[At(i - 1)], i - 1);
        }
        cell->layer[At(i)] = cell->layer[At(i - 1)];
        NumberLayer(cell->layer[At(i)], i);
    }
    // The interface between the two copies is new and starts from defaults; the loop has already
    // moved its old content up.
    ResetInterface(*cell, n);
    cell->numberoflayers = c + 1;
    return 0;
}

int split_layer_in_cell(CellDefinition* cell, int n, double x, int mode) {
    if (cell == nullptr || !CountInRange(*cell)) return -1;
    const int c = cell->numberoflayers;
    if (c >= MAX_NUM_LAYERS || n < 0 || n >= c || !std::isfinite(x)) return -1;
    const double d = cell->layer[At(n)].material.d;
    // Written as a negation so that a NaN thickness is refused too.
    if (!(d >= 2.0 * MIN_SPLIT_THICKNESS)) return -1;

    // The cell as it was places the grading files of the profiles to divide.
    const auto before = std::make_unique<CellDefinition>(*cell);
    const LayerParameters& whole = before->layer[At(n)];

    // The checks above cover those of the duplication, so it cannot refuse here. What is not
    // divided below stays equal in both halves.
    duplicate_layer_in_cell(cell, n);
    LayerParameters& left = cell->layer[At(n)];
    LayerParameters& right = cell->layer[At(n + 1)];

    double dleft = x * d;
    // Since d is at least twice the minimum, both limits can hold together. With d ten times the
    // minimum and x = 0.95, the right part would be half the minimum, so the left part is cut back
    // to nine.
    if (dleft < MIN_SPLIT_THICKNESS) dleft = MIN_SPLIT_THICKNESS;
    if (d - dleft < MIN_SPLIT_THICKNESS) dleft = d - MIN_SPLIT_THICKNESS;
    double dright = d - dleft;
    if (mode == 1 && splitAsker != nullptr) splitAsker(n, whole.name, d, dleft, dright);

    left.material.d = dleft;
    right.material.d = dright;
    left.name = WithSuffix(whole.name, " left");
    right.name = WithSuffix(whole.name, " right");

    // The scope is declared after the saved cell and therefore ends before it, so the layout does
    // not outlive the layers it refers to.
    GradingLayoutScope scope(LayoutOf(*before));
    DivideProfile(whole.composition, left.composition, right.composition, n, d, dleft, dright);
    const MaterialParameters& m = whole.material;
    // A doping profile that does not depend on position needs no division: both halves keep the
    // copied one.
    if (m.Nd.dependence == DEPENDENCE_POSITION)
        DivideProfile(m.Nd, left.material.Nd, right.material.Nd, n, d, dleft, dright);
    if (m.Na.dependence == DEPENDENCE_POSITION)
        DivideProfile(m.Na, left.material.Na, right.material.Na, n, d, dleft, dright);
    // Every level of a defect: the editor keeps the levels' density profiles equal to the first's.
    const int defects = std::clamp(whole.srhteller, 0, MAX_NUM_DEFECTS);
    for (int k = 0; k < defects; ++k) {
        const int levels = whole.srh[At(k)][0].numberoflevels;
        // The first level is handled even when the stored level count is zero.
        for (int j = 0; j < MAX_NUM_LEVELS && (j == 0 || j < levels); ++j) {
            const Profile& nt = whole.srh[At(k)][At(j)].Nt;
            if (nt.dependence != DEPENDENCE_POSITION) continue;
            DivideProfile(nt, left.srh[At(k)][At(j)].Nt, right.srh[At(k)][At(j)].Nt, n, d, dleft, dright);
        }
    }
    return 0;
}

int remove_layer_from_cell(CellDefinition* cell, int n) {
    if (cell == nullptr || !CountInRange(*cell)) return -1;
    const int c = cell->numberoflayers;
    // The last remaining layer cannot be removed.
    if (c < 2 || n < 0 || n >= c) return -1;
    if (n > 0) ResetInterface(*cell, n - 1);
    if (n < MAX_NUM_INTERFACES) ResetInterface(*cell, n);
    // Running upwards reads each layer before it is overwritten.
    for (int i = n; i <= c - 2; ++i) {
        cell->layer[At(i)] = cell->layer[At(i + 1)];
        NumberLayer(cell->layer[At(i)], i);
    }
    // The last slot still holds a copy of the layer moved down, so it is set back to defaults.
    LayerParameters& freed = cell->layer[At(c - 1)];
    InitialiseLayerParameters(&freed, c - 1, 1);
    LayerParameters1_to_2(&freed);
    // With c = 4 and n = 1, interface 2 moves to 1, as its two layers moved down together.
    // Interface 0 now joins old layers 0 and 2 and keeps the defaults set above.
    for (int i = n; i <= c - 3; ++i) {
        cell->interface[At(i)] = cell->interface[At(i + 1)];
        NumberInterface(cell->interface[At(i)], i);
    }
    ResetInterface(*cell, c - 2);
    cell->numberoflayers = c - 1;
    return 0;
}
