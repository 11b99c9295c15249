// One layer of a cell.
#pragma once

#include <array>
#include <string>

#include "model/capacities.h"
#include "model/defect.h"
#include "model/material.h"
#include "model/metastable.h"
#include "model/profile.h"

// Roles of a layer (`functionalLayer`).
enum FunctionalLayer {
    FUNCTIONAL_PHYSICAL = 0,
    FUNCTIONAL_INTERLAYER_OPTICAL = 1,
    FUNCTIONAL_INTERLAYER_ELECTRICAL = 2,
    FUNCTIONAL_INTERLAYER_ELECTROOPTICAL = 3,
    FUNCTIONAL_CONTACT_OPTICAL = 11,
    FUNCTIONAL_CONTACT_ELECTRICAL = 12,
    FUNCTIONAL_CONTACT_ELECTROOPTICAL = 13,
};
// Text of a role on the layer panel; an unknown value shows as "physical layer".
const char* FunctionalLayerText(int value);

struct LayerParameters {
    std::string name;     // at most MAX_LAYERNAME_LENGTH characters
    int insulator = 0;    // 1 when the MIS-mode check found the layer insulating
    int layernumber = 0;  // index of the layer in the cell; equals its slot
    MaterialParameters material;
    // srh[i][j]: level j of defect i.
    std::array<std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS> srh;
    int srhteller = 0;            // defects in use, 0 to 7
    int compositionMode = 0;      // 0 uniform pure A, 20 uniform pure B, 21 uniform y, 1 graded
    int gradingOfProperty = 0;    // grading panel: 0 composition under edit, 1 a property
    int gradingOverPosition = 0;  // grading panel: 1 grading over position
    Profile composition;          // composition y(x)
    int newLayer = 0;             // 1 while the slot is not part of the cell
    std::array<MetaStableDefectParameters, MAX_NUM_METATRANSITIONS> metadefect;
    int functionalLayer = 0;  // role of the layer
};

// Kinds of defect panel: a one-level defect on the bulk-defect panel, a multi-level defect shown
// whole on the multi-level panel, one level of a multi-level defect on the bulk-defect panel (the
// last is never stored in temppaneltype).
enum DefectPanelKind : int { DEFPANEL_SINGLE = 0, DEFPANEL_MULTIWHOLE = 1, DEFPANEL_MULTILEVEL = 2 };

// Editor state: which defect panel each defect of each layer uses (0 the single-level panel).
extern int temppaneltype[MAX_NUM_LAYERS][MAX_NUM_DEFECTS];

void InitialiseLayerParameters(LayerParameters* layer, int index, int isNew);
void UpdateThicknessInProfiles_Layer(LayerParameters* layer);
void MakeUniform(Profile* profile, int which);
