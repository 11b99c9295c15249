// Material properties and defect densities at the nodes of a solver state's mesh: every graded
// profile of the calculation set evaluated at the nodes of its layer, in the scaled units of the
// calculation set, with the temperature dependences of the working point.
#pragma once

struct BulkRecombinationParameters;
struct CalculationVariables;
struct MetaRecData;
struct MetaStableDefectParameters;
struct RecData;

// Fills the per-node material arrays of the state's calculation set and the compositions of its
// mesh, layer by layer: the composition at the node positions, every other property at the
// node compositions (the donor and acceptor densities at the positions when graded on x), then
// the net doping, the carrier density factors and the band-edge terms; finally the permittivity
// profile of the N(W) analysis in `NW`. Grading files are placed with the layers of the cell being
// calculated. Returns 0, or -1 when a permittivity, NC, NV or mobility is not a positive number at
// some node (reported once per layer and property; such values and the band terms of their layer
// are stored as 0): the state cannot be calculated.
int Full_x_Dependence(CalculationVariables& cv);
// Density of one defect level of the calculation set at the nodes of its layer: `factor` x the
// level's density x the peak-to-total ratio of its energy distribution, into `rec.Ntx`. Other
// nodes are left as they are.
void Full_Nt_x_Dependence(CalculationVariables& cv, BulkRecombinationParameters& level, RecData& rec, double factor);
// Density of a metastable defect at the nodes of its layer into `mrec.NtTotal`.
void Full_MetaNt_x_Dependence(CalculationVariables& cv, MetaStableDefectParameters& meta, MetaRecData& mrec);
