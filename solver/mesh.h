// Construction of the mesh of a solver state and the merge of prescribed G(x) positions into it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/capacities.h"
#include "model/mesh.h"

struct CalculationVariables;

// Node counts of one layer and the step bound of the construction.
constexpr int MIN_POINTS_PER_LAYER = 40;
constexpr int MAX_POINTS_PER_LAYER = 100;

// Builds `cv->mesh` for the calculation set `cv->calcParas`: every layer gets 40 to 100 nodes,
// densest at both of its edges, with a first step of at most 0.1 nm that also resolves the
// layer's Debye length at its edges and, under light computed from the spectrum, its absorption
// length at 300 nm. When the working point prescribes G(x) (and the calculation set asks for it)
// the positions of G(x) are merged in. Copies the result into `cv->initialMesh` and evaluates the
// material properties on it; returns that evaluation's result (0, or -1 on properties the solver
// cannot use). The layer count of the mesh is set by the caller.
int DefineVELDOMesh(CalculationVariables* cv);

// Kinds of the entries of the merged position list.
enum MergedPointKind {
    INTERIOR_POINT = 0,         // a node inside a layer
    LAYER_EDGE_POINT = 1,       // first or last node of a layer
    GENERATION_POINT = 2,       // a position of the prescribed G(x)
    GENERATION_EDGE_POINT = 3,  // one of the two outer positions at each end of a rectangular G(x)
};

// Removes entry `index` from both lists; an index outside them changes nothing.
void RemovePointFromMergedMesh(std::vector<double>& x_merged, std::vector<int>& origin, int index);

// Merges the positions `xg` (metres) of a prescribed G(x) into the layer mesh `mesh` of `Ntot`
// nodes and rebuilds its layer table; `rectangularModel` marks the two outer positions at each
// end as edges of the profile. Positions at or before the left contact and at or beyond the
// right contact are dropped, crowded ones thinned. Returns the new node count; the mesh is left
// as it was (and `Ntot` returned) when the merge would exceed the capacity or would not give
// back the same layers. Coincident positions (within 0.01 nm) leave one node. When the merged
// positions would still leave two nodes of a layer without distance between them, the mesh is
// left as it was and `unmerged` (when given) receives why; otherwise it is emptied. Writes `x`
// and the layer table only.
int MergeGenerationPositions(MeshData& mesh, int Ntot, const std::vector<double>& xg, bool rectangularModel,
                             std::string* unmerged = nullptr);
