/*
 * Turns the cell under edit end for end. A button commit reaches InvertStructure, which calls
 * InvertEditCell and then refreshes the panel. InvertEditCell takes its layers and interfaces from
 * the working arrays current_layers and current_interfaces, mirrors each one once it has moved to
 * its new position, and writes the result both back to those arrays and into current_cell. One
 * shared walk over a layer's profiles serves both the mirroring and the search for grading files
 * that cannot be mirrored.
 */
#include "editor/cell_inversion.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "editor/cell_edit.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/interface.h"
#include "model/layer.h"
#include "model/profile.h"
#include "ui/ui.h"

namespace {

// Energy reference codes of an interface defect that name one side of the interface.
constexpr int REF_EI_LEFT = 5;
constexpr int REF_EI_RIGHT = 6;
constexpr int REF_EV_LEFT = 7;
constexpr int REF_EV_RIGHT = 8;

// The pairs are their own inverse, so turning a cell twice restores the code: 5 becomes 6 and then
// 5 again. Codes outside the two pairs pass unchanged.
int MirroredReference(int code) {
    switch (code) {
        case REF_EI_LEFT: return REF_EI_RIGHT;
        case REF_EI_RIGHT: return REF_EI_LEFT;
        case REF_EV_LEFT: return REF_EV_RIGHT;
        case REF_EV_RIGHT: return REF_EV_LEFT;
        default: return code;
    }
}

// The table points in use: nf, held within what both lists hold.
int TablePoints(const Profile& p) {
    // The outer max turns a negative nf into an empty range.
    return std::max(0, std::min({p.nf, static_cast<int>(p.xlist.size()), static_cast<int>(p.ylist.size())}));
}

// Reversing first and then subtracting from the thickness keeps the positions rising: with
// thickness 2, positions 0, 0.5, 2 become 2, 0.5, 0 and then 0, 1.5, 2. Both lists are reversed
// over the same count, so each value stays with its position.
void MirrorPositionTable(Profile& p, double thickness) {
    const int nf = TablePoints(p);
    std::reverse(p.xlist.begin(), p.xlist.begin() + nf);
    std::reverse(p.ylist.begin(), p.ylist.begin() + nf);
    for (int i = 0; i < nf; ++i)
        p.xlist[static_cast<std::size_t>(i)] = thickness - p.xlist[static_cast<std::size_t>(i)];
}

bool FileGradedOverPosition(const Profile& p) { return p.law == LAW_FROM_FILE && p.dependence == DEPENDENCE_POSITION; }

// Calls f for every profile that the inversion mirrors in the layer.
template <typename F>
void ForEachMirroredProfile(LayerParameters& layer, F f) {
    f(layer.composition);
    f(layer.material.Nd);
    f(layer.material.Na);
    const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
    for (int k = 0; k < defects; ++k) {
        auto& levels = layer.srh[static_cast<std::size_t>(k)];
        // The first level's record holds the level count for the whole defect. Like the defect
        // count, it is clamped so that a bad value cannot lead past the array.
        const int count = std::clamp(levels[0].numberoflevels, 0, MAX_NUM_LEVELS);
        for (int j = 0; j < count; ++j) f(levels[static_cast<std::size_t>(j)].Nt);
    }
}

}  // namespace

void SwapGradingLeftRight(Profile* profile, double thickness) {
    Profile& p = *profile;
    std::swap(p.left, p.right);
    // Laws without a case here have only their end values exchanged.
    switch (p.law) {
        case LAW_EXPONENTIAL: std::swap(p.par4, p.par5); break;
        case LAW_BETA: std::swap(p.par3, p.par4); break;
        case LAW_PARABOLIC2: p.par3 = thickness - p.par3; break;
        case LAW_DIFFUSION_GAUSS:
        case LAW_DIFFUSION_ERFC: p.par4 = -p.par4; break;
        case LAW_TABLE:
            if (p.dependence == DEPENDENCE_POSITION) MirrorPositionTable(p, thickness);
            break;
        default: break;
    }
}

void InvertLayer(LayerParameters* layer) {
    const double d = layer->material.d;
    ForEachMirroredProfile(*layer, [d](Profile& p) { SwapGradingLeftRight(&p, d); });
}

void InvertInterface(InterfaceParameters* interface) {
    const int defects = std::clamp(interface->numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
    for (int k = 0; k < defects; ++k) {
        auto& e = interface->IFdefect[static_cast<std::size_t>(k)].energydistribution;
        e.reference = MirroredReference(e.reference);
    }
}

bool LayerHasFileGradingOverPosition(const LayerParameters& layer) {
    bool found = false;
    // The const_cast only lets the shared walk accept the layer; the callback takes each profile
    // as const and changes nothing.
    ForEachMirroredProfile(const_cast<LayerParameters&>(layer),
                           [&found](const Profile& p) { found = found || FileGradedOverPosition(p); });
    return found;
}

std::vector<std::string> InvertEditCell() {
    const int n = std::clamp(current_cell.numberoflayers, 0, MAX_NUM_LAYERS);
    // The working copy and the reversed stores are large records: kept off the stack.
    auto turned = std::make_unique<CellDefinition>(current_cell);
    turned->leftContact = current_cell.rightContact;
    turned->rightContact = current_cell.leftContact;

    std::vector<std::string> unmirrored;
    auto layers = std::make_unique<std::array<LayerParameters, MAX_NUM_LAYERS>>();
    // The reversed order is built in a separate store, because writing straight into
    // current_layers would overwrite layers still to be read. With n = 3, slots 0, 1, 2 receive
    // old layers 2, 1, 0.
    for (int i = 0; i < n; ++i)
        (*layers)[static_cast<std::size_t>(i)] = current_layers[static_cast<std::size_t>(n - 1 - i)];
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        current_layers[s] = (*layers)[s];
        if (LayerHasFileGradingOverPosition(current_layers[s])) unmirrored.push_back(current_layers[s].name);
        InvertLayer(&current_layers[s]);
        LayerParameters& l = turned->layer[s];
        // The copy brings the layer's old numbers along, so the new position is written after it.
        l = current_layers[s];
        l.layernumber = i;
        for (auto& defect : l.srh)
            for (auto& level : defect) level.layernumber = i;
        for (auto& meta : l.metadefect) meta.layernumber = i;
    }

    // Interface i lies between layers i and i + 1, so n layers have n - 1 of them; the outer max
    // covers an empty cell.
    const int interfaces = std::max(0, std::min(n - 1, MAX_NUM_INTERFACES));
    auto faces = std::make_unique<std::array<InterfaceParameters, MAX_NUM_INTERFACES>>();
    for (int i = 0; i < interfaces; ++i)
        (*faces)[static_cast<std::size_t>(i)] = current_interfaces[static_cast<std::size_t>(interfaces - 1 - i)];
    for (int i = 0; i < interfaces; ++i) {
        const auto s = static_cast<std::size_t>(i);
        current_interfaces[s] = (*faces)[s];
        InvertInterface(&current_interfaces[s]);
        InterfaceParameters& f = turned->interface[s];
        f = current_interfaces[s];
        f.interfacenumber = i;
        for (auto& defect : f.IFdefect) defect.interfacenumber = i;
    }
    // Replacing current_cell last keeps it readable as the source until then. Slots past the layer
    // count come from the copy made at the start.
    current_cell = *turned;
    return unmirrored;
}

int InvertStructure(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const std::vector<std::string> unmirrored = InvertEditCell();
    if (!unmirrored.empty()) {
        std::string names;
        for (const std::string& name : unmirrored) names += (names.empty() ? "" : ", ") + ("\"" + name + "\"");
        VELDOErrorMessage("Warning",
                          "The cell was turned around, but the grading files of these layers could not "
                          "be mirrored and still describe them from their old left side: " +
                              names + ".");
    }
    // This must follow the inversion, since the panel is rebuilt from current_cell.
    prepare_celldef_panel(&current_cell);
    return 0;
}

void RegisterCellInversionCallbacks() { ui::RegisterControlCallback("InvertStructure", InvertStructure); }
