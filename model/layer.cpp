/*
 * Sets up a layer record and keeps the thickness and layer number stored in its profiles in step
 * with the layer itself. Initialisation works through defects, metastable records, material and
 * composition, then calls the update. The update must be run again when the thickness or layer
 * number changes, since the profiles hold copies. Two small helpers turn a functional layer value
 * into text and flatten a profile.
 */
#include "model/layer.h"

#include <algorithm>

// Shared state outside the layer records, indexed by layer and defect; initialising a layer clears
// its row.
int temppaneltype[MAX_NUM_LAYERS][MAX_NUM_DEFECTS] = {};

// A value without a case of its own reads as a physical layer. The texts are literals, so the
// caller must not free them.
const char* FunctionalLayerText(int value) {
    switch (value) {
        case FUNCTIONAL_INTERLAYER_OPTICAL: return "interlayer: optical";
        case FUNCTIONAL_INTERLAYER_ELECTRICAL: return "interlayer: electrical";
        case FUNCTIONAL_INTERLAYER_ELECTROOPTICAL: return "interlayer: electro-optical";
        case FUNCTIONAL_CONTACT_OPTICAL: return "contact layer: optical";
        case FUNCTIONAL_CONTACT_ELECTRICAL: return "contact layer: electrical";
        case FUNCTIONAL_CONTACT_ELECTROOPTICAL: return "contact layer: electro-optical";
        default: return "physical layer";
    }
}

void InitialiseLayerParameters(LayerParameters* layer, int index, int isNew) {
    LayerParameters& l = *layer;
    l.srhteller = 0;
    l.name.clear();
    // Set early, because the level loop below copies it into the density profiles.
    l.layernumber = index;
    l.newLayer = isNew;

    // An index outside the table still initialises the record but leaves the shared table alone,
    // which avoids a write out of bounds.
    const bool validSlot = index >= 0 && index < MAX_NUM_LAYERS;
    for (int i = 0; i < MAX_NUM_DEFECTS; ++i) {
        if (validSlot) temppaneltype[index][i] = 0;
        for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
            BulkRecombinationParameters& level = l.srh[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            InitialiseBulkRecombinationParameters(&level, index, i);
            level.Nt.quantity = QUANTITY_NT;
            level.Nt.layer = l.layernumber;
            level.Nt.thickness = l.material.d;
        }
    }

    for (int m = 0; m < MAX_NUM_METATRANSITIONS; ++m) {
        MetaStableDefectParameters& meta = l.metadefect[static_cast<std::size_t>(m)];
        InitialiseMetaStableDefectParameters(&meta, index);
        // Assigned after the initialiser, which is given the layer index but not the slot.
        meta.transitionnumber = m;  // the record's own slot
    }

    InitialiseMaterialParameters(&l.material, index, 1);

    l.compositionMode = 0;
    l.gradingOfProperty = 0;
    l.gradingOverPosition = 0;
    Profile& c = l.composition;
    c.law = LAW_UNIFORM;
    // With end values of 0 for A and 1 for B, the left and right values of 0 below describe pure
    // A.
    c.pureA = 0.0;
    c.pureB = 1.0;
    c.par3 = 0.0;
    c.par4 = 0.0;
    c.par5 = 0.0;
    c.left = 0.0;
    c.right = 0.0;
    c.scalepar3 = 0;
    c.scalepar4 = 0;
    c.gradingfile.clear();
    c.filestate = 0;
    c.loginterpolation = 0;
    c.relativeposition = 1;
    c.quantity = QUANTITY_COMPOSITION;
    // A uniform profile holds no table.
    c.xlist.clear();
    c.ylist.clear();
    // The count goes to 0 together with the two lists, so it matches their length.
    c.nf = 0;

    // Must follow the material initialisation and the composition settings, because it copies
    // material.d into those profiles.
    UpdateThicknessInProfiles_Layer(layer);

    l.insulator = 0;
    l.functionalLayer = 0;
}

void UpdateThicknessInProfiles_Layer(LayerParameters* layer) {
    LayerParameters& l = *layer;
    const double d = l.material.d;
    const int number = l.layernumber;
    auto update = [d, number](Profile& p) {
        p.thickness = d;
        p.layer = number;
    };

    update(l.composition);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) update(*MaterialProfile(l.material, i));
    update(l.material.absorption.absorptiongrading);

    // Only the levels in use; counts from a file are kept within the record's capacity.
    const int ndefects = std::clamp(l.srhteller, 0, MAX_NUM_DEFECTS);
    // A count of -1 becomes 0 and skips the loop; one that is too large stops at the array's end.
    for (int i = 0; i < ndefects; ++i) {
        auto& row = l.srh[static_cast<std::size_t>(i)];
        // The first level's record holds the level count for the whole defect.
        const int nlevels = std::clamp(row[0].numberoflevels, 0, MAX_NUM_LEVELS);
        for (int j = 0; j < nlevels; ++j) update(row[static_cast<std::size_t>(j)].Nt);
    }

    // Unlike the bulk levels, these records have no count to limit them, so the whole array is
    // updated.
    for (MetaStableDefectParameters& meta : l.metadefect) update(meta.NtProfile);
}

// Copies one pure end value, A for 0 and B for 1, to both sides. Another value of which changes
// nothing, and the law and table are left as they are.
void MakeUniform(Profile* profile, int which) {
    if (which == 0) {
        profile->left = profile->pureA;
        profile->right = profile->pureA;
    } else if (which == 1) {
        profile->left = profile->pureB;
        profile->right = profile->pureB;
    }
}
