/*
 * Copies a layer's absorption record member by member, so a member added to LayerAbsorption must
 * be added here too. The grading goes through CopyProfile, while the other members are plain
 * assignments.
 */
#include "model/layer_absorption.h"

void CopyAbsorption(LayerAbsorption& dest, const LayerAbsorption& src) {
    CopyProfile(dest.absorptiongrading, src.absorptiongrading, 1.0);
    dest.traditionalA_pureA = src.traditionalA_pureA;
    dest.traditionalB_pureA = src.traditionalB_pureA;
    dest.traditionalA_pureB = src.traditionalA_pureB;
    dest.traditionalB_pureB = src.traditionalB_pureB;
    dest.absorptionsourceA = src.absorptionsourceA;
    dest.absorptionsourceB = src.absorptionsourceB;
    dest.absorptionfileA = src.absorptionfileA;
    dest.absorptionfileB = src.absorptionfileB;
    dest.absorptionmodelA = src.absorptionmodelA;
    dest.absorptionmodelB = src.absorptionmodelB;
}
