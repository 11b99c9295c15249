// The choice rings of the recorder panel.
#include "batch/recorder_rings.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "batch/recorder_codes.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/recorder.h"

namespace {

// Fills one choice ring at a time with (label, code) entries, taking the codes chosen so far from
// the recorder item and the names and counts from the cell. RecordRingContents empties the ring
// and passes it to the function for its identifier, which may also write a code back into the
// item. Later rings read the type, property, layer and defect that earlier ones left there, so
// after a change the rings must be refilled in the order type, property, layer, defect, level.
// Layers, defects and levels that the cell lacks are still listed, with a suffix that says so.
constexpr const char* NOT_PRESENT = " (not present in current def-file)";

using Entries = std::vector<std::pair<std::string, int>>;

std::string Numbered(const char* word, int number) { return std::string(word) + " " + std::to_string(number); }

// Keeps the count within 0 to MAX_NUM_LAYERS, because the loops and index tests below rely on it.
int Layers(const CellDefinition& cell) { return std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS); }

bool IsLayerOf(const CellDefinition& cell, int layer) { return layer >= 0 && layer < Layers(cell); }

// A layer code outside the cell, such as -1, counts as a layer without defects, so callers can
// pass the item's code unchecked.
int DefectsOf(const CellDefinition& cell, int layer) {
    return IsLayerOf(cell, layer) ? cell.layer[static_cast<std::size_t>(layer)].srhteller : 0;
}

int LevelsOf(const CellDefinition& cell, int layer, int defect) {
    // The test against MAX_NUM_DEFECTS bounds the index even when the stored defect count is
    // larger.
    if (defect < 0 || defect >= DefectsOf(cell, layer) || defect >= MAX_NUM_DEFECTS) return 0;
    return cell.layer[static_cast<std::size_t>(layer)].srh[static_cast<std::size_t>(defect)][0].numberoflevels;
}

// A ring with nothing to choose: one "---" entry, dimmed, without label; the ring's code becomes -1.
int Nothing(RecordRing& ring, int& code) {
    ring.entries = {{"---", -1}};
    ring.dimmed = true;
    ring.label.clear();
    // The -1 travels down the chain: a layer of -1 makes DefectRing end here, and the defect of -1
    // then does the same for LevelRing.
    code = -1;
    return 1;
}

// Call this after the last entry is added, since the result is the entry count.
int Finish(RecordRing& ring, const char* label) {
    ring.label = label;
    return static_cast<int>(ring.entries.size());
}

void Metastable(Entries& e) {
    e.emplace_back("Metastable 1", REC_DEFECT_METADEFECT1);
    e.emplace_back("Metastable 2", REC_DEFECT_METADEFECT2);
}

// The lists are indexed by record type and must stay in the order of the type codes. The first
// entry of a list matters as well, because PropertyRing makes it the chosen property: type 1
// starts with 29, type 2 with 73. The type must be checked before the call.
const Entries& PropertyEntries(int type) {
    static const Entries kEntries[NUMBER_OF_RECORD_TYPES] = {
        {{"All cell characteristics", 0},
         {"Efficiency", 1},
         {"Jsc", 2},
         {"Voc", 3},
         {"FF", 4},
         {"J MPP", 6},
         {"V MPP", 5}},
        {{"Entire band diagram", 29},
         {"Valence Band", 10},
         {"Conduction Band", 11},
         {"Fermi level (electrons)", 12},
         {"Fermi level (holes)", 13},
         {"Electron density (n)", 14},
         {"Hole density (p)", 15},
         {"Charge in defects", 16},
         {"Total charge", 18},
         {"Electric field", 19},
         {"Nett doping density", 17},
         {"Electron current", 20},
         {"Hole current", 21},
         {"Electron tunnel current", 30},
         {"Hole tunnel current", 31},
         {"Total current", 22},
         {"Generation rate", 23},
         {"Recombination rate", 24},
         {"Cumulative generation rate", 25},
         {"Cumulative rec. rate L to R", 27},
         {"Cumulative rec. rate R to L", 28}},
        {{"All recombination/generation", 73},
         {"Band to band generation", 60},
         {"Total recombination", 69},
         {"SRH recombination", 70},
         {"Radiative recombination", 71},
         {"Auger recombination", 72},
         {"Capture of electrons", 65},
         {"Capture of holes", 66},
         {"Thermal emission of electrons", 63},
         {"Thermal emission of holes", 64},
         {"Generation of electrons (IPV)", 61},
         {"Generation of holes (IPV)", 62}},
        {{"Electrons", 50}, {"Holes", 51}},
        {{"All ac currents", 87},
         {"Electron ac current", 80},
         {"Hole ac current", 81},
         {"ac Displacement current", 82},
         {"Total current", 83},
         {"All ac potentials", 88},
         {"Psi", 84},
         {"Fermi level (electrons)", 85},
         {"Fermi level (holes)", 86},
         {"All ac densities", 894},
         {"Electron ac density", 890},
         {"Hole ac density", 891},
         {"Defects ac charge density", 892},
         {"Total ac charge density", 893}},
        {{"Current", 90},
         {"Capacitance", 91},
         {"Conductance", 92},
         {"Conductance/omega", 93},
         {"all rec. mechanisms", 101},
         {"total recombination", 102},
         {"bulk rec. total", 94},
         {"bulk rec. SRH", 95},
         {"bulk rec. Radiative", 96},
         {"bulk rec. Auger", 97},
         {"total IF recombination", 98},
         {"contact recombination left", 99},
         {"contact recombination right", 100}},
        {{"All interface currents", 122},
         {"Total interface current (js)", 118},
         {"Surface charge (Pi)", 119},
         {"Electron occupation", 120},
         {"Hole occupation", 121},
         {"jn1", 110},
         {"jn2", 111},
         {"jp1", 112},
         {"jp2", 113},
         {"jn1 [with tunnel]", 114},
         {"jn2 [with tunnel]", 115},
         {"jp1 [with tunnel]", 116},
         {"jp2 [with tunnel]", 117}},
        {{"Composition", 130},
         {"Bandgap", 131},
         {"Electron affinity", 132},
         {"epsilon", 133},
         {"NC", 134},
         {"NV", 135},
         {"Electron thermal velocity", 136},
         {"Hole thermal velocity", 137},
         {"Electron mobility", 138},
         {"Hole mobility", 139},
         {"Electron tunnelmass", 140},
         {"Hole tunnelmass", 141},
         {"Shallow donor concentration", 142},
         {"Shallow acceptor concentration", 143},
         {"Net shallow doping", 144},
         {"Defect density", 145},
         {"Defect energy", 149},
         {"Activation energy", 150},
         {"Radiative recombination coef.", 146},
         {"Auger electron capture coef.", 147},
         {"Auger hole capture coef.", 148}},
    };
    return kEntries[static_cast<std::size_t>(type)];
}

int TypeRing(RecorderParameter& item, RecordRing& ring) {
    // The order shown is not the order of the codes: the second entry carries code 5. A choice
    // must therefore be read from the code and not from the position.
    ring.entries = {
        {"IV characteristics", 0}, {"General properties", 5}, {"Energy Band Panel", 1}, {"Cell defintion", 7},
        {"Interfaces", 6},         {"Generation Panel", 2},   {"Occupations", 3},       {"AC Panel", 4}};
    // Filling this ring discards the earlier type, while the property in the item stays as it was
    // until the property ring is filled.
    item.type = 0;
    return static_cast<int>(ring.entries.size());
}

int PropertyRing(RecorderParameter& item, RecordRing& ring) {
    // Guards the table index in PropertyEntries; on -1 the ring stays empty and the property
    // unchanged.
    if (item.type < 0 || item.type >= NUMBER_OF_RECORD_TYPES) return -1;
    ring.entries = PropertyEntries(item.type);
    item.property = ring.entries.front().second;
    return static_cast<int>(ring.entries.size());
}

int LayerRing(RecorderParameter& item, const CellDefinition& cell, RecordRing& ring) {
    const int t = item.type;
    const int p = item.property;
    // Of the type 7 quantities only these three are kept per layer; the others are profiles over
    // the whole cell.
    const bool cellDefinitionOfLayer = t == 7 && (p == 145 || p == 149 || p == 150);
    const bool wholeCell = p == 60 || p == 69 || p == 70 || p == 71 || p == 72;
    // Type 2 with property 70 gets the "---" entry here, while property 65 goes on to the list of
    // layers.
    if (t == 0 || t == 1 || t == 5 || (t == 2 && wholeCell) || (t == 7 && !cellDefinitionOfLayer))
        return Nothing(ring, item.layer);
    if (t == 4) {
        ring.entries = {{"Both real and imaginary part", REC_LAYER_AC_BOTH},
                        {"Real part", REC_LAYER_AC_REAL},
                        {"Imaginary part", REC_LAYER_AC_IMAGINARY}};
        // The real part is preselected instead of the first entry, as the code for both parts does
        // not name a single profile.
        item.layer = REC_LAYER_AC_REAL;
        return Finish(ring, "complex property");
    }
    const int layers = Layers(cell);
    if (t == 2 || t == 3 || cellDefinitionOfLayer) {
        if (t == 7) ring.entries.emplace_back("All layers", REC_LAYER_ALL);
        for (int i = 0; i < layers; ++i) ring.entries.emplace_back(cell.layer[static_cast<std::size_t>(i)].name, i);
        // The list is padded to MAX_NUM_LAYERS: with two layers, codes 0 and 1 show names and code
        // 2 reads "layer 3" with the suffix.
        for (int i = layers; i < MAX_NUM_LAYERS; ++i)
            ring.entries.emplace_back(Numbered("layer", i + 1) + NOT_PRESENT, i);
        // A layer that the cell has is kept, so changing the property does not lose the choice;
        // another code falls back to the first layer.
        if (!IsLayerOf(cell, item.layer)) item.layer = 0;
        return Finish(ring, "layer");
    }
    if (t == 6) {
        // Interface i lies between layers i and i + 1, so three layers give the codes 0 and 1.
        for (int i = 0; i + 1 < layers; ++i) {
            const std::string& name = cell.interface[static_cast<std::size_t>(i)].interfacename;
            ring.entries.emplace_back(
                name.empty() ? Numbered("interface", i + 1) + " (not active in current def-file)" : name, i);
        }
        if (item.layer < 0 || item.layer > layers - 2) item.layer = 0;
        return Finish(ring, "interface");
    }
    // Reached only for a record type outside 0 to 7.
    return -1;
}

int DefectRing(RecorderParameter& item, const CellDefinition& cell, RecordRing& ring) {
    const int t = item.type;
    const int p = item.property;
    const int L = item.layer;
    // Activation energies exist only for the metastable defects, so this case comes before the
    // tests on the layer.
    if (t == 7 && p == 150) {
        Metastable(ring.entries);
        return Finish(ring, "defect");
    }
    if (L == -1 || L > 20) {
        // The choice of all layers has no single layer to count defects in, so its entries carry
        // no suffix.
        if (L != REC_LAYER_ALL) return Nothing(ring, item.defect);
        for (int i = 0; i < MAX_NUM_DEFECTS; ++i) ring.entries.emplace_back(Numbered("Defect", i + 1), i);
    } else if (t == 6) {
        // Of the interface quantities only the two occupations, 120 and 121, are kept per defect.
        if (p != 120 && p != 121) return Nothing(ring, item.defect);
        const int layers = Layers(cell);
        // The last interface is numbered layers - 2; the second test bounds the array index.
        const bool present = L < layers - 1 && L < MAX_NUM_INTERFACES;
        const int defects = present ? cell.interface[static_cast<std::size_t>(L)].numberofIFdefects : 0;
        for (int i = 0; i < MAX_NUM_IFDEFECTS; ++i)
            ring.entries.emplace_back(Numbered("Defect", i + 1) + (i < defects ? "" : NOT_PRESENT), i);
        return Finish(ring, "IF defect");
    } else {
        if (t == 3) Metastable(ring.entries);
        const int defects = DefectsOf(cell, L);
        for (int i = 0; i < MAX_NUM_DEFECTS; ++i)
            ring.entries.emplace_back(Numbered("Defect", i + 1) + (i < defects ? "" : NOT_PRESENT), i);
    }
    // For defect densities the metastable entries follow the numbered defects, whereas for
    // occupations they come first.
    if (t == 7 && p == 145) Metastable(ring.entries);
    return Finish(ring, "defect");
}

int LevelRing(RecorderParameter& item, const CellDefinition& cell, RecordRing& ring) {
    const int t = item.type;
    const int p = item.property;
    const int D = item.defect;
    if (t == 7 && p == 150) {
        // The codes start at 20, and SlotOf and MakeRecordText subtract 20 to get an index, so
        // this order must match TRANSITION_NAMES.
        ring.entries = {{"TR", 20}, {"EC", 21}, {"EE", 22}, {"HC", 23}, {"HE", 24}};
        return Finish(ring, "transition");
    }
    const bool meta = D == REC_DEFECT_METADEFECT1 || D == REC_DEFECT_METADEFECT2;
    // Metastable occupations are stored per layer and defect without a level, and for type 7 only
    // the defect energy, 149, depends on one.
    if (D == -1 || t == 6 || (t == 7 && p != 149) || (t == 3 && meta)) return Nothing(ring, item.level);
    const int levels = LevelsOf(cell, item.layer, D);
    for (int i = 0; i < MAX_NUM_LEVELS; ++i)
        ring.entries.emplace_back(Numbered("Level", i + 1) + (i < levels ? "" : NOT_PRESENT), i);
    return Finish(ring, "level");
}

}  // namespace

int RecordRingContents(RecorderParameter& item, int id, const CellDefinition& cell, RecordRing& ring) {
    // The functions below append entries and do not all set the label or the dimming, so contents
    // left from an earlier call would otherwise remain.
    ring = RecordRing{};
    switch (id) {
        case RECORDPAN_TYPERING: return TypeRing(item, ring);
        case RECORDPAN_RECORDRING_2: return PropertyRing(item, ring);
        case RECORDPAN_RECORDRING_3: return LayerRing(item, cell, ring);
        case RECORDPAN_RECORDRING_4: return DefectRing(item, cell, ring);
        case RECORDPAN_RECORDRING_5: return LevelRing(item, cell, ring);
        default: return 0;
    }
}
