// The defect records of a solver state built from its calculation set: the energy grid of every
// level and the rates at each node and energy.
#pragma once

#include "model/recombination_data.h"

// Builds the records of every bulk level (with its energy grid in the calculation set); with `src`
// (another state's records for the same calculation set and mesh) the occupations and optical
// emission rates are taken over from it. Each builds in the storage the state already holds
// (records of an earlier set or mesh are used again, as new ones read on the mesh's nodes) and
// empties the slots the set does not use; a state without a set loses its records.
void CreateRecdataStructures(CalculationVariables* cv, const RecDataTable* src);
void CreateIFRecdataStructures(CalculationVariables* cv, const IFRecDataTable* src);
void CreateMetaRecDataStructure(CalculationVariables* cv, const MetaRecDataTable* src);
