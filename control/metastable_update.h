// The physics of the metastable pass: the densities of the linked defects made tables over the
// mesh, the occupations of the linked levels kept before an update, the update of the configuration
// fractions to their balance with the solved state, and the largest relative change of an
// iteration.
#pragma once

#include "control/metastable_pass.h"

struct CalculationVariables;
struct MeshData;

// Makes the density of every level slot of both defects of each transition in use a table over the
// positions (um) of the layer's nodes, half the transition's total density at each node.
void SwitchDefectsToMetaDependence(CalculationVariables& cv);

// Keeps, per transition slot and global node, the occupations f_t and 1 - f_t of the donor level and
// of the acceptor level at the interior nodes of every layer whose transition of that slot is in use;
// 0 elsewhere. The lists are reused: they are resized to the node count, which reallocates only when
// the mesh grew.
void Get_Old_leveloccupations(CalculationVariables& cv, MetastableWork& work);

// One update of the configuration fractions at the interior nodes: the share in balance with the
// solved state, taken at once, or with `useclamping` 1 as a damped step of the smaller fraction
// (exponent clamp_meta, in the logarithm). Keeps the fractions as they were before, and writes
// fraction x total density into every level of the two linked defects, in the density tables (rebuilt
// on the current nodes first when the mesh changed since they were made) and in the solver state's
// level records. A node where both directions weigh 0 keeps its fractions.
void Update_Meta_Ratios(CalculationVariables& cv, MetastableWork& work, int useclamping);

// The largest relative change over the iteration of the fractions and the linked levels' occupations
// at the interior nodes of the transitions in use; max(1000, 1.1 x tolerance) when the mesh differs
// from `meshbefore`. A change from 0 to 0 counts 0, from 0 to anything else infinitely.
double Bereken_MetaUpdate_afwijking(CalculationVariables& cv, const MeshData& meshbefore, const MetastableWork& work);

// The four routines above, as the pass calls them.
extern const MetastableRoutines kMetastableUpdateRoutines;
