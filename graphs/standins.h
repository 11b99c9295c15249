// Steps of the generation-recombination panel that are not built yet. Each is a small stand-in
// with the final name and signature; the issue that builds it replaces it (and removes it here).
#pragma once

struct CalculationVariables;

// Rebuilds the tree of layers, defects and levels of the generation-recombination panel.
// Stand-in: leaves the tree as it is.
void FillDefectTree();

// Computes and draws the generation and recombination profiles of `state` on the
// generation-recombination panel. Stand-in: draws nothing.
void Calc_Generation(CalculationVariables* state, int allLevels, int mode, int colour);
